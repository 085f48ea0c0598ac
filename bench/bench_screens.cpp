// Opening and closing a list screen over the real application server on loopback: the contragent list (FormID
// 410) of the nomenclatures package through RequestForm, as the user DEMO, over a table of 1,000,000 contragents
// of the company. Counters: the time from RequestForm to its return with the first 64 rows in the master
// (ms_to_first_rows) and the server requests of one opening (requests_per_open, from the server's request log:
// the provider, the data request, the first packet), then the close (provider deleted) outside the timing.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_screens. Figures are in bench/README.md ("Screens").
#include "BenchSize.h"
#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "appserver/db/Database.h"
#include "base/forms/FormCatalogue.h"
#include "testkit/TestServer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"

#include "ContragentServer.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

namespace {
const int kRows = BenchSize(1000000, 2000);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

QStringList settledRequestLines()
{
    return SettledServerRequestLines(*g_server, *g_dm);
}

void BM_OpenContragentList(benchmark::State &state)
{
    int opens = 0;
    // One snapshot of the log before the openings and one after them, each once the log has caught up: counting
    // per opening would race with the lines of calls the server is still writing.
    const QStringList before = settledRequestLines();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RequestForm(410, {so_Normal});
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        TfBrContragentList *list = nullptr;
        for (int i = Screen()->FormCount() - 1; i >= 0 && !list; --i)
            list = dynamic_cast<TfBrContragentList *>(Screen()->Forms(i));
        if (!list || list->cdsMaster->RecordCount() < 64) {
            state.SkipWithError("the list did not open with 64 rows");
            break;
        }
        ++opens;
        list->Close();
        Application()->ProcessMessages();
        state.ResumeTiming();
    }
    const QStringList after = settledRequestLines();
    if (before.isEmpty() || after.size() < before.size()) {
        state.SkipWithError("the server's log never showed the marker call");
        return;
    }
    // The openings' calls: what came after the first marker, less the closings (the provider deleted) and the
    // second marker.
    const QStringList between = after.mid(int(before.size()), int(after.size() - before.size()) - 1);
    int requests = 0;
    for (const QString &l : between)
        if (!l.contains(QLatin1String("TrdmCorvan.DeleteDynamicProvider"))) ++requests;
    if (getenv("BENCH_SCREENS_TRACE")) fprintf(stderr, "%s\n---\n", between.join('\n').toUtf8().constData());
    state.counters["requests_per_open"] = opens ? double(requests) / opens : 0;
}
BENCHMARK(BM_OpenContragentList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TContragentBenchServer bench;
    if (!bench.Start(QString(), 100, kRows + 99)) return 1;
    g_server = &bench.Server();
    g_dm = bench.Dm();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm = nullptr;
    return 0;
}
