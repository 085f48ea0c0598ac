/*
 * Carries out the commands the server pushes to the client. A command arrives by name with a CBOR
 * argument array; Dispatch checks the arguments against a small signature, copies them into plain
 * values and queues the effect for the UI thread, where the matching method of TCorvanClientIntf
 * runs. The installed handler and that object share one pointer slot, which the destructor clears,
 * so a command still queued by then does nothing. Install has to run before pushes reach Dispatch
 * through the handler, and InstallServerCommands does this for the main window.
 */
#include "shell/ServerCommands.h"
#include "base/utils/CommonUtilsMessages.h"

#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/uMessageForm.h"
#include "platform/net/CallbackChannel.h"
#include "platform/ui/Forms.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QCoreApplication>

namespace {

// Words for the error text of checkArguments only. Kinds without a branch of their own, such as a
// map or a byte string, come out as "another value".
QString kindOf(const QCborValue &v)
{
    if (v.isString()) return QStringLiteral("a text");
    if (v.isInteger()) return QStringLiteral("an integer");
    if (v.isDouble()) return QStringLiteral("a number");
    if (v.isBool()) return QStringLiteral("a Boolean");
    if (v.isNull()) return QStringLiteral("Null");
    if (v.isArray()) return QStringLiteral("an array");
    if (v.isUndefined()) return QStringLiteral("Empty");
    return QStringLiteral("another value");
}

// The arguments a command takes: 't' a text, 'i' a 32-bit integer. Raises with the command's signature and the
// first argument that does not fit.
void checkArguments(const QString &command, const QCborArray &params, const char *kinds, const char *signature)
{
    // One letter in kinds stands for one argument, so its length is the exact count required;
    // extra arguments are refused just as absent ones are.
    const int expected = int(strlen(kinds));
    const QString head = QStringLiteral("The server's command %1(%2) ").arg(command, QString::fromLatin1(signature));
    if (params.size() != expected)
        throw Exception(head +
                        QStringLiteral("came with %1 argument(s) instead of %2").arg(params.size()).arg(expected));
    for (int i = 0; i < expected; ++i) {
        const QCborValue v = params.at(i);
        // The range test is what lets Dispatch narrow the value with int() without loss. For kinds
        // "ti", the arguments "Hi" and 3000000000 pass the first test and fail the second: "got an
        // integer as argument 2, where a 32-bit integer belongs".
        const bool fits =
            kinds[i] == 't' ? v.isString() : v.isInteger() && v.toInteger() >= INT32_MIN && v.toInteger() <= INT32_MAX;
        if (!fits)
            throw Exception(head +
                            QStringLiteral("got %1 as argument %2, where %3 belongs")
                                .arg(kindOf(v))
                                .arg(i + 1)
                                .arg(kinds[i] == 't' ? QStringLiteral("a text") : QStringLiteral("a 32-bit integer")));
    }
}

}   // namespace

TCorvanClientIntf::TCorvanClientIntf(TComponent *AOwner)
    : TComponent(AOwner), m_target(std::make_shared<TCorvanClientIntf *>(this))
{
    SetName(QStringLiteral("CorvanClientIntf"));
    // The default way to quit, held in a replaceable member. With a Production object the quit is
    // posted through its Shell and nothing else runs; otherwise the application is terminated and
    // the Qt loop's exit is queued, so it happens after the current handler has returned to the
    // loop.
    OnQuit = [] {
        if (DM && DM->Production()) {
            DM->Production()->Shell.PostQuit(0);
            return;
        }
        Application()->Terminate();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
}

TCorvanClientIntf::~TCorvanClientIntf()
{
    // The handler is taken away only if this object installed one, so destroying an object that
    // never did leaves another's handler in place.
    if (m_installed) SetServerCommandHandler(nullptr);
    *m_target = nullptr;
}

void TCorvanClientIntf::WakeUpClient() {}

void TCorvanClientIntf::NotifyClient(const QString &Msg, int InitParam)
{
    // The rules of a pushed message: silenced server, information hidden by the setting, red ones logged.
    if (DM) DM->ReciveMessage(Msg, InitParam);
}

void TCorvanClientIntf::Disconnect()
{
    // This runs from the UI queue, after the server has had its answer, so a failure ends in the
    // error log here and cannot travel back as the push's error.
    try {
        if (OnQuit) OnQuit();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TCorvanClientIntf.Disconnect"));
    }
}

void TCorvanClientIntf::ManageeShopOrders(int vCount, const QString &Orders)
{
    try {
        // Without a main form, or with one that does not offer IMainFormIntf, the orders are
        // dropped silently.
        if (TCustomForm *main = Application()->MainForm())
            if (IMainFormIntf *intf = Supports<IMainFormIntf>(main)) intf->SetMemos(vCount, Variant(Orders));
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TCorvanClientIntf.ManageeShopOrders"));
    }
}

QCborValue TCorvanClientIntf::Execute(const QString &Command, const QCborArray &Params)
{
    return Dispatch(m_target, Command, Params);
}

QCborValue TCorvanClientIntf::Dispatch(const std::shared_ptr<TCorvanClientIntf *> &Target, const QString &Command,
                                       const QCborArray &Params)
{
    // Runs on the listener thread: it reads only the arguments; the object is reached on the UI thread, where it
    // is also destroyed (which clears Target).
    auto onTarget = [Target](std::function<void(TCorvanClientIntf &)> fn) {
        // Target is captured by value: the queued closure keeps the slot alive even after the
        // object is gone, and looks into it only when it runs.
        return [Target, fn] {
            if (TCorvanClientIntf *o = *Target) fn(*o);
        };
    };
    std::function<void()> effect;
    try {
        if (Command == QLatin1String("WakeUpClient")) {
            checkArguments(Command, Params, "", "");
            // Answered at once with nothing queued, so this command succeeds even when the UI
            // thread is busy.
            return QCborValue(true);
        } else if (Command == QLatin1String("NotifyClient")) {
            checkArguments(Command, Params, "ti", "Msg: text, InitParam: integer");
            const QString msg = Params.at(0).toString();
            const int level = int(Params.at(1).toInteger());
            effect = onTarget([msg, level](TCorvanClientIntf &o) { o.NotifyClient(msg, level); });
        } else if (Command == QLatin1String("Disconnect")) {
            checkArguments(Command, Params, "", "");
            effect = onTarget([](TCorvanClientIntf &o) { o.Disconnect(); });
        } else if (Command == QLatin1String("ManageeShopOrders")) {
            checkArguments(Command, Params, "it", "vCount: integer, Orders: text");
            const int count = int(Params.at(0).toInteger());
            const QString orders = Params.at(1).toString();
            effect = onTarget([count, orders](TCorvanClientIntf &o) { o.ManageeShopOrders(count, orders); });
        } else {
            throw Exception(
                QStringLiteral("The server sent the command \"%1\", which the client does not know (it takes "
                               "WakeUpClient, NotifyClient, Disconnect and ManageeShopOrders)")
                    .arg(Command));
        }
    } catch (const Exception &e) {
        // Into the error log on the UI thread, and back to the server as the push's error.
        const QString message = e.Message();
        QueueToMainThread([message] { TELException(message, QStringLiteral("TCorvanClientIntf.Execute")); });
        throw;
    }
    // True tells the server that the effect was queued, not that it has run. A refusal by the
    // queue is raised outside the try block, so it goes to the caller without the log entry made
    // above.
    if (!QueueToMainThread(effect))
        throw Exception(QStringLiteral("The command %1 could not be handed to the client's window").arg(Command));
    return QCborValue(true);
}

void TCorvanClientIntf::Install()
{
    // The handler captures the shared slot instead of this, so a call already under way while the
    // object is destroyed holds no pointer to the object itself.
    std::shared_ptr<TCorvanClientIntf *> target = m_target;
    SetServerCommandHandler([target](const QString &command, const QCborArray &params) -> QCborValue {
        return Dispatch(target, command, params);
    });
    m_installed = true;
}

Variant TCorvanClientIntf::InterfaceValue()
{
    return Variant(QStringLiteral("callback:CorvanSystemChannel"));
}

void InstallServerCommands(TfMain &Main)
{
    auto *intf = new TCorvanClientIntf(&Main);
    intf->Install();
    Main.FClientInterface = intf;
}
