// A service order of 1,000 lines (500 parts, 500 labour lines, in 20 line groups) on an in-memory demo database, run
// in a unit of work rolled back after it (the order inserted first, not timed):
//   BM_ServiceOrderOf1000Lines  recalc: the server's recalculation after a save (srv_RecalcDocument_2: the groups'
//                               totals spread, every line, the totals from the VAT groups); stock: the parts'
//                               stock read by store as the card's availability check reads it (G_LItemEntry_0
//                               level 3); transfer: the needed-parts transfer of the 500 part lines
//                               (usp_CallTransferForNeededQty, each line short of its whole quantity); post:
//                               srv_PostServiceOrder with an invoice paid by three payments (kind 0: cash, card,
//                               bank); annul: srv_AnnulServiceOrder.
//   BM_VehiclesAndPostedOrdersListed  50,000 vehicles (the service items' list, 2210) and 10,000 posted orders (the
//                               posted orders' list, 10490) of one company read whole by their screens' queries.
// Counters: the milliseconds of each step and the lines recalculated (the rows read).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_service_orders.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(1000, 20);
const int kGroups = BenchSize(20, 2);

Database &serviceDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

// The order of company 1's customer 3: odd lines a part (the demo item A-1001), even ones labour (the demo service
// У000001), every line in a group; each group wanted at 90 % of its lines.
void insertOrder(Database &db)
{
    // The parts may leave more than the store holds.
    db.Query(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'"));
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                            "DocumentDate, Contragent_Id, InvToContragent_Id, PayMethod_Id, DocSubType_Id, "
                            "ServiceOrderType_Id, Currency_Id, CurrencyFactor) VALUES ('BSO', '1', '1', 'SO1', "
                            "'BSO-1', '20240320', '3', '3', 'В БРОЙ', '130', 'РЕМ', 'BGN', 1)"));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                            "Measure_Id, Quantity, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, "
                            "OriginalPrice, VATPercent, VATProdPostGroup_Id, BusinessGroup_Id, LinesDscr_id) "
                            "SELECT 'BSL-' || i, '1', 'BSO', i, CASE WHEN i % 2 = 1 THEN 1 ELSE 3 END, "
                            "CASE WHEN i % 2 = 1 THEN 'A-1001' ELSE 'У000001' END, 'Ред ' || i, 'бр.', 1 + i % 3, 1 + "
                            "i % 3, 0, 'BGN', 3.35 + (i % 7), "
                            "3.35 + (i % 7), 20, 'ДДС20', '1', 'BSG-' || (i % %2) FROM n")
                 .arg(kLines)
                 .arg(kGroups));
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, TotalCost) "
                            "SELECT LinesDscr_id, '1', 'BSO', round(sum(Quantity * UnitPrice) * 0.9, 2) FROM "
                            "D_ServiceOrderLine WHERE Master_Id = 'BSO' GROUP BY LinesDscr_id"));
}

QList<Variant> call(const char *order, QList<Variant> rest)
{
    QList<Variant> a{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                     Variant(QStringLiteral("bench")), Variant(QString::fromLatin1(order))};
    return a + rest;
}

void BM_ServiceOrderOf1000Lines(benchmark::State &state)
{
    Database &db = serviceDatabase();
    double recalc = 0, stock = 0, transfer = 0, post = 0, annul = 0;
    int lines = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        insertOrder(db);
        QElapsedTimer t;
        t.start();
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_2"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("BSO"))});
        const double recalculated = t.nsecsElapsed() / 1e6;
        for (const QList<Variant> &r :
             db.Query(QStringLiteral("SELECT Code, BusinessGroup_Id FROM D_ServiceOrderLine WHERE Master_Id = 'BSO' "
                                     "AND Type = 1 ORDER BY Line_No"))
                 .rows)
            db.Query(QStringLiteral("SELECT sQuantity FROM G_LItemEntry_0 WHERE SLevel = 3 AND fComp_Id = '1' AND "
                                    "fItem_Id = ?1 AND fBusinessGroup_Id = ?2"),
                     {r[0], r[1]});
        const double checked = t.nsecsElapsed() / 1e6;
        db.Query(QStringLiteral("UPDATE D_ServiceOrderLine SET _CalculatedQty = Quantity_Base WHERE Master_Id = 'BSO' "
                                "AND Type = 1"));
        // Three payments of the invoice: a third in cash, a third by card, the rest by bank.
        const qint64 total =
            qRound64(db.Query(QStringLiteral("SELECT TotalVAT_LCY FROM D_ServiceOrderHeader WHERE Id = 'BSO'"))
                         .rows.value(0)
                         .value(0)
                         .ToDouble() *
                     100);
        const qint64 third = total / 3;
        const Variant split =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(third / 100.0), Variant(1), Variant(0)}),
                        VarArrayOf({Variant(QStringLiteral("КАРТА")), Variant(third / 100.0), Variant(0), Variant(1)}),
                        VarArrayOf({Variant(QStringLiteral("БАНКА")), Variant((total - 2 * third) / 100.0), Variant(0),
                                    Variant(3)})});
        QElapsedTimer u;
        u.start();
        const SqlResult moved = db.CallProcedure(QStringLiteral("usp_CallTransferForNeededQty"),
                                                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("3")),
                                                  Variant(QStringLiteral("2")), Variant(QStringLiteral("1")),
                                                  Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("BSO"))});
        const double transferredIn = u.nsecsElapsed() / 1e6;
        if (moved.rows.value(0).value(1).ToInt() != 0) {
            state.SkipWithError(qPrintable(VarToStr(moved.rows.value(0).value(2))));
            break;
        }
        const SqlResult posted =
            db.CallProcedure(QStringLiteral("srv_PostServiceOrder"), call("BSO", {Variant(0), split}));
        const double postedIn = u.nsecsElapsed() / 1e6;
        db.CallProcedure(QStringLiteral("srv_AnnulServiceOrder"),
                         call("BSO", {Variant(QStringLiteral("bench")), Variant(QStringLiteral("20240320"))}));
        const double annulledIn = u.nsecsElapsed() / 1e6;
        state.SetIterationTime((checked + annulledIn) / 1e3);
        recalc = recalculated;
        stock = checked - recalculated;
        transfer = transferredIn;
        post = postedIn - transferredIn;
        annul = annulledIn - postedIn;
        lines = db.Query(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderLine WHERE Master_Id = 'BSO'"))
                    .rows.value(0)
                    .value(0)
                    .ToInt();
        work.reset();
        if (posted.rows.isEmpty()) {
            state.SkipWithError("the order was not posted");
            break;
        }
    }
    if (lines != kLines) state.SkipWithError("not every line was posted");
    state.counters["recalc_ms"] = recalc;
    state.counters["stock_ms"] = stock;
    state.counters["transfer_ms"] = transfer;
    state.counters["post_ms"] = post;
    state.counters["annul_ms"] = annul;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ServiceOrderOf1000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

const int kVehicles = BenchSize(50000, 50);
const int kPostedOrders = BenchSize(10000, 10);

// The screen's list query of company 1, read whole.
int listed(Database &db, int form)
{
    const QString sql = VarToStr(
        db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Form_Id = ?1 AND Ds_Index = 0"), {Variant(form)})
            .rows.value(0)
            .value(0));
    SqlParams params;
    params.add(QStringLiteral("Comp_Id"), Variant(QStringLiteral("1")));
    return int(db.Execute(sql, params).rows.size());
}

void BM_VehiclesAndPostedOrdersListed(benchmark::State &state)
{
    Database &db = serviceDatabase();
    double vehicles = 0, orders = 0;
    int rows = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        db.Query(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO N_SrvItem (Id, Comp_Id, Description, Make_Id, Model_Id, SerialNo, "
                           "RegistrationNo, CounterValue, Contragent_Id, C_User_Id, C_Datetime) SELECT 'BV-' || i, "
                           "'1', 'Автомобил ' || i, (SELECT Make_Id FROM N_SrvItem WHERE Comp_Id = '1' LIMIT 1), "
                           "(SELECT Model_Id FROM N_SrvItem WHERE Comp_Id = '1' LIMIT 1), 'VIN' || i, 'CA' || i, "
                           "i, '3', 'SYSADMIN', '20240320' FROM n")
                .arg(kVehicles));
        db.Query(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO D_PostServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, "
                           "OrderNo, DocumentDate, PostingDate, PostKind, Contragent_Id, InvToContragent_Id, "
                           "SrvItem_Id, TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) "
                           "SELECT 'BPO-' || i, '1', '1', 'П' || i, 'СП' || i, '20240320', '20240320', i % 3, '3', "
                           "'3', 'BV-' || (1 + i % %2), 100, 20, 120, 100, 20, 120 FROM n")
                .arg(kPostedOrders)
                .arg(kVehicles));
        QElapsedTimer t;
        t.start();
        rows = listed(db, 2210);
        vehicles = t.nsecsElapsed() / 1e6;
        rows += listed(db, 10490);
        orders = t.nsecsElapsed() / 1e6 - vehicles;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        work.reset();
    }
    if (rows < kVehicles + kPostedOrders) state.SkipWithError("not every row was listed");
    state.counters["vehicles_ms"] = vehicles;
    state.counters["posted_orders_ms"] = orders;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_VehiclesAndPostedOrdersListed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
