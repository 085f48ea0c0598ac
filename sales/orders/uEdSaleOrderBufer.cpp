/*
 * Lets a user fill a sale order buffer from the lines of its order and post it on the server as
 * one of six operations, numbered 0 to 5. Chosen order lines come back through the selection
 * callback, which copies price, discount and units from the order before each line is posted to
 * the detail dataset. Both posting actions end in one routine that confirms, recalculates, checks,
 * posts, reports and prints in that order. The operation comes from the opening default values,
 * else from the saved record, else from a question to the user. The server's answer array, read by
 * fixed positions, drives the message and the printing.
 */
#include "sales/orders/uEdSaleOrderBufer.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

#include <algorithm>

// The handlers named in the "on" lines and those registered at the end are the same four, so a new
// "on" line with a handler of this class wants its SCREEN_HANDLER entry as well. Buttons with
// Left=2000 get their real place in FormCreate, which finds them and the field lines by the names
// used here; a renamed button or field is passed over there without an error.
CORVAN_SCREEN(TfEdSaleOrderBufer, R"~(
set acReCalcDocument ShortCut=F9
set acAvalByBG ShortCut=F12
set miAttachFile Visible=false
set acAddAdvancePayment Visible=true
object acItemChargeDistribute: TAction in AcListBase Caption="Разпределение доп. разходи за артикул"
object miChargeDistrBuf: TMenuItem in pmLine Action=acItemChargeDistribute \
    Caption="Разпределение доп. разходи за артикул"
on acItemChargeDistribute.OnExecute acItemChargeDistributeExecute
object pupPost: TPopupMenu
object miPost: TMenuItem in pupPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pupPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pupPost
on btnPost.OnClick btnPostClick
object acSelectOrderLines: TAction in AcListBase Caption="Избор на редове от поръчка"
on acSelectOrderLines.OnExecute acSelectOrderLinesExecute
object miSelectOrderLines: TMenuItem in pmDocument Action=acSelectOrderLines
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocSubType_Id "Подвид документ" combo Width=260
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field N_Contragent_BulStat "ЕИК на контрагент" edit
field ToOrderNo "Номер на поръчка" edit
field OrderDate "Дата на поръчка" date
field ContragentOrderNo "Поръчка на клиента №" edit
field ContragentOrderDate "Дата на поръчка на клиента" date
field Receiver "Получател" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acSetCurrencyFactor Left=2000 Top=0 Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue "Стойност без ДДС във валута" number
field TotalVat "Стойност с ДДС във валута" number
tab pcMaster tsFinancialdata "Финансови данни"
field VatValue "ДДС" number
field NotIncludeVatLedger "Извън дневника по ДДС" check
field PayTerm_Id "Условие за плащане" edit
field DueDate "Падеж" date
field TotalValue_LCY "Стойност (лв.)" number
object btnCurrRate2: TButton in tsFinancialdata Action=acSetCurrencyFactor Left=2000 Top=0 Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field VATValue_LCY "ДДС (лв.)" number
field TotalVAT_LCY "Стойност с ДДС (лв.)" number
field GenBusPostGroup_Id "Бизнес група за осчетоводяване" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field BankAccount_Id "Банкова сметка" edit
tab pcMaster tsOtherData "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field SalesPerson_Id "Търговец" edit
field BusinessGroup_Id "Бизнес група" edit
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field LedgerSubjectType "Описание ДДС дневник" combo Hint="Описание ДДС дневник" ShowHint=true
field DeliveryAddress_Id "Адрес за доставка" edit Width=320
field ReasonNotCalcVAT "Основание за неначисляване на ДДС" edit Width=320
object btnReasonNotCalcVAT: TButton in tsOtherData Action=acChooseReasonsNotCalcVAT Caption="..." Left=2000 Top=0 \
    Width=24 Height=22 Hint="Осн. неначисляване ДДС" ShowHint=true
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Трета страна по сделката" edit
field DealKind "Вид на сделката" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdSaleOrderBufer, btnPostClick),
               SCREEN_HANDLER(TfEdSaleOrderBufer, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfEdSaleOrderBufer, acSelectOrderLinesExecute),
               SCREEN_HANDLER(TfEdSaleOrderBufer, acItemChargeDistributeExecute)});

namespace {

// Given to the base through pblPostForm_id in FormShow.
constexpr int kPostedInvoiceCardFormId = 10121;
// The company's numbering series of the buffers (N_Series.Id "SBUF" and the company): a buffer without a series of
// its own is numbered from it when it is first saved.
constexpr const char *kBufferSeriesPrefix = "SBUF";
// The form that acSelectOrderLinesExecute requests; what is chosen in it comes back to
// ProcessSelectedRecords.
constexpr int kOrderLineSelection = 10552;

// The built-in text of the key goes to MessageTextOr as its default, and the caller's fallback
// takes that place only when the built-in text is empty.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// An Exception is asked for its own Message(); for another std::exception, what() is read as
// UTF-8. The argument must stay a reference, since a copy would lose the derived type that the
// cast looks for.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A missing field and a null one both read as 0, so callers cannot tell "no value" from a real
// zero: in postBuffer a null VatValue counts as no VAT.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Missing, null and blank fields all give an empty string, which lets callers test isEmpty()
// alone. The value is trimmed, so it may differ from the stored one by its outer spaces.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Positions used in the posting's answer: 0 the shipment, 1 the return, 2 the invoice, 3 the
// invoice's number, 5 the shipment's number, 6 the return's number. Position 4 is only passed on
// to the cash print.
Variant element(const Variant &array, int i)
{
    return SalePosting::ResultElement(array, i);
}

// A string of spaces counts as absent, while a zero counts as present because its text is "0".
bool present(const Variant &v)
{
    return !v.IsNull() && !v.IsEmpty() && !VarToStr(v).trimmed().isEmpty();
}

}   // namespace

TfEdSaleOrderBufer::~TfEdSaleOrderBufer() = default;

// The first default value named Operation decides, even when it is not a number: the answer is
// then -1 and the saved record is not asked. The checks on cdsMaster let this be called before the
// data is open. A result of -1 makes postBuffer ask the user and leaves the caption without a
// suffix.
int TfEdSaleOrderBufer::Operation() const
{
    for (const TDefaultValue &v : pblDefaultValues)
        if (v.FieldName.compare(QStringLiteral("Operation"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int op = VarToStr(v.Value).trimmed().toInt(&ok);
            return ok ? op : -1;
        }
    // A saved buffer keeps the operation it was made for.
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
        if (TField *f = cdsMaster->FindField(QStringLiteral("Operation")); f && !f->IsNull()) return f->AsInteger();
    return -1;
}

// These numbers are the ones sent to PostSaleOrder, and the options list in postBuffer names the
// operations in the same order, so the two must change together. An unknown number gives an empty
// text, which SetFormCaption takes as nothing to add.
QString TfEdSaleOrderBufer::OperationCaption(int Operation)
{
    switch (Operation) {
    case 0:
        return message("str_Shipment", QStringLiteral("Експедиране"));
    case 1:
        return message("str_Return", QStringLiteral("Връщане"));
    case 2:
        return message("str_Reject", QStringLiteral("Отказ"));
    case 3:
        return message("str_Invoice_Common", QStringLiteral("Фактуриране"));
    case 4:
        return message("str_ShipAndInvoice", QStringLiteral("Експедиране и фактуриране"));
    case 5:
        return message("str_ReturnAndReject", QStringLiteral("Връщане и отказ"));
    default:
        return QString();
    }
}

// Only 2 (reject) and 4 (ship and invoice) of the six operations let item lines without an order
// line through. A number outside 0 to 5 also gives false, so postBuffer checks the range first.
bool TfEdSaleOrderBufer::RefusesFreeLines(int Operation)
{
    return Operation == 0 || Operation == 1 || Operation == 3 || Operation == 5;
}

// The base builds the caption first and the operation's name is added behind it, for example " -
// Връщане" for operation 1. The endsWith test keeps the suffix from being added twice when the
// caption passed in already carries it.
void TfEdSaleOrderBufer::SetFormCaption(const QString &Caption, const QString &CaptionFields)
{
    TfEdBaseSaleDocument::SetFormCaption(Caption, CaptionFields);
    // The operation the buffer was opened for, else the one it keeps.
    const QString suffix = OperationCaption(Operation());
    if (!suffix.isEmpty() && !this->Caption().endsWith(QStringLiteral(" - ") + suffix))
        SetCaption(this->Caption() + QStringLiteral(" - ") + suffix);
}

// The first half of taking lines from the order: it opens the selection filtered to this buffer's
// Order_Id and returns. The lines are added later, in ProcessSelectedRecords, which knows the
// selection by m_selectingOrderLines.
void TfEdSaleOrderBufer::acSelectOrderLinesExecute(TObject *)
{
    const QString order = text(cdsMaster, "Order_Id");
    if (order.isEmpty()) {
        MessageDlgEx(message("err_NoOrderOfBuffer", QStringLiteral("Буферът не е към поръчка: няма редове за избор.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    TSelectionList selection;
    TRecordLine pattern;
    // The order of these names is a contract with ProcessSelectedRecords, which reads the values
    // by position: 0 Id, 1 Type, 2 Code, 3 CalculatedQTY, 4 Description. A new field belongs at
    // the end.
    for (const char *name : {"Id", "Type", "Code", "CalculatedQTY", "Description"}) {
        TFieldSet fs;
        fs.FieldName = QString::fromLatin1(name);
        pattern << fs;
    }
    selection << pattern;
    // Raised before the form is requested, so that it already stands whenever the selection
    // arrives.
    m_selectingOrderLines = true;
    RequestForm(kOrderLineSelection, {so_SelectMulty},
                FilterRows().Where(QStringLiteral("D_SaleLine.Master_Id"), QStringLiteral("="), order), Variant::Null(),
                Variant::Null(), &selection, TDefaultValues(), this, this);
}

// Selections other than the one for order lines go to the base unchanged. For order lines, false
// means that an error was logged and shown; an empty selection is a success that changes nothing.
bool TfEdSaleOrderBufer::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    if (!m_selectingOrderLines)
        return TfEdBaseSaleDocument::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    // The flag stays up while the selector reports that it remains open, because further lines may
    // still come from it; otherwise the next selection belongs to the base again.
    m_selectingOrderLines = inSelectorWithoutClose;
    try {
        if (inSelectedRecords.isEmpty()) return true;
        // The buffer itself is brought into editing before lines are appended, and only if it is
        // not being edited or inserted already.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) acEditRecord->Execute();
        // Each chosen order line becomes a line of the buffer with the quantity worked out for it.
        const bool exact = pblSelectorWithoutLike;
        pblSelectorWithoutLike = true;
        for (const TRecordLine &r : inSelectedRecords) {
            cdsDetail->Append();
            cdsDetail->FieldByName(QStringLiteral("Type"))->SetValue(r.value(1).FieldValue);
            if (VarToStr(r.value(1).FieldValue).toInt() == 1) {
                // An item is looked up by its code, as typed.
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(VarToStr(r.value(2).FieldValue));
            } else {
                // Another line keeps the order's code and text as they stand.
                const bool filling = pblInFieldChange;
                // With the flag up, the Code written next is not handled as one typed by the user,
                // so the order's own Description can stand beside it.
                pblInFieldChange = true;
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(VarToStr(r.value(2).FieldValue));
                cdsDetail->FieldByName(QStringLiteral("Description"))->SetAsString(VarToStr(r.value(4).FieldValue));
                pblInFieldChange = filling;
            }
            // OrderLine_Id and Quantity must both be set before TakeOrderLineTerms runs: it finds
            // the order line by the first and works out the amounts from the second.
            cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->SetAsString(VarToStr(r.value(0).FieldValue));
            cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetValue(r.value(3).FieldValue);
            // Comes after Code, so that the order's price, discount and units replace whatever the
            // item's lookup has put in those fields.
            TakeOrderLineTerms();
            cdsDetail->Post();
        }
        pblSelectorWithoutLike = exact;
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrderBufer.ProcessSelectedRecords"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
}

// Copies the terms of the order line named by the current detail line. False means that there was
// nothing to do: no OrderLine_Id or no server. True leaves the line in edit or insert state, and
// the caller must post it. An order line that cannot be found or read throws.
bool TfEdSaleOrderBufer::TakeOrderLineTerms()
{
    const QString orderLine = text(cdsDetail, "OrderLine_Id");
    if (orderLine.isEmpty() || !DM || !DM->GetServerMethods()) return false;
    // Each name serves twice, as a column of D_SaleLine and as a field of the detail dataset, and
    // its position here is its position in the answer row. A name the detail dataset lacks is
    // skipped; one the table lacks would spoil the whole request.
    static const char *const kTerms[] = {"UnitPrice",           "LineDiscount",       "MaxDiscount",
                                         "VATPercent",          "Measure_Id",         "QtyPerUnitOfMeasure",
                                         "VATProdPostGroup_Id", "GenProdPostGroup_Id"};
    QStringList names;
    for (const char *name : kTerms) names << QString::fromLatin1(name);
    Variant answer;
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("D_SaleLine"), names.join(u','),
            FilterRows()
                .Where(QStringLiteral("D_SaleLine.Id"), QStringLiteral("="), orderLine)
                .And(QStringLiteral("D_SaleLine.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            answer, true) <= 0 ||
        !VarIsArray(answer))
        throw Exception(QStringLiteral("Редът на поръчката %1 не е намерен.").arg(orderLine));
    // The answer is an array of rows, each an array of columns. The filter is on the line's Id, so
    // the first row is the one wanted; bounds are asked for rather than taken as 0.
    const Variant row = answer[VarArrayLowBound(answer)];
    if (!VarIsArray(row)) throw Exception(QStringLiteral("Редът на поръчката %1 не е прочетен.").arg(orderLine));
    // A line just appended by ProcessSelectedRecords is still in insert state and must not be
    // switched; a line reached by TakeOrderLinesTerms is only being browsed and has to be opened.
    if (cdsDetail->State() != dsEdit && cdsDetail->State() != dsInsert) cdsDetail->Edit();
    // The values are written with the calculations held back (a new unit would price the line anew), then the
    // line's amounts are worked out from the order's price and discount for the buffer's quantity.
    const bool held = pblInCalcField;
    pblInCalcField = true;
    try {
        for (int i = 0; i < names.size(); ++i)
            if (TField *f = cdsDetail->FindField(names[i])) {
                const Variant v = row[VarArrayLowBound(row) + i];
                // A null in the order clears the field, so that a value filled in earlier from the
                // item does not survive beside the order's other terms.
                if (v.IsNull() || v.IsEmpty())
                    f->Clear();
                else
                    f->SetValue(v);
            }
    } catch (...) {
        pblInCalcField = held;
        throw;
    }
    // The flag is lowered on purpose, even if the caller had it up: SaleLineDiscOnChange is handed
    // this flag and has to do its work now that the order's terms are in place. The caller's
    // setting is put back right after it.
    pblInCalcField = false;
    SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
    pblInCalcField = held;
    return true;
}

// Renews the terms of every detail line that has an order line; the others are passed over
// unposted. The first order line that fails stops the walk and its error goes on to the caller,
// with the lines before it already posted. Controls are switched back on in both cases, and after
// a full walk the first line is current.
void TfEdSaleOrderBufer::TakeOrderLinesTerms()
{
    if (!cdsDetail || !cdsDetail->Active()) return;
    cdsDetail->DisableControls();
    try {
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
            if (TakeOrderLineTerms()) cdsDetail->Post();
    } catch (...) {
        cdsDetail->EnableControls();
        throw;
    }
    cdsDetail->First();
    cdsDetail->EnableControls();
}

void TfEdSaleOrderBufer::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    if (DS != cdsDetail || cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) return;
    CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    cdsDetail->SetAggregatesActive(true);
}

void TfEdSaleOrderBufer::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    // "$" stands right of the currency's editor on the first page and right of the local total's on the second, "..."
    // right of the reason without VAT, which it chooses (the declaration puts them aside, clear of the sections, so
    // that the pages' label columns may widen).
    for (const auto &[button, beside] :
         {std::pair{"btnCurrRate", "Currency_Id"}, std::pair{"btnCurrRate2", "TotalValue_LCY"},
          std::pair{"btnReasonNotCalcVAT", "ReasonNotCalcVAT"}})
        if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(button))))
            if (const TFieldLine *line = FieldLine(QString::fromLatin1(beside)))
                if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                    // The parent goes first, because Left and Top count from it. An editor at Left
                    // 100 with Width 80 puts the button at 184, a gap of 4, with the editor's own
                    // top and height.
                    dollar->SetParent(editor->Parent());
                    dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                }
    // A panel that already has content is left as it is, so the items are not added a second time.
    if (!ibFloat || ibFloat->PanelCount() > 0) return;
    // The side panel: the customer (panel 0, its advance payments fifth) and the item of the current line (panel 1);
    // the items carry the Tags their clicks are dispatched on.
    static constexpr SaleScreenCommands::TPanelItem kCustomer[] = {{"Карта", 0, false, true},
                                                                   {"Разполагаем кредит", 1, false, false},
                                                                   {"Просрочени задължения", 3, false, false},
                                                                   {"История", 2, false, true},
                                                                   {"Аванс. плащ.(без ДДС)", 4, false, false}};
    SaleScreenCommands::AddSidePanels(ibFloat, kCustomer, SaleScreenCommands::kItemPanel);
}

// EAbort is passed on untouched, as it stands for a deliberate stop and not for an error. Other
// exceptions are written to the log and end here, without a message from this method.
void TfEdSaleOrderBufer::acItemChargeDistributeExecute(TObject *)
{
    try {
        SaleScreenCommands::OpenItemChargeAssignment(this, QStringLiteral("D_SaleOrderBufLine"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrderBufer.acItemChargeDistributeExecute"));
    }
}

void TfEdSaleOrderBufer::acSetCurrencyFactorExecute(TObject *)
{
    SaleScreenCommands::SetCurrencyFactor(this);
}

// The base fills the customer's panel first, then the advance payment is added, which has its own
// item in the panel made by FormCreate.
void TfEdSaleOrderBufer::GetPanelDetailsMaster()
{
    TfEdBaseSaleDocument::GetPanelDetailsMaster();
    SaleScreenCommands::ShowContragentAdvancePayment(this);
}

// Finishes what needs the server once the base has shown the card: the sub-type list, the ledger
// subject types and the shipment print flag. A failed request for the sub-types or the flag is
// logged and the card still opens, with an empty list or with the flag at 0.
void TfEdSaleOrderBufer::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    pblPostForm_id = kPostedInvoiceCardFormId;
    // The sub-types of the sale document the buffer's invoice is made as (code - name), stored by their Id.
    if (const TFieldLine *subType = FieldLine(QStringLiteral("DocSubType_Id")))
        if (auto *combo = dynamic_cast<TDBComboBox *>(subType->Editor)) {
            combo->SetStyle(csDropDownList);
            combo->SetMapList(true);
            // Emptied first, so that showing the card again does not double the list.
            combo->Items()->Clear();
            try {
                Variant rows;
                if (DM && DM->GetServerMethods() &&
                    DM->GetServerMethods()->RequestValue(
                        0, QStringLiteral("N_SubDocument"), QStringLiteral("Id, Code, Name"),
                        FilterRows()
                            .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                            .And(QStringLiteral("N_SubDocument.SaleOrPurchase"), QStringLiteral("="), 0)
                            .And(QStringLiteral("N_SubDocument.DocumentType"), QStringLiteral("="), 1),
                        rows, true) > 0 &&
                    VarIsArray(rows)) {
                    QList<QStringList> types;
                    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                        const Variant &row = rows[i];
                        // A row needs three elements, Id, Code and Name, which means a difference
                        // of at least 2 between its bounds; a shorter one is left out.
                        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) continue;
                        const int at = VarArrayLowBound(row);
                        types << QStringList{VarToStr(row[at]).trimmed(), VarToStr(row[at + 1]).trimmed(),
                                             VarToStr(row[at + 2]).trimmed()};
                    }
                    // Sorted by code as text, not as a number: "10" comes before "2".
                    std::sort(types.begin(), types.end(),
                              [](const QStringList &a, const QStringList &b) { return a.value(1) < b.value(1); });
                    // With the map list on, the part before the tab is shown and the part behind
                    // it is stored. Code 01, name Invoice and Id 7 become "01 - Invoice", tab,
                    // "7".
                    for (const QStringList &t : types)
                        combo->Items()->Add(t.value(1) + QStringLiteral(" - ") + t.value(2) + QLatin1Char('\t') +
                                            t.value(0));
                }
            } catch (const std::exception &e) {
                TELException(errorText(e), QStringLiteral("TfEdSaleOrderBufer.FormShow"));
            }
        }
    // The VAT ledger's subject types the buffer may name, in the combo bound to its LedgerSubjectType.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
    // Stays 0 when there is no server, when the request does not return exactly one row, or when
    // it fails. With anything but 1, printPosted leaves out the shipment made by operation 4;
    // shipments of other operations do not depend on it.
    m_printShipmentDocument = 0;
    try {
        if (DM && DM->GetServerMethods()) {
            Variant flag;
            if (DM->GetServerMethods()->RequestValue(
                    0, QStringLiteral("N_BusinessGroup"), QStringLiteral("PrintShipmentDoc"),
                    FilterRows()
                        .Where(QStringLiteral("N_BusinessGroup.Id"), QStringLiteral("="), LocalData.BGId)
                        .And(QStringLiteral("N_BusinessGroup.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    flag, false) == 1)
                m_printShipmentDocument = VarToStr(flag).trimmed().toInt();
        }
    } catch (const std::exception &e) {
        // A database without the flag prints every shipment.
        TELException(errorText(e), QStringLiteral("TfEdSaleOrderBufer.FormShow"));
    }
}

// Has the server recalculate the buffer. True only when the script returns 0; a missing server or
// an error gives false. postBuffer runs the same procedure with the same third argument, so a
// change to the call belongs in both places.
bool TfEdSaleOrderBufer::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods()) return false;
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
                                                            .arg(QuotedStr(text(cdsMaster, "Id")),
                                                                 QuotedStr(text(cdsMaster, "Comp_Id")),
                                                                 QStringLiteral("7"))) == 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleOrderBufer.OnSaveBeforeGetData"));
        return false;
    }
}

// An empty result means that this class names no series: for fields other than DocumentNo, for a
// buffer with its own Series_Id, and when no active series of the company has an Id beginning with
// the prefix.
QString TfEdSaleOrderBufer::GetSerieIdByFieldName(const QString &FieldName)
{
    // A buffer that names its series is numbered from it (the base reads Series_Id); one without is numbered from
    // the company's buffer series.
    if (FieldName.compare(QStringLiteral("DocumentNo"), Qt::CaseInsensitive) != 0 || !cdsMaster ||
        !text(cdsMaster, "Series_Id").isEmpty() || !DM || !DM->GetServerMethods())
        return QString();
    Variant value;
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Series"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"),
                     QString::fromLatin1(kBufferSeriesPrefix) + QLatin1Char('%')),
            value, false) <= 0)
        return QString();
    // Unwraps nested arrays by taking the first element until a plain value is left: a row in a
    // list, [["SBUF1"]], becomes ["SBUF1"] and then "SBUF1". An empty array ends the loop while
    // still an array and gives an empty string below. The element is copied into a new Variant
    // because it lives inside the value being overwritten.
    while (VarIsArray(value) && VarArrayHighBound(value) >= VarArrayLowBound(value))
        value = Variant(value[VarArrayLowBound(value)]);
    return VarIsArray(value) || value.IsNull() ? QString() : VarToStr(value).trimmed();
}

QString TfEdSaleOrderBufer::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

// The buffer keeps this flag in NotIncludeVatLedger; the other kinds are left to the base. The
// result is null when the dataset or the field is not there.
TField *TfEdSaleOrderBufer::GetCheckSaleField(TCHSaleDocFN Kind)
{
    if (Kind == chfnDoNotIncInVatLedger)
        return cdsMaster ? cdsMaster->FindField(QStringLiteral("NotIncludeVatLedger")) : nullptr;
    return TfEdBaseSaleDocument::GetCheckSaleField(Kind);
}

void TfEdSaleOrderBufer::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfEdSaleOrderBufer::acPostDocumentExecute(TObject *Sender)
{
    postBuffer(false, Sender);
}

void TfEdSaleOrderBufer::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postBuffer(true, Sender);
}

// The common path of both posting actions. It calls the base's handlers by their qualified names,
// since a plain virtual call would come back here. A return before the guard is taken posts
// nothing and skips the closing refresh; once the guard is held, the method runs to its end, where
// the card and its caller are refreshed whatever the outcome.
void TfEdSaleOrderBufer::postBuffer(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdSaleOrderBufer.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdSaleOrderBufer.acPostDocumentExecute");
    // Cleared at the start, so that a caller finding it null afterwards knows that this run
    // recorded no posting.
    LastPosting = Variant::Null();
    if (!DocumentCheckIsDone(cdsMaster)) return;
    // A buffer dated on another day than today: today's date offered (the user's date check), the due date following
    // it once by the call below, not by the date's own handler.
    if (TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate")); LocalData.CheckDocumentDate && date &&
        !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
        MessageDlgEx(message("que_SetCurrentDate", QStringLiteral("Датата на документа е различна от текущата.")),
                     mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes) {
        // The dates were compared as whole days: 45000.25 and 45000.75 both become 45000, so a
        // different time on the same day raises no question.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        const TFieldNotifyEvent dateChange = date->OnChange;
        date->OnChange = TFieldNotifyEvent();
        try {
            // The document date is written before SalePayTermOnChange, which works from the record
            // as it then stands. The posting date is moved to today as well, so the two do not
            // drift apart.
            date->SetAsDateTime(Date());
            if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
            if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
        } catch (...) {
            date->OnChange = dateChange;
            throw;
        }
        date->OnChange = dateChange;
        // The new dates have to be stored before posting, as the server works from the saved
        // buffer; if saving fails, nothing is posted.
        if (!SaveDocument()) return;
    }
    // The finish right (and the print right), the unsaved data saved, the confirmation.
    if (AndPrint)
        TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfEdBaseSaleDocument::acPostDocumentExecute(Sender);
    // The base handlers return nothing, so the outcome is read from the screen: a save not marked
    // as successful stops the posting if acSave is still enabled.
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    // A positive total without VAT wants the reason for charging none.
    if (number(cdsMaster, "TotalValue") > 0 && number(cdsMaster, "VatValue") == 0 &&
        text(cdsMaster, "ReasonNotCalcVAT").isEmpty() &&
        MessageDlgEx(message("msg_MissingVATNotCalcReason",
                             QStringLiteral("Не е посочено основание за неначисляване на ДДС. Желаете ли да "
                                            "продължите?")),
                     mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    // Kept in a local because the refresh further down may leave another record current; the
    // recalculation, the search and the posting all use this Id.
    const QString docId = text(cdsMaster, "Id");
    if (docId.isEmpty()) return;
    // Taken per document Id and kept to the end of the method, so it covers the questions, the
    // posting, the printing and the last refresh. If it is not held, the method leaves without
    // posting.
    SalePosting::TPostGuard guard(docId);
    if (!guard.Held()) return;
    ::Screen()->SetCursor(crHourGlass);
    try {
        int op = Operation();
        // The list offered stands in the order of the operation numbers, so the index chosen is
        // the operation itself: the first entry is 0, a shipment, and the fifth is 4, ship and
        // invoice.
        if (op < 0)
            op = DoShowSelectOptionsForm(this,
                                         message("str_SaleOrderPostDocumentOptions",
                                                 QStringLiteral("Експедиране,Връщане,Отказ,Фактуриране,Експедиране и "
                                                                "фактуриране,Връщане и отказ")),
                                         4, message("str_Oschetovodqvane", QStringLiteral("Осчетоводяване")));
        // A negative answer, or one beyond the last operation, posts nothing but still reaches the
        // refresh at the end.
        bool go = op >= 0 && op <= 5;
        // A free item line (no order line) stops the operations that carry out the order's lines only.
        if (go && RefusesFreeLines(op)) {
            // The walk moves the current line, so the place is marked and restored before a
            // message appears. Only lines of Type 1 count: a line of another type without an order
            // line does not stop the posting.
            const TBookmark at = cdsDetail->GetBookmark();
            bool free = false;
            for (cdsDetail->First(); !cdsDetail->Eof() && !free; cdsDetail->Next())
                free = int(number(cdsDetail, "Type")) == 1 && text(cdsDetail, "OrderLine_Id").isEmpty();
            cdsDetail->GotoBookmark(at);
            if (free) {
                MessageDlgEx(message("err_CanNotPostSaleFreeLines",
                                     QStringLiteral("Буферът съдържа редове с артикули, които не са от поръчката!")),
                             mtError, MsgButtons({mbOK}), HelpContext());
                go = false;
            }
        }
        if (go && DM && DM->GetServerMethods()) {
            // The server's figures of the buffer are the ones posted.
            DM->GetServerMethods()->ExecuteSQLScript(
                QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
                    .arg(QuotedStr(docId), QuotedStr(text(cdsMaster, "Comp_Id")), QStringLiteral("7")));
            // Brings the recalculated figures into the card. The checks, the payments and the
            // printing below read the current record, so the buffer must be found again if the
            // refresh left another one current.
            acRefresh->Execute();
            if (text(cdsMaster, "Id") != docId && !cdsMaster->Locate(QStringLiteral("Id"), Variant(docId), {}))
                throw Exception(QStringLiteral("Буферът не е намерен след преизчисляването му."));
            Variant result;
            // Remains -1 when a check fails or the payments are not settled, and then nothing is
            // reported or printed.
            int answer = -1;
            const bool invoicing = op == 3 || op == 4;
            // Returns and rejections go to the server at once with no payments. The other three
            // operations, 0, 3 and 4, must first pass the sale checks and have their payments
            // distributed.
            if (op == 1 || op == 2 || op == 5) {
                answer = DM->GetServerMethods()->PostSaleOrder(docId, result, qint8(op), Variant::Null());
            } else if (CheckSaleDocument(false, int(number(cdsMaster, "DirectPay")), 2, invoicing, false, true)) {
                // (The unit-cost check reads the sale documents' table only: the buffer's lines are the order's.)
                Variant payments;
                // TotalVAT_LCY is the total with VAT in local currency, as its label on the screen
                // says, and not the VAT alone. A false result ends the attempt before the server
                // is asked to post.
                if (DistributeDocumentPaymant(number(cdsMaster, "TotalVAT_LCY"), text(cdsMaster, "PayMethod_Id"),
                                              int(number(cdsMaster, "DirectPay")), payments)) {
                    SalePosting::TSaleDoc doc = SalePosting::ReadSaleDoc(cdsMaster);
                    // Built once and used twice, for the posting and for the cash receipt, so that
                    // both state the same payments.
                    const Variant rows = SalePosting::PaymentRows(payments, doc);
                    answer = DM->GetServerMethods()->PostSaleOrder(docId, result, qint8(op), rows);
                    // The receipt follows a successful posting because it needs the invoice and
                    // its number from the answer. Operation 0 makes no invoice and is passed over.
                    if (answer >= 0 && invoicing)
                        DoCashPrint(VarToStr(element(result, 2)), VarToStr(element(result, 4)),
                                    VarToStr(element(result, 3)), rows, int(number(cdsMaster, "N_Print_Check")), false);
                }
            }
            if (answer >= 0 && VarIsArray(result)) {
                // Recorded before the follow-up and the printing, so that an error in either does
                // not hide from the caller a posting that the server has already made.
                LastPosting = result;
                AfterPostDocument(result, AndPrint, op);
                // What was posted is printed; a refused posting prints nothing.
                if (AndPrint) printPosted(result, op);
                // The card the user works in says what the posting made (a buffer posted unseen, by the shipment
                // suggestion, leaves it to its caller).
                if (Visible()) {
                    ::Screen()->SetCursor(crDefault);
                    MessageDlgEx(PostedText(text(cdsMaster, "DocumentNo"), result, op, text(cdsMaster, "ToOrderNo")),
                                 mtInformation, MsgButtons({mbOK}), HelpContext());
                }
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // EAbort, caught just above, ends the attempt without a word; other errors are logged
        // under the action that was started and shown to the user.
        const QString why = errorText(e);
        TELException(why, proc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
    }
    ::Screen()->SetCursor(crDefault);
    // Runs after a failure too, since the recalculation or the posting may already have changed
    // the data. An error here is only logged, so the caller below still gets its refresh.
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    // Only a caller that supports IBaseIntf is refreshed; having no caller is allowed.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}

// Builds the message from what the answer holds. With buffer 5, a shipment numbered 17 and an
// invoice numbered 204, it reads "Документ 5 е осчетоводен: експедиционна бележка № 17, фактура №
// 204."
QString TfEdSaleOrderBufer::PostedText(const QString &BufferNo, const Variant &Created, int Operation,
                                       const QString &OrderNo)
{
    QStringList made;
    const QString shipmentNo = VarToStr(element(Created, 5)).trimmed(),
                  returnNo = VarToStr(element(Created, 6)).trimmed(),
                  invoiceNo = VarToStr(element(Created, 3)).trimmed();
    // Whether a document was made is judged by its own element, 0 here, and not by its number in
    // element 5, which is only shown.
    if (present(element(Created, 0))) made << QStringLiteral("експедиционна бележка № %1").arg(shipmentNo);
    if (present(element(Created, 1))) made << QStringLiteral("бележка за връщане № %1").arg(returnNo);
    // A rejection has no element in the answer, so it is told from the operation. Operation 5 can
    // therefore name both a return and a rejection.
    if (Operation == 2 || Operation == 5)
        made << (OrderNo.isEmpty() ? QStringLiteral("отказ по поръчката")
                                   : QStringLiteral("отказ по поръчка %1").arg(OrderNo));
    if (present(element(Created, 2))) made << QStringLiteral("фактура № %1").arg(invoiceNo);
    if (made.isEmpty()) return QStringLiteral("Документ %1 е осчетоводен.").arg(BufferNo);
    // Both values go into one arg() call, which fills the places together; with chained calls a
    // "%2" inside the buffer's number would be taken for a place.
    return QStringLiteral("Документ %1 е осчетоводен: %2.").arg(BufferNo, made.join(QStringLiteral(", ")));
}

// Prints each document present in the answer, in the order return, invoice, shipment. The sub-type
// comes from the current master record, so the buffer must still be the current one.
void TfEdSaleOrderBufer::printPosted(const Variant &Created, int Operation)
{
    const Variant shipment = element(Created, 0), returned = element(Created, 1), invoice = element(Created, 2);
    // For operation 4 the shipment is printed only when the business group's flag is 1; with a
    // flag of 0, operation 0 still prints its shipment and operation 4 prints the invoice alone.
    const bool shipmentPrinted = present(shipment) && (Operation != 4 || m_printShipmentDocument == 1);
    const QString subDoc = text(cdsMaster, "DocSubType_Id");
    // With SelectPrintForm on, printing goes through PrintPostedDocument, otherwise straight to
    // SetRaveProject. The two ways differ in the invoice's number, 10120 here and 10124 below, and
    // only the direct one is given the sub-type, so their arguments cannot simply be swapped.
    if (LocalData.SelectPrintForm) {
        if (present(returned)) PrintPostedDocument(VarArrayOf({returned}), QStringLiteral("10580"));
        if (present(invoice)) PrintPostedDocument(VarArrayOf({invoice, Variant(QString())}), QStringLiteral("10120"));
        if (shipmentPrinted) PrintPostedDocument(VarArrayOf({shipment}), QStringLiteral("10130"));
        return;
    }
    if (present(returned)) SetRaveProject(QString(), 10580, subDoc, 1, VarToStr(returned));
    if (present(invoice)) SetRaveProject(QString(), 10124, subDoc, 1, VarToStr(invoice));
    if (shipmentPrinted) SetRaveProject(QString(), 10130, subDoc, 1, VarToStr(shipment));
}
