// An invoice that deducts a customer's advance, posted and annulled in the server's process, as the user SYSADMIN:
//   BM_InvoiceWithAdvancePostedAndAnnulled  srv_PostSale of a document of 1,000 lines (999 item lines and one line
//                                           deducting 200.00 of the customer's posted advance) paid in three rows
//                                           (cash, card and bank), then srv_AnnulDocument of the invoice it made; on
//                                           a connection of this process, rolled back after each run (not timed).
//                                           Counters: the posting's and the annulment's own milliseconds.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_advance.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
const int kLines = BenchSize(1000, 20);
// What the document deducts of the advance (less than its item lines come to).
const double kDeducted = BenchSize(200, 50);
constexpr int kRuns = 5;
TTestAppServer *g_server = nullptr;

// The common arguments of a routine called as SYSADMIN of company 1.
QList<Variant> asDemo(const QList<Variant> &args)
{
    QList<Variant> all = {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench"))};
    all << args;
    return all;
}

// The document's total with VAT split in three: a tenth in cash, a fifth by card, the rest by bank.
Variant threePayments(double total)
{
    const double cash = qRound64(total * 10) / 100.0, card = qRound64(total * 20) / 100.0;
    return Variant(
        TVariantArray{Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(cash), Variant(1), Variant(0)}),
                      Variant(TVariantArray{Variant(QStringLiteral("КАРТА")), Variant(card), Variant(0), Variant(1)}),
                      Variant(TVariantArray{Variant(QStringLiteral("БАНКА")), Variant(total - cash - card), Variant(0),
                                            Variant(0)})});
}

void BM_InvoiceWithAdvancePostedAndAnnulled(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    // 999 (or the smoke size less one) bags at 9.60 less what is deducted, 20 % VAT.
    const double net = (kLines - 1) * 9.6 - kDeducted;
    const double total = net * 1.2;
    qint64 postNs = 0, annulNs = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        QElapsedTimer t;
        t.start();
        SqlResult posted;
        try {
            posted = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                      asDemo({Variant(QStringLiteral("BA-1")), threePayments(total)}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        postNs += t.nsecsElapsed();
        const QList<Variant> created = posted.rows.value(0).value(1).Elements();
        if (created.isEmpty()) {
            state.SkipWithError("the invoice was not posted");
            break;
        }
        t.restart();
        SqlResult annulled;
        try {
            annulled = db.CallProcedure(QStringLiteral("srv_AnnulDocument"),
                                        asDemo({created.value(0), Variant(1), Variant(QStringLiteral("bench")),
                                                Variant(QStringLiteral("20240701")), Variant(1)}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        annulNs += t.nsecsElapsed();
        if (annulled.rows.isEmpty() || annulled.rows[0].value(0).ToInt() != 0) {
            state.SkipWithError("the invoice was not annulled");
            break;
        }
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
    const double runs = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["post_ms"] = double(postNs) / 1e6 / runs;
    state.counters["annul_ms"] = double(annulNs) / 1e6 / runs;
}
BENCHMARK(BM_InvoiceWithAdvancePostedAndAnnulled)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(kRuns));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The demo advance of company 1 posted (500.00 on the customer's advance АВ-0001), and the document that
        // deducts 200.00 of it (50.00 in the smoke run) beside its item lines, with stock enough for them.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        {
            SqlUnitOfWork work(db);
            db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'"));
            work.Commit();
        }
        {
            SqlUnitOfWork work(db);
            db.CallProcedure(QStringLiteral("srv_PostSale"),
                             asDemo({Variant(QStringLiteral("ADV-1-0001")), Variant::Null()}));
            work.Commit();
        }
        SqlUnitOfWork work(db);
        const double net = (kLines - 1) * 9.6 - kDeducted;
        // Numbers only go into the script's text.
        db.ExecScript(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                           "DocumentDate, Contragent_Id, PayMethod_Id, TotalValue, TotalVat, TotalValue_LCY, "
                           "TotalVAT_LCY, DocSubType_Id) VALUES ('BA-1', '1', '1', 'SAL', 'БА00000001', "
                           "'20240701', '2', 'БАНКА', %1, %2, %1, %2, '101'); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                           "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                           "Quantity, UnitPrice, UnitPrice_LCY, VATPercent, TotalValue, TotalValue_LCY, "
                           "VATBaseAmount, UnitCost_LCY) SELECT 'BAL-' || i, '1', 'BA-1', i, 1, 'A-1001', "
                           "'Цимент', 1, 9.6, 9.6, 20, 9.6, 9.6, 9.6, 7.35 FROM n; "
                           "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                           "Quantity, UnitPrice, UnitPrice_LCY, VATPercent, TotalValue, TotalValue_LCY, "
                           "VATBaseAmount, UnitCost_LCY, AccountDimension_Id) VALUES ('BAL-D', '1', 'BA-1', "
                           "%4, 2, '412', 'Приспаднат аванс', -1, %5, %5, 20, -%5, -%5, -%5, %5, "
                           "'АВ-0001')")
                .arg(net, 0, 'f', 2)
                .arg(net * 1.2, 0, 'f', 2)
                .arg(kLines - 1)
                .arg(kLines)
                .arg(kDeducted, 0, 'f', 2));
        work.Commit();
    }
    g_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
