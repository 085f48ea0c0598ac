/*
 * Builds the annulment dialog in code, without a screen declaration, and guards its closing. OK
 * and Enter both merely set mrOk; the close then passes through FormCloseQuery, which is the one
 * place where the reason is checked. The controls are public, so the caller fills them after
 * construction and reads them once the dialog has closed with mrOk.
 */
#include "base/formbases/uEdAnnulDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The Owner governs the control's lifetime and the Parent the place where it is shown, so the two
// differ for nested controls: the form owns them all, while a panel or page holds them.
template <class T> T *make(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *c = new T(Owner);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    return c;
}
}

TfEdAnnulDocument::TfEdAnnulDocument(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fEdAnnulDocument"));
    SetCaption(QStringLiteral("Анулиране на документ"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetWidth(380);
    SetHeight(200);

    pMain = make<TAdvPanel>(this, this, "pMain");
    pMain->SetAlign(alClient);
    pMain->SetCaptionVisible(false);
    // The buttons sit on a bar at the bottom; the pager fills the rest.
    auto *buttons = make<TPanel>(this, pMain, "pButtons");
    buttons->SetAlign(alBottom);
    buttons->SetHeight(36);
    buttons->SetCaption(QString());
    btnCancel = make<TAdvGlowButton>(this, buttons, "btnCancel");
    btnCancel->SetCaption(QStringLiteral("&Cancel"));
    btnCancel->SetAlign(alRight);
    btnCancel->SetWidth(90);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnOK = make<TAdvGlowButton>(this, buttons, "btnOK");
    btnOK->SetCaption(QStringLiteral("&Ok"));
    btnOK->SetAlign(alRight);
    btnOK->SetWidth(90);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);

    pcAnnul = make<TAdvOfficePager>(this, pMain, "pcAnnul");
    pcAnnul->SetAlign(alClient);
    // Not built with make, because a page joins its pager through SetPageControl instead of a
    // plain SetParent. It must exist before the labels and edits that take it as parent.
    tsMainData = new TTabSheet(this);
    tsMainData->SetName(QStringLiteral("tsMainData"));
    tsMainData->SetCaption(QStringLiteral("Анулиране"));
    tsMainData->SetPageControl(pcAnnul);
    pcAnnul->SetActivePage(tsMainData);

    Label21 = make<TLabel>(this, tsMainData, "Label21");
    Label21->SetCaption(QStringLiteral("Общи данни"));
    Label21->SetBounds(8, 8, 120, 18);
    Label1 = make<TLabel>(this, tsMainData, "Label1");
    Label1->SetCaption(QStringLiteral("Дата"));
    Label1->SetBounds(16, 38, 80, 18);
    eAnnulDate = make<TDateTimePicker>(this, tsMainData, "eAnnulDate");
    eAnnulDate->SetBounds(100, 34, 130, 23);
    // Today is only the starting value; a date the caller presets after construction replaces it.
    eAnnulDate->SetDate(Date());
    Label1->SetFocusControl(eAnnulDate);
    Label6 = make<TLabel>(this, tsMainData, "Label6");
    Label6->SetCaption(QStringLiteral("Причина"));
    Label6->SetBounds(16, 68, 80, 18);
    eAnnulReason = make<TEdit>(this, tsMainData, "eAnnulReason");
    eAnnulReason->SetBounds(100, 64, 250, 23);
    Label6->SetFocusControl(eAnnulReason);
    SetActiveControl(eAnnulReason);

    OnShow = TNotifyEvent(this, &TfEdAnnulDocument::FormShow);
    OnKeyDown = TKeyEvent(this, &TfEdAnnulDocument::FormKeyDown);
    OnCloseQuery = TCloseQueryEvent(this, &TfEdAnnulDocument::FormCloseQuery);
}

// Closing with any result but mrOk passes without a check, so Cancel works with an empty reason.
// The text is trimmed first, so a reason of three spaces counts as empty. CanClose false keeps the
// dialog open and the focus returns to the reason box.
void TfEdAnnulDocument::FormCloseQuery(TObject *, bool &CanClose)
{
    if (ModalResult() != mrOk || !eAnnulReason->Text().trimmed().isEmpty()) return;
    MessageDlgEx(
        MessageTextOr(QStringLiteral("err_EmptyAnnulReason"), QStringLiteral("Въведете основание за анулирането!")),
        mtError, MsgButtons({mbOK}), 0);
    CanClose = false;
    SetActiveControl(eAnnulReason);
}

void TfEdAnnulDocument::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    SetActiveControl(eAnnulReason);
}

void TfEdAnnulDocument::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    // With KeyPreview on, the form sees Enter before the focused control does, so it confirms from
    // the date box too. The empty reason is still caught in FormCloseQuery.
    if (Key == VK_RETURN) SetModalResult(mrOk);
}

// Registration is what lets a document screen create this dialog by class.
static void Initialization()
{
    RegisterFormClass<TfEdAnnulDocument>(
        QStringLiteral("the annulment dialog a posted document screen creates by class"));
}
static const TUnitSection unit("uEdAnnulDocument", Initialization);
