/*
 * Takes messages pushed by the server from the listener thread to an on-screen window and lets the
 * user mail that window's text with the logs. TMyCallback::Execute sorts a push into an automation
 * command, a "$" command or a message with a level, and touches no window itself. Messages reach
 * the main thread through TDM::QueueMessage; ReciveMessage then filters them, creates the window
 * on first need and queues its showing. The window keeps its blocks in m_blocks and rebuilds its
 * text from them until it is closed. The command handler is shared between threads and guarded by
 * a mutex, while the mail sender is a plain replaceable function.
 */
#include "base/connection/uMessageForm.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/SessionState.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QCborMap>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <mutex>

// Either null or the live window: ReciveMessage fills it when needed and the destructor clears it.
// Closing only hides the window, so the same object serves later messages.
TfMessageForm *fMessageForm = nullptr;

namespace {

// The product's sender: SMTP through the mail routine of the shared utilities, one recipient per address of
// MailTo (separated by ";" or ","). The routine logs its own failures.
bool sendThroughSmtp(const TServerMessageMail &mail, QString &error)
{
    // Empty pieces are skipped, so a trailing or doubled separator adds no recipient, and the trim
    // removes blanks typed around an address.
    QStringList to;
    for (const QString &a : mail.To.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        to << a.trimmed();
    // The charset is copied so that the lambda holds its own value. The lambda leaves its first
    // argument, the header encoding, untouched.
    const QString charSet = mail.CharSet;
    const bool sent = SendMail(
        mail.Host, mail.From, mail.Password, mail.Subject, mail.Body, to, mail.Attachments, uint16_t(mail.Port),
        [charSet](QChar &, QString &set) { set = charSet; }, mail.ContentType, mail.UseTLS);
    if (!sent) error = QStringLiteral("The mail server %1 did not accept the mail").arg(mail.Host);
    return sent;
}

// A function-local static is built at first use, so the default sender is in place whoever asks
// first. The reference lets SetServerMessageMailSender replace it; there is no lock, so replacing
// and sending belong on one thread.
TServerMessageMailSender &mailSender()
{
    static TServerMessageMailSender sender = sendThroughSmtp;
    return sender;
}

// The classic format with string arguments only: each "%s" takes the next argument, "%%" is a percent sign.
QString formatStrings(const QString &fmt, const QStringList &args)
{
    // For example, "%s: 5%%" with the argument "A" gives "A: 5%". Inserted arguments are not
    // scanned again, so a percent sign inside a company or user name stays as it is.
    QString out;
    int next = 0;
    for (int i = 0; i < fmt.size(); ++i) {
        if (fmt.at(i) == QLatin1Char('%') && i + 1 < fmt.size()) {
            const QChar c = fmt.at(i + 1);
            if (c == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (c == QLatin1Char('s')) {
                // value() returns an empty string once the arguments have run out, so a surplus
                // "%s" simply disappears.
                out += args.value(next++);
                ++i;
                continue;
            }
        }
        // A percent sign at the very end, or before another letter as in "%d", also lands here and
        // is copied unchanged.
        out += fmt.at(i);
    }
    return out;
}

QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return MessageTextOr(k, BuiltInText(k));
}

}   // namespace

// ---- the callback ------------------------------------------------------------------------------------------

TMyCallback::TMyCallback(std::function<void(const QString &, int)> queue, std::function<void()> onClose)
    : m_queue(std::move(queue)), m_onClose(std::move(onClose))
{}

namespace {
// Guards commandHandler(), which is replaced by whoever installs a handler and read on the
// listener thread.
std::mutex &commandLock()
{
    static std::mutex mu;
    return mu;
}
// Empty until SetServerCommandHandler is called. Hold commandLock() for as long as the returned
// reference is used.
TServerCommandHandler &commandHandler()
{
    static TServerCommandHandler handler;
    return handler;
}
}

// The returned handler can be passed in again later to restore it, and an empty one makes Execute
// refuse commands. A command that has already copied the old handler may still be running it after
// this returns.
TServerCommandHandler SetServerCommandHandler(TServerCommandHandler handler)
{
    std::lock_guard lock(commandLock());
    TServerCommandHandler old = std::move(commandHandler());
    commandHandler() = std::move(handler);
    return old;
}

// The key "command" is tested first because such a map may also have two pairs and would otherwise
// be read as a message with a level.
QCborValue TMyCallback::Execute(const QCborValue &Arg)
{
    // Runs on the listener thread: it touches no window and no dataset, it only queues.
    if (Arg.isMap() && Arg.toMap().contains(QStringLiteral("command"))) {
        const QCborMap map = Arg.toMap();
        TServerCommandHandler handler;
        {
            // The handler is copied under the lock and called outside it. A slow handler therefore
            // does not hold up SetServerCommandHandler, and one that calls it does not deadlock on
            // the non-recursive mutex.
            std::lock_guard lock(commandLock());
            handler = commandHandler();
        }
        const QString command = map.value(QStringLiteral("command")).toString();
        if (!handler) throw Exception(QStringLiteral("The client takes no command \"%1\" here").arg(command));
        return handler(command, map.value(QStringLiteral("params")).toArray());
    }
    if (!Arg.isMap() || Arg.toMap().size() < 2) return QCborValue(false);
    const QCborMap map = Arg.toMap();
    // The pairs are read by position, whatever their keys are, and pairs after the second are
    // ignored. The size check above keeps both iterator reads within the map.
    auto it = map.constBegin();
    const QString message = it.value().toVariant().toString();
    ++it;
    // The level may arrive as a number or as text; both become text here so that one parse serves
    // them. Any other type gives an empty string, which the parse below rejects.
    const QString levelText = it.value().isInteger() ? QString::number(it.value().toInteger()) : it.value().toString();
    if (message.startsWith(QLatin1Char('$'))) {
        if (message == QLatin1String("$Close")) {
            // The queued lambda holds its own copy of the function, so it does not depend on this
            // callback still existing when the main thread runs it.
            auto onClose = m_onClose;
            if (!onClose || !QueueToMainThread([onClose] { onClose(); }))
                CreateException(QStringLiteral("The close command of the server could not be posted"),
                                QStringLiteral("TMyCallback.Execute"));
        }
        return QCborValue(true);
    }
    bool ok = false;
    const int level = levelText.trimmed().toInt(&ok);
    if (!ok) return QCborValue(false);
    if (m_queue) m_queue(message, level);
    return QCborValue(true);
}

// ---- the data module's side --------------------------------------------------------------------------------

void TDM::QueueMessage(const QString &Msg, int Arg)
{
    // The module may be destroyed before the main thread gets to the queued call; the weak
    // reference is then empty and the message is dropped.
    TWeak<TDM> self(this);
    QueueToMainThread([self, Msg, Arg] {
        if (TDM *dm = self.get()) dm->ReciveMessage(Msg, Arg);
    });
}

// The sign of Arg decides the treatment: negative is red and also logged, 0 is black, positive is
// green. ShowOnlyServerErrors drops just the positive ones, so a level 0 message still appears,
// while pblSilentServer drops all of them, including the log entry.
void TDM::ReciveMessage(const QString &Msg, int Arg)
{
    if (pblSilentServer || (Arg > 0 && LocalData.ShowOnlyServerErrors)) return;
    SessionLogged(QStringLiteral("TDM.ReciveMessage"), [&] {
        if (!fMessageForm) fMessageForm = new TfMessageForm(Application());
        const QString heading = formatStrings(
            GetMessageText(QStringLiteral("inf_ServerMessage"), BuiltInText(QStringLiteral("inf_ServerMessage"))),
            {FormatDateTime(QStringLiteral("hh:nn:ss dd.mm.yy"), Now())});
        fMessageForm->AddMessage(heading, Msg, Arg < 0 ? clRed : Arg == 0 ? clBlack : clGreen);
        // The showing is queued rather than done here, and the window may be freed in between,
        // hence the weak reference.
        TWeak<TfMessageForm> form(fMessageForm);
        Application()->Queue([form] {
            if (TfMessageForm *f = form.get()) f->WMNotifyClient();
        });
    });
    // The object is constructed for what its constructor does with the text; it is not thrown.
    if (Arg < 0)
        TELException log(GetMessageText(QStringLiteral("inf_MessageFromServer"),
                                        BuiltInText(QStringLiteral("inf_MessageFromServer"))) +
                             QStringLiteral("\r\n") + Msg,
                         QString());
}

// An empty sender is accepted; acSendEMailExecute checks for it and reports the mail as not sent.
TServerMessageMailSender SetServerMessageMailSender(TServerMessageMailSender sender)
{
    TServerMessageMailSender old = std::move(mailSender());
    mailSender() = std::move(sender);
    return old;
}

// ---- the window --------------------------------------------------------------------------------------------

TfMessageForm::TfMessageForm(TComponent *AOwner) : TForm(AOwner)
{
    // Every control is created with this form as owner, which frees them, so the destructor
    // deletes none. The panel comes first because the visible controls take it as their parent.
    SetName(QStringLiteral("fMessageForm"));
    SetCaption(QStringLiteral("Корван"));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 480, 330);

    advPanelHolder = new TAdvPanel(this);
    advPanelHolder->SetName(QStringLiteral("advPanelHolder"));
    advPanelHolder->SetParent(this);
    advPanelHolder->SetAlign(alClient);
    advPanelHolder->SetCaption(QString());

    Image1 = new TImage(this);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetParent(advPanelHolder);
    Image1->SetBounds(12, 10, 32, 32);

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(advPanelHolder);
    Label1->SetBounds(54, 18, 400, 20);
    Label1->SetCaption(QStringLiteral("Съобщение от сървъра"));

    Bevel1 = new TBevel(this);
    Bevel1->SetName(QStringLiteral("Bevel1"));
    Bevel1->SetParent(advPanelHolder);
    Bevel1->SetBounds(12, 48, 456, 2);

    acInfo = new TActionList(this);
    acInfo->SetName(QStringLiteral("acInfo"));
    // Creates an action, puts it in acInfo and binds it to a method of this form. It has to run
    // before the menu items and btnSend, which are given the finished action pointers and set no
    // caption of their own.
    auto action = [&](const char *name, const char *caption, void (TfMessageForm::*handler)(TObject *)) {
        auto *a = new TAction(this);
        a->SetName(QString::fromLatin1(name));
        a->SetCaption(QString::fromUtf8(caption));
        a->SetActionList(acInfo);
        a->OnExecute = TNotifyEvent(this, handler);
        return a;
    };
    acCut = action("acCut", "Изрежи", &TfMessageForm::EditCut);
    acCopy = action("acCopy", "Копирай", &TfMessageForm::EditCopy);
    acPaste = action("acPaste", "Постави", &TfMessageForm::EditPaste);
    acSendEMail = action("acSendEMail", "Изпрати", &TfMessageForm::acSendEMailExecute);

    acmInfo = new TPopupMenu(this);
    acmInfo->SetName(QStringLiteral("acmInfo"));
    auto item = [&](const char *name, TAction *a) {
        auto *m = new TMenuItem(this);
        m->SetName(QString::fromLatin1(name));
        m->SetAction(a);
        acmInfo->Items()->Add(m);
        return m;
    };
    N1 = item("N1", acCut);
    N2 = item("N2", acCopy);
    N3 = item("N3", acPaste);

    mInfo = new TRichEdit(this);
    mInfo->SetName(QStringLiteral("mInfo"));
    mInfo->SetParent(advPanelHolder);
    mInfo->SetBounds(12, 58, 456, 200);
    mInfo->SetReadOnly(true);
    mInfo->SetPopupMenu(acmInfo);

    Bevel2 = new TBevel(this);
    Bevel2->SetName(QStringLiteral("Bevel2"));
    Bevel2->SetParent(advPanelHolder);
    Bevel2->SetBounds(12, 266, 456, 2);

    btnSend = new TButton(this);
    btnSend->SetName(QStringLiteral("btnSend"));
    btnSend->SetParent(advPanelHolder);
    btnSend->SetBounds(252, 278, 104, 28);
    btnSend->SetAction(acSendEMail);

    btnClose = new TButton(this);
    btnClose->SetName(QStringLiteral("btnClose"));
    btnClose->SetParent(advPanelHolder);
    btnClose->SetBounds(364, 278, 104, 28);
    btnClose->SetCaption(QStringLiteral("Изход"));
    // With both Cancel and Default set, Escape and Enter each press this button.
    btnClose->SetCancel(true);
    btnClose->SetDefault(true);
    btnClose->SetModalResult(mrCancel);
    // WMNotifyClient opens the window with Show, not modally, so the click handler is what closes
    // it.
    btnClose->OnClick = TNotifyEvent(this, &TfMessageForm::btnCloseClick);

    OnCreate = TNotifyEvent(this, &TfMessageForm::FormCreate);
    OnClose = TCloseEvent(this, &TfMessageForm::FormClose);
    // Called last, when all controls exist and have their names and built-in captions.
    FormCreate(this);
}

TfMessageForm::~TfMessageForm()
{
    // The comparison keeps the destruction of another instance from clearing the pointer to the
    // shared window. Once it is null, the next message creates a new window.
    if (fMessageForm == this) fMessageForm = nullptr;
}

void TfMessageForm::FormCreate(TObject *)
{
    // Without an open captions dataset the Bulgarian captions set in the constructor stay.
    if (DM && DM->cdsCaptions() && DM->cdsCaptions()->Active()) {
        TForm *self = this;
        GetMultiLangCaptions(self);
    }
}

void TfMessageForm::AddMessage(const QString &heading, const QString &text, TColor color)
{
    m_blocks.append(TServerMessageBlock{heading, text, color});
    // Every block again, each in its colour (new text drops the runs).
    QString all;
    QList<TTextColorRun> runs;
    for (const TServerMessageBlock &b : m_blocks) {
        if (!all.isEmpty()) all += QStringLiteral("\r\n\r\n");
        const QString part = b.Heading + QStringLiteral("\r\n") + b.Text;
        // The start is taken after the separator is added and before the part is. With heading
        // "H1" and text "ab" the first run is start 0, length 6; the separator takes 4 characters,
        // so the second block starts at 10.
        runs.append(TTextColorRun{int(all.size()), int(part.size()), b.Color, true});
        all += part;
    }
    mInfo->SetText(all);
    for (const TTextColorRun &r : runs) mInfo->ColorRange(r.Start, r.Length, r.Color, r.Bold);
}

void TfMessageForm::WMNotifyClient()
{
    try {
        // A window already on screen needs nothing more, as AddMessage has already updated its
        // text.
        if (!Visible()) Show();
    } catch (...) {
        // A window that cannot be shown now shows with the next message.
    }
}

void TfMessageForm::FormClose(TObject *, TCloseAction &Action)
{
    // Text and blocks must be cleared together: blocks left behind would bring the old messages
    // back at the next AddMessage. caHide keeps the object alive, so fMessageForm stays valid.
    mInfo->Clear();
    m_blocks.clear();
    Action = caHide;
}

void TfMessageForm::btnCloseClick(TObject *)
{
    Close();
}

QString &TfMessageForm::ClipboardText()
{
    // Being static, the text outlives the window and is shared by all instances.
    static QString text;
    return text;
}

void TfMessageForm::EditCut(TObject *)
{
    // The window's text is read-only: cutting copies.
    EditCopy(this);
}

void TfMessageForm::EditCopy(TObject *)
{
    // With nothing selected the whole text is copied.
    ClipboardText() = mInfo->SelLength() > 0 ? mInfo->SelText() : mInfo->Text();
}

void TfMessageForm::EditPaste(TObject *)
{
    // Nothing can be pasted into the read-only text.
}

void TfMessageForm::EMailMessageInitializeISO(QChar &, QString &VCharSet)
{
    // Must agree with the charset named in the ContentType that acSendEMailExecute sets.
    VCharSet = QStringLiteral("Windows-1251");
}

void TfMessageForm::acSendEMailExecute(TObject *)
{
    if (!DM) return;
    // These three live outside the lambda because the clean-up and the result dialog after it need
    // them, however far the lambda got.
    QStringList copies;
    bool sent = false;
    bool tried = false;
    SessionLogged(QStringLiteral("TfMessageForm.acSendEMailExecute"), [&] {
        Variant row;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("S_Quillaset"),
                QStringLiteral("TOP 1 MailHost, MailFrom, MailFromPassword, MailTo, SMTPPort"), Variant::Null(), row,
                true) < 1 ||
            !row.IsArray() || row.Count() < 1)
            return;
        // The row's values follow the order of the column list in the request, 0 for MailHost to 4
        // for SMTPPort, so a change to that list must be made to these indexes too.
        const Variant &r = row[row.LowBound()];
        TServerMessageMail mail;
        mail.Host = VarToStr(r[0]);
        mail.From = VarToStr(r[1]);
        // The stored password is UU-encoded, a plain encoding readable by every user of the server.
        const QString stored = VarToStr(r[2]);
        mail.Password = stored.isEmpty() ? QString() : StrDecode(stored, 21845);
        mail.To = VarToStr(r[3]);
        // A port that is not an ordinal value falls back to 25.
        mail.Port = r[4].IsOrdinal() ? r[4].ToInt() : 25;

        // File names are appended to this folder without a separator, so it has to end with one.
        const QString exeDir = ExecutableDir();
        const QString log = LogFileName();
        if (!log.isEmpty() && QFileInfo::exists(log)) {
            const QString copy = exeDir + QFileInfo(log).fileName();
            // A file of that name already there is someone else's: it is neither attached nor deleted.
            if (!QFileInfo::exists(copy) && QFile::copy(log, copy)) {
                // Noted as soon as the file exists, so that it is removed at the end even if a
                // later step fails.
                copies << copy;
                mail.Attachments << copy;
            }
        }
        const QString serverLog = DM->GetServerMethods()->GetLogFileName();
        if (!serverLog.isEmpty()) {
            const QString copy = exeDir + QStringLiteral("Srv_") + FormatDateTime(QStringLiteral("yyyymmdd"), Date()) +
                QStringLiteral(".log");
            // QFile::copy does not overwrite, so a copy left under the same day's name would make
            // the next line fail.
            QFile::remove(copy);
            // A server log the workstation cannot reach leaves that attachment out.
            if (QFile::copy(serverLog, copy)) {
                copies << copy;
                mail.Attachments << copy;
            }
        }
        // The five values fill the "%s" places of the header text in this order. The whole window
        // text follows, whatever is selected.
        mail.Body = formatStrings(text("c_fmtMailHeader"),
                                  {LocalData.CompanyName, LocalData.BGName, LocalData.UserName, GetComputerNetName(),
                                   GetUserFromWindows()}) +
            mInfo->Text();
        mail.Subject = QStringLiteral("Corvan Report");
        QChar headerEncoding;
        EMailMessageInitializeISO(headerEncoding, mail.CharSet);
        mail.ContentType = QStringLiteral("text/plain; charset=\"Windows-1251\"");
        mail.UseTLS = true;
        // Set only once the mail is complete; leaving earlier, as when there is no settings row,
        // ends without a result dialog.
        tried = true;
        QString error;
        if (mailSender())
            sent = mailSender()(mail, error);
        else
            error = QStringLiteral("No mail sender is installed");
        // Raised inside SessionLogged so that the sender's error text reaches it; the user gets
        // the general message below.
        if (!sent) throw Exception(error);
    });
    // The copies go as soon as the attempt is over, so a sender must have finished reading the
    // attachments when it returns.
    for (const QString &c : copies) QFile::remove(c);
    if (!tried) return;
    if (sent)
        MessageDlgEx(text("inf_MailSendSuccessfull"), mtInformation, MsgButtons({mbOK}), 0);
    else
        MessageDlgEx(text("inf_MailWasNotSend"), mtError, MsgButtons({mbOK}), 0);
}
