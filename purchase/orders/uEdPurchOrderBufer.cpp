/*
 * Runs the card of a purchase order buffer: a document that takes the part of an order that one
 * operation (receive, return, reject, invoice, receive and invoice) moves, and posts it. The
 * operation arrives in the form's default values. ProcessCopyData stamps it on the header after
 * the copy and drops the lines with quantity 0, and post reads it again or asks the user for it. A
 * filled OrderLine_Id ties a line to its order line and switches off the pricing by code and
 * quantity. Field handlers share pblInCalcField and pblInFieldChange, so that values written by
 * code are not taken for typing. Once Posted is 1, edits, deletes and the recalculation on save
 * stop.
 */
#include "purchase/orders/uEdPurchOrderBufer.h"
#include "purchase/documents/uPurchCallculations.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/CorvanAPI.h"
#include "base/forms/Selectors.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>
#include <QtCore/QHash>

#include <algorithm>
#include <memory>
#include <cmath>

// The layout is a raw string closed by the mark )~", so that sequence cannot occur inside the
// text. Each handler named in an "on" line here also stands in the SCREEN_HANDLER list after the
// text; the two are kept in step by name when an action or a button is added. The six edtVendor
// edits are invisible and 10 by 10: they carry values of the vendor's document between handlers
// and are not for typing.
CORVAN_SCREEN(TfEdPurchOrderBufer, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acReCalcDocument ShortCut=F9
set acAddAdvancePayment Visible=true
set acPostDocument Hint="Осчетоводяване"
object acLineDetail: TAction in AcListBase Caption="Детайли на ред"
object acExportSubDetails: TAction in AcListBase Caption="Списък детайли на редове"
object miLineDetail: TMenuItem in pmLine Action=acLineDetail
object miExportSubDetails: TMenuItem in pmDocument Action=acExportSubDetails
object acGetDocFromVendor: TAction in AcListBase Caption="Изтегляне на документ"
object acItemChargeAssigment: TAction in AcListBase Caption="Разпределение на доп. разходи"
object acGenerateProtocol: TAction in AcListBase Caption="Генериране на протокол"
object miGenerateProtocol: TMenuItem in pmDocument Action=acGenerateProtocol
on acGenerateProtocol.OnExecute acGenerateProtocolExecute
object miItemChargeAssigment: TMenuItem in pmLine Action=acItemChargeAssigment
on acItemChargeAssigment.OnExecute acItemChargeAssigmentExecute
object miGetDocFromVendor: TMenuItem in pmDocument Action=acGetDocFromVendor
object acAddPurchOrderLines: TAction in AcListBase Caption="Добавяне на редове от поръчка"
object miAddPurchOrderLines: TMenuItem in pmDocument Action=acAddPurchOrderLines
on acAddPurchOrderLines.OnExecute acAddPurchOrderLinesExecute
object acSendForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheck: TMenuItem in pmDocument Action=acSendForCheck
on acSendForCheck.OnExecute acSendForCheckExecute
set acPostAndPrintDocument Caption="Осчетоводяване и печат"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object edtVendorDocDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDueDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorPayMethod: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorCurrency: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorComment: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDocNo: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
on acGetDocFromVendor.OnExecute acGetDocFromVendorExecute
on edtVendorDocNo.OnChange edtVendorDocNoChange
on acLineDetail.OnExecute acLineDetailExecute
on acExportSubDetails.OnExecute acExportSubDetailsExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Буфер"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_Contragent_Code "Код на доставчик" selector
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК" edit
field ToOrderNo "Към поръчка" edit
field OrderDate "Дата на поръчка" date
field OperationName "Операция" edit
field VendorInvoiceNo "Фактура на доставчика" edit
field VendorShipmentNo "Стокова разписка на доставчика" edit
field TotalValue "Стойност без ДДС" number
field TotalVat "Стойност с ДДС" number
tab pcMaster tsFinanceData "Финансови данни"
field DueDate "Падеж" date
field PayMethod_Id "Начин на плащане" edit
field PayTerm_Id "Условие за плащане" edit
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
field PriceIncludingVAT "Цени с ДДС" check
on edPriceIncludingVAT.OnClick cbxIPriceIncVATClick
field DirectPay "Плащане в брой" check
field VatValue "ДДС" number
field TotalValue_LCY "Стойност без ДДС (лв.)" number
field VATValue_LCY "ДДС (лв.)" number
field TotalVAT_LCY "Стойност с ДДС (лв.)" number
field GenBusPostGroup_Id "Бизнес група за осчетоводяване" edit
field VATBusPostGroup_Id "ДДС бизнес група" edit
tab pcMaster tsAdditionalData "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field BusinessGroup_Id "Бизнес група" edit
field C_User_Id "Потребител" edit
field SalesPerson_Id "Търговец" edit
field NotIncludeVatLedger "Не се включва в дневника за покупки" check
field Comment "Забележка" memo
field C_Datetime "Последна промяна" edit
object lblLedgerSubjectType: TLabel in tsAdditionalData Caption="Описание ДДС дневник" Left=8 Top=440 Width=160
object cbxLedgerSubjectType: TComboBox in tsAdditionalData Left=180 Top=436 Width=200 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
on cbxLedgerSubjectType.OnChange cbxLedgerSubjectTypeChange
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид на сделката" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdPurchOrderBufer, acLineDetailExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, cbxLedgerSubjectTypeChange),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acGetDocFromVendorExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acItemChargeAssigmentExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acGenerateProtocolExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, edtVendorDocNoChange),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acExportSubDetailsExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, cbxIPriceIncVATClick),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acAddPurchOrderLinesExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, acSendForCheckExecute),
               SCREEN_HANDLER(TfEdPurchOrderBufer, btnPostClick)});

namespace {

constexpr int kBufferLineDetailFormId = 4490;
constexpr int kBufferDetailListFormId = 3590;
constexpr int kOrderLinesFormId = 10510;   // the selection of purchase order lines
// The forms that print the posted documents. post pairs them by position with the ids the server
// returns: receipt, return, invoice.
constexpr int kPostedReceiptPrintForm = 10050, kPostedReturnPrintForm = 10520, kPostedInvoicePrintForm = 10020;

// Asked before each Edit call here, so that a record already being edited or inserted keeps its
// state, and before Post, so that a record nobody touched is not posted. A null dataset gives
// false.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// A null dataset, a missing field and a null value all read as 0, so callers cannot tell "no
// value" from a real zero.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The trimmed text of a field, empty for a null dataset, a missing field or a null value. Flags
// are compared through it as well: Posted counts as set just when the text is exactly "1", so a
// null Posted means not posted.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The built-in text of the key takes precedence over the caller's fallback, which is handed on
// only when BuiltInText has nothing for the key. The outcome is in turn the default that
// MessageTextOr gets for the same key.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// The platform's Exception carries its message as a QString, which is returned as it is; the
// what() text of other exceptions is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

struct TOperationText {
    const char *captionKey, *caption, *nameKey, *name;
};
// The index is the operation number, 0 receive to 4 receive and invoice, so the order of the rows
// is fixed. Caption and name differ in one row only: invoicing takes its caption from str_Invoice
// and its name from str_Invoice_Common.
const TOperationText kOperations[] = {
    {"str_Receive", "Получаване", "str_Receive", "Получаване"},
    {"str_Return", "Връщане", "str_Return", "Връщане"},
    {"str_Reject", "Отказ", "str_Reject", "Отказ"},
    {"str_Invoice", "Фактуриране", "str_Invoice_Common", "Фактуриране"},
    {"str_ReceiceAndIncoice", "Получаване и фактура", "str_ReceiceAndIncoice", "Получаване и фактура"},
};

}   // namespace

TfEdPurchOrderBufer::~TfEdPurchOrderBufer() = default;

// The text appended to the window's caption. A number outside 0 to 4, such as the -1 of a buffer
// opened without an operation, gives an empty string, and SetFormCaption then appends nothing.
QString TfEdPurchOrderBufer::OperationCaption(int Operation)
{
    if (Operation < 0 || Operation > 4) return QString();
    const TOperationText &o = kOperations[Operation];
    return message(o.captionKey, QString::fromUtf8(o.caption));
}

// The text stored in the header's OperationName by ProcessCopyData, bounded by the same range 0 to
// 4 as the caption.
QString TfEdPurchOrderBufer::OperationName(int Operation)
{
    if (Operation < 0 || Operation > 4) return QString();
    const TOperationText &o = kOperations[Operation];
    return message(o.nameKey, QString::fromUtf8(o.name));
}

// Looks through the whole list of default values, whatever the position or letter case of the
// name. The first entry named Operation decides, and a value that is no number gives -1, on which
// post asks the user.
int TfEdPurchOrderBufer::PostingOperation() const
{
    for (const TDefaultValue &d : pblDefaultValues)
        if (d.FieldName.compare(QLatin1String("Operation"), Qt::CaseInsensitive) == 0) return VarToIntDef(d.Value, -1);
    return -1;
}

// Stricter than PostingOperation: the operation counts only as the first default value. With the
// defaults [Currency_Id, Operation = 3] PostingOperation gives 3, but this gives -1, so neither
// the caption nor the copy would show the operation. Whoever opens a buffer for an operation has
// to put Operation first.
int TfEdPurchOrderBufer::OpenedOperation() const
{
    if (pblDefaultValues.isEmpty()) return -1;
    const TDefaultValue &d = pblDefaultValues.first();
    return d.FieldName.compare(QLatin1String("Operation"), Qt::CaseInsensitive) == 0 ? VarToIntDef(d.Value, -1) : -1;
}

// True when a line of Type 1 (an item) has no OrderLine_Id. Lines of other types do not count, and
// a closed dataset or one without these two fields gives false. post uses it to refuse the
// operations that need an order line behind each item.
bool TfEdPurchOrderBufer::IsThereItemFreeLines(TDataSet *DataSet)
{
    if (!DataSet || !DataSet->Active()) return false;
    TField *type = DataSet->FindField(QStringLiteral("Type"));
    TField *orderLine = DataSet->FindField(QStringLiteral("OrderLine_Id"));
    if (!type || !orderLine) return false;
    bool found = false;
    DataSet->DisableControls();
    // The walk moves the current record. The bookmark brings the user's line back, and the
    // disabled controls keep the grid from following the walk; both are undone on the way out,
    // also when the loop stops early at the first match.
    const TBookmark at = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof() && !found; DataSet->Next())
        found = type->AsInteger() == 1 && orderLine->AsString().trimmed().isEmpty();
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
    return found;
}

void TfEdPurchOrderBufer::FormCreate(TObject *Sender)
{
    TfEdBasePurchDocument::FormCreate(Sender);
    prvAttachDocumentType = 23;   // the attached files of order buffers
    // The third value of an entry is the item's number, which need not be its place in the list:
    // in the vendor panel number 3 is shown before number 2. Code that fills a panel addresses an
    // item by that number, so entries may be reordered but not renumbered.
    SetPurchasePanels(QStringLiteral("Доставчици "),
                      {{"Карта", ptText, 0, true},
                       {"Разполагаем кредит", ptText, 1, false},
                       {"Просрочени задълж.", ptText, 3, false},
                       {"История", ptText, 2, true},
                       {"Аванс. плащ.(без ДДС)", ptText, 4, false}},
                      QStringLiteral("Артикул"),
                      {{"Карта (F11)", ptText, 0, true},
                       {"История (F10)", ptText, 1, true},
                       {"Нал. по обекти (F12)", ptFloat, 2, false},
                       {"Заменими артикули", ptFloat, 3, false},
                       {"Цени", ptFloat, 4, false},
                       {"Отстъпки", ptFloat, 5, false},
                       {"Свободно количество", ptFloat, 6, false},
                       {"Количество на поръчка", ptFloat, 7, false}});
}

void TfEdPurchOrderBufer::GetPanelDetailsMaster()
{
    // The base fills the vendor panel first and the advance payments are added after it; in the
    // other order the base's refill could overwrite them.
    TfEdBasePurchDocument::GetPanelDetailsMaster();
    ShowVendorAdvancePayment();
}

void TfEdPurchOrderBufer::FormShow(TObject *Sender)
{
    TfEdBasePurchDocument::FormShow(Sender);
    pblPostForm_id = 10021;
    // The warehouse check is offered where the installation uses it.
    if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miSendForCheck"))))
        item->SetVisible(LocalData.UseWMS);
    // The ledger description as the last line of its page, in the editors' column.
    PlaceLastOnPage(dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType"))),
                    cbxLedgerSubjectType.get());
    // A failure to read the ledger subject types is logged and the card still opens. EAbort is
    // passed on, since it is the platform's silent cancel and not an error to report.
    try {
        FillLedgerSubjectTypes(cbxLedgerSubjectType.get());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.FormShow"));
    }
}

void TfEdPurchOrderBufer::cbxLedgerSubjectTypeChange(TObject *)
{
    try {
        LedgerSubjectTypeChosen(cbxLedgerSubjectType.get());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.cbxLedgerSubjectTypeChange"));
    }
}

// The base sets the caption first, and the operation is appended to what it produced, giving for
// example "Caption - Фактуриране". Each call starts from the base's caption again, so the suffix
// does not pile up.
void TfEdPurchOrderBufer::SetFormCaption(const QString &Caption, const QString &CaptionFields)
{
    TfEdBasePurchDocument::SetFormCaption(Caption, CaptionFields);
    const QString operation = OperationCaption(OpenedOperation());
    if (!operation.isEmpty()) SetCaption(this->Caption() + QStringLiteral(" - ") + operation);
}

// Fills in what a new header still lacks. Each value is written only into a field that is null, so
// whatever the base or the caller's default values have put there stays. A failure is logged and
// the insert goes on with the fields set so far.
void TfEdPurchOrderBufer::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsMasterAfterInsert(DataSet);
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"DocumentType", 1},
                                          {"PriceIncludingVAT", 0},
                                          {"Posted", 0},
                                          {"CheckStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        if (TField *date = DataSet->FindField(QStringLiteral("DocumentDate")); date && date->IsNull())
            date->SetAsDateTime(Date());
        // Finds the number series of the new buffer: an active series of the company whose Id
        // begins with PBUF. Without a server connection, or when no such series is found,
        // Series_Id stays null and the insert is not stopped.
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
            series && series->IsNull() && DM && DM->GetServerMethods()) {
            Variant value;
            const Variant filter =
                FilterRows()
                    .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                    .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), QStringLiteral("PBUF%"));
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                                     false) > 0 &&
                !VarToStr(value).trimmed().isEmpty())
                series->SetAsString(VarToStr(value).trimmed());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.cdsMasterAfterInsert"));
    }
}

void TfEdPurchOrderBufer::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsDetailAfterInsert(DataSet);
    // The handler can be called for another dataset than the lines; the defaults below belong to
    // the lines alone.
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    // Ties the line to its header by the header's Id, so the header must have its Id by now;
    // cdsMasterAfterInsert generates it when the header is inserted.
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
    // A new line goes at the end (the document's recalculation numbers the lines again on the save).
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(DataSet->RecordCount() + 1);
}

// Binds the change handlers of header and lines by field name. Pointers to virtual base methods
// still reach the overrides of this class, so Quantity and Code run the versions below although
// the table names the base. DocumentDate shares the handler of PayTerm_Id, so a change of either
// runs the payment term rule.
void TfEdPurchOrderBufer::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBasePurchDocument::AttachDynamicEvents(DS);
    using B = TfEdBasePurchDocument;
    if (DS == cdsMaster) {
        const std::pair<const char *, TFieldSlot> header[] = {{"Currency_Id", &B::CurrencyOnChange},
                                                              {"PayTerm_Id", &B::PayTermOnChange},
                                                              {"DocumentDate", &B::PayTermOnChange},
                                                              {"DocSubType_Id", &B::SubDocTypeFieldOnChange},
                                                              {"PriceIncludingVAT", &B::PriceIncudingVATOnChange},
                                                              {"BusinessGroup_Id", &B::BusinessGroupOnChange}};
        for (const auto &[name, slot] : header) BindFieldChange(DS, name, slot);
    } else if (DS == cdsDetail) {
        const std::pair<const char *, TFieldSlot> lines[] = {{"Quantity", &B::QuantityOnChange},
                                                             {"DirectUnitCost_ACY", &B::LineDiscountOnChange},
                                                             {"LineDiscount", &B::LineDiscountOnChange},
                                                             {"LineDiscountAmount", &B::LineDiscountAmountOnChange},
                                                             {"TotalPrice", &B::TotalPriceOnChange},
                                                             {"Code", &B::CodeOnChange},
                                                             {"Measure_Id", &B::MeasureOnChange},
                                                             {"QtyPerUnitOfMeasure", &B::QtyPerUnitOfMeasureOnChange},
                                                             {"IndirectCostPercent", &B::IndirectCostPercentOnChange},
                                                             {"VATProdPostGroup_Id", &B::VATProdPostingGroupOnChange},
                                                             {"UnitCost_LCY", &B::UnitCost_LCYOnChange},
                                                             {"InvDiscAmount", &B::InvDiscAmountOnChange},
                                                             {"GenProdPostGroup_Id", &B::GenProdPostingGroupOnChange},
                                                             {"VATBusPostGroup_Id", &B::VATBusPostingGroupOnChange},
                                                             {"UnitCost_ACY", &B::UnitCost_ACYOnChange}};
        for (const auto &[name, slot] : lines) BindFieldChange(DS, name, slot);
        // These three handlers are declared in this class, and a pointer to a member of a derived
        // class does not convert to one of a base by itself; hence the static_cast to TFieldSlot.
        BindFieldChange(DS, "UnitPrice", static_cast<TFieldSlot>(&TfEdPurchOrderBufer::UnitPriceOnChange));
        BindFieldChange(DS, "UnitPriceWithVAT",
                        static_cast<TFieldSlot>(&TfEdPurchOrderBufer::UnitPriceWithVATOnChange));
        BindFieldChange(DS, "Marj", static_cast<TFieldSlot>(&TfEdPurchOrderBufer::MarjOnChange));
    }
}

void TfEdPurchOrderBufer::UnitPriceOnChange(TField *)
{
    changeItemPrice(0);
}

void TfEdPurchOrderBufer::UnitPriceWithVATOnChange(TField *)
{
    changeItemPrice(1);
}

void TfEdPurchOrderBufer::MarjOnChange(TField *)
{
    changeItemPrice(2);
}

// Carries a sale price typed on the line over to the item itself. Kind tells which field was
// typed: 0 UnitPrice, 1 UnitPriceWithVAT, 2 Marj. The user is asked first, except during an
// import. On No the typed figure stays on the line and the item is not changed.
void TfEdPurchOrderBufer::changeItemPrice(int Kind)
{
    // The screen filling itself from an import writes the price without asking.
    const bool import = pblIsImport;
    // While a calculation runs, the price fields are being written by code: ShowItemSalePrice sets
    // pblInCalcField for exactly that. Without this test, showing an item's price would ask the
    // user to change that same price.
    if (pblInCalcField || (pblInFieldChange && !import)) return;
    pblInCalcField = true;
    pblInFieldChange = true;
    try {
        const bool asked = import ||
            MessageDlgEx(message("que_WantToChangeItemUnitPrice",
                                 QStringLiteral("Желаете ли да промените продажната цена на артикула?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        if (asked) {
            double price = 0;
            int withVat = 0;
            // Kinds 0 and 1 pass the typed figure on and tell the procedure through withVat
            // whether VAT is in it. The margin is turned into a price without VAT from the line's
            // local unit cost: a cost of 10 and a Marj of 25 give 10 + 10 * 25 / 100 = 12.5.
            if (Kind == 0) {
                price = cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
            } else if (Kind == 1) {
                price = cdsDetail->FieldByName(QStringLiteral("UnitPriceWithVAT"))->AsFloat();
                withVat = 1;
            } else {
                const double cost = cdsDetail->FieldByName(QStringLiteral("UnitCost_LCY"))->AsFloat();
                price = cost + cost * cdsDetail->FieldByName(QStringLiteral("Marj"))->AsFloat() / 100.0;
            }
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            const Variant args = VarArrayOf(
                {Variant(LocalData.CompanyID), Variant(text(cdsDetail, "Code")), Variant(price), Variant(withVat)});
            // The procedure answers 0 on success. Another answer, or no server, is raised as an
            // exception and caught a few lines below, so that refusals and communication errors
            // end in the same log entry and the flags are still cleared.
            if (!server || server->ExecuteStoredProcedure(QStringLiteral("usp_UPDATE_N_Item_UnitPrice"), args) != 0)
                throw Exception(message("err_Update_N_Item_UnitPrice",
                                        QStringLiteral("Продажната цена на артикула не е променена!")));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.ChangeItemUnitPrice"));
    }
    pblInCalcField = false;
    pblInFieldChange = false;
}

void TfEdPurchOrderBufer::CustomUpdateActionState()
{
    // The base sets the states of its actions first, and the lines below have the last word on the
    // post and line-adding commands. An empty header is neither open nor posted: posting is off
    // for it, while adding lines is left on.
    TfEdBasePurchDocument::CustomUpdateActionState();
    // A buffer posts (once): the post commands are on while it is not posted.
    const bool open =
        cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() && text(cdsMaster, "Posted") != QLatin1String("1");
    if (acPostDocument) acPostDocument->SetEnabled(open);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(open);
    // A posted buffer takes no more lines: neither a vendor's document nor order lines.
    const bool posted = cdsMaster && cdsMaster->Active() && text(cdsMaster, "Posted") == QLatin1String("1");
    for (const char *name : {"acGetDocFromVendor", "acAddPurchOrderLines"})
        if (auto *action = dynamic_cast<TAction *>(FindComponent(QString::fromLatin1(name))))
            action->SetEnabled(!posted);
}

void TfEdPurchOrderBufer::CodeOnChange(TField *Sender)
{
    if (pblInCalcField || pblInFieldChange) return;
    // A line that comes from an order keeps the price and terms copied from there, so the pricing
    // by code is skipped for it. The item's sale price is shown for both kinds of line, since it
    // belongs to the item and not to the order.
    if (text(cdsDetail, "OrderLine_Id").isEmpty()) TfEdBasePurchDocument::CodeOnChange(Sender);
    ShowItemSalePrice();
}

// Writes the item's current sale price, without and with VAT, into the line. It does nothing for a
// line that is not Type 1, for an empty code or without a server. It may leave the line in edit
// state; ProcessCopyData posts the line after calling it.
void TfEdPurchOrderBufer::ShowItemSalePrice()
{
    TField *price = cdsDetail->FindField(QStringLiteral("UnitPrice"));
    TField *gross = cdsDetail->FindField(QStringLiteral("UnitPriceWithVAT"));
    if (!price || !DM || !DM->GetServerMethods() || int(number(cdsDetail, "Type")) != 1) return;
    const QString code = text(cdsDetail, "Code");
    if (code.isEmpty()) return;
    const bool kept = pblInCalcField;
    pblInCalcField = true;   // the item's own price: nothing goes back to the item
    try {
        Variant row;
        const Variant filter = FilterRows()
                                   .Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), code)
                                   .And(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        // Exactly one item must answer, and its two columns come back as an array: the price, then
        // the flag saying whether VAT is in it. Otherwise the line's prices stay as they were.
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("N_Item"), QStringLiteral("UnitPrice,PriceIncludesVAT"), filter, row, false) == 1 &&
            VarIsArray(row)) {
            const int lo = VarArrayLowBound(row);
            const double stated = SafeFloatDef(row[lo], 0);
            // The line's VATPercent links the two prices. At 20 percent the rate is 1.2: an item
            // priced 12 with VAT gives UnitPrice 10 and UnitPriceWithVAT 12, and one priced 12
            // without VAT gives 12 and 14.4. Both are rounded to the price precision, or to 4
            // places when none is set.
            const double rate = 1 + number(cdsDetail, "VATPercent") / 100;
            const bool withVat = VarToStr(row[lo + 1]).trimmed() == QLatin1String("1");
            const int PP = LocalData.PrecisionPrice > 0 ? LocalData.PrecisionPrice : 4;
            if (!editing(cdsDetail)) cdsDetail->Edit();
            price->SetAsFloat(RoundUp(withVat ? stated / rate : stated, PP));
            if (gross) gross->SetAsFloat(RoundUp(withVat ? stated : stated * rate, PP));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.ShowItemSalePrice"));
    }
    // The former value is put back instead of false, because this also runs inside calculations
    // that hold the flag themselves.
    pblInCalcField = kept;
}

void TfEdPurchOrderBufer::QuantityOnChange(TField *Sender)
{
    // A new quantity on a line tied to an order only recalculates the discount and amounts at the
    // price the line already has. Lines without an order line go through the base's quantity rule.
    if (!text(cdsDetail, "OrderLine_Id").isEmpty()) {
        LineDiscountOnChange(Sender);
        return;
    }
    TfEdBasePurchDocument::QuantityOnChange(Sender);
}

void TfEdPurchOrderBufer::ContragentFieldOnChange(TField *)
{
    // Nothing happens while a calculation runs or while the header has no vendor, so clearing the
    // vendor neither asks nor touches the lines.
    if (pblInCalcField || text(cdsMaster, "Contragent_Id").isEmpty()) return;
    // With no lines there is nothing to lose, so re-pricing is taken as agreed and no question is
    // shown. With lines the user's answer decides and goes to the vendor rule as rePrice; the
    // vendor panel is refreshed either way.
    bool rePrice = true;
    if (cdsDetail->Active() && !cdsDetail->IsEmpty())
        rePrice = MessageDlgEx(message("queChangeContragent",
                                       QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени "
                                                      "и отстъпки!\n\rЖелаете да смените цени и отстъпки?")),
                               mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
    GetPanelDetailsMaster();
    PurchContragentFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, rePrice);
}

// Takes the payment method of the chosen document subtype into the header. The subtype must be
// found as exactly one record of the company, otherwise the change fails with an exception. A
// subtype without a payment method leaves the header's own in place.
void TfEdPurchOrderBufer::SubDocTypeFieldOnChange(TField *)
{
    Variant row;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="), text(cdsMaster, "DocSubType_Id"))
            .And(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server ||
        server->RequestValue(0, QStringLiteral("N_SubDocument"),
                             QStringLiteral("Post_Series_Id,Series_Id, PaymentMethod"), filter, row, false) != 1)
        throw Exception(QStringLiteral("Error Getting PaymentMethod!"));
    // Index 2 is PaymentMethod, the third column in the list requested above; a change to that
    // list has to keep this index right.
    const QString method = VarToStr(row[2]).trimmed();
    TField *pay = cdsMaster->FindField(QStringLiteral("PayMethod_Id"));
    if (method.isEmpty() || !pay) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    pay->SetAsString(method);
}

// Runs before the selector acts. For the vendor fields of the header the user confirms the change,
// and any answer but Yes turns the result into -1, the same kind of negative result that is
// returned unasked when the base gives it. Selectors of other fields and of the lines pass through
// unchanged.
int TfEdPurchOrderBufer::SetSelectorAction(TField *Sender)
{
    int result = TfEdBasePurchDocument::SetSelectorAction(Sender);
    try {
        if (result < 0 || !Sender || Sender->DataSet() != cdsMaster) return result;
        const QString name = Sender->FieldName();
        if (name.compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) != 0)
            return result;
        if (MessageDlgEx(message("queChangeContragent",
                                 QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени и "
                                                "отстъпки!\n\rЖелаете да смените цени и отстъпки?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            result = -1;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.SetSelectorAction"));
    }
    return result;
}

void TfEdPurchOrderBufer::cbxIPriceIncVATClick(TObject *Sender)
{
    try {
        // The box also "clicks" when it shows the field's value: only a state other than the field's is typed. The
        // click comes before the box marks its value typed: the value is committed here, so leaving the box writes
        // it again without a change.
        auto *box = dynamic_cast<TDBCheckBox *>(Sender);
        TField *field = box ? box->Field() : nullptr;
        if (!field || box->State() == cbGrayed || !cdsMaster->Active()) return;
        const int typed = box->Checked() ? 1 : 0;
        // A null field is not the same as 0 here: unticking the box over a null value writes 0,
        // while a state equal to the stored value returns at once. That keeps merely showing a
        // record from putting the header into edit.
        if (!field->IsNull() && field->AsInteger() == typed) return;
        if (!editing(cdsMaster)) cdsMaster->Edit();
        field->SetAsInteger(typed);
        // Focus is moved to the first control and then given back to the check box, if that is
        // where it was. When a grid holds the focus nothing is moved, so the user keeps his place
        // in the lines.
        TWinControl *active = ActiveControl();
        if (dynamic_cast<TwwDBGrid *>(active)) return;
        SelectFirst();
        if (auto *focused = dynamic_cast<TDBCheckBox *>(active); focused && focused->Showing() && focused->Enabled())
            focused->SetFocus();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.cbxIPriceIncVATClick"));
    }
}

// Recalculates the document in three steps that build on each other: blank posting groups and
// currency of the lines are filled from the header, the lines are brought to the header's price
// basis, then lines and totals are computed. Errors in the first two steps are logged and the work
// goes on; only a failure of the last one is shown and makes the result false.
bool TfEdPurchOrderBufer::DoRecalcDocument()
{
    if (cdsDetail->Active() && !cdsDetail->IsEmpty()) {
        // The Id of the current line is kept so that Locate can return to it after the walk.
        // Controls are disabled and pblInCalcField is set meanwhile, so the values written do not
        // run the handlers that respect that flag.
        const Variant current = cdsDetail->FieldByName(QStringLiteral("Id"))->Value();
        const bool kept = pblInCalcField;
        pblInCalcField = true;
        cdsDetail->DisableControls();
        try {
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                for (const char *name :
                     {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "BusinessGroup_Id", "Currency_Id"}) {
                    TField *own = cdsDetail->FindField(QString::fromLatin1(name));
                    TField *header = cdsMaster->FindField(QString::fromLatin1(name));
                    // A value the line already has wins; the header supplies only what is blank,
                    // and only where it has a value itself. A line with its own VATBusPostGroup_Id
                    // therefore keeps it even if the header's differs.
                    if (!own || !header || !own->AsString().trimmed().isEmpty() || header->IsNull()) continue;
                    if (!editing(cdsDetail)) cdsDetail->Edit();
                    own->SetValue(header->Value());
                }
                if (editing(cdsDetail)) cdsDetail->Post();
            }
            cdsDetail->Locate(QStringLiteral("Id"), current);
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.DoRecalcDocument"));
        }
        cdsDetail->EnableControls();
        pblInCalcField = kept;
    }
    // A line priced on another basis than the header's is converted to it first (the purchase documents' rule
    // only takes the header's flag).
    try {
        PurchPriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.DoRecalcDocument"));
    }
    // The buffer's own totals: each line by the line-discount rule and the buffer's VAT step, no local-currency
    // remainder on a line, the header's local figures from the rate.
    bool result = true;
    ::Screen()->SetCursor(crHourGlass);
    // The scroll handler is taken off while the calculation works on the lines, so a change of
    // record does not run it, and it is put back on success and failure alike.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    cdsDetail->DisableControls();
    try {
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        TField *discount = cdsDetail->FindField(QStringLiteral("LineDiscount"));
        // The callback works on the line that is current when it is called. The discount rule
        // comes first because it settles the line's price figures; BufferVATAmounts then derives
        // the value and VAT fields from TotalPrice and InvDiscAmount.
        RecalcPurchOrderBuffer(cdsMaster, cdsDetail, *VatGroups, [this, discount] {
            LineDiscountOnChange(discount);
            BufferVATAmounts(cdsMaster, cdsDetail);
        });
    } catch (const std::exception &e) {
        result = false;
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.DoRecalcDocument"));
        MessageDlgEx(message("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s"))
                         .replace(QLatin1String("%s"), errorText(e)),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
    cdsDetail->EnableControls();
    cdsDetail->AfterScroll = afterScroll;
    ::Screen()->SetCursor(crDefault);
    return result;
}

// Computes the current line's net value, VAT and gross, in document and local currency. Example:
// TotalPrice 132, InvDiscAmount 12, VATPercent 20, prices including VAT, CurrencyFactor 1.95. The
// rest is 120, the net value 120 / 1.2 = 100, VAT 20, gross 120; in local currency 195, 39 and
// 234. With prices excluding VAT the net value would be 120 and the VAT 24.
void TfEdPurchOrderBufer::BufferVATAmounts(TDataSet *Master, TDataSet *Lines)
{
    const int PA = LocalData.PrecisionAmount;
    auto value = [](TDataSet *ds, const char *name) {
        TField *f = ds->FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    auto set = [Lines](const char *name, double v) { Lines->FieldByName(QString::fromLatin1(name))->SetAsFloat(v); };
    if (!editing(Lines)) Lines->Edit();
    const double total = value(Lines, "TotalPrice"), inv = value(Lines, "InvDiscAmount");
    // When the invoice discount equals the line's total at the amount precision, the seven figures
    // are set to 0 outright, so that no rounding remainder is left. A line whose total and
    // discount are both 0 ends here too.
    if (RoundUp(total, PA) == RoundUp(inv, PA)) {
        for (const char *name :
             {"TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY"})
            set(name, 0);
        return;
    }
    const long double percent = value(Lines, "VATPercent");
    const long double rest = (long double)total - inv;
    // The header's PriceIncludingVAT alone chooses the basis, not the line's own flag;
    // DoRecalcDocument therefore converts the lines to the header's basis before it comes here.
    const double lineValue = int(value(Master, "PriceIncludingVAT")) == 1 && percent != 0
        ? RoundUp(rest / (percent / 100.0L + 1.0L), PA)
        : RoundUp(rest, PA);
    // Each step starts from the rounded result before it: the local value from the rounded net
    // value, the local VAT from the rounded local value. So value plus VAT equals the total in
    // either currency, while the local VAT may differ in its last digit from the document VAT
    // times the rate.
    const double valueLcy = RoundUp((long double)value(Master, "CurrencyFactor") * lineValue, PA);
    const double vatLcy = RoundUp(percent * valueLcy / 100.0L, PA);
    const double vat = RoundUp(percent * lineValue / 100.0L, PA);
    set("TotalValue", lineValue);
    set("TotalValue_LCY", valueLcy);
    set("VATValue_LCY", vatLcy);
    set("TotalVAT_LCY", RoundUp((long double)vatLcy + valueLcy, PA));
    set("VATBaseAmount", lineValue);
    set("VATValue", vat);
    set("TotalVAT", RoundUp((long double)vat + lineValue, PA));
}

void TfEdPurchOrderBufer::UpdateVATAmounts()
{
    // The flag is held while the amounts are written, so they are not taken for typed values, and
    // then set back to what it was, because the call may come from within another calculation.
    const bool kept = pblInCalcField;
    pblInCalcField = true;
    try {
        BufferVATAmounts(cdsMaster, cdsDetail);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.UpdateVATAmounts"));
    }
    pblInCalcField = kept;
}

bool TfEdPurchOrderBufer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A posted buffer refuses edits and deletes, and its line grid turns read-only. A header still
    // being inserted is left to the base even if Posted was filled, and so is a check that asks
    // about inserting alone.
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        cdsMaster->State() != dsInsert && text(cdsMaster, "Posted") == QLatin1String("1")) {
        if (dbgDetail) dbgDetail->SetReadOnly(true);
        return false;
    }
    return TfEdBasePurchDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

// Lets the server recalculate the stored document before the card reads it back. True means the
// data may be read: the procedure answered 0, or the buffer is posted and was left alone. Without
// a server it returns false and shows no message.
bool TfEdPurchOrderBufer::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods()) return false;
    // The three values go in through one arg call, which replaces the places in a single pass, so
    // a % sign within an Id is not taken for another place. The two ids are passed through
    // QuotedStr, as they become literals in the SQL text.
    const QString sql =
        QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
            .arg(QuotedStr(text(cdsMaster, "Id")), QuotedStr(text(cdsMaster, "Comp_Id")), QStringLiteral("8"));
    // A posted buffer keeps the figures it was posted with: nothing is recalculated.
    if (text(cdsMaster, "Posted") == QLatin1String("1")) return true;
    const auto say = [this](const QString &why) {
        MessageDlgEx(message("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s"))
                         .replace(QLatin1String("%s"), why),
                     mtError, MsgButtons({mbOK}), HelpContext());
    };
    try {
        const int answer = DM->GetServerMethods()->ExecuteSQLScript(sql);
        if (answer == 0) return true;
        // A recalculation the server did not do is said, not only logged.
        TELException(QStringLiteral("usp_RecalcDocument answered %1").arg(answer),
                     QStringLiteral("TfEdPurchOrderBufer.OnSaveBeforeGetData"));
        say(QString());
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.OnSaveBeforeGetData"));
        say(errorText(e));
        return false;
    }
}

// Finishes a copy into the buffer: the base copies header and lines, then the opening operation is
// written to the header and the lines are tidied. The result tells only whether the base copied; a
// failure in the tidying is logged and does not change it.
bool TfEdPurchOrderBufer::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId,
                                          bool OnlyLines, bool AlwaysAppend, Variant *DetailFilter)
{
    const bool copied =
        TfEdBasePurchDocument::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines, AlwaysAppend, DetailFilter);
    try {
        const int operation = OpenedOperation();
        if (operation >= 0) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            if (TField *name = cdsMaster->FindField(QStringLiteral("OperationName")))
                name->SetAsString(OperationName(operation));
            if (TField *op = cdsMaster->FindField(QStringLiteral("Operation"))) op->SetAsInteger(operation);
        }
        // The lines the operation takes nothing of are not the buffer's.
        cdsDetail->DisableControls();
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            TField *quantity = cdsDetail->FindField(QStringLiteral("Quantity"));
            // A quantity of 0 means the operation takes nothing of that line. After Delete the
            // next line becomes current, so the loop goes on without Next: with quantities 5, 0, 3
            // a Next here would jump over the line with 3. A dataset without a Quantity field
            // loses no lines.
            if (quantity && quantity->AsFloat() == 0) {
                cdsDetail->Delete();
                continue;
            }
            ShowItemSalePrice();
            if (editing(cdsDetail)) cdsDetail->Post();
            cdsDetail->Next();
        }
        cdsDetail->First();
        cdsDetail->EnableControls();
    } catch (const std::exception &e) {
        cdsDetail->EnableControls();
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.ProcessCopyData"));
    }
    return copied;
}

void TfEdPurchOrderBufer::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Checks, saves through the base and then posts. The order matters because the server posts the
// stored buffer by its Id: if the save failed and there are still changes to save, posting stops,
// otherwise older figures would be posted than the card shows.
void TfEdPurchOrderBufer::acPostDocumentExecute(TObject *Sender)
{
    if (!DocumentCheckIsDone(dynamic_cast<TClientDataSet *>(static_cast<TDataSet *>(cdsMaster)))) return;
    TfEdBasePurchDocument::acPostDocumentExecute(Sender);
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    post(false);
}

void TfEdPurchOrderBufer::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (!DocumentCheckIsDone(dynamic_cast<TClientDataSet *>(static_cast<TDataSet *>(cdsMaster)))) return;
    // The account dimensions are checked before the save on this path. On the plain path post
    // checks them itself, which is why post skips that check when AndPrint is true.
    if (!CheckForAccountDimension(text(cdsMaster, "Id"), 0, 2)) return;
    TfEdBasePurchDocument::acPostAndPrintDocumentExecute(Sender);
    // A buffer whose save failed (or whose posting was not confirmed) is neither posted nor printed.
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    post(true);
}

// Posts the stored buffer and follows it up: operation, checks, server call, cash dialog, refresh,
// printing, message. Each return before the server call leaves the buffer unposted. From the
// refresh on the posting is done, so an error while printing is logged and does not turn it into a
// failure.
void TfEdPurchOrderBufer::post(bool AndPrint)
{
    ::Screen()->SetCursor(crHourGlass);
    // Restores the cursor on each way out, exceptions included. The explicit resets further down
    // come earlier on purpose: the dialogs should not appear under an hourglass.
    struct TCursorBack {
        ~TCursorBack() { ::Screen()->SetCursor(crDefault); }
    } cursorBack;
    // A buffer opened for an operation posts with it unasked. Otherwise the user chooses from the
    // list, whose order matches the operation numbers 0 to 4; a negative choice ends the posting
    // without a message.
    int operation = PostingOperation();
    if (operation < 0)
        operation = DoShowSelectOptionsForm(
            this,
            message("str_PurchOrderPostDocumentOptions",
                    QStringLiteral("Получаване,Връщане,Отказване,Фактуриране,Получаване и фактура")),
            4, message("str_Oschetovodqvane", QStringLiteral("Осчетоводяване")));
    if (operation < 0) return;
    // Receive (0), return (1) and invoice (3) need an order line behind each item line. One item
    // line without OrderLine_Id is enough to refuse them, while reject (2) and receive and invoice
    // (4) go on.
    if (operation != 2 && operation != 4 && IsThereItemFreeLines(cdsDetail)) {
        MessageDlgEx(message("err_CanNotPostPurchFreeLines",
                             QStringLiteral("Буферът има редове без поръчка: такива редове се осчетоводяват само с "
                                            "отказване или с получаване и фактура.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    const QString id = text(cdsMaster, "Id");
    if (!AndPrint && !CheckForAccountDimension(id, 0, 2)) return;
    if (!DM || !DM->GetServerMethods()) return;
    const QString subType = text(cdsMaster, "DocSubType_Id");
    // The cash paid out is the total the buffer had before the posting refreshed it.
    const bool cash = number(cdsMaster, "DirectPay") == 1 && number(cdsMaster, "TotalVat") != 0;
    // The amount is negated because money leaves the till: a buffer of 120 in local currency shows
    // -120 as total and as cash. The dialog appears only for direct payment with a total other
    // than 0, and only where the installation has ChangeCalculation on.
    const double paidOut = -number(cdsMaster, "TotalVAT_LCY");
    Variant created = Variant::Null();
    int result = -1;
    try {
        result = DM->GetServerMethods()->PostPurchOrder(id, created, qint8(operation));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The server's refusal is shown: nothing was posted.
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acPostDocumentExecute"));
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // A negative answer is a failure without an exception; the user gets a general message, and
    // neither the refresh nor the printing runs.
    if (result < 0) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(message("msg_OperNotCompleted", QStringLiteral("Операцията приключи с грешки !")), mtError,
                     MsgButtons({mbOK}), HelpContext());
        return;
    }
    ::Screen()->SetCursor(crDefault);
    if (LocalData.ChangeCalculation && cash) {
        std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
        dialog->edTotal->SetValue(paidOut);
        dialog->edCash->SetValue(paidOut);
        dialog->ShowModal();
    }
    // The card rereads itself first to show the posted state, then the form it was opened from is
    // refreshed, if it has the IBaseIntf interface.
    if (acRefresh) acRefresh->Execute();
    if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
    if (AndPrint && VarIsArray(created)) {
        const int lo = VarArrayLowBound(created);
        const int forms[] = {kPostedReceiptPrintForm, kPostedReturnPrintForm, kPostedInvoicePrintForm};
        for (int k = 0; k < 3 && lo + k <= VarArrayHighBound(created); ++k) {
            const QString doc = VarToStr(created[lo + k]).trimmed();
            if (doc.isEmpty()) continue;
            // Each document has its own try, so one that fails to print does not keep the next
            // from printing.
            try {
                if (LocalData.SelectPrintForm)
                    PrintPostedDocument(k == 2 ? VarArrayOf({Variant(doc), Variant(QString())})
                                               : VarArrayOf({Variant(doc)}),
                                        QString::number(forms[k]));
                else
                    SetRaveProject(QString(), forms[k], subType, 1, doc);
            } catch (const std::exception &e) {
                TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acPostAndPrintDocumentExecute"));
            }
        }
    }
    // The posting shows nothing of itself on the card but its date: it is said.
    MessageDlgEx(message("msg_PurchOrderBufPosted", QStringLiteral("Буфер %1 е осчетоводен."))
                     .replace(QLatin1String("%1"), text(cdsMaster, "DocumentNo")),
                 mtInformation, MsgButtons({mbOK}), HelpContext());
}

void TfEdPurchOrderBufer::acSendForCheckExecute(TObject *)
{
    try {
        SendDocumentForCheck(this, text(cdsMaster, "Id"), 3, 0, 0);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acSendForCheckExecute"));
    }
}

void TfEdPurchOrderBufer::acAddPurchOrderLinesExecute(TObject *)
{
    try {
        const QString order = text(cdsMaster, "AppliesToDoc_Id");
        // A buffer applied to an order offers the lines of that order alone; without one, the
        // lines of the orders of the header's vendor are offered.
        const Variant restrict = !order.isEmpty()
            ? FilterRows().Where(QStringLiteral("D_PurchaseLine.Master_Id"), QStringLiteral("="), order)
            : FilterRows().Where(QStringLiteral("D_PurchHeader.Contragent_Id"), QStringLiteral(" ="),
                                 text(cdsMaster, "Contragent_Id"));
        const QString common = QStringLiteral(
            "Type,AllowInvoiceDisc,Currency_Id,Description,Description2,GenBusPostGroup_Id,GenProdPostGroup_Id,"
            "InventoryPostGroup_Id,Measure_Id,VATPercent,VATLedger,VATBusPostGroup_Id,VATProdPostGroup_Id,SerialNo,"
            "PartNo,Code,PriceIncludingVAT,DirectUnitCost_ACY,");
        TShowOption options;
        options.Include(so_SelectMulty);
        options.Include(so_AllowEdit);
        options.Include(so_InsertInNewLine);
        // The two column lists are matched by position: the order line's Id goes into OrderLine_Id
        // and its CalculatedQTY into Quantity, the other names being the same on both sides. A
        // column added to one list needs its partner at the same place in the other. The filled
        // OrderLine_Id is what makes the new line count as one from an order.
        GetSelector(kOrderLinesFormId, common + QStringLiteral("Id,CalculatedQTY,LineDiscount,QtyPerUnitOfMeasure"),
                    common + QStringLiteral("OrderLine_Id,Quantity,LineDiscount,QtyPerUnitOfMeasure"), cdsDetail,
                    Variant::Null(), restrict, false, pblInFieldChange, true, options, TDefaultValues(), this,
                    QStringLiteral("Code"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acAddPurchOrderLinesExecute"));
    }
}

void TfEdPurchOrderBufer::acLineDetailExecute(TObject *)
{
    try {
        // The details are bound to company, buffer and current line together, so the form that
        // opens shows those of the line the cursor is on.
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_PurchaseBufLineDetail.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_PurchaseBufLineDetail.Master_Id"), QStringLiteral("="), text(cdsMaster, "Id"))
                .And(QStringLiteral("D_PurchaseBufLineDetail.MasterLine_Id"), QStringLiteral("="),
                     text(cdsDetail, "Id"));
        RequestForm(kBufferLineDetailFormId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                    TDefaultValues(), this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acLineDetailExecute"));
    }
}

void TfEdPurchOrderBufer::acExportSubDetailsExecute(TObject *)
{
    // The parameter is a pair of name and value, and the pair is wrapped in an outer array because
    // the form takes a list of such pairs.
    TVariantArray parameter{Variant(QStringLiteral("pBuffLine_Id")), Variant(text(cdsMaster, "Id"))};
    RequestForm(kBufferDetailListFormId, {so_Normal}, Variant::Null(), Variant::Null(),
                Variant(TVariantArray{Variant(parameter)}), nullptr, TDefaultValues(), nullptr, nullptr);
}

namespace {

constexpr int kItemChargeAssignmentFormId = 10600;
constexpr int kPurchaseProtocolFormId = 11001;

// The value of a read's answer: a row of one column is the value itself, of several an array.
QList<Variant> rowOf(const Variant &v)
{
    // Gives callers a list counted from 0 whatever the array's low bound. They read it with
    // QList::value, which returns an empty Variant for a column that is not there, so a short
    // answer ends up as empty text.
    QList<Variant> out;
    if (!VarIsArray(v)) {
        out << v;
        return out;
    }
    for (int i = VarArrayLowBound(v); i <= VarArrayHighBound(v); ++i) out << Variant(v[i]);
    return out;
}

}   // namespace

void TfEdPurchOrderBufer::acGetDocFromVendorExecute(TObject *)
{
    // The six hidden edits are passed in a fixed order: document date, due date, payment method,
    // currency, comment, number. edtVendorDocNoChange passes them in the same order, and the two
    // lists have to stay alike.
    ChooseVendorDocument({edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(),
                          edtVendorCurrency.get(), edtVendorComment.get(), edtVendorDocNo.get()});
}

void TfEdPurchOrderBufer::edtVendorDocNoChange(TObject *)
{
    // Runs when the text of the hidden edtVendorDocNo changes, and takes the document over from
    // all six edits. The number is thus the trigger, and the other five must be filled before it
    // is set.
    TakeVendorDocument({edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(),
                        edtVendorCurrency.get(), edtVendorComment.get(), edtVendorDocNo.get()});
}

void TfEdPurchOrderBufer::acItemChargeAssigmentExecute(TObject *)
{
    try {
        // Only a line of Type 3, an additional item charge, can be assigned; for another type, or
        // with no line at all, the user is told to select such a line.
        if (!cdsDetail->Active() || cdsDetail->IsEmpty() || int(number(cdsDetail, "Type")) != 3) {
            MessageDlgEx(message("inf_SelectItemCharge",
                                 QStringLiteral("Изберете ред от вид допълнителен разход за "
                                                "артикул.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // The assignment offers the item lines as the server holds them: a line's kind typed here is saved first.
        if (acSave && acSave->Enabled()) {
            // The line's Id is remembered because the save may read the lines again and move the
            // cursor. pblSuccessSave is cleared first, so that a true afterwards can only come
            // from this save. The line is then found again and its type tested once more, as the
            // stored line is what gets assigned.
            const Variant line = cdsDetail->FieldByName(QStringLiteral("Id"))->Value();
            pblSuccessSave = false;
            acSaveExecute(acSave.get());
            if (!pblSuccessSave) return;
            if (!cdsDetail->Active() || !cdsDetail->Locate(QStringLiteral("Id"), line, {}) ||
                int(number(cdsDetail, "Type")) != 3)
                return;
        }
        const QString id = text(cdsMaster, "Id");
        TDefaultValues defaults;
        // The defaults tie a new assignment to this buffer and line: the buffer's Id serves both
        // as the document and as the one applied to, and the charge's code, quantity and local
        // value come from the line. The filter below uses the same document and line ids, so the
        // form also shows the assignments already made.
        defaults.append({QStringLiteral("TableName"), Variant(QStringLiteral("D_PurchOrderBufLine"))});
        defaults.append({QStringLiteral("Document_Id"), Variant(id)});
        defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(id)});
        defaults.append({QStringLiteral("AppliesToDocType"), Variant(int(number(cdsMaster, "DocumentType")))});
        defaults.append({QStringLiteral("UnitCost"), Variant(number(cdsDetail, "TotalValue_LCY"))});
        defaults.append({QStringLiteral("Contragent_Id"), Variant(text(cdsMaster, "Contragent_Id"))});
        defaults.append({QStringLiteral("EntryType"), Variant(0)});
        defaults.append({QStringLiteral("ItemCharge_Id"), Variant(text(cdsDetail, "Code"))});
        defaults.append({QStringLiteral("Quantity"), Variant(number(cdsDetail, "Quantity"))});
        defaults.append({QStringLiteral("DocumentLine_Id"), Variant(text(cdsDetail, "Id"))});
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("D_ItemChargeAssignment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_ItemChargeAssignment.Document_ID"), QStringLiteral("="), id)
                .And(QStringLiteral("D_ItemChargeAssignment.DocumentLine_Id"), QStringLiteral("="),
                     text(cdsDetail, "Id"));
        RequestForm(kItemChargeAssignmentFormId, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                    defaults, this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdPurchOrderBufer.acItemChargeAssigmentExecute"));
    }
}

void TfEdPurchOrderBufer::acGenerateProtocolExecute(TObject *)
{
    GenerateProtocol();
}

// Opens a purchase protocol, copies the buffer into it and closes the buffer. True only when the
// protocol was found open and the copy was called; on each false the buffer stays open.
bool TfEdPurchOrderBufer::GenerateProtocol()
{
    const QString kProc = QStringLiteral("TfEdPurchOrderBufer.acGenerateProtocolExecute");
    // Shows and logs the reason and returns false, so that a refusal can be written as one return
    // statement. The cursor is reset before the message appears.
    auto refuse = [this, &kProc](const QString &why) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
        TELException(why, kProc);
        return false;
    };
    try {
        // A failed save has said why; the protocol copies the buffer as the server holds it.
        acSaveExecute(acSave.get());
        if (!DM || !DM->GetServerMethods()) return false;
        TrdmCorvanClient *server = DM->GetServerMethods();
        ::Screen()->SetCursor(crHourGlass);
        Variant found;
        const int n = server->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="),
                     Variant(kPurchaseProtocolFormId))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            found, true);
        QString templateId;
        // Exactly one copy template from this form to the protocol must exist for the company.
        // None and several are treated alike: templateId stays empty and the refusal says that no
        // unique record was found. This read is asked for rows, so the first element is itself a
        // row; the setup read below gives the row directly.
        if (n == 1 && VarIsArray(found)) {
            const QList<Variant> row = rowOf(Variant(found[VarArrayLowBound(found)]));
            templateId = VarToStr(row.value(0)).trimmed();
        }
        if (templateId.isEmpty())
            return refuse(message("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране!")) +
                          QStringLiteral("\r\n") +
                          message("err_NoUniqueRecord", QStringLiteral("Не е намерен уникален запис!")) +
                          QStringLiteral("\r\n") +
                          message("inf_CallSystemAdministrator",
                                  QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                                 "проблема!")));
        Variant setup;
        const int m = server->RequestValue(
            0, QStringLiteral("C_GLSetup"), QStringLiteral("VATBus_PostingGroup,VATProd_PostingGroup"),
            FilterRows().Where(QStringLiteral("C_GLSetup.Id"), QStringLiteral("="), LocalData.CompanyID), setup, false);
        // Both VAT posting groups of the general ledger setup are required, since they become
        // defaults of the protocol. When the setup is not found the list is empty, both texts are
        // empty, and the same refusal covers it.
        const QList<Variant> groups = m == 1 ? rowOf(setup) : QList<Variant>();
        const QString vatBus = VarToStr(groups.value(0)).trimmed(), vatProd = VarToStr(groups.value(1)).trimmed();
        if (vatBus.isEmpty() || vatProd.isEmpty())
            return refuse(message("err_GLSetupNoPostingGroupInfo",
                                  QStringLiteral("В настройката на главната книга няма ДДС групи за осчетоводяване.")));
        TDefaultValues defaults;
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 0});
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 1});
        defaults.append({QStringLiteral("PriceIncludingVAT"), Variant(0), 0});
        defaults.append({QStringLiteral("AllowInvoiceDiscount"), Variant(0), 1});
        defaults.append({QStringLiteral("LineDiscount_Percent"), Variant(0), 1});
        defaults.append({QStringLiteral("VATBuspostGroup_Id"), Variant(vatBus), 1});
        defaults.append({QStringLiteral("VATProdPostGroup_Id"), Variant(vatProd), 1});
        defaults.append({QStringLiteral("VATBusPostGroup_Id"), Variant(vatBus), 0});
        RequestForm(kPurchaseProtocolFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                    defaults, nullptr, this);
        TComponent *protocol = nullptr;
        // The opened protocol is recognised among the screen's forms by its caller, which is this
        // buffer as passed to RequestForm above. If none is found, the protocol could not be
        // opened, and the buffer is not closed.
        for (int i = 0; i < ::Screen()->FormCount() && !protocol; ++i)
            if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this)
                protocol = ::Screen()->Forms(i);
        if (!protocol)
            return refuse(QStringLiteral("Протоколът за покупка (%1) не може да се отвори: буферът остава отворен.")
                              .arg(kPurchaseProtocolFormId));
        if (auto *b = dynamic_cast<IBaseIntf *>(protocol)) {
            b->ProcessCopyData(text(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
            // The protocol must forget its caller before Close, otherwise it would go on pointing
            // to a buffer form that is gone. The copy comes before that, while the buffer is still
            // open.
            b->SetFormCaller(nullptr);
        }
        ::Screen()->SetCursor(crDefault);
        Close();
        return true;
    } catch (const EAbort &) {
        ::Screen()->SetCursor(crDefault);
        throw;
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        TELException(errorText(e), kProc);
    }
    return false;
}
