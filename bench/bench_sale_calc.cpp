// The sale document calculations over 1,000 lines:
//   BM_ClientRecalcOf1000Lines   the client's document recalculation (RecalcSaleDocument with the line-discount
//                                rule) of a document of 1,000 lines in client datasets, two VAT rates, a foreign
//                                currency: the time of one recalculation;
//   BM_ServerRecalcOf1000Lines   the server's recalculation (usp_RecalcDocument, kind 1) of the same document stored
//                                in the demo database (in memory): the time of one call;
//   BM_CurrencyChangeOf1000Lines the header's currency changed from one factor to another (SaleCurrencyOnChange):
//                                every line's prices converted and, through the line bindings' procedure, recomputed;
//   BM_PlainDecimalLoopOf1000Lines the floor of the client's recalculation: the same figures of the same 1,000 lines
//                                computed by the same roundings and decimal differences over a plain array (no
//                                datasets, fields or VAT groups' texts).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_calc.
#include "sales/documents/uSaleCallculations.h"

#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/FifteenDigits.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int kLines = 1000;

// A sale document held only in memory: one master record and kLines detail lines. The constructor
// fills what the calculation starts from and leaves the amounts and totals without values. Each
// benchmark builds its own, so results written by one do not reach another.
struct TDocument {
    TClientDataSet master{nullptr}, detail{nullptr};
    TDocument()
    {
        for (const char *n : {"Id", "Currency_Id"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"PriceIncludingVAT", "DocumentType"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"CurrencyFactor", "TotalValue", "TotalValue_LCY", "TotalVat", "TotalVAT_LCY", "VatValue", "VATValue_LCY"})
            master.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        master.AddFieldDef(QStringLiteral("DocumentDate"), TFieldType::ftDateTime);
        // The structure is made from the definitions added so far, so every field has to be
        // defined before this call.
        master.CreateDataSet();
        for (const char *n : {"ID", "Currency_Id", "AccountDimension_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n :
             {"Quantity", "QtyPerUnitOfMeasure", "Quantity_Base", "UnitPrice", "OriginalPrice", "LineDiscount",
              "LineDiscountAmount", "InvDiscAmount", "UnitCost_ACY", "UnitCost_LCY", "VATPercent", "TotalPrice",
              "TotalValue", "VATBaseAmount", "VATValue", "TotalVAT", "TotalValue_LCY", "VatValue_LCY", "TotalVAT_LCY"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
        master.Append();
        master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1.95583);
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(1);
        master.Post();
        for (int i = 0; i < kLines; ++i) {
            detail.Append();
            detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(i));
            detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(i + 1);
            detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
            detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
            detail.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
            // The lines vary by index: quantity 1 to 7, price 0.99 to 370.62, a discount on every
            // third line and 9 % VAT on every fourth. Line i = 12 has quantity 6, price 5.43,
            // discount 7.5 and VAT 9. The plain loop and the server's INSERT repeat these
            // formulas, so change all three together or their "vat" counters stop being
            // comparable.
            detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1 + i % 7);
            detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
            detail.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(0.99 + i * 0.37);
            detail.FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(0.99 + i * 0.37);
            detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(i % 3 == 0 ? 7.5 : 0);
            detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(i % 4 == 0 ? 9 : 20);
            detail.Post();
        }
        // Appending leaves the cursor on the last line, so it is put back on the first.
        detail.First();
    }
};

void BM_ClientRecalcOf1000Lines(benchmark::State &state)
{
    // LocalData is shared by the whole process, and a filter may run any benchmark alone, so each
    // one that depends on the precisions sets them itself. The plain loop uses the same 2 and 4 as
    // PA and PP.
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    TVATTotals groups(2);
    for (auto _ : state) {
        bool inCalc = false;
        RecalcSaleDocument(&d.master, &d.detail, inCalc, false, groups);
        // Posting the master is part of the measured time.
        d.master.Post();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // The plain loop and the server benchmark report a counter of the same name, which lets the
    // three VAT results be compared.
    state.counters["vat"] = d.master.FieldByName(QStringLiteral("VatValue"))->AsFloat();
}
BENCHMARK(BM_ClientRecalcOf1000Lines)->Unit(benchmark::kMillisecond);

// The line and document figures of RecalcSaleDocument (prices without VAT, a line discount in per cent, a currency
// factor) over plain structures: RoundUp where the recalculation rounds, the 15-digit decimal where it subtracts.
void BM_PlainDecimalLoopOf1000Lines(benchmark::State &state)
{
    // The first four members are inputs. The others are results that stay in the vector from one
    // pass to the next, so a later pass starts from the figures of the one before.
    struct Line {
        double qty, price, discount, percent;
        double discountAmount = 0, unitCostAcy = 0, unitCostLcy = 0, total = 0, value = 0, base = 0, vat = 0,
               totalVat = 0, valueLcy = 0, vatLcy = 0, totalVatLcy = 0;
    };
    const int PA = 2, PP = 4;
    const long double cf = 1.95583;
    std::vector<Line> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back({double(1 + i % 7), 0.99 + i * 0.37, i % 3 == 0 ? 7.5 : 0, i % 4 == 0 ? 9.0 : 20.0});
    // Both operands are brought to 15-digit decimals before subtracting, so the binary tails of
    // the doubles don't reach the difference and tip a later rounding.
    const auto sub = [](long double a, long double b) { return FifteenDigitDecimal(a) - FifteenDigitDecimal(b); };
    double vatTotal = 0;
    for (auto _ : state) {
        double sumTV = 0, sumLCY = 0, groupBase[2] = {0, 0}, groupLcy[2] = {0, 0};
        for (Line &l : lines) {
            // A discount above 100 % is cut to 100, so it can't turn the line's total negative.
            const long double qty = l.qty, price = l.price, disc = std::min(l.discount, 100.0);
            // The amount is 0 when quantity, price or discount rounds to 0. Line i = 3 has
            // quantity 4, price 2.10 and discount 7.5: the discount amount is 0.63, or 0.1575 per
            // unit, the total is 7.77 and the VAT at 20 % is 1.554 before rounding.
            l.discountAmount = RoundUp(qty, 5) != 0 && RoundUp(price, PP) != 0 && RoundUp(disc, PP) != 0
                ? RoundUp(price * qty * disc / 100.0L, PP)
                : 0;
            const double d = qty == 0 ? 0.0 : RoundUp((long double)l.discountAmount / qty, 5);
            l.unitCostAcy = RoundUp(sub(price, d), PA);
            l.unitCostLcy = RoundUp((long double)l.unitCostAcy * cf, PA);
            l.total = RoundUp(sub(qty * price, l.discountAmount), PA);
            // A line whose total rounds to zero adds nothing to the sums or the VAT groups and
            // keeps its earlier figures. No line of this data is that small.
            if (RoundUp(l.total, PA) == RoundUp(0, PA)) continue;
            const double value = RoundUp(sub(l.total, 0), PA);
            // The base follows the value only when the value has moved by at least 0.01. On the
            // first pass l.value is still 0, so every base is set; later passes find the same
            // value and keep it.
            if (RoundUp(std::fabs(double(sub(l.value, value))), PA) >= 0.01) l.base = value;
            l.value = value;
            l.vat = RoundUp((long double)l.percent / 100.0L * l.base, PA);
            l.totalVat = value + l.vat;
            l.valueLcy = RoundUp(cf * value, PA);
            l.vatLcy = RoundUp((long double)l.base * cf * l.percent / 100.0L, PA);
            l.totalVatLcy = l.valueLcy + l.vatLcy;
            const int group = l.percent == 9 ? 0 : 1;
            // A base that differs from the value goes into its group by itself, converted without
            // rounding. Here the two are equal, so the other branch runs and adds the rounded
            // local amount.
            if (RoundUp(l.base, 2) != RoundUp(value, 2)) {
                groupBase[group] += l.base;
                groupLcy[group] += double(cf * l.base);
            } else {
                groupBase[group] += value;
                groupLcy[group] += l.valueLcy;
            }
            sumTV += RoundUp(value, PA);
            sumLCY += RoundUp(l.valueLcy, PA);
        }
        // The document's sum converted as a whole, less the sum of the lines converted one by one.
        // Three lines of 1.00 convert to 1.96 each, 5.88 together, while 3.00 converts to 5.87,
        // which gives -0.01.
        const double diff = RoundUp(sub(RoundUp(cf * sumTV, PA), sumLCY), PA);
        // VAT is computed from each group's summed base, not by adding the lines' rounded VAT, so
        // the lines' roundings don't pile up in the total.
        vatTotal = RoundUp(groupBase[0] * 9 / 100.0L, PA) + RoundUp(groupBase[1] * 20 / 100.0L, PA);
        // Nothing else reads diff or groupLcy; without these calls the compiler could drop the
        // work behind them.
        benchmark::DoNotOptimize(diff);
        benchmark::DoNotOptimize(groupLcy);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["vat"] = vatTotal;
}
BENCHMARK(BM_PlainDecimalLoopOf1000Lines)->Unit(benchmark::kMillisecond);

void BM_ServerRecalcOf1000Lines(benchmark::State &state)
{
    // The directories are cleared first, so PackageServerDirs() is evaluated with none set. They
    // are cleared again at the end, so the setting doesn't carry over to a benchmark that runs
    // later.
    SetPackageServerDirs({});
    SetPackageServerDirs(PackageServerDirs());
    Database db;
    // The SQL is read from the source tree whose path was built in, so that tree must be present
    // at run time.
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    db.Query(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentDate, Currency_Id, CurrencyFactor) "
                            "VALUES ('BENCH', '1', '20240701', 'EUR', 1.95583)"));
    // The recursion counts from 0, so a limit of kLines - 1 gives kLines rows.
    db.ExecScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, PriceIncludingVAT, "
                       "Quantity, UnitPrice, OriginalPrice, LineDiscount, VATPercent) SELECT 'BL-' || i, '1', "
                       "'BENCH', i + 1, 1, 0, 1 + i % 7, 0.99 + i * 0.37, 0.99 + i * 0.37, "
                       "CASE WHEN i % 3 = 0 THEN 7.5 ELSE 0 END, CASE WHEN i % 4 = 0 THEN 9 ELSE 20 END "
                       "FROM n")
            .arg(kLines - 1));
    for (auto _ : state) db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument 'BENCH', '1', 1"));
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["vat"] =
        db.Query(QStringLiteral("SELECT VatValue FROM D_SaleHeader WHERE Id = 'BENCH'")).rows[0][0].ToDouble();
    SetPackageServerDirs({});
}
BENCHMARK(BM_ServerRecalcOf1000Lines)->Unit(benchmark::kMillisecond);

// The currency change without a server: the factor moves between two values set here, as SaleCurrencyOnChange
// converts; the lines are recomputed as the screens' bindings recompute them.
void BM_CurrencyChangeOf1000Lines(benchmark::State &state)
{
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    int round = 0;
    for (auto _ : state) {
        bool inCalc = false;
        // Even rounds go from 1.0 to 1.95583 and odd rounds go back, so prices swing between two
        // levels instead of shrinking with every pass. A price of 0.99 becomes 0.5062, then
        // 0.990041 before rounding.
        const double from = round % 2 ? 1.95583 : 1.0, to = round % 2 ? 1.0 : 1.95583;
        ++round;
        // The new factor is posted before the lines are touched, because SaleLineDiscOnChange is
        // handed the master for each of them.
        d.master.Edit();
        d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(to);
        d.master.Post();
        // Keeps attached controls from following every move and edit of the walk. It must be
        // paired with EnableControls below.
        d.detail.DisableControls();
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next()) {
            d.detail.Edit();
            for (const char *f : {"UnitPrice", "OriginalPrice"})
                d.detail.FieldByName(QString::fromLatin1(f))
                    ->SetAsFloat(RoundUp(d.detail.FieldByName(QString::fromLatin1(f))->AsFloat() * from / to, 4));
            // Called after both prices are written and while the line is still being edited, so
            // that prices and recomputed figures are stored by one Post.
            SaleLineDiscOnChange(&d.master, &d.detail, inCalc);
            d.detail.Post();
        }
        d.detail.EnableControls();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CurrencyChangeOf1000Lines)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    // The application object is created first and outlives the run, so the datasets and the
    // database are made and destroyed while it exists.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
