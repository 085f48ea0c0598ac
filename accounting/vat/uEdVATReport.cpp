/*
 * Shows the lines of a VAT ledger with summed footers and a numbering action, and keeps the totals
 * of the monthly return in step with its cells. In the ledger screen, opening the dataset creates
 * one aggregate per amount field, and the footer method finds those aggregates again by their name
 * prefix, so the two methods must agree on it. In the return screen, field change events drive the
 * arithmetic: a corrected cell rewrites its total, and a rewritten total of charged tax or tax
 * credit in turn rewrites the payable and refundable result. The layouts of both screens are text
 * scripts, so the field names there, in the event bindings and in the calculations have to match.
 */
#include "accounting/vat/uEdVATReport.h"

#include "accounting/ledger/ControlClasses.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The constructor does the registration while the static object is initialised, so no screen has
// to call it.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// Decides which columns get a footer sum. Integer columns are left out, because adding up line
// numbers or counts would show a meaningless figure.
bool isAmount(const TField *f)
{
    return f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftBCD;
}
}   // namespace

// ---- the ledger lines ---------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdVatReport, R"~(
set self Caption="ДДС дневник"
set TabSheet1 Caption="Отчетен период"
object lStartDate: TLabel in TabSheet1 Caption="Дата начало" Left=10 Top=10 Width=90 Height=20
object eStartDate: TDateTimePicker in TabSheet1 Left=104 Top=6 Width=120 Height=24
object lFinalDate: TLabel in TabSheet1 Caption="Дата край" Left=240 Top=10 Width=80 Height=20
object eFinalDate: TDateTimePicker in TabSheet1 Left=324 Top=6 Width=120 Height=24
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
object acRecalculate: TAction in AcListBase Caption="Преизчесляване" Hint="Номериране на редовете по дата"
object miRecalculate: TMenuItem in pmFunctions Action=acRecalculate
on btnFunctions.OnClick btnFunctionsClick
on acRecalculate.OnExecute acRecalculateExecute
)~",
              {SCREEN_HANDLER(TfEdVatReport, acRecalculateExecute), SCREEN_HANDLER(TfEdVatReport, btnFunctionsClick)});

TfEdVatReport::~TfEdVatReport() = default;

void TfEdVatReport::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    // This is the largest signed 32-bit value, so in practice the lines come in one packet. The
    // footer sums, the shown period and the renumbering all work on the rows of this dataset.
    cdsMaster->SetPacketSize(2147483647);
}

void TfEdVatReport::FormShow(TObject *Sender)
{
    TfBaseEditGridFilter::FormShow(Sender);
    // Both ends of the period are needed: a single default value is treated like none. The first
    // value is the start and the second the end; further values are not read here.
    if (pblDefaultValues.size() > 1) {
        eStartDate->SetDate(VarToDateTime(pblDefaultValues[0].Value));
        eFinalDate->SetDate(VarToDateTime(pblDefaultValues[1].Value));
    } else {
        // Opened without a period (from the menu): the tax periods of the lines shown, else the current month.
        const QPair<TDateTime, TDateTime> period = ShownPeriod();
        eStartDate->SetDate(period.first);
        eFinalDate->SetDate(period.second);
    }
    dbgMasterUpdateFooter(this);
}

// Finds the earliest and latest period among the lines and widens them to whole months. A closed
// dataset, a missing TaxPeriod field or no usable value leads to the current month. The walk
// leaves the cursor on the first line, not where it stood before.
QPair<TDateTime, TDateTime> TfEdVatReport::ShownPeriod()
{
    QString first, last;
    TField *period = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("TaxPeriod")) : nullptr;
    if (period) {
        // Keeps the bound grid from following the cursor through every row.
        cdsMaster->DisableControls();
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            const QString month = period->AsString().trimmed();
            // Accepts six characters that read as a positive number. A value such as "2024-1" has
            // the right length but converts to 0 and is skipped; "202413" passes here and is
            // stopped by the date check further down.
            if (month.size() != 6 || month.toInt() <= 0) continue;
            // Comparing text is enough because the values have equal length with the year first:
            // "202312" sorts before "202401".
            if (first.isEmpty() || month < first) first = month;
            if (last.isEmpty() || month > last) last = month;
        }
        cdsMaster->First();
        cdsMaster->EnableControls();
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    TDateTime from = EncodeDate(y, m, 1), to = from;
    // Periods "202401" to "202403" give 1 January 2024 to 31 March 2024; the day count is taken
    // from the last month, so leap years come out right.
    if (!first.isEmpty() && TryEncodeDate(first.left(4).toInt(), first.mid(4).toInt(), 1, from) &&
        TryEncodeDate(last.left(4).toInt(), last.mid(4).toInt(), 1, to))
        return {from, EncodeDate(last.left(4).toInt(), last.mid(4).toInt(), DaysInMonth(to))};
    // The start is encoded again because the attempt above may already have overwritten it with
    // the first period before the last one failed.
    from = EncodeDate(y, m, 1);
    return {from, EncodeDate(y, m, DaysInMonth(from))};
}

void TfEdVatReport::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterOpen(DataSet);
    try {
        cdsMaster->SetAggregatesActive(true);
        for (int i = 0; i < cdsMaster->FieldCount(); ++i) {
            TField *f = cdsMaster->Fields()[i];
            if (!isAmount(f)) continue;
            // The aggregate is named "agg" plus the field name; dbgMasterUpdateFooter relies on
            // this to find the grid column.
            CreateDynamicAggregate(cdsMaster, QStringLiteral("agg") + f->FieldName(),
                                   QStringLiteral("SUM(") + f->FieldName() + QStringLiteral(")"));
        }
        dbgMasterUpdateFooter(this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatReport.cdsMasterAfterOpen"));
    }
}

void TfEdVatReport::dbgMasterUpdateFooter(TObject *Sender)
{
    TfBaseEditGridFilter::dbgMasterUpdateFooter(Sender);
    try {
        // The footer can be requested while there is no grid or the dataset is closed; there is
        // nothing to sum then.
        if (!dbgMaster || !cdsMaster->Active()) return;
        TAggregates &aggs = cdsMaster->Aggregates();
        for (int i = 0; i < aggs.Count(); ++i) {
            QString column = aggs[i]->AggregateName();
            // Aggregates without the prefix belong to something else and are not written to the
            // footer. For the others, cutting three characters turns "aggAmount" back into the
            // column "Amount".
            if (!column.startsWith(QLatin1String("agg"), Qt::CaseInsensitive)) continue;
            column = column.mid(3);
            const Variant value = aggs[i]->Value();
            dbgMaster->SetFooterValue(column, VarIsNull(value) ? QStringLiteral("|-|") : VarToStr(value));
        }
        dbgMaster->SetShowFooter(true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatReport.dbgMasterUpdateFooter"));
    }
}

// Returns the text last put there, without recalculating. The grid must exist when this is called.
QString TfEdVatReport::FooterOf(const QString &Field) const
{
    return dbgMaster->FooterValue(Field);
}

void TfEdVatReport::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    // The menu opens relative to the button's top left corner on the screen, 60 units above it.
    const TPoint at = button->ClientToScreen(TPoint{0, 0});
    button->PopupMenu()->Popup(at.X, at.Y - 60);
}

void TfEdVatReport::acRecalculateExecute(TObject *)
{
    try {
        // Sorting by date makes the walk below follow date order, and the index stays set
        // afterwards. Lines with the same date have no further sort key, so their order among
        // themselves is not fixed here.
        cdsMaster->SetIndexFieldNames(QStringLiteral("DocumentDate"));
        cdsMaster->DisableControls();
        int line = 0;
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            cdsMaster->Edit();
            // Lines dated 3, 1 and 2 March receive 3, 1 and 2. Line_No is not the sort field, so
            // posting it does not move the row and the loop neither skips nor repeats lines.
            cdsMaster->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(++line);
            cdsMaster->Post();
        }
        cdsMaster->First();
        cdsMaster->EnableControls();
    } catch (const std::exception &e) {
        cdsMaster->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatReport.acRecalculateExecute"));
    }
}

// ---- the monthly return -------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdVATMountLedger, R"~(
set self Caption="Месечна справка-декларация по ЗДДС"
dataset cdsMaster
tab pcMaster tsMainData "Справка-декларация"
section "Период"
field Id "Период" edit ReadOnly=true
field AuthorizedPerson "Упълномощено лице" edit Width=240
field VATSalesLedgerCount "Брой редове продажби" number
field VATPurchLedgerCount "Брой редове покупки" number
section "Раздел А: Данни за начислен данък върху добавената стойност"
field SaleVATBaseAmount "01 Общ размер на данъчните основи" number
field SaleVATBaseAmount20 "11 ДО на облагаемите доставки със ставка 20 %" number
field SaleVATBaseAmountVOPCH82 "12 ДО на ВОП и доставки по чл. 82, ал. 2-5" number
field SaleVATBaseAmount7 "13 ДО на облагаемите доставки със ставка 9 %" number
field SaleVATBaseAmount0 "14 ДО на доставки със ставка 0 % по глава трета" number
field SaleVATBaseAmount0VOP "15 ДО на ВОД на стоки" number
field SaleVATBaseAmount0140 "16 ДО на доставки по чл. 140, 146 и 173" number
field SaleVATBaseAmountCH21 "17 ДО на услуги по чл. 21, ал. 2" number
field SaleVATBaseAmountCH69 "18 ДО на доставки по чл. 69, ал. 2" number
field SaleVATBaseAmountFreeVopiPurch "19 ДО на освободени доставки и ВОП" number
field SaleVATAmount "20 Всичко начислен ДДС" number
field SaleVATAmount20 "21 Начислен ДДС" number
field SaleVATAmountVOPiCH82 "22 Начислен ДДС за ВОП и по чл. 82" number
field SaleVATAmount20Other "23 Начислен ДДС за лично ползване" number
field SaleVATAmount7 "24 Начислен ДДС със ставка 9 %" number
section "Раздел Б: Данни за упражнено право на данъчен кредит"
field PurchVATBaseWithoutTaxCredit "30 ДО и данък без право на кредит" number
field PurchVATBaseFullTaxCredit "31 ДО с право на пълен кредит" number
field PurchVATBasePartTaxCredit "32 ДО с право на частичен кредит" number
field ResultKoeficientPoCH73 "33 Коефициент по чл. 73, ал. 5" number
field ResultALLVATAmount "40 Общо данъчен кредит" number
field PurchVATAmountFullTaxCredit "41 ДДС с право на пълен кредит" number
field PurchVATAmountPartTaxCredit "42 ДДС с право на частичен кредит" number
field PurchYearlyCorrection "43 Годишна корекция по чл. 73, ал. 8" number
section "Раздел В: Резултат за периода"
field ResultVATAmountForImport "50 ДДС за внасяне" number
field ResultVATAmountForGet "60 ДДС за възстановяване" number
section "Раздел Г: ДДС за внасяне"
field ResultVATAmountWithoutCH92 "70 Приспаднат по чл. 92, ал. 1" number
field ResultVATAmountEffectiv "71 Ефективно внесен" number
section "Раздел Д: ДДС, подлежащ на възтановяване"
field ResultVATAmountForGet45 "80 По чл. 92, ал. 1" number
field ResultVATAmountForGet30A3 "81 По чл. 92, ал. 3" number
field ResultVATAmountForGet30A4 "82 По чл. 92, ал. 4" number
)~");

TfEdVATMountLedger::~TfEdVATMountLedger() = default;

void TfEdVATMountLedger::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    // Done after the base handler so that its own setting of the action does not win: this screen
    // corrects existing returns and adds none.
    acInsertRecord->SetEnabled(false);
}

// Wires each input cell to the calculation that depends on it. No calculation writes one of its
// own inputs, so the chain ends at the result cells; keep it that way when adding a binding.
void TfEdVATMountLedger::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    auto bind = [&](std::initializer_list<const char *> names, void (TfEdVATMountLedger::*handler)(TField *)) {
        for (const char *n : names)
            if (TField *f = DS->FindField(QString::fromLatin1(n))) f->OnChange = TFieldNotifyEvent(this, handler);
    };
    // Cells 17, 18 and 19 are not bound, as they are not part of the sum in cell 01.
    bind({"SaleVATBaseAmount20", "SaleVATBaseAmountVOPCH82", "SaleVATBaseAmount7", "SaleVATBaseAmount0",
          "SaleVATBaseAmount0VOP", "SaleVATBaseAmount0140"},
         &TfEdVATMountLedger::SaleVATBaseAmountCalculation);
    bind({"SaleVATAmount20", "SaleVATAmountVOPiCH82", "SaleVATAmount20Other", "SaleVATAmount7"},
         &TfEdVATMountLedger::SaleVATAmountCalculation);
    bind({"PurchVATAmountFullTaxCredit", "PurchVATAmountPartTaxCredit", "PurchYearlyCorrection",
          "ResultKoeficientPoCH73"},
         &TfEdVATMountLedger::ResultALLVATAmountCalculation);
    // These two are computed totals: when a calculation below writes one of them, its change event
    // brings the result up to date.
    bind({"SaleVATAmount", "ResultALLVATAmount"}, &TfEdVATMountLedger::ResultVATAmountForImportOrGetCalculation);
}

namespace {
double sumOf(TDataSet *DS, std::initializer_list<const char *> Names)
{
    // Adds in extended precision and converts once at the end, which keeps rounding noise out of
    // the running sum.
    long double s = 0;
    for (const char *n : Names) s += DS->FieldByName(QString::fromLatin1(n))->AsFloat();
    return double(s);
}
}   // namespace

void TfEdVATMountLedger::SaleVATBaseAmountCalculation(TField *)
{
    // While this flag is set the total stays as it is. The calculations here only read the flag
    // and never set it.
    if (pblInFieldChange) return;
    try {
        cdsMaster->FieldByName(QStringLiteral("SaleVATBaseAmount"))
            ->SetAsFloat(sumOf(cdsMaster,
                               {"SaleVATBaseAmount20", "SaleVATBaseAmountVOPCH82", "SaleVATBaseAmount7",
                                "SaleVATBaseAmount0", "SaleVATBaseAmount0VOP", "SaleVATBaseAmount0140"}));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVATMountLedger.SaleVATBaseAmountCalculation"));
    }
}

// Writes cell 20, whose own change event then leads to the payable or refundable result.
void TfEdVATMountLedger::SaleVATAmountCalculation(TField *)
{
    if (pblInFieldChange) return;
    try {
        cdsMaster->FieldByName(QStringLiteral("SaleVATAmount"))
            ->SetAsFloat(sumOf(cdsMaster,
                               {"SaleVATAmount20", "SaleVATAmountVOPiCH82", "SaleVATAmount20Other", "SaleVATAmount7"}));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVATMountLedger.SaleVATAmountCalculation"));
    }
}

void TfEdVATMountLedger::ResultALLVATAmountCalculation(TField *)
{
    if (pblInFieldChange) return;
    try {
        auto v = [&](const char *n) {
            return static_cast<long double>(cdsMaster->FieldByName(QString::fromLatin1(n))->AsFloat());
        };
        // The coefficient applies to the partial credit only and is used as a fraction, not a
        // percentage. With a partial credit of 200, a coefficient of 0.5, a full credit of 1000
        // and a correction of -30 the result is 1070.
        cdsMaster->FieldByName(QStringLiteral("ResultALLVATAmount"))
            ->SetAsFloat(RoundUp(v("PurchVATAmountPartTaxCredit") * v("ResultKoeficientPoCH73") +
                                     v("PurchVATAmountFullTaxCredit") + v("PurchYearlyCorrection"),
                                 2));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVATMountLedger.ResultALLVATAmountCalculation"));
    }
}

void TfEdVATMountLedger::ResultVATAmountForImportOrGetCalculation(TField *)
{
    if (pblInFieldChange) return;
    try {
        const double d = cdsMaster->FieldByName(QStringLiteral("SaleVATAmount"))->AsFloat() -
            cdsMaster->FieldByName(QStringLiteral("ResultALLVATAmount"))->AsFloat();
        // Both cells are written every time so that the side that no longer applies is cleared.
        // Charged tax of 1200 against a credit of 1070 gives 130 payable and 0 refundable; 900
        // against 1070 gives 0 payable and 170 refundable. Equal amounts leave both at 0.
        cdsMaster->FieldByName(QStringLiteral("ResultVATAmountForGet"))->SetAsFloat(d < 0 ? -d : 0.0);
        cdsMaster->FieldByName(QStringLiteral("ResultVATAmountForImport"))->SetAsFloat(d < 0 ? 0.0 : d);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdVATMountLedger.ResultVATAmountForImportOrGetCalculation"));
    }
}

// Limits the report to the return currently on screen. The arguments are ignored, so the dataset
// has to stand on the record to be printed.
Variant TfEdVATMountLedger::BuildRaveFilter(const QString &, int, const QString &)
{
    return FilterRows().Where(QStringLiteral("G_VATMonthLedger.Id"), QStringLiteral("="),
                              cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
}
