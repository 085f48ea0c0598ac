// A global sale invoice of 500 posted invoices of 10 lines each (5,000 lines) on an in-memory demo database, each
// run in a unit of work rolled back after it (the 500 invoices inserted first, not timed):
//   BM_GlobalInvoiceOf500Invoices  choose: the lines of the customer's open sources (the 500 and its own demo
//                                  invoices outside the VAT ledger) read and copied into the
//                                  global invoice as the picker copies them; save: the server's
//                                  recalculation of the saved document (srv_RecalcDocument_4); post: srv_PostGlobalDoc
//                                  (the posted invoice, its number, the stamps on the sources, the VAT).
// Counters: the milliseconds of each step, the lines posted and the sources stamped.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_global_invoice.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kInvoices = BenchSize(500, 5);
constexpr int kLinesPerInvoice = 10;

Database &globalDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

// The posted invoices of customer 1 outside the VAT ledger, their lines at 20 % and 9 % in turn, and the global
// invoice without lines.
void insertSources(Database &db)
{
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, "
                            "PostingDate, Contragent_Id, PayMethod_Id, Currency_Id, TotalValue_LCY, TotalVAT_LCY, "
                            "DoNotIncInVATLedger) SELECT 'BGS-' || i, '1', '1', 'БГ-' || printf('%06d', i), "
                            "'20240601', '20240601', '1', 'БАНКА', 'BGN', 0, 0, 1 FROM n")
                 .arg(kInvoices));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                            "Measure_Id, Quantity, UnitPrice_LCY, LineDiscount, VATPercent, TotalValue_LCY, "
                            "TotalValue, UnitCost_LCY, ReturnedQty) SELECT 'BGL-' || i, '1', 'BGS-' || ((i - 1) / %2 "
                            "+ 1), (i - 1) % %2 + 1, 1, 'A-1001', 'Ред ' || i, 'бр.', 2, 4.35, 0, CASE WHEN i % 2 = 0 "
                            "THEN 20 ELSE 9 END, 8.70, 8.70, 3.00, 0 FROM n")
                 .arg(kInvoices * kLinesPerInvoice)
                 .arg(kLinesPerInvoice));
    db.Query(QStringLiteral("INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, "
                            "DocumentDate, Contragent_Id, PayMethod_Id, Currency_Id) VALUES ('BGH', '1', '1', 'ГЛОБ', "
                            "'GLB', '20240610', '1', 'БАНКА', 'BGN')"));
}

QList<Variant> args(int kind)
{
    return {Variant(QStringLiteral("1")),     Variant(QStringLiteral("1")),   Variant(QStringLiteral("SYSADMIN")),
            Variant(QStringLiteral("bench")), Variant(QStringLiteral("BGH")), Variant(kind)};
}

void BM_GlobalInvoiceOf500Invoices(benchmark::State &state)
{
    Database &db = globalDatabase();
    int lines = 0, stamped = 0, demoLines = 0, demoSources = 0;
    double choose = 0, save = 0, post = 0;
    const QString open = QStringLiteral(
        "FROM D_SaleInvoiceLine WHERE Comp_Id = '1' AND Master_Id IN (SELECT Id FROM D_SaleInvoiceHeader WHERE "
        "Comp_Id = '1' AND Contragent_Id = '1' AND GlobalInvoiceNo IS NULL AND IsGlobalInvoice <> 1 AND "
        "DoNotIncInVATLedger = 1 AND Annulled = 0)");
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        // The demo's own open sources of the customer, which the global invoice takes too, and the sources stamped
        // before it.
        const SqlResult demo = db.Query(QStringLiteral("SELECT count(*), count(DISTINCT Master_Id) ") + open);
        demoLines = demo.rows[0][0].ToInt();
        demoSources = demo.rows[0][1].ToInt();
        const int stampedBefore =
            db.Query(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE GlobalInvoiceNo IS NOT NULL"))
                .rows[0][0]
                .ToInt();
        insertSources(db);
        QElapsedTimer t;
        t.start();
        // Choose: the open sources' lines of the customer, copied into the global invoice as the picker copies them.
        const SqlResult picked = db.Query(QStringLiteral("SELECT Type, Description, Measure_Id, Quantity, "
                                                         "UnitPrice_LCY, UnitCost_LCY, LineDiscount, Code, "
                                                         "VATPercent, Id ") +
                                          open + QStringLiteral(" ORDER BY Master_Id, Line_No"));
        int no = 0;
        for (const QList<Variant> &r : picked.rows)
            db.Query(
                QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Description, "
                               "Measure_Id, Quantity, UnitPrice, UnitCost_LCY, LineDiscount, Code, VATPercent, "
                               "SrcLine_Id) VALUES (?1, '1', 'BGH', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
                {Variant(QStringLiteral("BGG-%1").arg(no + 1)), Variant(++no), r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                 r[7], r[8], r[9]});
        const double chosen = t.nsecsElapsed() / 1e6;
        // Save: the server's recalculation after the save.
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_4"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("BGH"))});
        const double saved = t.nsecsElapsed() / 1e6;
        // Post: the posted invoice, its number, the stamps, the VAT.
        const int answer =
            db.CallProcedure(QStringLiteral("srv_PostGlobalDoc"), args(2)).rows.value(0).value(0).ToInt();
        const double posted = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(posted / 1e3);
        choose = chosen;
        save = saved - chosen;
        post = posted - saved;
        lines = no;
        stamped = db.Query(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE GlobalInvoiceNo IS NOT NULL"))
                      .rows[0][0]
                      .ToInt() -
            stampedBefore;
        work.reset();
        if (answer != 0) {
            state.SkipWithError("the global invoice was not posted");
            break;
        }
    }
    if (lines != kInvoices * kLinesPerInvoice + demoLines || stamped != kInvoices + demoSources)
        state.SkipWithError("not every line was taken or not every source stamped");
    state.counters["choose_ms"] = choose;
    state.counters["save_ms"] = save;
    state.counters["post_ms"] = post;
    state.counters["lines"] = lines;
    state.counters["stamped"] = stamped;
}
BENCHMARK(BM_GlobalInvoiceOf500Invoices)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
