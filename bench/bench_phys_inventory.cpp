// The physical inventory journal (FormID 641 of the inventory package) over the real application server on loopback,
// as SYSADMIN of company 1, on its demo batch grown to 10,000 lines with book quantities (written into the server's
// database before the client logs in, not timed):
//   BM_Open10000LinesWithBookQuantities  the journal opened from its FormID until its 10,000 lines are read whole
//                                        (a count is read whole), the batch total shown;
//   BM_1000SummedScansIntoIt             1,000 scans of the screws' barcode (the company sums repeated scans) into
//                                        their line, the last of the batch: each scan found among the 10,000 lines
//                                        and its counted quantity raised; time and round trips per scan.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_phys_inventory. Figures are in bench/README.md ("Transfers").
#include "BenchSize.h"
#include "inventory/journals/uPhysInventoryJournal.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const int kLines = BenchSize(10000, 20);
const int kScans = BenchSize(1000, 5);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

int settledRequestCount()
{
    const QStringList lines = SettledServerRequestLines(*g_server, *g_dm);
    return lines.isEmpty() ? -1 : int(lines.size());
}

TfPhysInventoryJournal *openJournal()
{
    if (RequestForm(641, {so_Normal}, Variant::Null()) != 0) return nullptr;
    Application()->ProcessMessages();
    TfPhysInventoryJournal *j = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !j; --i)
        j = dynamic_cast<TfPhysInventoryJournal *>(Screen()->Forms(i));
    return j;
}

void closeJournal(TfPhysInventoryJournal *j)
{
    // The scans' counts are not kept: the next run starts from the same batch.
    if (j->cdsMaster->State() != dsBrowse) j->cdsMaster->Cancel();
    j->cdsMaster->CancelUpdates();
    j->Close();
    Application()->ProcessMessages();
}

void BM_Open10000LinesWithBookQuantities(benchmark::State &state)
{
    int lines = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfPhysInventoryJournal *j = openJournal();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!j) {
            state.SkipWithError("the journal did not open");
            break;
        }
        lines = j->cdsMaster->RecordCount();
        closeJournal(j);
    }
    if (lines != kLines + 2) state.SkipWithError("the journal did not read its lines whole");
    state.counters["lines"] = lines;
}
BENCHMARK(BM_Open10000LinesWithBookQuantities)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void BM_1000SummedScansIntoIt(benchmark::State &state)
{
    TfPhysInventoryJournal *j = openJournal();
    if (!j || j->cdsMaster->RecordCount() != kLines + 2) {
        state.SkipWithError("the journal did not open on its lines");
        return;
    }
    j->SetActiveControl(j->dbgMaster);
    const int rows = j->cdsMaster->RecordCount();
    int scans = 0;
    const int before = settledRequestCount();
    for (auto _ : state) {
        for (int i = 0; i < kScans; ++i) j->BarcodeCallBack(QStringLiteral("3800123450040"), 1, 1);   // A-3001
        scans += kScans;
    }
    const int after = settledRequestCount();
    const bool summed = j->cdsMaster->RecordCount() == rows &&
        j->cdsMaster->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3001")), {}) &&
        j->cdsMaster->FieldByName(QStringLiteral("Qty_Phys_Inventory"))->AsFloat() == 7 + scans;
    if (!summed) state.SkipWithError("the scans did not sum into the screws' line");
    state.counters["round_trips_per_scan"] = scans && before >= 0 ? double(after - before - 1) / scans : 0;
    state.counters["scans"] = scans;
    closeJournal(j);
}
BENCHMARK(BM_1000SummedScansIntoIt)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The demo count grows by kLines lines over company 1's items, each with its book quantity and a count, the
        // screws (A-3001, counted 7) last.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.Query(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                     "items AS (SELECT Id, row_number() OVER (ORDER BY Id) - 1 AS k, count(*) OVER () AS c FROM "
                     "N_Item WHERE Comp_Id = '1' AND Id <> 'A-3001') "
                     "INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, "
                     "EntryType, Item_Id, Description, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, Quantity_Base, "
                     "InvoicedQuantity, UnitAmount, Amount, UnitCost, BusinessGroup_Id, Qty_Calculated, "
                     "Qty_Phys_Inventory, Gen_Bus_PostingGroup, C_User_Id) SELECT 'IJL-B-' || i, '1', 'IJB-1-04', "
                     "100 + i, '20240628', 'ФИ00000001', CASE WHEN i = %1 THEN 2 ELSE 3 END, CASE WHEN i = %1 THEN "
                     "'A-3001' ELSE (SELECT Id FROM items WHERE k = i % c) END, 'Бройка', 'IJF', 'IJFP', CASE WHEN i "
                     "= %1 THEN 7 ELSE -1 END, 1, CASE WHEN i = %1 THEN 7 ELSE -1 END, CASE WHEN i = %1 THEN 7 ELSE "
                     "-1 END, 1, CASE WHEN i = %1 THEN 7 ELSE -1 END, 0, '1', CASE WHEN i = %1 THEN 0 ELSE 5 END, "
                     "CASE WHEN i = %1 THEN 7 ELSE 4 END, 'ВЪТР', 'SYSADMIN' FROM n")
                     .arg(kLines));
        work.Commit();
    }
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
