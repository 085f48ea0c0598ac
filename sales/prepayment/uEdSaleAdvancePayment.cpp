/*
 * Narrows the sale invoice screen to lines that stand on an advance-payment account. A header in
 * insert state gets a line from cdsMasterAfterScroll, and cdsDetailAfterInsert fills it after the
 * base's defaults. Later changes of the two posting groups in the header are copied to the lines
 * through headerToLines. The save walks the lines first and goes on to the base only when each has
 * a Code.
 */
#include "sales/prepayment/uEdSaleAdvancePayment.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uSaleCallculations.h"

// The "Аванс" page switches from cdsMaster to cdsDetail halfway, so amount, description and
// advance are edited in the line while the fields above them belong to the header. The dataset is
// switched back before the next page.
CORVAN_SCREEN(TfEdSaleAdvancePayment, R"~(
dataset cdsMaster
tab pcMaster tsAdvance "Аванс"
section "Авансово плащане"
field VATBusPostGroup_Id "ДДС бизнес група" edit
field PostingNo "Номер при осчетоводяване" edit
dataset cdsDetail
field UnitPrice "Сума" number
field Description "Описание" edit Width=320
field AccountDimension_Id "Авансово плащане" selector
dataset cdsMaster
tab pcMaster tsForeignTrade "Външна търговия"
section "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~");

namespace {

// The posted advances' card: its print form is the one an advance prints with.
constexpr int kPostedAdvanceCardFormId = 11071;

bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

// The advance-payment account of the company's sales setup, empty when it has none.
QString advanceAccount()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant account;
    const Variant filter =
        FilterRows().Where(QStringLiteral("C_SalesSetup.Id"), QStringLiteral("="), LocalData.CompanyID);
    // Any answer other than exactly 1 counts as no account.
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_SalesSetup"), QStringLiteral("AdvancePaymentAccount"),
                                             filter, account, false) != 1)
        return QString();
    // The value may come as an array or as a plain value; from an array the first element is
    // taken.
    return VarToStr(account.IsArray() ? account[account.LowBound()] : account).trimmed();
}

}   // namespace

TfEdSaleAdvancePayment::~TfEdSaleAdvancePayment() = default;

void TfEdSaleAdvancePayment::FormShow(TObject *Sender)
{
    TfEdSale::FormShow(Sender);
    pblPostForm_id = kPostedAdvanceCardFormId;
}

// The base attaches its handlers first, so the two set here replace any it put on these fields.
void TfEdSaleAdvancePayment::AttachDynamicEvents(TDataSet *DS)
{
    TfEdSale::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("GenBusPostGroup_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleAdvancePayment::GenBusPostGroupMasterOnChange);
    if (TField *f = DS->FindField(QStringLiteral("VATBusPostGroup_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdSaleAdvancePayment::VATBusPostGroupMasterOnChange);
}

// The base method is not called: these two calls are the whole reaction to the change.
void TfEdSaleAdvancePayment::ContragentFieldOnChange(TField *)
{
    GetPanelDetailsMaster();
    ContragentOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSaleAdvancePayment::acSaveExecute(TObject *Sender)
{
    // A value typed in an editor is committed first.
    if (writing(cdsDetail) && cdsDetail->Modified()) cdsDetail->Post();
    // The walk stops at the first line whose Code is empty or only blanks. The bookmark then
    // returns the user to the line he was on, whether or not one was found.
    bool missing = false;
    if (cdsDetail->Active()) {
        const TBookmark at = cdsDetail->GetBookmark();
        for (cdsDetail->First(); !cdsDetail->Eof() && !missing; cdsDetail->Next())
            missing = cdsDetail->FieldByName(QStringLiteral("Code"))->AsString().trimmed().isEmpty();
        cdsDetail->GotoBookmark(at);
    }
    if (missing) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_SaleAdvancePaymentAccountNotSelected"),
                                   QStringLiteral("Не е избрана сметка за авансово плащане по продажба!")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        // Tells code that reads the flag that nothing was saved, as the base's save is not
        // reached.
        pblSuccessSave = false;
        return;
    }
    TfEdSale::acSaveExecute(Sender);
}

void TfEdSaleAdvancePayment::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdSale::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    // The flag is raised while the defaults are written and then put back to its earlier value,
    // not simply to false, so an insert made inside another field change does not clear it too
    // early.
    const bool inFieldChange = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (!writing(DataSet)) DataSet->Edit();
        DataSet->FieldByName(QStringLiteral("Type"))->SetAsInteger(2);
        if (TField *itemType = DataSet->FindField(QStringLiteral("ItemType")); itemType && !itemType->ReadOnly())
            itemType->SetAsInteger(2);
        // Without an account in the setup, Code keeps what the base left there; if that is blank,
        // acSaveExecute refuses the line.
        const QString account = advanceAccount();
        if (!account.isEmpty()) DataSet->FieldByName(QStringLiteral("Code"))->SetAsString(account);
        DataSet->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        // Copies the header's group as it is now; headerToLines carries over later changes.
        DataSet->FieldByName(QStringLiteral("VATBusPostGroup_Id"))
            ->SetAsString(cdsMaster->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->AsString());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleAdvancePayment.cdsDetailAfterInsert"));
    }
    // Reached after a failure too, because the exception is logged above and not passed on.
    pblInFieldChange = inFieldChange;
}

void TfEdSaleAdvancePayment::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfEdSale::cdsMasterAfterScroll(DataSet);
    // The test for an empty detail keeps a repeated scroll event from adding a second line, and
    // the insert state leaves stored advances alone.
    if (DataSet != cdsMaster || cdsMaster->State() != dsInsert || !cdsDetail->Active() || !cdsDetail->IsEmpty()) return;
    // Appending leads on to cdsDetailAfterInsert, which fills the line.
    cdsDetail->Append();
}

void TfEdSaleAdvancePayment::GenBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("GenBusPostGroup_Id"));
}

void TfEdSaleAdvancePayment::VATBusPostGroupMasterOnChange(TField *)
{
    headerToLines(QStringLiteral("VATBusPostGroup_Id"));
}

// Does nothing while the lines are closed. Controls are disabled so that the grid does not follow
// the walk, and an error is logged here so that the cursor and the controls are restored after it.
void TfEdSaleAdvancePayment::headerToLines(const QString &Field)
{
    if (!cdsDetail->Active()) return;
    cdsDetail->DisableControls();
    Screen()->SetCursor(crHourGlass);
    try {
        const QString value = cdsMaster->FieldByName(Field)->AsString();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            // A line already being edited is not put into edit again; its pending values are
            // posted together with the group.
            if (!writing(cdsDetail)) cdsDetail->Edit();
            cdsDetail->FieldByName(Field)->SetAsString(value);
            cdsDetail->Post();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdSaleAdvancePayment.headerToLines"));
    }
    Screen()->SetCursor(crDefault);
    cdsDetail->EnableControls();
}
