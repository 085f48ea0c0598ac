// The order buffers' and the shipment suggestion's routines in the server's process, as the user SYSADMIN of company 1
// on the demo database:
//   BM_ShipAndInvoiceBufferOf1000Lines  srv_PostSaleOrder of a ship-and-invoice buffer (operation 4) of 1,000 lines,
//                                       each taking one of its order line's two units: the shipment, the invoice,
//                                       the stock and the order's quantities in one call; each run rolled back (not
//                                       timed);
//   BM_SuggestionOver10000OpenLines     usp_GetSaleOrderSuggestion over the company's open order lines, 10,000 more
//                                       than the demo's in ten orders: the suggestion made anew; counter rows;
//   BM_CreditMemoOf1000LinesApplied     srv_PostSaleCrMemo of a credit memo of 1,000 lines taking back a posted
//                                       invoice of 1,000 lines, applied to it; counter applied (the amount closed);
//   BM_ChargeSpreadOver1000RowsPosted   an item charge of 123.45 on an invoice of 1,000 item lines spread by their
//                                       amounts (the assignment grid's spreading), its 1,000 shares stored and the
//                                       invoice posted with them (srv_PostSale: a value entry on each line's item
//                                       entry); counter shares; each run rolled back (not timed).
// The smoke run posts 20 lines, suggests over 100, takes back 20 and spreads over 20.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_order_buffers. Figures are in bench/README.md ("Order buffers").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "sales/charges/ItemChargeSpread.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
const int kBufferLines = BenchSize(1000, 20);
const int kOpenLines = BenchSize(10000, 100);
const int kMemoLines = BenchSize(1000, 20);
const int kChargeRows = kMemoLines;   // the charge's invoice has the memo's invoice's lines
TTestAppServer *g_server = nullptr;

QList<Variant> asDemo(const QList<Variant> &args)
{
    QList<Variant> all = {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench"))};
    all << args;
    return all;
}

// The rows of `table` copied from the row `from`, `count` times, the columns `set` names taking the expressions given
// over n.i from 1 to count.
QString copiedRows(Database &db, const QString &table, const QString &from, int count,
                   const QList<QPair<QString, QString>> &set)
{
    QStringList columns, values;
    for (const QList<Variant> &c : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)).rows) {
        const QString name = VarToStr(c.value(1));
        columns << name;
        QString value = QStringLiteral("t.") + name;
        for (const auto &s : set)
            if (s.first.compare(name, Qt::CaseInsensitive) == 0) value = s.second;
        values << value;
    }
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO %2 (%3) SELECT %4 FROM n, %2 t WHERE t.Id = '%5';")
        .arg(count)
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), from);
}

void BM_ShipAndInvoiceBufferOf1000Lines(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        SqlResult posted;
        try {
            posted = db.CallProcedure(
                QStringLiteral("srv_PostSaleOrder"),
                asDemo({Variant(QStringLiteral("BB-1")), Variant::Null(), Variant(4), Variant::Null()}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        const QList<Variant> created = posted.rows.value(0).value(1).Elements();
        if (created.size() < 3 || VarToStr(created.value(0)).isEmpty() || VarToStr(created.value(2)).isEmpty()) {
            state.SkipWithError("the buffer made no shipment and invoice");
            break;
        }
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShipAndInvoiceBufferOf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_SuggestionOver10000OpenLines(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    int rows = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        try {
            db.CallProcedure(QStringLiteral("usp_GetSaleOrderSuggestion"), {Variant(QStringLiteral("1"))});
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        rows = db.Query(QStringLiteral("SELECT COUNT(*) FROM D_SaleOrderSuggestion WHERE Comp_Id = '1'"))
                   .rows.value(0)
                   .value(0)
                   .ToInt();
        work.reset();
        state.ResumeTiming();
        if (rows < kOpenLines) {
            state.SkipWithError("the suggestion holds fewer rows than there are open lines");
            break;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SuggestionOver10000OpenLines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The posted invoice the credit memo corrects (set up in main).
QString g_invoice;

void BM_CreditMemoOf1000LinesApplied(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    double applied = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        SqlResult posted;
        try {
            posted = db.CallProcedure(QStringLiteral("srv_PostSaleCrMemo"),
                                      asDemo({Variant(QStringLiteral("BCM-1")), Variant(true)}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        const QList<Variant> created = posted.rows.value(0).value(1).Elements();
        applied = VarToStr(created.value(3)).toDouble();
        if (created.isEmpty() || VarToStr(created.value(0)).isEmpty() || applied <= 0) {
            state.SkipWithError("the credit memo was not posted and applied");
            break;
        }
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
    state.counters["applied"] = applied;
}
BENCHMARK(BM_CreditMemoOf1000LinesApplied)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_ChargeSpreadOver1000RowsPosted(benchmark::State &state)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    int shares = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        // The rows as the assignment grid fills them from the invoice's item lines: each line's amount.
        QList<ItemChargeSpread::TRow> rows;
        for (int i = 0; i < kChargeRows; ++i) rows << ItemChargeSpread::TRow{9.6, 1, 0};
        const ItemChargeSpread::TResult spread =
            ItemChargeSpread::Spread(ItemChargeSpread::ByAmount, 12345, 1, rows, 2);
        if (!spread.error.isEmpty()) {
            state.SkipWithError(spread.error.toStdString().c_str());
            break;
        }
        QStringList values;
        for (int i = 0; i < spread.amounts.size(); ++i)
            values << QStringLiteral("('BCA-%1', '1', 1, 'BCH-1', 'BCH-1-C', 'BCH-1-%1', 'ТРАНСПОРТ', 123.45, %2, %3)")
                          .arg(i + 1)
                          .arg(spread.shares[i], 0, 'f', 5)
                          .arg(QString::number(double(spread.amounts[i]) / 100, 'f', 2));
        SqlResult posted;
        try {
            db.ExecScript(QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, "
                                         "DocumentLine_Id, AppliesToDocLine_Id, ItemCharge_Id, UnitCost, QtyToAssign, "
                                         "AmountToAssign) VALUES ") +
                          values.join(QStringLiteral(", ")) + QLatin1Char(';'));
            posted = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                      asDemo({Variant(QStringLiteral("BCH-1")), Variant::Null()}));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        const QString invoice = VarToStr(posted.rows.value(0).value(1).Elements().value(0));
        state.PauseTiming();
        shares = db.Query(QStringLiteral("SELECT COUNT(*) FROM D_PostItemChargeAssigment WHERE PostedDocument_Id = ?1"),
                          {Variant(invoice)})
                     .rows.value(0)
                     .value(0)
                     .ToInt();
        work.reset();
        state.ResumeTiming();
        if (shares != kChargeRows) {
            state.SkipWithError("the invoice was not posted with every share");
            break;
        }
    }
    state.counters["shares"] = shares;
}
BENCHMARK(BM_ChargeSpreadOver1000RowsPosted)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The order BO-1 of the demo order's header with the cement line repeated (two units each, none shipped), its
        // ship-and-invoice buffer BB-1 taking one unit of each line; the orders BS-0 to BS-9 with the open lines of
        // the suggestion. Numbers only go into the script's text.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1';"));
        QString script = QStringLiteral(
            "CREATE TEMP TABLE bh AS SELECT * FROM D_SaleHeader WHERE Id = 'SO-1-0001'; "
            "UPDATE bh SET Id = 'BO-1', DocumentNo = 'ПР90000001'; INSERT INTO D_SaleHeader SELECT * FROM bh; "
            "DROP TABLE bh; "
            "CREATE TEMP TABLE bb AS SELECT * FROM D_SaleOrderBufHeader WHERE Id = 'BUF-1-0'; "
            "UPDATE bb SET Id = 'BB-1', Order_Id = 'BO-1', ToOrderNo = 'ПР90000001', Operation = 4, "
            "DocumentNo = 'БФ90000001'; INSERT INTO D_SaleOrderBufHeader SELECT * FROM bb; DROP TABLE bb; ");
        script += copiedRows(db, QStringLiteral("D_SaleLine"), QStringLiteral("SOL-1-0001"), kBufferLines,
                             {{QStringLiteral("Id"), QStringLiteral("'BOL-' || n.i")},
                              {QStringLiteral("Master_Id"), QStringLiteral("'BO-1'")},
                              {QStringLiteral("Line_No"), QStringLiteral("n.i")},
                              {QStringLiteral("Quantity"), QStringLiteral("2")},
                              {QStringLiteral("ShippedQty"), QStringLiteral("0")},
                              {QStringLiteral("QtyToShip"), QStringLiteral("2")}});
        script += copiedRows(db, QStringLiteral("D_SaleOrderBufLine"), QStringLiteral("BUF-1-0-1"), kBufferLines,
                             {{QStringLiteral("Id"), QStringLiteral("'BBL-' || n.i")},
                              {QStringLiteral("Master_Id"), QStringLiteral("'BB-1'")},
                              {QStringLiteral("Line_No"), QStringLiteral("n.i")},
                              {QStringLiteral("OrderLine_Id"), QStringLiteral("'BOL-' || n.i")},
                              {QStringLiteral("Quantity"), QStringLiteral("1")},
                              {QStringLiteral("Quantity_Base"), QStringLiteral("1")}});
        // The suggestion's orders: the demo order's header ten times, its cement line spread over them.
        script += copiedRows(db, QStringLiteral("D_SaleHeader"), QStringLiteral("SO-1-0001"), 10,
                             {{QStringLiteral("Id"), QStringLiteral("'BS-' || n.i")},
                              {QStringLiteral("DocumentNo"), QStringLiteral("'ПР910000' || printf('%02d', n.i)")}});
        script += copiedRows(db, QStringLiteral("D_SaleLine"), QStringLiteral("SOL-1-0001"), kOpenLines,
                             {{QStringLiteral("Id"), QStringLiteral("'BSL-' || n.i")},
                              {QStringLiteral("Master_Id"), QStringLiteral("'BS-' || (1 + n.i % 10)")},
                              {QStringLiteral("Line_No"), QStringLiteral("n.i")},
                              {QStringLiteral("ShippedQty"), QStringLiteral("0")},
                              {QStringLiteral("QtyToShip"), QStringLiteral("1 + n.i % 5")}});
        db.ExecScript(script);
        work.Commit();
    }
    {
        // An invoice of 1,000 cement lines to customer 5, posted, and the credit memo BCM-1 taking every line back.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        auto document = [&db](const QString &id, int kind, const QString &invoice) {
            db.ExecScript(
                QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, "
                               "DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, "
                               "Currency_Id, C_User_Id, DocSubType_Id, AppliesToDoc_Id) VALUES ('%1', '1', %2, '1', "
                               "'%1', '20240610', 0, '5', 'БАНКА', 0, 0, 'BGN', 'DEMO', '%3', %4); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %5) "
                               "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                               "Quantity, UnitPrice, UnitPrice_LCY, VATPercent) SELECT '%1-' || i, '1', '%1', i, 1, "
                               "'A-1001', 'A-1001', 1, 9.6, 9.6, 20 FROM n;")
                    .arg(id)
                    .arg(kind)
                    .arg(kind == 3 ? QStringLiteral("102") : QStringLiteral("101"),
                         invoice.isEmpty() ? QStringLiteral("NULL") : "'" + invoice + "'")
                    .arg(kMemoLines));
        };
        {
            SqlUnitOfWork work(db);
            document(QStringLiteral("BI-1"), 2, QString());
            const SqlResult posted = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                                      asDemo({Variant(QStringLiteral("BI-1")), Variant::Null()}));
            g_invoice = VarToStr(posted.rows.value(0).value(1).Elements().value(0));
            work.Commit();
        }
        if (g_invoice.isEmpty()) return 1;
        SqlUnitOfWork work(db);
        document(QStringLiteral("BCM-1"), 3, g_invoice);
        // The invoice BCH-1 of the charge: 1,000 cement lines and the transport of 123.45 to spread over them.
        document(QStringLiteral("BCH-1"), 2, QString());
        db.ExecScript(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                     "Description, Quantity, UnitPrice, UnitPrice_LCY, VATPercent) VALUES ('BCH-1-C', "
                                     "'1', 'BCH-1', %1, 4, 'ТРАНСПОРТ', 'Транспорт', 1, 123.45, 123.45, 20);")
                          .arg(kMemoLines + 1));
        work.Commit();
    }
    g_server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
