/*
 * Defines the card for a single entry: its layout, the recalculations that follow an edit, and the
 * posting of that entry. AttachDynamicEvents ties fields of cdsMaster to small handlers, each of
 * which hands a JobLineRules call to rule(), where a shared flag keeps one recalculation from
 * starting another. Posting works on the saved row: it is refused while edits are pending, asks
 * the user, sends the Id to the server, then refreshes the card and its caller.
 */
#include "job/entries/uEdJobEntry.h"

#include "job/lines/JobLineRules.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The button posts nothing by itself: its click goes to btnPostClick, and posting starts from
// miPost through acPostDocument. The two handlers named in the "on" lines are the ones listed with
// SCREEN_HANDLER at the end, so a rename has to touch both places.
CORVAN_SCREEN(TfEdJobEntry, R"~(
object pnlPostButtons: TPanel in pMainHolder Align=alLeft Width=130
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object btnPost: TAdvGlowButton in pnlPostButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alLeft Width=110 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
on acPostDocument.OnExecute acPostDocumentExecute
dataset cdsMaster
tab pcMaster tsMainData "Запис за проект"
field Job_Id "Проект код" selector
field N_Job_Description "Проект" edit Width=320
field JobStage_Id "Етап" edit
field N_JobStages_Comment "Етап описание" edit Width=320
field Resource_Id "Ресурс" selector
field Type "Тип" combo
field Code "Код" edit
field Description "Описание" edit Width=320
field WorkType_Id "Вид работа" edit
field DocumentNo "Документ" edit
field DocumentDate "Дата на док." date
object lblStartTime: TLabel in tsMainData Caption="Начало" Left=296 Top=274
object dtpStartTime: TDBDateTimePicker in tsMainData DataSource=dsMaster DataField=StartTime Kind=dtkTime \
    Format=HH:mm Left=344 Top=270 Width=70 Height=22
object lblFinishTime: TLabel in tsMainData Caption="Край" Left=424 Top=274
object dtpFinishTime: TDBDateTimePicker in tsMainData DataSource=dsMaster DataField=FinishTime Kind=dtkTime \
    Format=HH:mm Left=460 Top=270 Width=70 Height=22
field Quantity "К-во" edit
field Measure_Id "Мярка" edit
field UnitPrice "Ед. цена" edit
field Discount "Отстъпка" edit
field PriceIncludingVAT "Цената вкл.ДДС" check
field TotalValue "Стойност" edit
field VATValue "ДДС" edit
field TotalVAT "Ст. сДДС" edit
field Chargeable "Платим" check
field DetailDescription "Разширено описание" memo Width=420 Height=60
tab pcMaster tsOther "Други данни"
field PostingDate "Дата на осчет." date
field UnitCost "Разход ед." edit
field TotalCost "Разходи" edit
field C_User_Id "Потребител" edit
section "Счетоводни групи"
field VATProdPostGroup_Id "ДДС група продукт" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
)~",
              {SCREEN_HANDLER(TfEdJobEntry, btnPostClick), SCREEN_HANDLER(TfEdJobEntry, acPostDocumentExecute)});

TfEdJobEntry::~TfEdJobEntry() = default;

// Runs f with pblInCalcField set. If f writes to another bound field, that field's OnChange comes
// back here and returns at the first check, so a rule must bring all dependent values up to date
// itself. For example, a Quantity written inside CodeOnChange does not start ValueFieldsOnChange.
template <class F> void TfEdJobEntry::rule(const char *proc, F f)
{
    if (pblInFieldChange || pblInCalcField) return;
    pblInCalcField = true;
    try {
        f();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdJobEntry.") + QString::fromLatin1(proc));
    }
    // Reached after a caught failure as well; if the flag stayed set, every later recalculation on
    // this card would be skipped.
    pblInCalcField = false;
}

void TfEdJobEntry::AttachDynamicEvents(TDataSet *DS)
{
    // The base goes first, so the assignments below replace any OnChange it has put on the same
    // fields.
    TfBaseEditMaster::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    auto bind = [&](const char *name, void (TfEdJobEntry::*handler)(TField *)) {
        // A field absent from the dataset is skipped without a message, so a misspelled name here
        // shows only as a recalculation that never runs.
        if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = TFieldNotifyEvent(this, handler);
    };
    bind("UnitCost", &TfEdJobEntry::ValueFieldsOnChange);
    bind("Quantity", &TfEdJobEntry::ValueFieldsOnChange);
    bind("UnitPrice", &TfEdJobEntry::PriceOnChange);
    bind("Discount", &TfEdJobEntry::PriceOnChange);
    bind("QtyPerUnit", &TfEdJobEntry::QtyPerUnitOnChange);
    bind("PriceIncludingVAT", &TfEdJobEntry::PriceIncludingVATOnChange);
    // Both VAT groups can share one handler because the rule receives the whole dataset and not
    // the field that changed.
    bind("VATProdPostGroup_Id", &TfEdJobEntry::VATProdGroupOnChange);
    bind("VATBusPostGroup_Id", &TfEdJobEntry::VATProdGroupOnChange);
    bind("Job_Id", &TfEdJobEntry::JobOnChange);
    bind("Code", &TfEdJobEntry::CodeOnChange);
    bind("FinishTime", &TfEdJobEntry::FinishTimeOnChange);
}

void TfEdJobEntry::ValueFieldsOnChange(TField *)
{
    rule("ValueFieldsOnChange", [&] { JobLineRules::ValueFieldsChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::PriceOnChange(TField *)
{
    rule("PriceOnChange", [&] { JobLineRules::PriceChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::QtyPerUnitOnChange(TField *)
{
    rule("QtyPerUnitOnChange", [&] { JobLineRules::UnitFactorChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::PriceIncludingVATOnChange(TField *)
{
    // This is the one rule given both precisions, amount before price; VATGroupChanged takes the
    // price precision alone and the others the amount precision alone.
    rule("PriceIncludingVATOnChange",
         [&] { JobLineRules::PriceBasisChanged(cdsMaster, LocalData.PrecisionAmount, LocalData.PrecisionPrice); });
}

void TfEdJobEntry::VATProdGroupOnChange(TField *)
{
    rule("VATProdGroupOnChange", [&] { JobLineRules::VATGroupChanged(cdsMaster, LocalData.PrecisionPrice); });
}

void TfEdJobEntry::CodeOnChange(TField *)
{
    rule("CodeOnChange", [&] { JobLineRules::CodeChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::JobOnChange(TField *)
{
    rule("JobOnChange", [&] { JobLineRules::JobChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::FinishTimeOnChange(TField *)
{
    rule("FinishTimeOnChange", [&] { JobLineRules::FinishTimeChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdJobEntry::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Makes its own checks and does not call the base version. The order matters: the zero quantity
// and unsaved changes are ruled out before the user is asked, and nothing reaches the server
// before a Yes.
void TfEdJobEntry::acPostDocumentExecute(TObject *)
{
    const QString proc = QStringLiteral("TfEdJobEntry.acPostDocumentExecute");
    // A new row still in insert state passes even when the dataset counts as empty, so the user
    // gets one of the messages below instead of no response.
    if (!cdsMaster->Active() || (cdsMaster->IsEmpty() && cdsMaster->State() != dsInsert)) return;
    // Just an exact zero is stopped; 0.5 and -2 both go on. The built-in text has no %1 marker, so
    // the Id appears only if the text found for err_JobZeroQty has one.
    if (cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat() == 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_JobZeroQty"),
                                   QStringLiteral("Записи за проекти с нулево количество не се осчетоводяват."))
                         .arg(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    try {
        // The states cover a row still being edited, and ChangeCount covers changes kept locally
        // but not yet applied. The server is given only the Id, so it could not see either.
        // Throwing here sends the message through the same ReportCommandFailure path as a server
        // refusal.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert || cdsMaster->ChangeCount() > 0)
            throw Exception(MessageTextOr(QStringLiteral("err_SaveBeforePost"),
                                          QStringLiteral("Има незаписани промени. \r\nМоля, запишете или откажете "
                                                         "промените преди осчетоводяване.")));
    } catch (const std::exception &e) {
        ReportCommandFailure(e, proc);
        return;
    }
    if (MessageDlgEx(
            MessageTextOr(QStringLiteral("que_PostData"), QStringLiteral("Желаете ли да осчетоводите данните?")),
            mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    Screen()->SetCursor(crHourGlass);
    // Carries the outcome past the try block, since the refresh below runs whether or not the
    // posting worked.
    bool posted = false;
    try {
        // A result of 0 or -1 throws and leaves posted false, while 1 lets the next statement set
        // it.
        if (DM->GetServerMethods()->PostJobJournal(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()) <= 0)
            throw Exception(MessageTextOr(QStringLiteral("err_PostingDocument"),
                                          QStringLiteral("Грешка при осчетоводяване на документа!")));
        posted = true;
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        ReportCommandFailure(e, proc);
    }
    Screen()->SetCursor(crDefault);
    try {
        // The card is refreshed before its caller, so an error in the first skips the second. A
        // missing caller, or one without IBaseIntf, gives a null pointer and is passed over.
        acRefresh->Execute();
        if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // Depends on the posting alone: a refresh that failed with a caught error does not hold back
    // this message, because the server has already accepted the entry.
    if (posted) ReportCommandDone(this, QStringLiteral("Записът за проект е осчетоводен."));
}
