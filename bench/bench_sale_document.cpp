// The sale document card (FormID 10111 of the sales package) over the real application server on loopback, as the
// user DEMO:
//   BM_SaveDocumentOf1000Lines  a new document with 1,000 lines typed (not timed) and saved: the time of the save
//                               (one UpdateClientData, applied in one transaction) and its round trips
//                               (round_trips_per_save, from the server's request log);
//   BM_ScrollMasterWithDetails  the card over 200 documents of 20 lines each, moving to the next document (its
//                               lines loaded as it becomes current): the time per move and the round trips per
//                               record (round_trips_per_record).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_sale_document. Figures are in bench/README.md ("Sale document").
#include "BenchSize.h"
#include "sales/documents/uEdSale.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

namespace {
constexpr int kLines = 1000;
constexpr int kDocuments = 200;
constexpr int kLinesPerDocument = 20;
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

// The number of request lines once the log has caught up (the marker counted too); -1 when it never shows.
int settledRequestCount()
{
    const QStringList lines = SettledServerRequestLines(*g_server, *g_dm);
    return lines.isEmpty() ? -1 : int(lines.size());
}

TfEdSale *openCard()
{
    RequestForm(10111, {so_Normal});
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *card = dynamic_cast<TfEdSale *>(Screen()->Forms(i))) return card;
    return nullptr;
}

void closeCard(TfEdSale *card)
{
    card->Close();
    Application()->ProcessMessages();
}

void BM_SaveDocumentOf1000Lines(benchmark::State &state)
{
    TfEdSale *card = openCard();
    if (!card) {
        state.SkipWithError("the card did not open");
        return;
    }
    int saves = 0, trips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        card->acInsertRecord->Execute();
        card->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("1"));
        for (int i = 0; i < kLines; ++i) {
            TClientDataSet *lines = card->cdsDetail;
            lines->Append();
            // An item of the demo data (a typed code is looked up as the user's would be).
            lines->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1001"));
            lines->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Ред %1").arg(i));
            lines->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1 + i % 7);
            lines->FieldByName(QStringLiteral("UnitPrice_LCY"))->SetAsFloat(2.5 + i % 11);
            lines->Post();
        }
        const int before = settledRequestCount();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        card->acSave->Execute();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        const int after = settledRequestCount();
        if (!card->pblSuccessSave || before < 0 || after < 0) {
            state.SkipWithError("the document was not saved");
            break;
        }
        trips += after - before - 1;   // less the marker
        ++saves;
        state.ResumeTiming();
    }
    state.counters["round_trips_per_save"] = saves ? double(trips) / saves : 0;
    closeCard(card);
}
BENCHMARK(BM_SaveDocumentOf1000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_ScrollMasterWithDetails(benchmark::State &state)
{
    TfEdSale *card = openCard();
    if (!card) {
        state.SkipWithError("the card did not open");
        return;
    }
    TClientDataSet *m = card->cdsMaster;
    int moves = 0;
    const int before = settledRequestCount();
    for (auto _ : state) {
        if (m->Eof()) {
            state.PauseTiming();
            m->First();
            state.ResumeTiming();
        }
        m->Next();
        if (!m->Eof() && m->FieldByName(QStringLiteral("Id"))->AsString().startsWith(QLatin1String("B-")) &&
            card->cdsDetail->RecordCount() != kLinesPerDocument) {
            state.SkipWithError("a document's lines did not load");
            break;
        }
        ++moves;
    }
    const int after = settledRequestCount();
    state.counters["round_trips_per_record"] = moves && before >= 0 ? double(after - before - 1) / moves : 0;
    closeCard(card);
}
BENCHMARK(BM_ScrollMasterWithDetails)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(150));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The documents to scroll through, each with its lines.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                                     "DocumentDate, Contragent_Id) SELECT 'B-' || i, '1', '1', 'SAL', 'Б' || "
                                     "substr('00000000' || i, -8), '20240701', '1' FROM n")
                          .arg(kDocuments));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Quantity, "
                                     "UnitPrice_LCY, TotalValue_LCY) SELECT 'BL-' || i, '1', 'B-' || (1 + i / %2), "
                                     "1 + i % %2, 'A-1001', 1, 9.6, 9.6 FROM n")
                          .arg(kDocuments * kLinesPerDocument - 1)
                          .arg(kLinesPerDocument));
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
