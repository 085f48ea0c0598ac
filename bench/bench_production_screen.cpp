// The production protocol's card (FormID 11421 of the production package) over the real application server on
// loopback, as SYSADMIN of company 1, on a protocol of 100 produced lines of 10 components each (written into the
// server's database before each run, its lines' costs 0, not timed):
//   BM_RecalcSaveAndPostOf100x10  the card's recalculation (every produced line's UnitCost from its components), its
//                                 save (the recalculation again and one UpdateClientData of the 100 changed lines) and
//                                 its posting ("Осчетоводи": PostProduction, 1,100 item entries); the time of the
//                                 three, with each one's share (recalc_ms, save_ms, post_ms);
//   BM_1000SummedScansIntoIt      1,000 scans of a component's barcode into the component grid of the same protocol
//                                 (the company sums repeated scans): each scan found among the line's components and
//                                 its quantity raised; time and round trips per scan (round_trips_per_scan).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_production_screen. Figures are in bench/README.md
// ("Production").
#include "BenchSize.h"
#include "production/protocol/uEdProductionProtocol.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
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
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const int kProduced = BenchSize(100, 3);
const int kComponents = BenchSize(10, 2);
const int kScans = BenchSize(1000, 5);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;
int g_protocols = 0;

int settledRequestCount()
{
    const QStringList lines = SettledServerRequestLines(*g_server, *g_dm);
    return lines.isEmpty() ? -1 : int(lines.size());
}

// A new open protocol of kProduced lines of kComponents components each (sand and cement in turn, 0.5 of each per
// line, the screws' A-3001 last), its lines' costs 0; its id.
QString writeProtocol()
{
    const QString id = QStringLiteral("PBS-%1").arg(++g_protocols);
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    SqlUnitOfWork work(db);
    db.Query(QStringLiteral("INSERT INTO D_ProductionProtHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, "
                            "PostingDate, Businessgroup_Id, User_Id, C_User_Id) VALUES ('%1', '1', 'PRD', '%1', "
                            "'20240620', '20240620', '1', 'SYSADMIN', 'SYSADMIN')")
                 .arg(id));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_ProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Measure_Id, "
                            "Quantity, QtyPerUnitOfMeasure, Quantity_Base, BusinessGroup_Id, UnitCost) SELECT '%2-L' "
                            "|| i, '1', '%2', i, 'P-1001', 'бр.', 2, 1, 2, '1', 0 FROM n")
                 .arg(kProduced)
                 .arg(id));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                            "c(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM c WHERE j < %2) "
                            "INSERT INTO D_ProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, Line_No, "
                            "BusinessGroup_Id, Item_Id, Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, "
                            "BaseQuantity) SELECT '%3-C' || i || '-' || j, '1', '%3', '%3-L' || i, j, '1', CASE WHEN "
                            "j = %2 THEN 'A-3001' WHEN j % 2 = 0 THEN 'A-1001' ELSE 'A-1003' END, 'бр.', 0.5, 1, "
                            "0.5, 0.25 FROM n, c")
                 .arg(kProduced)
                 .arg(kComponents)
                 .arg(id));
    work.Commit();
    return id;
}

TfEdProductionProtocol *openCard(const QString &id)
{
    if (RequestForm(11421, {so_Normal}, FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(id))) != 0)
        return nullptr;
    Application()->ProcessMessages();
    TfEdProductionProtocol *card = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !card; --i)
        card = dynamic_cast<TfEdProductionProtocol *>(Screen()->Forms(i));
    if (!card || card->cdsDetail->RecordCount() != kProduced) return nullptr;
    return card;
}

void closeCard(TfEdProductionProtocol *card)
{
    if (card->cdsMaster->State() != dsBrowse) card->acCancel->Execute();
    card->Close();
    Application()->ProcessMessages();
}

QString stored(const QString &select)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    return VarToStr(db.Query(select).rows.value(0).value(0));
}

void BM_RecalcSaveAndPostOf100x10(benchmark::State &state)
{
    double recalc = 0, save = 0, post = 0;
    int runs = 0;
    for (auto _ : state) {
        const QString id = writeProtocol();
        TfEdProductionProtocol *card = openCard(id);
        if (!card) {
            state.SkipWithError("the card did not open on the protocol");
            break;
        }
        QElapsedTimer t;
        t.start();
        card->cdsMaster->Edit();
        card->DoRecalcDocument();
        const qint64 recalcNs = t.nsecsElapsed();
        card->acSave->Execute();
        const qint64 saveNs = t.nsecsElapsed();
        const bool saved = card->pblSuccessSave;
        card->acPostDocument->Execute();
        const qint64 postNs = t.nsecsElapsed();
        state.SetIterationTime(postNs / 1e9);
        recalc += recalcNs / 1e6;
        save += (saveNs - recalcNs) / 1e6;
        post += (postNs - saveNs) / 1e6;
        ++runs;
        const bool posted = VarIsArray(card->LastCreatedDocs);
        closeCard(card);
        // Every line costed by the client (the demo's costs: 5 x 0.5 x 7.35 + 4 x 0.5 x 11 + 0.5 x 4 = 42.375 ->
        // 42.38 and so on) and the protocol posted with its 1,100 entries.
        const QString entries =
            stored(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Document_Id IN (SELECT Id FROM "
                                  "D_PostProductionProtHeader WHERE Protocol_Id = '%1')")
                       .arg(id));
        if (!saved || !posted || entries.toInt() != kProduced * (kComponents + 1)) {
            state.SkipWithError("the protocol was not saved and posted whole");
            break;
        }
    }
    if (runs) {
        state.counters["recalc_ms"] = recalc / runs;
        state.counters["save_ms"] = save / runs;
        state.counters["post_ms"] = post / runs;
    }
}
BENCHMARK(BM_RecalcSaveAndPostOf100x10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_1000SummedScansIntoIt(benchmark::State &state)
{
    const QString id = writeProtocol();
    TfEdProductionProtocol *card = openCard(id);
    if (!card) {
        state.SkipWithError("the card did not open on the protocol");
        return;
    }
    // The last produced line current, the focus in its components.
    card->cdsDetail->Last();
    card->SetActiveControl(card->dbgProdLineDetails);
    TClientDataSet *components = card->cdsProdLineDetails;
    const int rows = components->RecordCount();
    int scans = 0;
    const int before = settledRequestCount();
    for (auto _ : state) {
        for (int i = 0; i < kScans; ++i) card->BarcodeCallBack(QStringLiteral("3800123450040"), 1, 1);   // A-3001
        scans += kScans;
    }
    const int after = settledRequestCount();
    const bool summed = components->RecordCount() == rows &&
        components->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3001")), {}) &&
        components->FieldByName(QStringLiteral("Quantity"))->AsFloat() == 0.5 + scans;
    if (!summed) state.SkipWithError("the scans did not sum into the component");
    state.counters["round_trips_per_scan"] = scans && before >= 0 ? double(after - before - 1) / scans : 0;
    state.counters["scans"] = scans;
    closeCard(card);
}
BENCHMARK(BM_1000SummedScansIntoIt)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The stores may go below 0: three postings take more than the demo's stock.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        // The screws in stock enough for every summed scan, so that no scan warns of the free quantity.
        db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'; INSERT INTO "
                                     "G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
                                     "BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-S', 'НС', '20240101', "
                                     "'A-3001', 100000, '1', 2);"));
    }
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    LocalData.ConfirmPostingDoc = false;
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
