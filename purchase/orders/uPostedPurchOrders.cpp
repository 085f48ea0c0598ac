/*
 * Registers two lists and three cards for posted purchase documents and adds the few behaviours in
 * which they differ from their shared bases. A list turns its current row into an id filter and
 * requests a card by form number; the receipt card can go one step further and request the details
 * of its current line. The lists and cards hold no state of their own here: each action reads the
 * datasets at the moment it runs. One helper gives them the same document info, another reads
 * fields without failing on missing data.
 */
#include "purchase/orders/uPostedPurchOrders.h"

#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

using namespace postedpurchorders;

CORVAN_SCREEN(TfBrPostedReceipt, R"~(
set self Caption="Осчетоводени получавания по поръчки"
)~");

CORVAN_SCREEN(TfBrPostPurchReturnOrder, R"~(
set self Caption="Осчетоводени връщания и откази по поръчки"
)~");

// The "on" line names the click handler as text, and the SCREEN_HANDLER entry after the script
// supplies the method of that name, so a rename has to change both. The menu item is likewise
// declared in the class under the same name as its object here.
CORVAN_DIALOG(TfEdPostPurchOrder, "the posted receipt its list opens (Ctrl+Enter on a row of 10050)", R"~(
set self Caption="Осчетоводено получаване по поръчка"
object pmiPostedPurchOrderDetail: TMenuItem in pmLine Caption="Детайли на ред"
on pmiPostedPurchOrderDetail.OnClick pmiPostedPurchOrderDetailClick
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвида" edit Width=260
field N_Contragent_Code "Код на доставчик" edit
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК на доставчик" edit
field OrderDate "Дата на поръчката" date
tab pcMaster tsFinance "Финансови данни"
section "Стойности"
field TotalValue "Стойност" number
field TotalValue_LCY "Стойност (лв.)" number
field Currency_Id "Валута" edit
field PriceIncludingVAT "Цени с ДДС" check
tab pcMaster tsOther "Други данни"
field VendorOrderNo "Поръчка при доставчика" edit
field OrderNo "Номер на поръчката" edit
field Businessgroup_Id "Бизнес група" edit
field User_Id "Потребител" edit
field RequestedReceiptDate "Желана дата на получаване" date
field RequestedReceiptHour "Желан час на получаване" edit
field Comment "Забележка" memo
)~",
              {SCREEN_HANDLER(TfEdPostPurchOrder, pmiPostedPurchOrderDetailClick)});

// No menu item and no handler list: unlike the receipt card, this one offers no way on to line
// details.
CORVAN_DIALOG(TfEdPostPurchReturnOrder, "the posted return its list opens (Ctrl+Enter on a return of 10520)", R"~(
set self Caption="Осчетоводено връщане по поръчка"
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвида" edit Width=260
field N_Contragetn_Code "Код на доставчик" edit
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК на доставчик" edit
section "Дати"
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field VendorOrderNo "Фактура на доставчика" edit
tab pcMaster tsOther "Други данни"
field SalesPerson_Id "Търговец" edit
field Businessgroup_Id "Бизнес група" edit
field User_Id "Потребител" edit
field OrderNo "Номер на поръчката" edit
field Comment "Забележка" memo
)~");

// Kept as its own screen beside the return card because the list picks between two form numbers;
// this layout also shows the order's date.
CORVAN_DIALOG(TfEdPostPurchRejectOrder, "the posted rejection its list opens (Ctrl+Enter on a rejection of 10520)", R"~(
set self Caption="Осчетоводен отказ по поръчка"
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвида" edit Width=260
field N_Contragent_Code "Код на доставчик" edit
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК на доставчик" edit
section "Дати"
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field VendorOrderNo "Фактура на доставчика" edit
tab pcMaster tsOther "Други данни"
field SalesPerson_Id "Търговец" edit
field Businessgroup_Id "Бизнес група" edit
field User_Id "Потребител" edit
field OrderDate "Дата на поръчката" date
field OrderNo "Номер на поръчката" edit
field Comment "Забележка" memo
)~");

namespace {

// The purchase side's store documents in the document chain.
Variant storeDocumentInfo()
{
    // Both lists and all three cards answer with this pair, so a change here moves all five
    // classes at once.
    return VarArrayOf({Variant(1), Variant(2)});
}

// Reads a field of the current record as trimmed text. A null, closed or empty dataset, an unknown
// field and a null value all give an empty string, so callers need a single isEmpty test or
// comparison.
QString text(TDataSet *DataSet, const char *name)
{
    // The order of the tests matters: the pointer is checked before it is used, and the dataset
    // must be open before its emptiness and fields are asked about.
    TField *f =
        DataSet && DataSet->Active() && !DataSet->IsEmpty() ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

}   // namespace

void TfBrPostedReceipt::GetDocumentInfo(Variant &Info)
{
    Info = storeDocumentInfo();
}

void TfBrPostedReceipt::acShowCardExecute(TObject *)
{
    const Variant filter = CurrentIdFilter();
    // Without an id filter no card is requested, rather than one opened with no restriction to a
    // document.
    if (VarIsNull(filter)) return;
    RequestForm(ReceiptCardFormId, TShowOption{so_Normal, so_Card}, filter, Variant::Null(), Variant::Null(), nullptr,
                pblDefaultValues, nullptr, this);
}

void TfBrPostPurchReturnOrder::GetDocumentInfo(Variant &Info)
{
    Info = storeDocumentInfo();
}

void TfBrPostPurchReturnOrder::acShowCardExecute(TObject *)
{
    const Variant filter = CurrentIdFilter();
    if (VarIsNull(filter)) return;
    // Compared as trimmed text: "2" gives 732, while "1", a null or a missing Operation column
    // gives 731, so the return card is the fallback.
    const int card = text(cdsMaster, "Operation") == QLatin1String("2") ? RejectCardFormId : ReturnCardFormId;
    RequestForm(card, TShowOption{so_Normal, so_Card}, filter, Variant::Null(), Variant::Null(), nullptr,
                pblDefaultValues, nullptr, this);
}

void TfEdPostPurchOrder::FormCreate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormCreate(Sender);
    // Set after the base's FormCreate, so 24 is what stands when this method ends, whatever the
    // base put there.
    prvAttachDocumentType = ReceiptAttachDocumentType;
}

void TfEdPostPurchOrder::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    // The item may be absent, hence the test. It is changed after the base's FormShow so that the
    // base cannot show it again during that call.
    if (miSaveOperationTemplate) {
        miSaveOperationTemplate->SetVisible(false);
        miSaveOperationTemplate->SetEnabled(false);
    }
}

void TfEdPostPurchOrder::GetDocumentInfo(Variant &Info)
{
    Info = storeDocumentInfo();
}

void TfEdPostPurchOrder::pmiPostedPurchOrderDetailClick(TObject *)
{
    const QString line = text(cdsDetail, "Id");
    // No current line, or one without an Id, ends here; otherwise the filter would compare
    // MasterLine_Id with an empty string.
    if (line.isEmpty()) return;
    // All three conditions must hold together. For company C, document D and line L the screen
    // gets Comp_Id = C, Master_Id = D and MasterLine_Id = L, with the document's Id read from the
    // master dataset and the line's from the detail dataset.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("D_PostPurchOrderLineDetail.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("D_PostPurchOrderLineDetail.Master_Id"), QStringLiteral("="), text(cdsMaster, "Id"))
            .And(QStringLiteral("D_PostPurchOrderLineDetail.MasterLine_Id"), QStringLiteral("="), line);
    // Requested with so_Normal alone and empty default values, where the lists add so_Card and
    // pass their own pblDefaultValues.
    RequestForm(PostedLineDetailFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                TDefaultValues(), this, this);
}

void TfEdPostPurchReturnOrder::GetDocumentInfo(Variant &Info)
{
    Info = storeDocumentInfo();
}

void TfEdPostPurchRejectOrder::GetDocumentInfo(Variant &Info)
{
    Info = storeDocumentInfo();
}
