// The item journal (FormID 790, inventory package) over the real application server on loopback, on a batch of
// 200,000 lines made by the large-journal script (inventory/journals/demo/ItemJournal200k.sql) in one transaction
// before the server starts, as SYSADMIN.
//   BM_OpenJournalFirstRows: the journal opened on the large batch until its first rows are on screen (the first
//     packet of 64).
//   BM_FetchAllRowsResponsive/<rows>: the rest of the batch read packet by packet with the event loop running
//     between packets (FetchRemainingRecords, packets of 500 and 2,000 rows). Counters: rows, and the longest time
//     one packet kept the event loop waiting (longest_stall_ms).
//   BM_FooterOverAllRows: a footer total (SUM of Amount) made over the 200,000 rows read and its value read.
//   BM_SortByColumnTitle: a click on a column title sorts the 200,000 rows on the client (Quantity, then Amount).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_journal. Figures are in bench/README.md ("Journals").
#include "BenchSize.h"
#include "inventory/journals/uItemJournal.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const int kLines = BenchSize(200000, 2000);
TDM *g_dm = nullptr;

// The journal opened on the large batch (the user's last batch in the settings).
TfItemJournal *openJournal()
{
    TStringList list;
    list.Add(QStringLiteral("ctrlBatch_Id=IJB-1-BIG"));
    SaveNodeToXml(g_dm->xmlSettings(), QStringLiteral("Form_Id790"), list, false);
    RequestForm(790, {so_Normal});
    return FindOpenScreen<TfItemJournal>();
}

void closeJournal(TfItemJournal *j)
{
    if (j) j->Close();
    Application()->ProcessMessages();
}

// The journal with every row of the large batch read.
TfItemJournal *openAllRead()
{
    TfItemJournal *j = openJournal();
    if (j && !j->FetchRemainingRecords(2000)) return nullptr;
    return j;
}

void BM_OpenJournalFirstRows(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfItemJournal *j = openJournal();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        if (!j || j->cdsMaster->RecordCount() != 64) {
            state.SkipWithError("the journal did not open on its first packet");
            break;
        }
        closeJournal(j);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenJournalFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_FetchAllRowsResponsive(benchmark::State &state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TfItemJournal *j = openJournal();
        if (!j) {
            state.SkipWithError("the journal did not open");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool all = j->FetchRemainingRecords(int(state.range(0)));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        longest = qMax(longest, j->LongestFetchStall());
        if (!all || j->cdsMaster->RecordCount() != kLines) {
            state.SkipWithError("not every row was read");
            break;
        }
        closeJournal(j);
        state.ResumeTiming();
    }
    state.counters["rows"] = kLines;
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_FetchAllRowsResponsive)
    ->Arg(500)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void BM_FooterOverAllRows(benchmark::State &state)
{
    TfItemJournal *j = openAllRead();
    if (!j) {
        state.SkipWithError("the journal did not read its rows");
        return;
    }
    TClientDataSet *ds = j->cdsMaster;
    double sum = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TAggregate *agg = ds->Aggregates().Add();
        agg->SetAggregateName(QStringLiteral("aggAmount"));
        agg->SetExpression(QStringLiteral("SUM(Amount)"));
        agg->SetActive(true);
        ds->SetAggregatesActive(true);
        sum = agg->Value().ToDouble();
        j->dbgMaster->SetFooterValue(QStringLiteral("Amount"), QString::number(sum, 'f', 2));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        ds->Aggregates().Clear();
    }
    state.counters["sum"] = sum;
    closeJournal(j);
}
BENCHMARK(BM_FooterOverAllRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_SortByColumnTitle(benchmark::State &state)
{
    TfItemJournal *j = openAllRead();
    if (!j) {
        state.SkipWithError("the journal did not read its rows");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const QString field = n++ % 2 ? QStringLiteral("Amount") : QStringLiteral("Quantity");
        QElapsedTimer t;
        t.start();
        j->GridTitleButtonClick(j->dbgMaster, field);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (j->cdsMaster->IndexFieldNames() != field) {
            state.SkipWithError("the rows were not sorted");
            break;
        }
    }
    closeJournal(j);
}
BENCHMARK(BM_SortByColumnTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        QFile script(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/journals/demo/ItemJournal200k.sql"));
        if (!script.open(QIODevice::ReadOnly)) return 1;
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        QString text = QString::fromUtf8(script.readAll());
        // The smoke run's journal is smaller: the script's count of lines replaced.
        text.replace(QStringLiteral("WHERE i < 200000"), QStringLiteral("WHERE i < %1").arg(kLines));
        db.ExecScript(text);
        work.Commit();
    }
    server.Start();

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) FreeComponentNow(Screen()->Forms(i));
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
