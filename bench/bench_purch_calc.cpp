// The purchase document calculations over 1,000 lines:
//   BM_ClientRecalcOf1000Lines   the client's document recalculation (RecalcPurchDocument with the line-discount
//                                rule, as the purchase document screens run it before a save) of a document of 1,000
//                                lines in client datasets, two VAT rates, indirect costs, a foreign currency;
//   BM_ServerRecalcOf1000Lines   the server's recalculation (usp_RecalcDocument, kind 0) of the same document stored
//                                in the demo database (in memory): the time of one call;
//   BM_CurrencyChangeOf1000Lines the header's currency changed (PurchCurrencyOnChange: back to the local currency, every
//                                price scaled by the old factor) and every line recomputed as the screens' line
//                                bindings recompute it.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_purch_calc.
#include "purchase/documents/uPurchCallculations.h"

#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "base/connection/LocalData.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
// The number of lines in both the client's and the server's document, and the factor that turns
// rounds into lines per second.
constexpr int kLines = 1000;

// One purchase document held in two client datasets, with no server behind them: a single header
// row and kLines lines. Once constructed, both datasets are posted and the detail stands on its
// first line. The fields must all be defined before CreateDataSet, so a field that a calculation
// starts to use has to be added to these lists.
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
        master.CreateDataSet();
        for (const char *n : {"ID", "Currency_Id", "AccountDimension_Id"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 20);
        for (const char *n : {"Line_No", "Type", "PriceIncludingVAT", "VATLedger", "DocumentType"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
        for (const char *n : {"Quantity",
                              "QtyPerUnitOfMeasure",
                              "Quantity_Base",
                              "DirectUnitCost_ACY",
                              "OriginalPrice",
                              "LineDiscount",
                              "LineDiscountAmount",
                              "InvDiscAmount",
                              "IndirectCostPercent",
                              "UnitCost_ACY",
                              "UnitCost_LCY",
                              "VATPercent",
                              "TotalPrice",
                              "TotalValue",
                              "VATBaseAmount",
                              "VATValue",
                              "TotalVAT",
                              "TotalValue_LCY",
                              "VATValue_LCY",
                              "TotalVAT_LCY"})
            detail.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        detail.CreateDataSet();
        // The header is in EUR at 1.95583 with prices without VAT. DocumentDate is defined but
        // left null.
        master.Append();
        master.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("D"));
        master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
        master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1.95583);
        master.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
        master.FieldByName(QStringLiteral("DocumentType"))->SetAsInteger(2);
        master.Post();
        // The values follow from i alone, so every run has the same document. Line i = 60, for
        // example, has quantity 1 + 60 % 7 = 5, price 0.99 + 60 * 0.37 = 23.19, discount 7.5,
        // indirect cost 2.5 and VAT 9. The server benchmark repeats these formulas in SQL; a
        // change here must be made there too, or the two no longer calculate the same document.
        for (int i = 0; i < kLines; ++i) {
            detail.Append();
            detail.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("L%1").arg(i));
            detail.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(i + 1);
            detail.FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
            detail.FieldByName(QStringLiteral("VATLedger"))->SetAsInteger(1);
            detail.FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(0);
            detail.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QStringLiteral("EUR"));
            detail.FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1 + i % 7);
            detail.FieldByName(QStringLiteral("QtyPerUnitOfMeasure"))->SetAsFloat(1);
            detail.FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(0.99 + i * 0.37);
            detail.FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(0.99 + i * 0.37);
            // The periods 3, 5 and 4 have no common factor, so the lines meet every combination of
            // discount, indirect cost and VAT rate: 334 lines have a discount, 200 an indirect
            // cost, and 250 are at 9 percent against 750 at 20.
            detail.FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(i % 3 == 0 ? 7.5 : 0);
            detail.FieldByName(QStringLiteral("IndirectCostPercent"))->SetAsFloat(i % 5 == 0 ? 2.5 : 0);
            detail.FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(i % 4 == 0 ? 9 : 20);
            detail.Post();
        }
        // After the last Append the cursor stands on the last line; this brings it back to the
        // start.
        detail.First();
    }
};

// The document is built once, outside the timed loop, and recalculated in place. Every round after
// the first therefore starts from lines and totals that already hold calculated values.
void BM_ClientRecalcOf1000Lines(benchmark::State &state)
{
    // LocalData is shared by the whole process, so the precisions are set here rather than taken
    // from whichever benchmark ran before.
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    TVATTotals groups(2);
    for (auto _ : state) {
        bool inCalc = false;
        // The discount rule goes in as a callback without arguments: it works on the captured
        // datasets, and so on the line current when it is called. inCalc is captured by reference,
        // so all calls of a round share one flag.
        RecalcPurchDocument(&d.master, &d.detail, groups,
                            [&d, &inCalc] { PurchLineDiscountOnChange(&d.master, &d.detail, inCalc); });
        // The Post is inside the loop, so storing the header's new totals is part of the measured
        // time.
        d.master.Post();
    }
    // Makes the library report lines per second: 50 rounds, for example, count as 50,000 lines.
    state.SetItemsProcessed(state.iterations() * kLines);
    // The server benchmark reports a counter of the same name from its own document, so the two
    // VAT totals can be compared in the output.
    state.counters["vat"] = d.master.FieldByName(QStringLiteral("VatValue"))->AsFloat();
}
BENCHMARK(BM_ClientRecalcOf1000Lines)->Unit(benchmark::kMillisecond);

// The document is stored once in a database of this function's own, which disappears with it, so
// no unit of work is needed. Each call recalculates what the previous one left.
void BM_ServerRecalcOf1000Lines(benchmark::State &state)
{
    SetPackageServerDirs({});
    SetPackageServerDirs(PackageServerDirs());
    Database db;
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    db.Query(QStringLiteral("INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentDate, Currency_Id, CurrencyFactor) "
                            "VALUES ('BENCH', '1', '20240701', 'EUR', 1.95583)"));
    // Here i runs from 0, as in TDocument, so that the remainders fall on the same lines. The
    // recursion stops at i = kLines - 1, which makes 1,000 rows from 0 to 999, numbered i + 1.
    db.ExecScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, Type, PriceIncludingVAT, "
                       "Quantity, DirectUnitCost_ACY, OriginalPrice, LineDiscount, IndirectCostPercent, "
                       "VATPercent) SELECT 'BL-' || i, '1', 'BENCH', i + 1, 1, 0, 1 + i % 7, 0.99 + i * 0.37, "
                       "0.99 + i * 0.37, CASE WHEN i % 3 = 0 THEN 7.5 ELSE 0 END, "
                       "CASE WHEN i % 5 = 0 THEN 2.5 ELSE 0 END, CASE WHEN i % 4 = 0 THEN 9 ELSE 20 END "
                       "FROM n")
            .arg(kLines - 1));
    for (auto _ : state) db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument 'BENCH', '1', 0"));
    state.SetItemsProcessed(state.iterations() * kLines);
    // Read after the loop, so the query is not in the measured time.
    state.counters["vat"] =
        db.Query(QStringLiteral("SELECT VatValue FROM D_PurchHeader WHERE Id = 'BENCH'")).rows[0][0].ToDouble();
    // Leaves the package directories empty for whatever runs next in this process.
    SetPackageServerDirs({});
}
BENCHMARK(BM_ServerRecalcOf1000Lines)->Unit(benchmark::kMillisecond);

// The currency rule without a server: the document goes back to the local currency (factor 1, no rate to ask), from
// a factor set here before each round (alternately 1.95583 and 0.51129, so the prices stay in range); every price is
// scaled and the line recomputed as the screens' bindings of DirectUnitCost_ACY recompute it.
void BM_CurrencyChangeOf1000Lines(benchmark::State &state)
{
    LocalData.PrecisionAmount = 2;
    LocalData.PrecisionPrice = 4;
    TDocument d;
    int round = 0;
    for (auto _ : state) {
        // Only the preparation of the header is kept out of the time; the currency rule, the pass
        // over the lines and the final Post are measured.
        state.PauseTiming();
        d.master.Edit();
        d.master.FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QString());
        // The first round uses 1.95583, the second 0.51129. Their product is almost exactly 1, so
        // two rounds bring the prices back to about where they were; with 1.95583 alone they would
        // grow some 800 times in ten rounds.
        d.master.FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(round++ % 2 ? 0.51129 : 1.95583);
        state.ResumeTiming();
        bool inCalc = false;
        PurchCurrencyOnChange(&d.master, &d.detail, inCalc);
        // Until EnableControls, moving through the lines notifies no bound control. The two calls
        // must stay paired.
        d.detail.DisableControls();
        // The discount rule works on the current line, so the loop steps through the dataset and
        // posts each line before moving on.
        for (d.detail.First(); !d.detail.Eof(); d.detail.Next()) {
            PurchLineDiscountOnChange(&d.master, &d.detail, inCalc);
            d.detail.Post();
        }
        d.detail.EnableControls();
        // Ends the edit begun in the untimed part, so the next round can open the header again.
        d.master.Post();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CurrencyChangeOf1000Lines)->Unit(benchmark::kMillisecond);

}   // namespace

// The application object is created first and outlives the benchmarks, which run inside
// RunSpecifiedBenchmarks. Initialize must come before that call, as it reads the benchmark options
// from the command line.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
