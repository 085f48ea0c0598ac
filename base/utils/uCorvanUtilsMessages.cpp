/*
 * Puts up message boxes, turns a caught exception into a text for the user, and runs toasts that
 * close themselves. A failure goes through ReportCommandFailure, which logs it and shows the text
 * chosen by CommandFailureText. A toast is driven by one TToastTimer: Create builds the dialog,
 * and the timer then goes through ShowForm, WaitTimeOut and CloseForm as each stage sets the next
 * handler. The toast ends either in CloseForm or, when the owner destroys the timer first, in
 * OwnerGone.
 */
#include "base/utils/uCorvanUtilsMessages.h"

#include "platform/ui/AdvSmoothMessageDialog.h"
#include "platform/ui/AdvStyles.h"
#include "base/utils/CommonUtilsMessages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/RtlException.h"

int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    return MessageDlgCustom(Msg, DlgType, Buttons, HelpCtx, mbCancel, false);
}

int MessageDlgEx(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, TMsgDlgBtn DefaultButton)
{
    return MessageDlgCustom(Msg, DlgType, Buttons, HelpCtx, DefaultButton, true);
}

namespace {

QString messageOf(const std::exception &E)
{
    // An Exception carries its text as a QString, so it is read directly; for other exceptions
    // what() is decoded as UTF-8. The trimming makes a blank message count as empty in
    // CommandFailureText.
    if (auto *ex = dynamic_cast<const Exception *>(&E)) return ex->Message().trimmed();
    return QString::fromUtf8(E.what()).trimmed();
}

bool hasCyrillic(const QString &Text)
{
    for (const QChar c : Text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

}   // namespace

QString CommandFailureText(const std::exception &E)
{
    const QString text = messageOf(E);
    // A server error whose text is blank is not returned here and goes on to the tests below, so
    // the user never gets an empty box.
    if (dynamic_cast<const EServerError *>(&E) && !text.isEmpty()) return text;
    if (dynamic_cast<const ENetError *>(&E))
        return QStringLiteral("Връзката със сървъра прекъсна. Действието не е изпълнено.");
    if (hasCyrillic(text)) return text;
    return QStringLiteral("Действието не е изпълнено. Причината е записана в дневника на грешките.");
}

void ReportCommandFailure(const std::exception &E, const QString &ProcName)
{
    if (dynamic_cast<const EAbort *>(&E)) return;
    TELException log(messageOf(E), ProcName);
    MessageDlgEx(CommandFailureText(E), mtError, MsgButtons({mbOK}), 0);
}

void ReportCommandDone(TComponent *Owner, const QString &Msg)
{
    TToastRequest r;
    r.Owner = Owner;
    r.Text = Msg;
    r.IntervalMs = 3000;
    UIService()->ShowToast(r);
}

// The toast's timer: owned by the toast's owner, so the toast goes (closed on screen) when the owner goes.
class TToastTimer : public TTimer {
public:
    TToastTimer(TComponent *AOwner, TToastMessage *toast) : TTimer(AOwner), m_toast(toast) {}
    ~TToastTimer() override
    {
        // CloseForm clears m_toast before it frees the timer, so a toast found here means that the
        // timer is going for another reason, such as its owner's end.
        if (m_toast) m_toast->OwnerGone();
    }
    TToastMessage *m_toast;
};

namespace {

bool HasImage(int ImageIndex, const TToastImages *ImageList)
{
    // With three images the indexes 0 to 2 pass, while -1, 3 or a missing list mean a toast
    // without an image.
    return ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count();
}

}   // namespace

QString TToastMessage::ToastHtml(const QString &Msg, int ImageIndex, const TToastImages *ImageList)
{
    QString html;
    if (HasImage(ImageIndex, ImageList)) html = QStringLiteral("<IMG src=\"IDX:%1\">   ").arg(ImageIndex);
    html += QStringLiteral("<P align=\"center\">") + Msg + QStringLiteral("</P>");
    return html;
}

TToastMessage *TToastMessage::Create(TComponent *AOwner, const QString &Msg, int ImageIndex, int Interval,
                                     const TToastImages *ImageList)
{
    auto *t = new TToastMessage;
    t->FInterval = Interval;
    auto *dlg = new TAdvSmoothMessageDialog(AOwner);
    t->FMsgDlg = dlg;
    // No time-out and no automatic close of its own: the timer below closes it.
    dlg->SetTimeout(0);
    dlg->SetAutoClose(false);
    dlg->SetPosition(6);
    dlg->SetFormStyle(fsStayOnTop);
    dlg->SetHTMLTextLocation(4);
    dlg->SetHTMLTextTop(0);
    dlg->SetHTMLText(ToastHtml(Msg, ImageIndex, ImageList));
    dlg->SetImageIndex(HasImage(ImageIndex, ImageList) ? ImageIndex : -1);
    if (AOwner)
        if (auto styler = dynamic_cast<TAdvFormStyler *>(AOwner->FindComponent(QStringLiteral("AdvFormStyler1"))))
            dlg->SetComponentStyle(styler->Style());
    dlg->SetButtonSpacing(-4);
    // The timer does not exist yet, so a failing Execute has to release both the dialog and the
    // toast here before the error goes on to the caller.
    try {
        dlg->Execute();
    } catch (...) {
        FreeComponentNow(dlg);
        delete t;
        throw;
    }
    dlg->SetDoubleBuffered(true);
    auto *timer = new TToastTimer(AOwner, t);
    t->FTimer = timer;
    timer->SetEnabled(false);
    timer->SetInterval(10);
    timer->OnTimer = TNotifyEvent(t, &TToastMessage::ShowForm);
    timer->SetEnabled(true);
    // The toast never keeps the keyboard focus from the screen it is shown over.
    if (auto w = dynamic_cast<TWinControl *>(AOwner)) {
        try {
            if (w->CanFocus() && !w->Focused()) w->SetFocus();
        } catch (const Exception &) {   // a refusing OnExit keeps the focus where it is
        }
    }
    return t;
}

void TToastMessage::ShowForm(TObject *)
{
    // The one timer is reused for the next stage: stopped, given a new interval and handler, and
    // started again. With an Interval of 3000 the dialog is closed about 10 + 3000 + 10 = 3020 ms
    // after Create.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FInterval);
    FTimer->OnTimer = TNotifyEvent(this, &TToastMessage::WaitTimeOut);
    FTimer->SetEnabled(true);
}

void TToastMessage::WaitTimeOut(TObject *)
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(10);
    FTimer->OnTimer = TNotifyEvent(this, &TToastMessage::CloseForm);
    FTimer->SetEnabled(true);
}

void TToastMessage::CloseForm(TObject *)
{
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
    FMsgDlg->Close();
    FMsgDlg->Free();
    FMsgDlg = nullptr;
    // The timer is done: free it (after its handler returns) and the toast with it.
    static_cast<TToastTimer *>(FTimer)->m_toast = nullptr;
    // The back pointer had to be cleared first: ~TToastTimer would otherwise call OwnerGone, and
    // the toast would be deleted twice.
    FTimer->Free();
    FTimer = nullptr;
    delete this;
}

void TToastMessage::OwnerGone()
{
    // The owner frees the dialog too, and a freed dialog closes its toast.
    FMsgDlg = nullptr;
    FTimer = nullptr;
    delete this;
}
