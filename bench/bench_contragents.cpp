// The contragent screens over the real application server on loopback, as the user DEMO, with 50,000 generated
// contragents of the company besides the demo ones: opening the contragent list (FormID 410) through RequestForm
// until its first 64 rows are in the master (ms per opening, requests_per_open from the server's request log), and
// opening the contragent card (411) of one contragent with its side data (the balances of its entries, the linked
// contragents' dataset and the personal-data tab of a natural person) from RequestForm until it is shown.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_contragents. Figures are in bench/README.md ("Contragents").
#include "BenchSize.h"
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "appserver/db/Database.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "ContragentServer.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const int kRows = BenchSize(50000, 500);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

template <class T> T *openScreen()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) return f;
    return nullptr;
}

void BM_OpenContragentList50k(benchmark::State &state)
{
    int opens = 0;
    const QStringList before = SettledServerRequestLines(*g_server, *g_dm);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RequestForm(410, {so_Normal});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        auto *list = openScreen<TfBrContragentList>();
        if (!list || list->cdsMaster->RecordCount() < 64) {
            state.SkipWithError("the list did not open with 64 rows");
            break;
        }
        ++opens;
        list->Close();
        Application()->ProcessMessages();
        state.ResumeTiming();
    }
    const QStringList after = SettledServerRequestLines(*g_server, *g_dm);
    const QStringList between = after.mid(int(before.size()), int(after.size() - before.size()) - 1);
    int requests = 0;
    for (const QString &l : between)
        if (!l.contains(QLatin1String("TrdmCorvan.DeleteDynamicProvider"))) ++requests;
    state.counters["requests_per_open"] = opens ? double(requests) / opens : 0;
}
BENCHMARK(BM_OpenContragentList50k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

// The card of a natural person with entries and a linked group, from RequestForm to shown, then its linked tab.
void BM_OpenContragentCard(benchmark::State &state)
{
    const QString id = QString::fromLatin1(state.range(0) ? "G1-0005" : "G1-0001");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RequestForm(411, {so_Card}, FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), id));
        auto *card = openScreen<TfEdContragent>();
        if (!card || card->cdsMaster->RecordCount() != 1) {
            state.SkipWithError("the card did not open");
            break;
        }
        card->pcMaster->SetActivePage(card->tsLinked);
        card->pcMasterChange(card->pcMaster);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        card->Close();
        Application()->ProcessMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenContragentCard)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(20));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The card places the date picker of its package, which must be loaded with the card's.
    Register();   // registering it again changes nothing
    TContragentBenchServer bench;
    if (!bench.Start(QStringLiteral("B"), 1, kRows)) return 1;
    g_server = &bench.Server();
    g_dm = bench.Dm();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm = nullptr;
    return 0;
}
