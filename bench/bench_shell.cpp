// The client's start over the real application server on loopback, headless (the screen model without windows):
//   BM_StartToLoginDialog  the data module made and connected, the login dialog made and its lists filled from
//                          the server (what the user waits for before typing);
//   BM_LoginToMainWindow   the command-line login of SYSADMIN, then the main window made (menu tree, packages
//                          loaded once, catalogue, registration) and its navigation trees filled.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_shell. Figures are in bench/README.md ("Shell").
#include "BenchSize.h"
#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "testkit/TestServer.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"

#include "ClientHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
void BM_StartToLoginDialog(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // What the start does before the login dialog shows: the data module made and connected, the dialog
        // made and its lists filled from the server.
        auto dm = std::make_unique<TDM>(nullptr);
        const bool connected = dm->SetUpRemoteCon();
        auto *dlg = new TfLogin(nullptr);
        dlg->LoadCombosFromIni();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        if (!connected) {
            state.SkipWithError("no connection");
            break;
        }
        if (dlg->cbCompany->Items()->Count() == 0) {
            state.SkipWithError("the login dialog has no companies");
            break;
        }
        FreeComponentNow(dlg);
        dm.reset();
        Application()->ProcessMessages();
        Application()->ClearTerminated();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToLoginDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_LoginToMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        SetLoginCommandLine({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
        auto dm = std::make_unique<TDM>(nullptr);
        bool ok = dm->SetUpRemoteCon();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        ok = ok && dm->AutoServerLogin();
        auto *main = new TfMain(nullptr);
        Application()->SetMainForm(main);
        main->Construct();
        ok = ok && main->Init();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        if (!ok || main->TreeById(4)->Items()->Count() == 0) {
            state.SkipWithError("the main window has no menu");
            break;
        }
        main->ConfirmExit = false;
        FreeComponentNow(main);
        Application()->SetMainForm(nullptr);
        dm.reset();
        Application()->ProcessMessages();
        Application()->ClearTerminated();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    server.Start();

    QTemporaryDir home;
    if (!PrepareClientHome(home, server.Port())) return 1;
    // No dialog is expected; one that shows is answered by default.
    TScriptedUIService ui;
    ui.OnFailure = [](const QString &) {};
    SetUIService(&ui);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetUIService(nullptr);
    server.Stop();
    return 0;
}
