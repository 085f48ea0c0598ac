#include "base/connection/uReconnect.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

static const TScreenDeclaration
    ReconnectDeclaration(typeid(TfReconnect), R"~(
set self Caption="Свързване" Width=420 Height=300 KeyPreview=true
object Label1: TLabel in tsBaseSheet Caption="Възстановяване на връзката" Left=52 Top=14 Width=340 Height=20
object Image1: TImage in tsBaseSheet Left=10 Top=6 Width=32 Height=32
object mxFlatBevel1: TBevel in tsBaseSheet Left=8 Top=42 Width=396 Height=2
object mxFlatBevel2: TBevel in tsBaseSheet Left=8 Top=206 Width=396 Height=2
on btnCancel.OnClick btnCancelClick
on self.OnKeyPress FormKeyPress
on self.OnCreate FormCreate
)~",
                         {SCREEN_HANDLER(TfReconnect, FormCreate), SCREEN_HANDLER(TfReconnect, tmrReconnectTimer),
                          SCREEN_HANDLER(TfReconnect, btnCancelClick), SCREEN_HANDLER(TfReconnect, FormKeyPress)});

namespace {
using base_helpers::errorText;
using base_helpers::mainForm;

int &retryInterval()
{
    static int ms = 5000;
    return ms;
}

// The dialog's texts from the message table; these stand in when the table has none (the link may have gone
// before the session's texts were read).
QString text(const char *key)
{
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("str_Reconnect_AfterFiveSec"), QStringLiteral("Нов опит за връзка след 5 секунди...")},
        {QStringLiteral("str_Reconnect_Status"), QStringLiteral("Възстановяване на връзката със сървъра")},
        {QStringLiteral("str_Reconnect_Failure"), QStringLiteral("Връзката със сървъра не може да бъде възстановена.")},
        {QStringLiteral("str_Reconnect_Success"), QStringLiteral("Връзката със сървъра е възстановена.")},
        {QStringLiteral("str_Reconnect_LoginError"), QStringLiteral("Грешка при повторно влизане в системата")},
        {QStringLiteral("str_Reconnect_Close"), QStringLiteral("Затвори")},
    };
    const QString k = QString::fromLatin1(key);
    QString fallback = BuiltInText(k);
    if (fallback.isEmpty() || fallback == k) fallback = defaults.value(k, fallback);
    return MessageTextOr(k, fallback);
}

// The open screens that can let go of their server providers and make them anew, in the screen's order.
QList<TWeak<TComponent>> openScreens(const TComponent *except)
{
    QList<TWeak<TComponent>> screens;
    for (int i = 0; i < Screen()->FormCount(); ++i) {
        TCustomForm *f = Screen()->Forms(i);
        if (f && f != except && f != Application()->MainForm() && Supports<IBaseIntf>(f))
            screens.append(TWeak<TComponent>(f));
    }
    return screens;
}

// The reason of a refused login, from the message table.
QString refusal(int answer)
{
    switch (answer) {
    case -6:
        return text("err_SessionCountExceed");
    case -5:
        return text("err_UserIsNotActive");
    case -4:
        return text("err_NoCorectLoginData");
    case -1:
        return text("err_Login_Invalid");
    default:
        return QString();
    }
}

class TCursorGuard {
public:
    TCursorGuard() : m_old(Screen()->Cursor()) { Screen()->SetCursor(crHourGlass); }
    ~TCursorGuard() { Screen()->SetCursor(m_old); }

private:
    TCursor m_old;
};

}   // namespace

TfReconnect::TfReconnect(TComponent *AOwner) : TfBaseDialog(AOwner)
{
    SetName(QStringLiteral("fReconnect"));
}

void TfReconnect::AfterConstruction()
{
    // The components exist, and the typed members are bound, once the declarations are applied; OnCreate
    // (FormCreate) runs last and makes the first attempt.
    TfBaseCommon::AfterConstruction();
}

int TfReconnect::RetryInterval()
{
    return retryInterval();
}
void TfReconnect::SetRetryInterval(int ms)
{
    retryInterval() = ms > 0 ? ms : 5000;
}

void TfReconnect::FormCreate(TObject *Sender)
{
    TfBaseCommon::FormCreate(Sender);
    pblAddToadvActiveWinTab = false;
    // The status log: plain text, read-only, no input, a vertical scroll bar.
    mStatus = new TRichEdit(this);
    mStatus->SetName(QStringLiteral("mStatus"));
    mStatus->SetParent(tsBaseSheet);
    mStatus->SetBounds(8, 50, 396, 150);
    mStatus->SetReadOnly(true);
    tmrReconnect = new TTimer(this);
    tmrReconnect->SetEnabled(false);
    tmrReconnect->SetName(QStringLiteral("tmrReconnect"));
    tmrReconnect->OnTimer = TNotifyEvent(this, &TfReconnect::tmrReconnectTimer);
    tsBaseSheet->SetTabVisible(false);
    btnOk->SetVisible(false);
    btnHelp->SetVisible(false);
    btnCancel->SetModalResult(mrClose);
    btnCancel->SetLeft(btnOk->Left());
    // Read-only and out of the Tab chain, but enabled: the user can scroll back through the attempts.
    mStatus->SetTabStop(false);
    mStatus->SetWordWrap(true);
    tmrReconnect->SetInterval(retryInterval());
    mStatus->SetText(QString());
    StartOver();
}

void TfReconnect::StartOver()
{
    // Asked again while an attempt runs (its status line lets events through): that attempt goes on; letting the
    // screens drop their providers now could undo what it is making.
    if (m_inAttempt) return;
    tmrReconnect->SetEnabled(false);
    m_state = TState::Attempting;
    AddToStatus(text("str_Reconnect_AfterFiveSec"), 0, clBlack, false);
    for (const TWeak<TComponent> &s : openScreens(this)) {
        if (TComponent *c = s.get())
            if (IBaseIntf *screen = Supports<IBaseIntf>(c)) screen->DeleteDynamicProviders();
    }
    TryReconnect();
}

bool TfReconnect::cancelled() const
{
    return m_state == TState::Cancelled || ModalResult() != mrNone;
}

bool TfReconnect::TryReconnect()
{
    if (m_inAttempt) return false;
    m_inAttempt = true;
    bool ok = false;
    {
        TCursorGuard cursor;
        try {
            ok = attempt();
        } catch (...) {
            m_state = TState::Failed;
            TWeak<TfReconnect> self(this);
            Application()->HandleException(this);
            if (!self.get()) return false;
        }
    }
    m_inAttempt = false;
    if (Visible()) BringToFront();
    return ok;
}

bool TfReconnect::attempt()
{
    ++m_attempts;
    m_state = TState::Attempting;
    AddToStatus(QStringLiteral("[") + FormatDateTime(FormatSettings.ShortTimeFormat, Now()) + QStringLiteral("] ") +
                    text("str_Reconnect_Status"),
                0, clBlack, false);
    if (cancelled() || !DM) return false;

    const auto notConnected = [this] {
        AddToStatus(QStringLiteral(" ") + text("str_Reconnect_Failure"), 1, clRed, true);
        if (cancelled()) return false;
        m_state = TState::Waiting;
        tmrReconnect->SetInterval(retryInterval());
        tmrReconnect->SetEnabled(true);
        return false;
    };
    // The connect waits in short slices; between them the dialog's events run, so Cancel (or Escape) gives up a
    // connect still waiting for the server at once instead of after the connect time-out.
    struct TConnectWaitGuard {
        IDMConnection &con;
        ~TConnectWaitGuard() { con.ConnectWait = nullptr; }
    } connectWait{DM->dsConnection()};
    connectWait.con.ConnectWait = [this] {
        Application()->ProcessMessages();
        return !cancelled();
    };
    bool connected = false;
    try {
        connected = DM->SetUpRemoteCon();
    } catch (const std::exception &) {
        connected = false;
    }
    if (cancelled()) return false;
    if (!connected) return notConnected();

    QString sessionId;
    try {
        // The proxy is asked for at every call: a call may reopen the connection and free the one before.
        if (DM->GetServerMethods()->SetDBCustomConnection(LocalData.ConString, 1) == -1)
            throw Exception(text("inf_ServerNotFound"));
        Variant extra =
            VarArrayOf({Variant(GetComputerNetName()), Variant(GetUserFromWindows()), Variant(ClientVersionText())});
        Variant settings;   // the activity timer keeps its values
        // The stored password is the login's digest, or, after a command-line login, the value typed there: a
        // plain password is sent as its digest, as the login does, never as it is.
        static const QRegularExpression digestForm(QStringLiteral("^[0-9a-fA-F]{32}$"));
        const QString password = digestForm.match(LocalData.LoginPass).hasMatch()
            ? LocalData.LoginPass
            : TDM::GetMD5String(LocalData.LoginPass);
        const int answer =
            DM->GetServerMethods()->LogIn(LocalData.UserId, password, LocalData.BGId, LocalData.CompanyID,
                                          LocalData.LanguageID, LocalData.UserRightsId, extra, settings);
        if (answer != 0) {
            AddToStatus(text("str_Reconnect_LoginError") + refusal(answer), 0, clBlack, false);
            DM->ConBroker().ClearConnection();
            m_state = TState::Refused;
            return false;
        }
        QString message;
        if (DM->GetServerMethods()->RegisterClient(sessionId, LocalData.ClientID, ClientVersionText(), message) != 0)
            throw Exception(message);
    } catch (const ENetError &) {
        // The link went again between the steps: it counts as a failed connect, and the next attempt follows.
        return notConnected();
    }
    LocalData.SessionID = sessionId;

    const QList<TWeak<TComponent>> screens = openScreens(this);
    for (const TWeak<TComponent> &s : screens) {
        if (TComponent *c = s.get())
            if (IBaseIntf *screen = Supports<IBaseIntf>(c)) screen->RecreateDynamicProviders();
    }
    if (!screens.isEmpty())
        if (TComponent *c = screens.first().get())
            if (IBaseIntf *screen = Supports<IBaseIntf>(c)) screen->UpdateActionState();
    TELException(BuiltInText(QStringLiteral("str_SuccessfulReconnect")), QStringLiteral("TfReconnect.TryReconnect"));
    AddToStatus(QStringLiteral(" ") + text("str_Reconnect_Success"), 1, clGreen, true);
    if (IMainFormIntf *main = mainForm()) main->setConnectionState(true);
    btnCancel->SetCaption(text("str_Reconnect_Close"));
    m_state = TState::Reconnected;
    return true;
}

void TfReconnect::AddToStatus(const QString &sText, int sType, TColor sColor, bool sBold)
{
    if (sType != 0 && sType != 1) return;
    if (Visible()) BringToFront();
    // New text drops the runs: they are laid again over the longer text.
    const QList<TTextColorRun> runs = mStatus->ColorRuns();
    QString all = mStatus->Text();
    if (sType == 0 && !all.isEmpty()) all += QStringLiteral("\r\n");
    const int start = int(all.size());
    all += sText;
    mStatus->SetText(all);
    for (const TTextColorRun &r : runs) mStatus->ColorRange(r.Start, r.Length, r.Color, r.Bold);
    mStatus->ColorRange(start, int(sText.size()), sColor, sBold);
    mStatus->SetSelStart(int(all.size()));
    Application()->ProcessMessages();
}

void TfReconnect::tmrReconnectTimer(TObject *)
{
    tmrReconnect->SetEnabled(false);
    if (!cancelled()) TryReconnect();
}

void TfReconnect::btnCancelClick(TObject *)
{
    tmrReconnect->SetEnabled(false);
    if (m_state != TState::Reconnected) m_state = TState::Cancelled;
    SetModalResult(mrClose);
}

void TfReconnect::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(27)) {
        Key = QChar();
        btnCancelClick(this);
    }
}

// ---- the data module's side --------------------------------------------------------------------------------

void TDM::TryReconnect()
{
    if (OnTryReconnect) {
        OnTryReconnect();
        return;
    }
    if (lcReconnecting) {
        if (pblReconnectFrm) {
            if (pblReconnectFrm->Visible()) pblReconnectFrm->BringToFront();
            pblReconnectFrm->StartOver();
        }
        return;
    }
    lcReconnecting = true;
    TWeak<TDM> self(this);
    TWeak<TfReconnect> dialog;
    try {
        pblReconnectFrm = New<TfReconnect>(this);
        dialog = TWeak<TfReconnect>(pblReconnectFrm);
        if (pblReconnectFrm->State() != TfReconnect::TState::Cancelled) pblReconnectFrm->ShowModal();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TDM.TryReconnect"));
    }
    if (!self.get()) return;
    if (TfReconnect *d = dialog.get()) FreeComponentNow(d);
    pblReconnectFrm = nullptr;
    lcReconnecting = false;
}
