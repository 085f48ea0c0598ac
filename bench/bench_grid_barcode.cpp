// Barcode entry into the stock-keeping units' grid (FormID 2080 of the nomenclatures package) over the real
// application server on loopback, as the user DEMO of company 1 (which adds a repeated scan to the item's line), with
// 1,000 more lines in the grid (all fetched before timing):
//   BM_ScanAddsToTheItemsLine  an item barcode whose line the grid holds (near its end): the cross-reference, the
//                              company's summing setting, the line found among the 1,000 and its quantity raised;
//                              time and round trips per scan (round_trips_per_scan, from the server's request log);
//   BM_ScanAddsANewLine        an item code with no line yet: a line appended and filled through the item's selector;
//                              the grid grows by one line per scan.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_grid_barcode. Figures are in bench/README.md ("Grid barcode
// entry").
#include "BenchSize.h"
#include "nomenclatures/units/uEdStockKeepingUnit.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int kLines = 1000;
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

int settledRequestCount()
{
    const QStringList lines = SettledServerRequestLines(*g_server, *g_dm);
    return lines.isEmpty() ? -1 : int(lines.size());
}

// The screen with every line fetched and the grid in focus.
TfEdStockKeepingUnit *openGrid()
{
    RequestForm(2080, {so_Normal});
    TfEdStockKeepingUnit *screen = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !screen; --i)
        screen = dynamic_cast<TfEdStockKeepingUnit *>(Screen()->Forms(i));
    if (!screen) return nullptr;
    screen->cdsMaster->Last();
    screen->cdsMaster->First();
    screen->SetActiveControl(screen->dbgMaster);
    return screen->cdsMaster->RecordCount() >= kLines ? screen : nullptr;
}

void closeGrid(TfEdStockKeepingUnit *screen)
{
    screen->acCancel->Execute();
    screen->Close();
    Application()->ProcessMessages();
}

void BM_ScanAddsToTheItemsLine(benchmark::State &state)
{
    TfEdStockKeepingUnit *screen = openGrid();
    if (!screen) {
        state.SkipWithError("the grid did not open with its lines");
        return;
    }
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    int scans = 0;
    const int before = settledRequestCount();
    for (auto _ : state) {
        screen->BarcodeCallBack(QStringLiteral("3800123450019"), 1, 1);   // A-1001
        ++scans;
    }
    const int after = settledRequestCount();
    if (m->RecordCount() != rows || m->FieldByName(QStringLiteral("Item_Id"))->AsString() != QLatin1String("A-1001"))
        state.SkipWithError("the scans did not add to the item's line");
    state.counters["round_trips_per_scan"] = scans && before >= 0 ? double(after - before - 1) / scans : 0;
    state.counters["lines"] = rows;
    closeGrid(screen);
}
BENCHMARK(BM_ScanAddsToTheItemsLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

void BM_ScanAddsANewLine(benchmark::State &state)
{
    TfEdStockKeepingUnit *screen = openGrid();
    if (!screen) {
        state.SkipWithError("the grid did not open with its lines");
        return;
    }
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    int scans = 0;
    const int before = settledRequestCount();
    for (auto _ : state) {
        state.PauseTiming();
        // Another company's setting is not read here: each scan is of an item without a line, so it adds one.
        const QString code = scans % 2 ? QStringLiteral("A-3002") : QStringLiteral("A-2002");
        state.ResumeTiming();
        screen->BarcodeCallBack(code, 1, 1);
        state.PauseTiming();
        // The line is dropped again (not timed), so the next scan of the item adds a line too.
        m->Delete();
        m->CancelUpdates();
        state.ResumeTiming();
        ++scans;
    }
    const int after = settledRequestCount();
    if (m->RecordCount() != rows) state.SkipWithError("the scans left lines behind");
    state.counters["round_trips_per_scan"] = scans && before >= 0 ? double(after - before - 1) / scans : 0;
    closeGrid(screen);
}
BENCHMARK(BM_ScanAddsANewLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(100));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // 1,000 more lines of business group 1, ahead of the item's line of group 2 in the grid's order.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO R_StockKeepingUnits (Id, Comp_Id, BusinessGroup_Id, Item_Id, "
                                     "Quantity, MinQuantity, Shelf) SELECT 'BSKU-' || i, '1', '1', 'B-' || "
                                     "substr('0000' || i, -4), i % 50, 5, 'R-' || (i % 40) FROM n")
                          .arg(kLines));
        work.Commit();
    }
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "DEMO", "demo");
    if (!client.DM()) return 1;
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
