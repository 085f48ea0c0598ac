/*
 * Opens and closes windows that are not data screens, and keeps the main form's list of open
 * windows in step with them. Construction applies the declarations below, which create the
 * dialog's controls and bind the handlers. Rights must be set before a modal opening, because it
 * reads them and raises a refusal when they are missing. A dialog's opening stores the caller's
 * result pointer, then waits inside ShowModal, and the close handler fills in the answers before
 * control returns to the caller.
 */
#include "base/forms/BaseCommon.h"
#include "base/forms/HelpTopics.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

// A handler named in an "on" line needs its SCREEN_HANDLER entry in the table after the text,
// which ties the name to a method.
static const TScreenDeclaration
    CommonDeclaration(typeid(TfBaseCommon), R"~(
on self.OnClose FormClose
on self.OnCreate FormCreate
on self.OnDestroy FormDestroy
on self.OnShow FormShow
)~",
                      {SCREEN_HANDLER(TfBaseCommon, FormClose), SCREEN_HANDLER(TfBaseCommon, FormCreate),
                       SCREEN_HANDLER(TfBaseCommon, FormDestroy), SCREEN_HANDLER(TfBaseCommon, FormShow),
                       SCREEN_HANDLER(TfBaseCommon, FormActivate)});

// The button panel takes the bottom 36 pixels and the pages fill the rest. Buttons stand 6 apart:
// Left 8 plus Width 88 plus 6 gives 102, then 196. ModalResult 1 and 2 end the modal loop and
// become what DoShowForm returns.
static const TScreenDeclaration DialogDeclaration(typeid(TfBaseDialog), R"~(
object pBaseDialog: TPanel Align=alClient
object pnlDialogButtons: TPanel in pBaseDialog Align=alBottom Height=36
object pconControls: TPageControl in pBaseDialog Align=alClient
tab pconControls tsBaseSheet "BaseSheet"
object alBaseActions: TActionList
object acHelp: TAction in alBaseActions Caption="Помощ"
on acHelp.OnExecute acHelpExecute
object btnOk: TButton in pnlDialogButtons Caption="&Ok" Default=true ModalResult=1 Left=8 Top=6 Width=88 Height=24
object btnCancel: TButton in pnlDialogButtons Caption="Отказ" Cancel=true ModalResult=2 Left=102 Top=6 Width=88 \
    Height=24
object btnHelp: TButton in pnlDialogButtons Action=acHelp Left=196 Top=6 Width=88 Height=24
on self.OnClose FormClose
on self.OnShow FormShow
)~",
                                                  {SCREEN_HANDLER(TfBaseDialog, FormClose),
                                                   SCREEN_HANDLER(TfBaseDialog, FormShow),
                                                   SCREEN_HANDLER(TfBaseDialog, acHelpExecute)});

namespace base_helpers {
// Null both without a main form and when the main form lacks the interface, so callers test the
// result before use.
IMainFormIntf *mainForm()
{
    return Application()->MainForm() ? Supports<IMainFormIntf>(Application()->MainForm()) : nullptr;
}

THourGlass::THourGlass()
{
    Screen()->SetCursor(crHourGlass);
}
// Runs also when an exception leaves the scope, so the hourglass does not outlive the work.
THourGlass::~THourGlass()
{
    Screen()->SetCursor(crDefault);
}
}   // namespace base_helpers

using base_helpers::mainForm;

TfBaseCommon::TfBaseCommon(TComponent *AOwner) : TForm(AOwner)
{
    Font()->SetName(QStringLiteral("Segoe UI"));
    SetPosition(poMainFormCenter);
}

void TfBaseCommon::AfterConstruction()
{
    try {
        // Comes before the inherited step, so that the declared controls and handlers are in place
        // when it runs.
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        TELException(e.Message(), ClassName() + ".AfterConstruction");
        // Logged, then raised again: a window whose declaration failed is not handed to the caller
        // half built.
        throw;
    }
    TForm::AfterConstruction();
}

QString TfBaseCommon::RightRefusal(int Form_Id) const
{
    QString text =
        MessageTextOr(QStringLiteral("err_ReadNotAllowed"), QStringLiteral("Нямате право за преглед на екран %s!"));
    // For form 120 the "%s" becomes "120". The administrator line is joined on afterwards, so its
    // text is not searched for the mark.
    text.replace(QLatin1String("%s"), QString::number(Form_Id));
    const QString admin = QStringLiteral("Моля, обърнете се към системния администратор.");
    return text + QStringLiteral("\r\n") + MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"), admin);
}

void TfBaseCommon::FormCreate(TObject *)
{
    FID = CreateUniqueID();
    // Sets the flag again at creation, so a descendant that wants to stay off the list must clear
    // it after this handler has run.
    pblAddToadvActiveWinTab = true;
}

void TfBaseCommon::FormShow(TObject *)
{
    if (pblAddToadvActiveWinTab)
        if (IMainFormIntf *main = mainForm()) main->AddMdiChildInTV(this);
}

void TfBaseCommon::FormActivate(TObject *)
{
    if (IMainFormIntf *main = mainForm()) main->AddMdiChildInTV(this);
}

void TfBaseCommon::FormClose(TObject *, TCloseAction &Action)
{
    Action = caFree;
}

void TfBaseCommon::FormDestroy(TObject *)
{
    // Mirrors FormShow under the same flag; the flag should not change while the window is open,
    // or adding and removing no longer pair up.
    if (pblAddToadvActiveWinTab)
        if (IMainFormIntf *main = mainForm()) main->DeleteMdiChildFromTV(this);
}

TModalResult TfBaseCommon::DoShowForm(int Form_Id, const TShowOption &)
{
    pblFormId = Form_Id;
    Show();
    return 0;
}

TModalResult TfBaseCommon::DoShowForm(int Form_Id, const TShowOption &, const TDialogParams &DialogParams, Variant *)
{
    // Checked before anything on the window is changed, so a refused opening leaves border, id and
    // caption as they were.
    if (!pblFormRights.ReadRight) throw Exception(RightRefusal(Form_Id));
    SetBorderStyle(DialogParams.BorderStyle);
    pblFormId = Form_Id;
    TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0);
    // A FormID the catalogue lacks has been said by the catalogue's lookup; the opening ends without a second word.
    if (!entry) throw EAbort(QStringLiteral("Екран %1 не е в каталога.").arg(Form_Id));
    pblFormCaption = entry->Caption;
    SetCaption(pblFormCaption);
    return ShowModal();
}

// Settles the rights in order: SYSADMIN gets everything without a lookup, then the rights tree
// decides, and SetFullIfNotDefined applies only when the tree has no answer. An exception is
// logged and not passed on.
void TfBaseCommon::SetFormRights(int inForm_ID, bool SetFullIfNotDefined)
{
    try {
        TRecFormRights &r = pblFormRights;
        r.Form_ID = inForm_ID;
        auto setAll = [&r](bool v) {
            r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = r.FinishRight = r.PrintRight = r.ExportRight =
                r.EditPropsRight = v;
        };
        r.SecurityFilter = Variant::Null();
        // Upper-casing makes the comparison ignore case, so "sysadmin" matches too.
        if (LocalData.UserId.toUpper() == QLatin1String("SYSADMIN")) return setAll(true);
        if (ReadFormRightsFromTree(inForm_ID, r)) return;
        setAll(SetFullIfNotDefined);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBaseCommon.SetFormRights");
    }
}

// ---------------------------------------------------------------------------------------------------------------

void TfBaseDialog::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
    SetHelpContext(1);
}

TModalResult TfBaseDialog::DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                                      Variant *ResultValues)
{
    pblFormId = Form_Id;
    // Stricter than the base class: a dialog needs the edit right as well as the read right.
    if (!pblFormRights.ReadRight || !pblFormRights.EditRight) throw Exception(RightRefusal(Form_Id));
    // An empty caption leaves the tab hidden, yet the page is still made the active one below, so
    // its controls show without a tab.
    tsBaseSheet->SetTabVisible(false);
    if (!DialogParams.BaseSheetCaption.isEmpty()) {
        tsBaseSheet->SetCaption(DialogParams.BaseSheetCaption);
        tsBaseSheet->SetTabVisible(true);
    }
    pconControls->SetActivePage(tsBaseSheet);
    // Must be stored before the base call, which returns only after the dialog has closed and
    // SetResultValues has run. The caller's variant has to live that long.
    FResultValues = ResultValues;
    return TfBaseCommon::DoShowForm(Form_Id, ShowOption, DialogParams, ResultValues);
}

void TfBaseDialog::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseCommon::FormClose(Sender, Action);
    SetResultValues();
}

void TfBaseDialog::FormShow(TObject *Sender)
{
    TfBaseCommon::FormShow(Sender);
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfBaseDialog::acHelpExecute(TObject *)
{
    // Replaces the general context 1 from construction with this dialog's own id.
    SetHelpContext(pblFormId);
    ShowHelpTopic(pblFormId, ClassName() + QStringLiteral(".acHelpExecute"));
}
