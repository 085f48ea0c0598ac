// The self-test's command run: after a screen of the run opened, every enabled command a user reaches on it (the
// items of its menus, the "Функции" and "Документ" buttons' menus among them, and its buttons that run an action)
// is run as a click runs it, and what it opened is looked at and closed again (Esc, then the close button). Each
// handler runs once per run (the same base handler on the next screen is not run again), so the run stays short.
// A finding is a line of the log panel: "command: FormID <id> <class> <component> "<caption>": <what>".
#include "shell/SelfTest.h"
#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/CommonUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool windowCheckAsked()
{
    return qEnvironmentVariable("CORVAN_WINDOW_CHECK") == QLatin1String("1");
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (t.elapsed() < ms);
}

// A command that hangs stops the run with its name (a hung client would only end by the script's time-out, saying
// nothing of where): a watchdog thread ends the process when one command runs longer than its bound.
constexpr int kCommandSeconds = 30;
std::atomic<long long> g_deadline{0};   // steady-clock milliseconds; 0 while no command runs
char g_running[512];

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void startWatchdog()
{
    static const bool started = [] {
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const long long deadline = g_deadline.load();
                if (deadline != 0 && nowMs() > deadline) {
                    std::fprintf(stdout, "log: command: %s: does not end within %d s\n", g_running, kCommandSeconds);
                    std::fflush(stdout);
                    _exit(3);
                }
            }
        }).detach();
        return true;
    }();
    (void)started;
}

// Commands that write: posting, annulling, reversing a document and deleting the record. They must end with a
// message (a question, a result, a refusal), never silently.
bool writes(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("post|annul|storno"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch() || name.compare(QLatin1String("acDeleteRecord"), Qt::CaseInsensitive) == 0;
}

// Buttons that end the screen or its dialog: the run does not press them.
bool closesTheScreen(const TButton *b)
{
    static const QStringList names{QStringLiteral("btnok"), QStringLiteral("btncancel"), QStringLiteral("btnclose"),
                                   QStringLiteral("btnexit")};
    return b->ModalResult() != mrNone || b->Cancel() || b->Default() || names.contains(b->Name().toLower());
}

bool shownOnScreen(const TControl *c)
{
    for (const TControl *p = c; p; p = p->Parent())
        if (!p->Visible()) return false;
    return true;
}

// Faults the run finds that belong to other work, each with its reason: printed as "known fault" lines, so they
// stay in sight, without failing the run. An entry goes when its fault is mended.
struct TKnownFault {
    const char *ScreenClass;
    const char *Command;
    const char *Reason;
};
// None at present: the entry goes in as {"<screen class>", "<command>", "<reason>"}.
const std::vector<TKnownFault> kKnownFaults;

const TKnownFault *knownFault(const QString &ScreenClass, const QString &Command)
{
    for (const TKnownFault &k : kKnownFaults)
        if (ScreenClass == QLatin1String(k.ScreenClass) && Command == QLatin1String(k.Command)) return &k;
    return nullptr;
}

struct TStep {
    TWeak<TComponent> Target;   // the menu item or the button
    QString Name;               // the command's name: the action's, else the component's
    QString Caption;
    QString Key;   // the handler it runs
};

// The handler a click on the item or button runs, as a key of the run: the code of a bound method (the override
// that runs), a command row's screen, else the screen's class and the component.
QString keyOf(const TCustomForm *Screen, const TNotifyEvent &Handler, const QString &Name)
{
    if (const void *code = Handler.Code()) return QStringLiteral("code:") + QString::number(quintptr(code), 16);
    if (const auto *declared = dynamic_cast<const TScreenDeclared *>(Screen))
        if (const TCommandRow *row = declared->CommandRow(Name); row && row->FormID > 0)
            return QStringLiteral("form:") + QString::number(row->FormID);
    return Screen->ClassName() + QLatin1Char('.') + Name;
}

void addItems(const TCustomForm *Screen, TMenuItem *Item, QList<TStep> &Steps)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem *m = Item->Items(i);
        if (!m || m->IsLine() || !m->Visible() || !m->Enabled()) continue;
        if (m->Count() > 0) {
            addItems(Screen, m, Steps);
            continue;
        }
        TBasicAction *action = m->Action();
        if (action) {
            action->Update();
            if (auto *a = dynamic_cast<TCustomAction *>(action); a && (!a->Enabled() || !a->Visible())) continue;
        }
        const bool own = m->OnClick && (!action || m->OnClick != action->OnExecute);
        if (!own && !(action && action->OnExecute)) continue;
        const QString name = own || !action ? m->Name() : action->Name();
        Steps.append({TWeak<TComponent>(m), name, StripMnemonic(m->Caption()),
                      keyOf(Screen, own ? m->OnClick : action->OnExecute, name)});
    }
}

QList<TStep> commandsOf(TCustomForm *Screen)
{
    QList<TStep> steps;
    QList<TComponent *> all;
    std::function<void(TComponent *)> collect = [&](TComponent *c) {
        for (int i = 0; i < c->ComponentCount(); ++i) {
            all.append(c->Components(i));
            collect(c->Components(i));
        }
    };
    collect(Screen);
    for (TComponent *c : all) {
        auto *menu = dynamic_cast<TMenu *>(c);
        if (!menu || !menu->Items()) continue;
        // The items as the user sees them when the menu opens.
        if (auto *popup = dynamic_cast<TPopupMenu *>(menu); popup && popup->OnPopup) {
            try {
                popup->OnPopup(popup);
            } catch (const std::exception &) {}
        }
        addItems(Screen, menu->Items(), steps);
    }
    for (TComponent *c : all) {
        auto *b = dynamic_cast<TButton *>(c);
        if (!b || b->PopupMenu() || closesTheScreen(b) || !b->Enabled() || !shownOnScreen(b)) continue;
        TBasicAction *action = b->Action();
        if (action) {
            action->Update();
            if (auto *a = dynamic_cast<TCustomAction *>(action); a && (!a->Enabled() || !a->Visible())) continue;
        }
        const bool own = b->OnClick && (!action || b->OnClick != action->OnExecute);
        if (!own && !(action && action->OnExecute)) continue;
        const QString name = own || !action ? b->Name() : action->Name();
        steps.append({TWeak<TComponent>(b), name, StripMnemonic(b->Caption()),
                      keyOf(Screen, own ? b->OnClick : action->OnExecute, name)});
    }
    return steps;
}

QList<TCustomForm *> shownForms()
{
    QList<TCustomForm *> out;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (TCustomForm *f = Screen()->Forms(i); f->Visible()) out.append(f);
    return out;
}

// Closes a window a command opened as a user does: Esc, then its close button; true when it went.
bool closeAsAUser(TCustomForm *Form)
{
    TWeak<TCustomForm> weak(Form);
    auto gone = [&] {
        settle(20);
        return !weak || !weak->Visible() || weak->Releasing();
    };
    if (QWindow *window = qtinput::TopWindowOf(Form)) qtinput::PressKey(window, Qt::Key_Escape);
    if (gone()) return true;
    qtinput::PressCloseButton(Form);
    return gone();
}

// Puts back what a command left in edit: the run changes no data.
void cancelEdits(TCustomForm *Screen)
{
    for (int i = 0; i < Screen->ComponentCount(); ++i)
        if (auto *ds = dynamic_cast<TDataSet *>(Screen->Components(i)); ds && ds->Active()) {
            const TDataSetState s = ds->State();
            if (s == dsEdit || s == dsInsert) {
                try {
                    ds->Cancel();
                } catch (const std::exception &) {}
            }
        }
}

}   // namespace

void TfMain::TestCommands(int FormID, TCustomForm *Screen)
{
    auto *ui = dynamic_cast<TSelfTestUIService *>(UIService());
    if (!ui || !Screen || !TestRunCommands) return;
    startWatchdog();
    TWeak<TCustomForm> screen(Screen);
    const QString screenClass = Screen->ClassName();
    // How the opening of a screen no package registers is said (FormCatalogue.cpp), with the FormID after it.
    const QString notRegistered =
        MessageTextOr(QStringLiteral("err_NoRegisteredForm"), QStringLiteral("Не е регистриран екран с номер"));
    for (const TStep &step : commandsOf(Screen)) {
        if (!Testing || !screen) break;
        if (TestCommandKeys.contains(step.Key)) continue;
        TComponent *target = step.Target.get();
        if (!target) continue;
        TestCommandKeys.insert(step.Key);
        // A command row whose screen no loaded package registers yet is listed, as the menu's are, not run.
        if (const auto *declared = dynamic_cast<const TScreenDeclared *>(Screen))
            if (const TCommandRow *row = declared->CommandRow(step.Name);
                row && row->FormID > 0 && !ScreenClassRegistered(row->FormID)) {
                TestCommandsNotBuilt << QStringLiteral("FormID %1 %2 %3 \"%4\" opens %5")
                                            .arg(FormID)
                                            .arg(screenClass, step.Name, step.Caption)
                                            .arg(row->FormID);
                continue;
            }
        ++TestCommandsRun;
        const QString label =
            QStringLiteral("FormID %1 %2 %3 \"%4\"").arg(FormID).arg(screenClass, step.Name, step.Caption);
        std::snprintf(g_running, sizeof g_running, "%s", label.toUtf8().constData());
        if (OnTestProgress) OnTestProgress(QStringLiteral("command ") + label);
        const QList<TCustomForm *> before = shownForms();
        const int logBefore = mClientLog->Lines()->Count();
        TCommandTrace trace;
        trace.WindowCheck = windowCheckAsked();
        ui->Trace = &trace;
        g_deadline = nowMs() + kCommandSeconds * 1000;
        try {
            if (auto *item = dynamic_cast<TMenuItem *>(target))
                item->Click();
            else if (auto *button = dynamic_cast<TControl *>(target))
                button->Click();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            // As the event loop shows an exception that leaves a click: an error box with its text.
            TMessageBoxRequest box;
            box.Text = ErrorMessageOf(e);
            box.DlgType = mtError;
            ui->MessageBox(box);
        } catch (...) {
            trace.Faults << QStringLiteral("raised an exception that is not an error of the program");
        }
        settle(trace.WindowCheck ? 300 : 30);
        // The windows it opened: looked at, then closed as a user closes them.
        int opened = 0;
        // Closing one window may close others with it (a card with the list it opened): each is looked at while it
        // is still there.
        QList<TWeak<TCustomForm>> shown;
        for (TCustomForm *f : shownForms()) shown.append(TWeak<TCustomForm>(f));
        for (const TWeak<TCustomForm> &weak : std::as_const(shown)) {
            TCustomForm *f = weak.get();
            if (!f || before.contains(f) || f == this) continue;
            ++opened;
            const QString name = f->ClassName() + QStringLiteral(" \"") + f->Caption() + QLatin1Char('"');
            const QList<qtcheck::TWindowFinding> findings =
                trace.WindowCheck ? qtcheck::CheckWindow(f) : qtcheck::CheckWindowContent(f);
            for (const qtcheck::TWindowFinding &w : findings)
                trace.Faults << QStringLiteral("window %1%2: %3")
                                    .arg(name, w.Control.isEmpty() ? QString() : QLatin1Char(' ') + w.Control, w.Text);
            if (!closeAsAUser(f))
                trace.Faults << QStringLiteral("window %1 closes neither by Esc nor by its close "
                                               "button")
                                    .arg(name);
        }
        g_deadline = 0;
        if (screen) cancelEdits(screen.get());
        ui->Trace = nullptr;
        // What the command logged: a screen it opens that is not built yet is listed; an error it logged is a
        // fault only when the user was told nothing (a refusal swallowed) or told it in raw words.
        const QString prefix =
            TestModule + TestFormName + QStringLiteral(" (") + QString::number(TestFormID) + QStringLiteral("): ");
        QStringList logged;
        while (mClientLog->Lines()->Count() > logBefore) {
            const QString line = mClientLog->Lines()->Strings(logBefore);
            mClientLog->Lines()->Delete(logBefore);
            logged << (line.startsWith(prefix) ? line.mid(prefix.size()) : line);
        }
        for (const QString &line : logged) {
            if (line.startsWith(notRegistered)) {
                TestCommandsNotBuilt << label + QStringLiteral(" opens ") + line.mid(notRegistered.size()).trimmed();
                continue;
            }
            if (qtcheck::IsRawErrorText(line))
                trace.Faults << QStringLiteral("a raw error text logged: \"%1\"").arg(line.left(200));
            else if (trace.Boxes.isEmpty() && trace.Dialogs.isEmpty() && opened == 0)
                trace.Faults
                    << QStringLiteral("an error was logged and the user told nothing: \"%1\"").arg(line.left(200));
        }
        if (writes(step.Name) && trace.Boxes.isEmpty() && trace.Dialogs.isEmpty() && opened == 0)
            trace.Faults << QStringLiteral("a command that writes ended without a message");
        for (const QString &fault : trace.Faults) {
            if (const TKnownFault *k = knownFault(screenClass, step.Name))
                TestCommandsKnown << label + QStringLiteral(": ") + fault + QStringLiteral(" (") +
                        QString::fromUtf8(k->Reason) + QLatin1Char(')');
            else
                WriteToLog(QStringLiteral("command: ") + label + QStringLiteral(": ") + fault);
        }
        // What the command left open (a window that would not close) goes before the next one.
        for (TCustomForm *f : shownForms())
            if (!before.contains(f) && f != this && f->FormStyle() != fsMDIChild) f->Hide();
    }
}
