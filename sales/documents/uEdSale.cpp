/*
 * Drives the edit screen of a sale document from the new header's defaults to the posted document.
 * Field changes arrive through handlers bound in AttachDynamicEvents, which mostly guard against
 * nested changes and copying (pblInFieldChange, pblInCalcField, pblInCopyData) and then pass the
 * work to the shared sale calculations. Changing the customer on a document with lines is asked
 * about first, and the answer travels in m_contragentAnswered and m_listAnswered to the handler
 * that re-prices. Saving posts the line being typed before the header goes out. Posting depends on
 * a fixed order: guard, checks, save, the server's recalculation, refresh, and then the posting
 * itself.
 */
#include "sales/documents/uEdSale.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/forms/BaseUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/SaleScreenCommands.h"
#include "base/formbases/uItemInfo.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "sales/documents/uSaleCallculations.h"
#include "platform/ui/InspectorBar.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <algorithm>

// Each handler named in an "on" line also stands in the SCREEN_HANDLER list at the end, so a new
// one goes into both places. The two "$" buttons share one action, and FormCreate moves them
// beside their editors. TotalVAT_LCY is captioned as the value with VAT: it holds the gross
// amount, not the tax, and miStatisticClick reads it that way.
CORVAN_SCREEN(TfEdSale, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acAvalByBG ShortCut=F12
set acReCalcDocument ShortCut=F9
set acAddAdvancePayment Visible=true
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
object acShowSaleHistory: TAction in AcListBase Caption="История"
object acItemChargeDistribute: TAction in AcListBase Caption="Разпределение доп. разходи за артикул"
object acGetJobEntries: TAction in AcListBase Caption="Зареди запис от проект"
object acSendForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object acAddPackage: TAction in AcListBase Caption="Добави пакети"
object miShowSaleHistory: TMenuItem in pmDocument Action=acShowSaleHistory Caption="История"
object miGetJobEntries: TMenuItem in pmDocument Action=acGetJobEntries Caption="Зареди запис от проект"
object miStatistic: TMenuItem in pmDocument Caption="Статистика"
object miSendForCheck: TMenuItem in pmDocument Action=acSendForCheck Caption="Изпрати за проверка"
object miAddPackage: TMenuItem in pmDocument Action=acAddPackage Caption="Добави пакети"
object miItemChargeDistribute: TMenuItem in pmLine Action=acItemChargeDistribute \
    Caption="Разпределение доп. разходи за артикул"
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
on acShowSaleHistory.OnExecute acShowSaleHistoryExecute
on acItemChargeDistribute.OnExecute acItemChargeDistributeExecute
on acGetJobEntries.OnExecute acGetJobEntriesExecute
on acSendForCheck.OnExecute acSendForCheckExecute
on acAddPackage.OnExecute acAddPackageExecute
on miStatistic.OnClick miStatisticClick
on pmDocument.OnPopup pmDocumentPopup
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field DocSubType_Id "Подвид документ" combo Width=260
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
object btnCurrRate2: TButton in tsMore Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field DirectPay "Плащане в брой" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field ReasonNotCalcVAT "Основание за неначисляване на ДДС" edit Width=320
field LedgerSubjectType "Описание ДДС дневник" combo Hint="Описание ДДС дневник" ShowHint=true
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdSale, PopUpButtonClick), SCREEN_HANDLER(TfEdSale, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfEdSale, acShowSaleHistoryExecute),
               SCREEN_HANDLER(TfEdSale, acItemChargeDistributeExecute),
               SCREEN_HANDLER(TfEdSale, acGetJobEntriesExecute), SCREEN_HANDLER(TfEdSale, acSendForCheckExecute),
               SCREEN_HANDLER(TfEdSale, acAddPackageExecute), SCREEN_HANDLER(TfEdSale, miStatisticClick),
               SCREEN_HANDLER(TfEdSale, pmDocumentPopup)});

namespace {

// The posted sale invoices' list, whose print right governs posting with printing.
constexpr int kPostedSaleListFormId = 10120;

// A missing field and a null one both read as 0, so a caller for whom "no value" differs from zero
// must test the field itself, as miStatisticClick does for the discount amount. A factor read this
// way can be 0 and must be checked before dividing by it.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The header totals the lines' aggregates give after each posted line (the recalculation on save replaces them).
const std::pair<const char *, const char *> kAggregates[] = {{"Agg_TotalValue", "SUM(TotalValue)"},
                                                             {"Agg_TotalVat", "SUM(TotalVAT)"},
                                                             {"Agg_TotalValue_LCY", "SUM(TotalValue_LCY)"},
                                                             {"Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)"}};

// A line's code, quantity and unit take price and discount from the price lookup (re-pricing on).
constexpr bool kRePrice = true;

// Covers both a changed row and a new one not posted yet. The change handlers use it to ignore
// changes that arrive while the row is merely being browsed.
bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

}   // namespace

// Used as the start of a series Id: companySaleSeries appends "%" to it and looks for a match with
// LIKE.
QString TfEdSale::SaleSeriesPrefix()
{
    return QStringLiteral("SAL");
}

// Each entry holds Id, Code, Name and Series_Id at positions 0 to 3; callers read them by these
// positions. The list is fetched once per screen and then served from m_subTypes. Without a server
// connection the call returns the empty list and leaves the read mark unset, so a later call tries
// again.
const QList<QStringList> &TfEdSale::saleSubTypes()
{
    if (m_subTypesRead || !DM || !DM->GetServerMethods()) return m_subTypes;
    // Set before the request, so an empty answer or an exception is not followed by another
    // request at each call from the insert handler or FormShow.
    m_subTypesRead = true;
    try {
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_SubDocument.SaleOrPurchase"), QStringLiteral("="), 0)
                .And(QStringLiteral("N_SubDocument.DocumentType"), QStringLiteral("="), 1);
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_SubDocument"),
                                                 QStringLiteral("Id, Code, Name, Series_Id"), filter, rows,
                                                 true) <= 0 ||
            !VarIsArray(rows))
            return m_subTypes;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &row = rows[i];
            // Four columns are read below, so the bounds must lie at least 3 apart: a row with
            // bounds 0 to 3 is taken, one with 0 to 2 is skipped.
            if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 3) continue;
            QStringList values;
            for (int j = VarArrayLowBound(row); j <= VarArrayLowBound(row) + 3; ++j)
                values << VarToStr(row[j]).trimmed();
            m_subTypes << values;
        }
        // Sorted by Code as text, so "10" comes before "2". The order matters beyond the combo:
        // the first entry is the sub-type a new document gets.
        std::sort(m_subTypes.begin(), m_subTypes.end(),
                  [](const QStringList &a, const QStringList &b) { return a.value(1) < b.value(1); });
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.saleSubTypes");
    }
    return m_subTypes;
}

// Returns the Id of an active series of the company whose Id starts with the sale prefix, or an
// empty string when there is no connection or no match. Exceptions are not caught here;
// cdsMasterAfterInsert, which calls it, logs them.
QString TfEdSale::companySaleSeries()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    const Variant filter = FilterRows()
                               .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                               .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                               .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), SaleSeriesPrefix() + "%");
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                             false) <= 0)
        return QString();
    return VarToStr(value).trimmed();
}

// EAbort is passed on because it is how an operation is stopped silently; other exceptions are
// logged and end here, so the state change itself goes on.
void TfEdSale::dsMasterStateChange(TObject *Sender)
{
    try {
        TfEdBaseSaleDocument::dsMasterStateChange(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.dsMasterStateChange");
    }
}

// The inherited handler runs first and just the fields still null are filled after it, so a value
// it has set is kept. An exception while filling is logged and the new header stays, with the
// defaults written up to that point.
void TfEdSale::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterInsert(DataSet);
    // cdsDetailAfterInsert raises the counter before using it, so the first line of the new
    // document gets number 1.
    m_lastLineNo = 0;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // The local currency's factor, a sale document's kind (2, docs/ledger-conventions.md) and line discounts
        // allowed, as the table's defaults.
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"DocumentType", 2},
                                          {"AllowLineDiscount", 1},
                                          {"PriceIncludingVAT", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        // A new document is of the company's first sale sub-type (the user chooses another in its combo), with that
        // sub-type's series: it can be posted as it is.
        if (TField *subType = DataSet->FindField(QStringLiteral("DocSubType_Id"));
            subType && subType->IsNull() && !saleSubTypes().isEmpty()) {
            // Writing DocSubType_Id fires SubDocTypeFieldOnChange, which does nothing while
            // pblInFieldChange is up; without it the sub-type's calculation would run on a
            // half-filled header. The earlier value is put back instead of false, because an outer
            // change may have raised the flag already.
            const bool filling = pblInFieldChange;
            pblInFieldChange = true;
            try {
                subType->SetAsString(saleSubTypes().first().value(0));
                // The sub-type's own series goes in before the general lookup below, which
                // therefore applies just when the sub-type is absent or names no series.
                TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
                if (series && series->IsNull() && !saleSubTypes().first().value(3).isEmpty())
                    series->SetAsString(saleSubTypes().first().value(3));
            } catch (...) {
                pblInFieldChange = filling;
                throw;
            }
            pblInFieldChange = filling;
        }
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull()) {
            const QString own = companySaleSeries();
            if (!own.isEmpty()) series->SetAsString(own);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.cdsMasterAfterInsert");
    }
}

// Does two separate jobs when the lines open: it sets up the total aggregates and finds the
// highest line number. A failure in the first is logged and does not prevent the second.
void TfEdSale::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterOpen(DataSet);
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet); cds && DataSet == cdsDetail) try {
            for (const auto &[name, expression] : kAggregates)
                if (!cds->Aggregates().Find(QString::fromLatin1(name))) {
                    // Added by name and only when not found, so opening the same dataset again
                    // does not add a second set of totals.
                    TAggregate *agg = cds->Aggregates().Add();
                    agg->SetAggregateName(QString::fromLatin1(name));
                    agg->SetExpression(QString::fromLatin1(expression));
                    agg->SetActive(true);
                }
            cds->SetAggregatesActive(true);
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfEdSale.cdsDetailAfterOpen");
        }
    // The next line number follows the highest of the document's lines.
    m_lastLineNo = 0;
    if (DataSet != cdsDetail || DataSet->IsEmpty()) return;
    // The scan moves the current row, so the position is kept and the controls are disabled until
    // it is back. With lines numbered 1, 2 and 5 the counter ends at 5 and the next line becomes
    // 6; the gap is not filled.
    const TBookmark at = DataSet->GetBookmark();
    DataSet->DisableControls();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        m_lastLineNo = qMax(m_lastLineNo, int(number(DataSet, "Line_No")));
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
}

// Gives a new line what it needs to belong to the document: its own Id, the company, the header's
// Id, a number and a type. Fields that already hold a value are left alone, so the inherited
// defaults win.
void TfEdSale::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    // The number is used up as soon as the line is inserted. A line cancelled afterwards leaves a
    // gap, because nothing in this handler takes the counter back.
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(++m_lastLineNo);
    // Type 1 is the kind of line CheckItemQty tests against the stock; ledger lines carry Type 2
    // and skip the item lookup in FieldOnChange.
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
}

// Deleting a line changes the document's totals although no line is posted. The header is
// therefore put into edit first, and the after-post handler is then called directly to carry the
// new line totals into it.
void TfEdSale::cdsDetailAfterDelete(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterDelete(DataSet);
    if (DataSet != cdsDetail) return;
    if (!editing(cdsMaster->State()) && cdsMaster->Active() && !cdsMaster->IsEmpty()) cdsMaster->Edit();
    cdsDetailAfterPost(DataSet);
}

void TfEdSale::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    // "$" stands right of the currency's editor on the first page and right of the series' on the second.
    for (const auto &[button, beside] :
         {std::pair{"btnCurrRate", "Currency_Id"}, std::pair{"btnCurrRate2", "Series_Id"}})
        if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(button))))
            if (const TFieldLine *line = FieldLine(QString::fromLatin1(beside)))
                if (auto *editor = dynamic_cast<TControl *>(line->Editor)) {
                    // The button must share the editor's parent, because SetBounds counts from the
                    // parent's corner. An editor at left 100 with width 80 puts the button at 184,
                    // which leaves a gap of 4.
                    dollar->SetParent(editor->Parent());
                    dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                }
    // A panel that already has its groups is left as it is, so the groups are not added twice.
    if (!ibFloat || ibFloat->PanelCount() > 0) return;
    // The side panel: the customer (panel 0) and the item of the current line (panel 1); items carry their Tags.
    static constexpr SaleScreenCommands::TPanelItem kCustomer[] = {{"Карта", 0, false, true},
                                                                   {"Разполагаем кредит", 1, false, false},
                                                                   {"Просрочени задълж.", 3, false, false},
                                                                   {"История", 2, false, true},
                                                                   {"Аванс.плащ.(без ДДС)", 4, false, false}};
    SaleScreenCommands::AddSidePanels(ibFloat, kCustomer, SaleScreenCommands::kItemPanel);
}

// Collects this screen's handlers and has BindFields attach them to the fields of the dataset that
// is passed. The m_lineChange map remembers what each field's OnChange was before, so that the
// earlier handler can still be called from the new one.
void TfEdSale::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    // The bindings the order, offer and invoice screens share, with this screen's own handlers; the handler a field
    // had before runs first.
    SaleScreenCommands::TOwnHandlers own;
    own.PayTerm = TFieldNotifyEvent(this, &TfEdSale::PayTermOnChange);
    own.Contragent = TFieldNotifyEvent(this, &TfEdSale::ContragentFieldOnChange);
    own.SubDocType = TFieldNotifyEvent(this, &TfEdSale::SubDocTypeFieldOnChange);
    own.BusinessGroup = TFieldNotifyEvent(this, &TfEdSale::BusinessGroupOnChange);
    own.Currency = TFieldNotifyEvent(this, &TfEdSale::CurrencyOnChange);
    own.PriceIncludingVAT = TFieldNotifyEvent(this, &TfEdSale::HeaderPriceBasisChange);
    own.Quantity = TFieldNotifyEvent(this, &TfEdSale::QuantityOnChange);
    own.Measure = TFieldNotifyEvent(this, &TfEdSale::MeasureOnChange);
    own.LineDiscount = TFieldNotifyEvent(this, &TfEdSale::LineValueChange);
    own.LineDiscountAmount = TFieldNotifyEvent(this, &TfEdSale::LineValueChange);
    own.QtyPerUnitOfMeasure = TFieldNotifyEvent(this, &TfEdSale::QtyPerUnitOfMeasureOnChange);
    own.UnitCostWithVAT = TFieldNotifyEvent(this, &TfEdSale::UnitCostWithVATOnChange);
    SaleScreenCommands::BindFields(this, DS, own, m_lineChange);
    // The invoice recomputes a line whose VAT rate is typed over as well.
    if (DS != cdsDetail) return;
    if (TField *f = DS->FindField(QStringLiteral("VATPercent"))) {
        // The field's first handler is remembered once and used at each later attach. Taking
        // f->OnChange again would pick up the wrapper set here before, and each reopening would
        // nest another, running LineValueChange several times for a single change.
        if (!m_lineChange.contains(f)) m_lineChange.insert(f, f->OnChange);
        const TFieldNotifyEvent before = m_lineChange.value(f);
        f->OnChange = TFieldNotifyEvent([this, before](TField *Sender) {
            if (before) before(Sender);
            LineValueChange(Sender);
        });
    }
}

// Shared by the discount percentage, the discount amount and the VAT rate. An amount typed in goes
// to its own calculation; the other two go through LineDiscountOnChange, which also applies the
// maximum discount and can refuse the change with EAbort. While pblInFieldChange is up nothing is
// recomputed, so values written by code do not set off another round.
void TfEdSale::LineValueChange(TField *Sender)
{
    TDataSet *line = Sender->DataSet();
    if (!line || !editing(line->State()) || pblInFieldChange) return;
    if (Sender->FieldName().compare(QLatin1String("LineDiscountAmount"), Qt::CaseInsensitive) == 0)
        SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        LineDiscountOnChange(Sender);
}

// Recomputes and re-prices the line for the new quantity, then compares it with the stock. The
// order matters: the check reads the line's Quantity and the panel's figures, so both must be up
// to date when it runs.
void TfEdSale::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender->DataSet();
    // A document copied in keeps the prices of its lines.
    if (!line || !editing(line->State()) || pblInCalcField || pblInFieldChange || pblInCopyData) return;
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                         QStringLiteral("Contragent_Id"));
    // A stock figure of 0 cannot be told from one not read yet, so the item's figures are fetched
    // again before the check relies on them.
    if (prtQTYBGStore == 0) GetPanelDetailsDetail();
    // The answer is not used: a shortage shows its figures to the user, but the quantity typed in
    // stays.
    if (pblCheckItemQty) CheckItemQty();
}

// A new measure can change how many base units the line takes, so the stock check runs again. The
// item is the same, so its panel figures are not fetched again here.
void TfEdSale::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender->DataSet();
    if (!line || !editing(line->State()) || pblInCalcField || pblInFieldChange || pblInCopyData) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                        QStringLiteral("Contragent_Id"));
    if (pblCheckItemQty) CheckItemQty();
}

// Runs after the item choice has filled the line, and directly for ledger lines; both calls come
// from FieldOnChange. It looks up price and discount, then reads the panel figures for the new
// item before the stock check, which would otherwise compare the line with the previous item's
// stock.
void TfEdSale::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !editing(line->State()) || pblInFieldChange || pblInCopyData) return;
    SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                           QStringLiteral("Contragent_Id"));
    GetPanelDetailsDetail();
    if (pblCheckItemQty) CheckItemQty();
}

// Changes the line's figures without looking up a price and without a stock check, unlike the
// quantity and measure handlers.
void TfEdSale::QtyPerUnitOfMeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !editing(line->State()) || pblInFieldChange || pblInCopyData) return;
    SaleQtyPerUnitOfMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// Answers whether the stock covers the current line, and shows the item's figures when it does
// not. True also means "nothing to check": during an import, a copy or a nested change, for lines
// not of Type 1 and for lines without a code. A check that fails with an error is logged and also
// answers true, so it does not hold up the entry.
bool TfEdSale::CheckItemQty()
{
    try {
        if (pblInFieldChange || pblInCopyData || pblShowOption.Contains(so_ImportData)) return true;
        if (!cdsDetail || !cdsDetail->Active() || int(number(cdsDetail, "Type")) != 1) return true;
        TField *code = cdsDetail->FindField(QStringLiteral("Code"));
        if (!code || code->IsNull()) return true;
        // The panel's figures must be this line's: a refresh still waiting is run now.
        if (tmrGetPanelDetailsDelay && tmrGetPanelDetailsDelay->Enabled()) {
            tmrGetPanelDetailsDelay->SetEnabled(false);
            GetPanelDetailsDetail();
        }
        const double qty = number(cdsDetail, "Quantity"), perUnit = number(cdsDetail, "QtyPerUnitOfMeasure");
        // Only a negative prtExported counts, and it lowers what is available; a positive one is
        // treated as 0.
        const double exported = std::min(prtExported, 0.0);
        // Quantities are compared in base units. With 6 packs of 12, 72 are needed; from a stock
        // of 100 with 30 invoiced and 10 used in service, 100 - 30 - 10 - 72 leaves -12, so the
        // dialog is shown. Exactly 0 left still counts as enough.
        const double needed = RoundUp((long double)perUnit * qty, 3);
        const double available =
            RoundUp((long double)prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - needed + exported, 3);
        if (available >= 0) return true;
        TfItemInfo::TFigures f;
        f.Item = code->AsString();
        f.Description = cdsDetail->FieldByName(QStringLiteral("Description"))->AsString();
        f.BGroup = cdsDetail->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString();
        f.Store = prtQTYBGStore;
        // Blocked and Sale split one sum without counting anything twice: with 30 invoiced, 10
        // used in service and 15 ordered, Blocked is 15 and Sale is 25, together the 40 taken off
        // the stock above.
        f.Blocked = prtQTYOrdered;
        f.Sale = prtQTYInvoiced + prtQTYServiceUsed - prtQTYOrdered;
        f.Current = qty * perUnit;
        f.Free = prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - qty * perUnit + exported;
        f.Reusable = prtReusableAtr > 0;
        TfItemInfo::ShowFigures(this, f);
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.CheckItemQty");
        return true;
    }
}

// Turns a typed unit price with VAT into the discount that leads to it. The list price is first
// brought to the same basis: at a price of 100 without VAT and a rate of 20, a wanted 108 gives
// 100 - 10800 / 120 = 10 percent. If the line's price of 120 already includes VAT, the result is
// again 10. A wanted price above the list price gives a negative discount.
void TfEdSale::UnitCostWithVATOnChange(TField *Sender)
{
    if (pblInFieldChange || !Sender) return;
    try {
        TDataSet *line = Sender->DataSet();
        if (!editing(line->State())) line->Edit();
        const double wanted = Sender->AsFloat(), price = number(line, "UnitPrice");
        // A line without a price has no discount to give it: its discount stays.
        if (price == 0) throw Exception(QStringLiteral("Редът няма единична цена: отстъпката не се изчислява."));
        const double discount = int(number(line, "PriceIncludingVAT")) == 1
            ? 100 - wanted * 100 / price
            : 100 - wanted * 100 / ((number(line, "VATPercent") / 100 + 1) * price);
        // pblInFieldChange is left down here, so this assignment fires the discount's own handler,
        // which recomputes the line and applies the maximum discount. Its refusal arrives as
        // EAbort and is passed on below.
        line->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(discount);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.UnitCostWithVATOnChange");
    }
}

// Called by postSale after a successful posting, with the posting's result and whether printing
// was asked for. There is nothing further to do at this level.
void TfEdSale::AfterPostDocument(const Variant &, bool) {}

void TfEdSale::CalcLinesDisc()
{
    SaleScreenCommands::CalcLinesDisc(this);
}

// The line discounts must be settled first, because the inherited recalculation works out each
// line and then the totals from them.
bool TfEdSale::DoRecalcDocument()
{
    CalcLinesDisc();
    return TfEdBaseSaleDocument::DoRecalcDocument();
}

// The inherited call fills the customer's figures first; the advance-payment figure is added after
// it.
void TfEdSale::GetPanelDetailsMaster()
{
    TfEdBaseSaleDocument::GetPanelDetailsMaster();
    SaleScreenCommands::ShowContragentAdvancePayment(this);
}

void TfEdSale::acSetCurrencyFactorExecute(TObject *)
{
    SaleScreenCommands::SetCurrencyFactor(this);
}

void TfEdSale::acAddPackageExecute(TObject *)
{
    SaleScreenCommands::AddPackage(this);
}

// Opens the history for the customer of the current header, passing the customer's fields as
// default values. A field the header dataset lacks is simply left out.
void TfEdSale::acShowSaleHistoryExecute(TObject *)
{
    TDefaultValues defaults;
    for (const char *name : {"Contragent_Id", "N_Contragent_Code", "N_Contragent_Name"})
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name)))
            defaults.append({QString::fromLatin1(name), f->Value()});
    RequestForm(2060, {}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
}

void TfEdSale::acSendForCheckExecute(TObject *)
{
    SendDocumentForCheck(this, SalePosting::ReadSaleDoc(cdsMaster).Id, 0, 0, 0);
}

// Decided each time the menu opens, so the item follows the current warehouse setting. A menu
// without this item is left alone.
void TfEdSale::pmDocumentPopup(TObject *)
{
    if (miSendForCheck) miSendForCheck->SetVisible(LocalData.UseWMS);
}

void TfEdSale::acItemChargeDistributeExecute(TObject *)
{
    try {
        SaleScreenCommands::OpenItemChargeAssignment(this, QStringLiteral("D_SaleLine"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.acItemChargeDistributeExecute");
    }
}

// Builds a filter for the customer's open project entries and lets the user pick several of them
// into the lines. The document's own lines are scanned first, since an entry charged on one of
// them is not marked as invoiced yet and would be offered again.
void TfEdSale::acGetJobEntriesExecute(TObject *)
{
    try {
        // The customer's chargeable entries not invoiced yet, without those the document's lines charge already.
        FilterRows rows;
        rows.Where(QStringLiteral("G_LJobEntry.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("G_LJobEntry.Contragent_Id"), QStringLiteral("="),
                 cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString())
            .And(QStringLiteral("G_LJobEntry.Invoiced"), QStringLiteral("="), 0)
            .And(QStringLiteral("G_LJobEntry.EntryType"), QStringLiteral("="), 0)
            .And(QStringLiteral("G_LJobEntry.Chargeable"), QStringLiteral("="), 1);
        if (cdsDetail->Active() && !cdsDetail->IsEmpty() && cdsDetail->FindField(QStringLiteral("JobEntry_Id"))) {
            // A line still being typed is posted before the scan moves off it, so its own entry is
            // counted among those to leave out.
            if (editing(cdsDetail->State())) cdsDetail->Post();
            cdsDetail->DisableControls();
            const TBookmark at = cdsDetail->GetBookmark();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                const QString entry = cdsDetail->FieldByName(QStringLiteral("JobEntry_Id"))->AsString().trimmed();
                // One condition is added per charged line: entries 5 and 8 on two lines exclude
                // both, while a line without an entry adds nothing.
                if (!entry.isEmpty()) rows.And(QStringLiteral("G_LJobEntry.Id"), QStringLiteral("<>"), entry);
            }
            cdsDetail->GotoBookmark(at);
            cdsDetail->EnableControls();
        }
        const Variant restrict = rows;
        bool running = false;
        TShowOption options;
        options.Include(so_SelectMulty);
        options.Include(so_AllowEdit);
        // The two column lists are matched by position, so they must be changed together: Id goes
        // to JobEntry_Id, UnitCost to UnitCost_LCY, Discount to LineDiscount. JobEntry_Id has to
        // stay first, because ProcessSelectedRecords recognises such a selection by the first
        // field of its first record.
        GetSelector(2640,
                    QStringLiteral("Id,Type,Code,Description,Measure_Id,PriceIncludingVat,Quantity,UnitPrice,UnitCost,"
                                   "Discount,VATPercent,VATProdPostGroup_Id,InventoryPostGroup_Id,GenProdPostGroup_Id"),
                    QStringLiteral("JobEntry_Id,Type,Code,Description,Measure_Id,PriceIncludingVat,Quantity,UnitPrice,"
                                   "UnitCost_LCY,LineDiscount,VATPercent,VATProdPostGroup_Id,InventoryPostGroup_Id,"
                                   "GenProdPostGroup_Id"),
                    cdsDetail, Variant::Null(), restrict, false, running, true, options, TDefaultValues(), this,
                    QStringLiteral("<#NoField#>"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.acGetJobEntriesExecute");
    }
}

// Shows the document's totals, cost, discount and margin. The figures come from the header and
// lines held by the screen, so unsaved changes are saved first, which also recalculates the
// totals. Declining the save ends the command.
void TfEdSale::miStatisticClick(TObject *)
{
    if (editing(cdsMaster->State())) {
        const QString ask =
            MessageTextOr(QStringLiteral("err_SaveBeforeDialog"), QStringLiteral("Документът не е записан.")) +
            QStringLiteral("\r\n") +
            MessageTextOr(QStringLiteral("que_SaveData"), QStringLiteral("Желаете ли да запишете данните?"));
        if (MessageDlgEx(ask, mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes) return;
        acSave->Execute();
        // A header still in edit after the save command means that the save did not go through, so
        // no statistics are shown for it.
        if (editing(cdsMaster->State())) return;
    }
    TDefaultValues values;
    try {
        const double total = number(cdsMaster, "TotalValue_LCY"), vat = number(cdsMaster, "VATValue_LCY"),
                     gross = number(cdsMaster, "TotalVAT_LCY");
        double cost = 0, discount = 0;
        // A document without lines has no cost and no discount.
        if (cdsDetail->Active() && !cdsDetail->IsEmpty()) {
            cdsDetail->DisableControls();
            const TBookmark at = cdsDetail->GetBookmark();
            // Called on both ways out of the loop, so an exception does not leave the grid
            // disabled or the user on another line.
            auto restore = [this, &at] {
                cdsDetail->GotoBookmark(at);
                cdsDetail->EnableControls();
            };
            try {
                for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                    TField *amount = cdsDetail->FindField(QStringLiteral("LineDiscountAmount"));
                    // number() would turn a missing amount into 0 and make the discount total too
                    // low without notice, so the whole statistic stops here instead.
                    if (!amount || amount->IsNull()) throw Exception(QStringLiteral("Ред без сума на отстъпката."));
                    cost += number(cdsDetail, "N_Item_UnitCost") * number(cdsDetail, "Quantity");
                    discount += amount->AsFloat();
                }
            } catch (...) {
                restore();
                throw;
            }
            restore();
        }
        // Line discounts are in the document's currency while the other figures are local: a
        // discount of 50 at a factor of 2 is reported as 100. The factor is applied once to the
        // sum, not line by line.
        discount = RoundUp((long double)discount * number(cdsMaster, "CurrencyFactor"), LocalData.PrecisionAmount);
        // The margin is taken on the sale value: a total of 200 with a cost of 150 gives 25
        // percent. A total of 0 gives 0 instead of a division by zero.
        const double margin = total != 0 ? (total - cost) / total * 100 : 0;
        const double m = RoundUp(margin, 2), c = RoundUp(cost, 2), t = RoundUp(total, 2), v = RoundUp(vat, 2),
                     tv = RoundUp(gross, 2), d = RoundUp(discount, 2);
        // The values are added without names, so their order is what identifies them: net, VAT,
        // gross, discount, cost, profit, margin. Profit is the difference of the two rounded
        // figures and therefore agrees with the net and cost shown beside it.
        for (double value : {t, v, tv, d, c, t - c, m}) values.append({QString(), Variant(value)});
    } catch (const std::exception &e) {
        // The user is told what failed; the reason goes to the log.
        TELException(QString::fromUtf8(e.what()), "TfEdSale.miStatisticClick");
        throw Exception(MessageTextOr(QStringLiteral("err_SaleStatisticDialogNoParametars"),
                                      QStringLiteral("Грешка при изчисляване на статистиката на документа!")) +
                        QStringLiteral("\r\n"));
    }
    // The figures go to the dialog as its default values, under the caption of the hint.
    TDialogParams params;
    params.HintCaption =
        MessageTextOr(QStringLiteral("c_SaleStatisticDialog_HintCaption"), QStringLiteral("Статистика на документа"));
    params.BaseSheetCaption.clear();
    params.DefValues = values;
    RequestForm(2840, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, values, this, this,
                &params);
}

// Decides whether a change of customer has prices to lose, and so whether the user is asked.
bool TfEdSale::hasLines() const
{
    // A line still being typed (not posted yet) counts.
    return cdsDetail && cdsDetail->Active() && (!cdsDetail->IsEmpty() || editing(cdsDetail->State()));
}

// Any answer other than Yes counts as No, including closing the question.
bool TfEdSale::askChangeContragent()
{
    return MessageDlgEx(MessageTextOr(QStringLiteral("queChangeContragent"),
                                      QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени "
                                                     "и отстъпки!\n\rЖалаете да смените цени и отстъпки?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
}

// The customer can be set through its Id or its code in the header; both must lead to the same
// question. Names are compared without regard to case, and fields of other datasets do not count.
bool TfEdSale::fillsContragent(TField *Field) const
{
    if (!Field || Field->DataSet() != cdsMaster) return false;
    return Field->FieldName().compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) == 0 ||
        Field->FieldName().compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) == 0;
}

// Puts the customer question in front of the selector. A negative result means that the selector
// must not run, whether the inherited method says so or the user answered No. During a copy, or on
// a document without lines, nothing is asked. If asking fails with an error, it is logged and the
// inherited result stands.
int TfEdSale::SetSelectorAction(TField *Sender)
{
    const int result = TfEdBaseSaleDocument::SetSelectorAction(Sender);
    if (result < 0 || !fillsContragent(Sender) || pblInCopyData || !hasLines()) return result;
    try {
        // The answer is kept twice because the change can come in two ways: directly, when the
        // selector fills the header at once, or later, when the user picks from an open list.
        // ContragentFieldOnChange uses the first flag and ProcessSelectedRecords takes over the
        // second.
        m_contragentAnswered = askChangeContragent();
        m_listAnswered = m_contragentAnswered;
        if (!m_contragentAnswered) return -1;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.SetSelectorAction");
    }
    return result;
}

// The typed code has already replaced the old one in the field, while Contragent_Id still names
// the current customer. The code is therefore read back from the server by that Id; without an Id
// or an answer the field is cleared.
void TfEdSale::putBackContragentCode()
{
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (!code) return;
    const QString id = cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString().trimmed();
    Variant found;
    if (!id.isEmpty() && DM && DM->GetServerMethods())
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Contragent"), QStringLiteral("Code"),
            FilterRows()
                .Where(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), id),
            found, false);
    // The value can arrive as an array or as a single value; both are reduced to text.
    const QString shown = VarIsArray(found) ? VarToStr(found[found.LowBound()]) : VarToStr(found);
    const bool filling = pblInFieldChange;
    // With the flag up, writing the code back does not make FieldOnChange ask the same question a
    // second time.
    pblInFieldChange = true;
    try {
        if (shown.isEmpty())
            code->Clear();
        else
            code->SetAsString(shown);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.putBackContragentCode");
    }
    pblInFieldChange = filling;
}

// Stands in for the selector button's own click: the question comes first and the button's click
// handler runs only if the selector may open.
void TfEdSale::ContragentSelectorClick(TObject *Sender)
{
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (!m_contragentButton || !code || SetSelectorAction(code) < 0) return;
    // The answer stands for the choice made in the list (ProcessSelectedRecords), not for a later change.
    m_contragentAnswered = false;
    m_contragentButton->SLBTN_Click(Sender);
}

// Filling the header from the chosen record fires ContragentFieldOnChange inside the inherited
// call, so the list's answer has to be in m_contragentAnswered before that call. It is cleared
// afterwards, so a selection that did not change the customer leaves no answer behind for a later
// change.
bool TfEdSale::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                      bool inSelectorWithoutClose)
{
    m_contragentAnswered = m_listAnswered;
    m_listAnswered = false;
    const bool result =
        TfEdBaseSaleDocument::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    m_contragentAnswered = false;
    // The project entries chosen come back with their quantities and prices only: the document is recalculated, so
    // that their lines and the totals show their amounts at once, not after the next recalculation.
    auto isJobEntry = [](const TFieldSet &f) {
        const QString target = f.cdsField ? f.cdsField->FieldName() : f.FieldName;
        return target.compare(QLatin1String("JobEntry_Id"), Qt::CaseInsensitive) == 0;
    };
    // Looking at the first field of the first record is enough, because acGetJobEntriesExecute
    // puts JobEntry_Id first in its target list. A failing recalculation is logged and the added
    // lines stay.
    if (result && !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty() &&
        isJobEntry(inSelectedRecords.first().first()))
        try {
            DoRecalcDocument();
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfEdSale.ProcessSelectedRecords");
        }
    return result;
}

// Alt+Down opens the customer list, so it asks the same question as the button. On No the key is
// set to 0 and not handed on, which keeps the list closed. Other keys go to the button's own key
// handling unchanged.
void TfEdSale::ContragentEditKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (!m_contragentButton) return;
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (Key == VK_DOWN && (Shift & ssAlt) && code) {
        if (SetSelectorAction(code) < 0) {
            Key = 0;
            return;
        }
        m_contragentAnswered = false;
    }
    m_contragentButton->EditOnKeyDown(Sender, Key, Shift);
}

// Decides whether the lines are re-priced for the new customer. With an answer already given, or
// with no lines, the question is skipped and re-pricing is on. Otherwise the user is asked, and No
// still changes the customer but leaves the prices alone.
void TfEdSale::ContragentFieldOnChange(TField *Sender)
{
    // The answer given before the customer's selector ran stands for the change it makes.
    const bool answered = m_contragentAnswered;
    // The answer serves one change: it is taken and cleared before the early returns, so a change
    // that ends there does not leave it for the next one.
    m_contragentAnswered = false;
    if (answered) m_listAnswered = false;
    // A document copied in keeps the prices of its lines.
    if (pblInCopyData || !cdsMaster->Active()) return;
    // A customer taken off prices nothing and has no payment method to give: only its figures go.
    if (Sender->AsString().trimmed().isEmpty()) {
        GetPanelDetailsMaster();
        return;
    }
    // Changed without a selector (by code): asked now, and "No" keeps the lines' prices.
    const bool rePrice = answered || !hasLines() || askChangeContragent();
    GetPanelDetailsMaster();
    ContragentOnChange(cdsMaster, cdsDetail, pblInCalcField, true, rePrice);
}

// The test of pblInFieldChange is what lets cdsMasterAfterInsert write the default sub-type
// without starting this calculation.
void TfEdSale::SubDocTypeFieldOnChange(TField *Sender)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleSubDocTypeOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSale::CurrencyOnChange(TField *Sender)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSale::BusinessGroupOnChange(TField *Sender)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// A header dataset without a DueDate has nothing to work out from the payment term, so the handler
// ends there.
void TfEdSale::PayTermOnChange(TField *Sender)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("DueDate")))
        return;
    SalePayTermOnChange(cdsMaster);
}

void TfEdSale::HeaderPriceBasisChange(TField *Sender)
{
    SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
}

// Sorts changes into four ways before the inherited selector handling: a customer code is asked
// about first, a ledger line's code skips the item lookup, an item code must match an unblocked
// item, and the rest passes straight through. While pblInFieldChange is up, none of the special
// handling applies.
void TfEdSale::FieldOnChange(TField *Sender)
{
    // A customer's code typed over another's on a document with lines: asked before its selector runs; "No" puts
    // the current customer's code back and changes nothing.
    if (!pblInFieldChange && Sender && fillsContragent(Sender) && !Sender->AsString().trimmed().isEmpty() &&
        Sender->FieldName().compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) == 0) {
        if (SetSelectorAction(Sender) < 0) {
            putBackContragentCode();
            return;
        }
        TfEdBaseSaleDocument::FieldOnChange(Sender);
        m_contragentAnswered = false;   // a list its selector opened takes the answer with its choice
        return;
    }
    // A general-ledger line (Type 2: an advance deducted) names an account, not an item: no item is looked up or
    // chosen for it; its code-change handling runs.
    if (!pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
        // A line whose Type is still null is treated as an item line and goes on to the item
        // lookup below.
        TField *type = cdsDetail->FindField(QStringLiteral("Type"));
        if (type && !type->IsNull() && type->AsInteger() == 2) {
            CodeOnChange(Sender);
            return;
        }
    }
    if (!pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 && DM && DM->GetServerMethods()) {
        const QString code = Sender->AsString().trimmed();
        // An empty code counts as known: clearing the field needs no request and no message, and
        // goes on to the inherited handling.
        bool known = code.isEmpty();
        if (!known) {
            try {
                Variant found;
                const Variant filter =
                    FilterRows()
                        .Where(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("N_Item.Id"), QStringLiteral("LIKE"), code + QLatin1Char('%'))
                        .And(QStringLiteral("N_Item.Blocked"), QStringLiteral("="), 0);
                known = DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Id"), filter,
                                                             found, false) > 0;
            } catch (const std::exception &e) {
                TELException(QString::fromUtf8(e.what()), "TfEdSale.FieldOnChange");
                known = true;   // the item choice says what it finds
            }
        }
        if (!known) {
            // The message appears once for a refused code, even if the change event comes again
            // with the same text. Once another code is accepted the memory is cleared, so the same
            // wrong code is reported again later.
            if (code != m_refusedCode) {
                m_refusedCode = code;
                MessageDlgEx(QStringLiteral("Няма артикул с код \"%1\" или артикулът е блокиран.").arg(code), mtWarning,
                             MsgButtons({mbOK}), HelpContext());
            }
            // Leaving before the inherited handler means that the item choice does not open and
            // the line is neither filled nor priced.
            return;
        }
        m_refusedCode.clear();
    }
    // Worked out before the inherited handler runs, from the flag as it was when the change came
    // in. CodeOnChange then follows that handler, because the price lookup needs the item it has
    // put on the line.
    const bool code = !pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0;
    TfEdBaseSaleDocument::FieldOnChange(Sender);
    // The item choice has filled the line: its price and discount from the price lookup.
    if (code && !Sender->AsString().trimmed().isEmpty()) CodeOnChange(Sender);
}

// Fills in the document-currency price of lines that came with a local price alone, then
// recalculates the document. A line that already has a UnitPrice is not touched. A failure partway
// is logged and the recalculation still runs, so the totals match the lines as they then are; with
// no lines at all it is skipped.
void TfEdSale::pricesFromLocalPrices(const char *Proc)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    // A line kept with the local price only gives the line its price in the document's currency.
    const bool inFieldChange = pblInFieldChange;
    try {
        const double cf = number(cdsMaster, "CurrencyFactor");
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
            if (number(cdsDetail, "UnitPrice") == 0 && number(cdsDetail, "UnitPrice_LCY") != 0) {
                // Raised before the prices are written, so the change handlers that test the flag
                // do not look up a price and overwrite the one given here. It goes back to its
                // earlier value after each line and in the error path.
                pblInFieldChange = true;
                cdsDetail->Edit();
                // A local price of 30 at a factor of 1.5 becomes 20. A missing or zero factor is
                // taken as 1, so the local price is used unchanged.
                const double price = number(cdsDetail, "UnitPrice_LCY") / (cf != 0 ? cf : 1.0);
                cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(price);
                cdsDetail->FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(price);
                cdsDetail->Post();
                pblInFieldChange = inFieldChange;
            }
    } catch (const std::exception &e) {
        pblInFieldChange = inFieldChange;
        TELException(QString::fromUtf8(e.what()), QString::fromLatin1(Proc));
    }
    DoRecalcDocument();
}

void TfEdSale::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    // A template's values are written with the fields' change handlers off: its lines' values and the header's
    // totals are worked out from them afterwards, so that they are not saved as nothing.
    TfEdBaseSaleDocument::LoadOperationTemplateDataSets(TemplateId);
    pricesFromLocalPrices("TfEdSale.LoadOperationTemplateDataSets");
}

bool TfEdSale::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                               bool AlwaysAppend, Variant *DetailFilter)
{
    const bool copied =
        TfEdBaseSaleDocument::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines, AlwaysAppend, DetailFilter);
    // The copied lines keep their prices: one copied with its local price only is priced from it (not re-priced).
    if (copied) pricesFromLocalPrices("TfEdSale.ProcessCopyData");
    return copied;
}

void TfEdSale::acSaveExecute(TObject *Sender)
{
    // The line being typed is posted first, so that the totals sent count it. A line that cannot be posted (a
    // required value missing) has been named by the dataset's post error: nothing is sent, everything stays.
    if (editing(cdsDetail->State())) {
        try {
            cdsDetail->Post();
        } catch (const std::exception &e) {
            // Marks the save as failed for callers that look at the flag after the command, as
            // postSale does. An EAbort is neither logged nor shown, because the reason has already
            // been given.
            pblSuccessSave = false;
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(QString::fromUtf8(e.what()), "TfEdSale.acSaveExecute");
                MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseSaleDocument::acSaveExecute(Sender);
}

void TfEdSale::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    pblPostForm_id = kPostedSaleListFormId;
    // The sub-types a sale document may be of, shown "code - name", stored by their Id.
    if (const TFieldLine *subType = FieldLine(QStringLiteral("DocSubType_Id")))
        if (auto *combo = dynamic_cast<TDBComboBox *>(subType->Editor)) {
            combo->SetStyle(csDropDownList);
            // The text before the tab is shown and the text after it is stored: "10 - Retail", a
            // tab and "7" displays "10 - Retail" and writes 7 into DocSubType_Id. The list is
            // emptied first, so showing the form again does not double its entries.
            combo->SetMapList(true);
            combo->Items()->Clear();
            for (const QStringList &t : saleSubTypes())
                combo->Items()->Add(t.value(1) + QStringLiteral(" - ") + t.value(2) + QLatin1Char('\t') + t.value(0));
        }
    // The ledger subject types the document may name, in the combo bound to its LedgerSubjectType.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
    // The customer's list opened by its button or Alt+Down asks first as well.
    if (m_contragentButton) return;
    const TFieldLine *line = FieldLine(QStringLiteral("N_Contragent_Code"));
    auto *edit = line ? dynamic_cast<TDBEdit *>(line->Editor) : nullptr;
    if (!edit) return;
    // The selector button is one of the editor's own components. Its click and the editor's key
    // handler are replaced by ones that ask first and then forward to the button, so the list
    // still opens as before. Keeping the button in m_contragentButton also prevents a second
    // search when the form is shown again.
    for (int i = 0; i < edit->ComponentCount(); ++i)
        if (auto *button = dynamic_cast<TSelectorButton *>(edit->Components(i))) {
            m_contragentButton = button;
            button->OnClick = TNotifyEvent(this, &TfEdSale::ContragentSelectorClick);
            edit->OnKeyDown = TKeyEvent(this, &TfEdSale::ContragentEditKeyDown);
            break;
        }
}

void TfEdSale::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

QString TfEdSale::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

void TfEdSale::GetPrintDocument(Variant &Result)
{
    TfEdBaseSaleDocument::GetPrintDocument(Result);
    // The print documents of the sub-document type; a type without any prints with the posted sale list's default
    // forms.
    SaleScreenCommands::GetPrintDocument(cdsMaster, Result);
    // An array means that the sub-type has print documents of its own. If reading the default
    // forms fails, the error is logged and Result stays as it was.
    if (VarIsArray(Result)) return;
    try {
        const Variant forms = SalePosting::PostedInvoicePrintDocuments();
        if (VarIsArray(forms)) Result = forms;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.GetPrintDocument");
    }
}

QString TfEdSale::PostedPrintFormId() const
{
    // The advance-payment invoice prints its own form.
    return pblForm_Id == 11051 ? QStringLiteral("11070") : QStringLiteral("10120");
}

void TfEdSale::acPostDocumentExecute(TObject *Sender)
{
    postSale(false, Sender);
}

void TfEdSale::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postSale(true, Sender);
}

// Runs the whole posting for both commands. The checks come first and may end it without a change;
// then the document is saved, recalculated by the server, read again and posted. The guards last
// until the method returns, so a second command is held off during the questions and the closing
// refresh as well.
void TfEdSale::postSale(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdSale.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdSale.acPostDocumentExecute");
    // A second command while this document's posting waits for the server (a double click) does nothing: the
    // guard is taken before the first question, so that the one posting under way stays the only one.
    const QString docId = SalePosting::ReadSaleDoc(cdsMaster).Id;
    SalePosting::TPostGuard guard(docId);
    // A document without an Id yet has nothing to be guarded by and is let through; it is guarded
    // further down, once saving has given it one.
    if (!docId.isEmpty() && !guard.Held()) return;
    // The warehouse check under way says so itself.
    if (!DocumentCheckIsDone(cdsMaster)) return;
    if (TField *subType = cdsMaster->FindField(QStringLiteral("DocSubType_Id"));
        subType && subType->AsString().trimmed().isEmpty()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_EmptySubDocument"), QStringLiteral("Не е въведен подвид документ!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // A document dated on another day than today: today's date offered (the user's date check).
    if (TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate")); LocalData.CheckDocumentDate && date &&
        !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
        MessageDlgEx(MessageTextOr(QStringLiteral("que_SetCurrentDate"),
                                   QStringLiteral("Датата на документа е различна от текущата.")),
                     mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes) {
        // Just the whole days were compared, so a document dated today with another time of day
        // does not get here. On Yes, the document date and the posting date both move to today,
        // and the due date is worked out again from the payment term.
        if (!editing(cdsMaster->State())) cdsMaster->Edit();
        // The due date follows the new date once, by the call below, not by the date's own handler.
        const TFieldNotifyEvent dateChange = date->OnChange;
        // The handler is detached while the date is written and put back on both ways out; if an
        // exception left it detached, later changes of the date would no longer reach it.
        date->OnChange = TFieldNotifyEvent();
        try {
            date->SetAsDateTime(Date());
            if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
            if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
        } catch (...) {
            date->OnChange = dateChange;
            throw;
        }
        date->OnChange = dateChange;
        SaveDocument();
    }
    // The inherited command runs ahead of the posting below and may save the document, so its
    // outcome is tested next.
    if (AndPrint)
        TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfEdBaseSaleDocument::acPostDocumentExecute(Sender);
    // A failed save stops the posting only while the save command is still enabled; the flag alone
    // does not.
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    // A positive total without VAT wants the reason for charging none.
    if (AsksReasonNotCalcVAT() && number(cdsMaster, "TotalValue") > 0 && number(cdsMaster, "VatValue") == 0 &&
        cdsMaster->FindField(QStringLiteral("ReasonNotCalcVAT")) &&
        cdsMaster->FieldByName(QStringLiteral("ReasonNotCalcVAT"))->AsString().trimmed().isEmpty() &&
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_MissingVATNotCalcReason"),
                                   QStringLiteral("Не е посочено основание за неначисляване на ДДС. Желаете ли да "
                                                  "продължите?")),
                     mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return;
    // The document as saved (the prologue may have saved it just now).
    const QString savedId = SalePosting::ReadSaleDoc(cdsMaster).Id;
    if (savedId.isEmpty()) return;
    // Tested just when saving gave the document another Id than it had at the start. With the same
    // Id the guard taken above already stands, and the question would be answered by this very
    // posting.
    if (savedId != docId && SalePosting::TPostGuard::IsPosting(savedId)) return;
    SalePosting::TPostGuard savedGuard(savedId);
    ::Screen()->SetCursor(crHourGlass);
    try {
        // The server's figures of the document are the ones posted: it recalculates it, and the screen reads them.
        if (DM && DM->GetServerMethods())
            DM->GetServerMethods()->ExecuteSQLScript(
                QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
                    .arg(QuotedStr(savedId), QuotedStr(cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString()),
                         QStringLiteral("1")));
        // The screen still holds the figures from before the server's recalculation, so they are
        // read again before posting takes the header.
        acRefresh->Execute();
        // The refresh can leave the header on another document. It is moved back to the saved Id,
        // and if that is no longer there the posting stops instead of running on a different one.
        if (SalePosting::ReadSaleDoc(cdsMaster).Id != savedId &&
            !cdsMaster->Locate(QStringLiteral("Id"), Variant(savedId), {}))
            throw Exception(QStringLiteral("Документът не е намерен след преизчисляването му."));
        Variant result;
        const QString form = PostedPrintFormId();
        // m_lastPosting and the follow-up step change only when posting reports success; a posting
        // that answers false keeps the previous result and goes straight to the refresh.
        if (SalePosting::PostDocument(this, cdsMaster, AndPrint, proc, result, nullptr, form)) {
            m_lastPosting = result;
            AfterPostDocument(result, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The application's own exceptions carry their text in Message(); for others what() is
        // used. The same text goes to the log and to the user.
        const QString why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                : QString::fromUtf8(e.what());
        TELException(why, proc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
    }
    // Whatever came of it: the screen and its caller show the documents as they are now; the screen stays.
    ::Screen()->SetCursor(crDefault);
    UpdateActionState();
    try {
        // Has its own error handling, so a failed refresh is logged and the calling screen is
        // still brought up to date.
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // A screen opened without a caller, or from one that does not offer IBaseIntf, has nothing to
    // refresh.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}
