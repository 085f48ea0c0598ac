// A benchmark's client over the stand-in server on loopback: its settings home naming the server, the UI service
// installed, a user logged into company 1 and business group 1 with the menu tree (the rights) loaded. Close() (or
// the destructor) lets the data module and the UI service go; call it before the server stops.
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "platform/ui/UIService.h"

#include "ClientHome.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

class TBenchClient {
public:
    TBenchClient(int ServerPort, TUIService &UI, const char *User, const char *Password)
    {
        if (!m_home.isValid() || !PrepareClientHome(m_home, ServerPort)) return;
        SetUIService(&UI);
        m_uiSet = true;
        auto dm = std::make_unique<TDM>();
        if (!dm->SetUpRemoteCon()) return;
        SetLoginCommandLine({"-u", User, "-p", Password, "-c", "1", "-b", "1", "-l", "BUL"});
        if (!dm->AutoServerLogin()) return;
        dm->LoadLogInData();
        m_dm = std::move(dm);
    }
    TBenchClient(const TBenchClient &) = delete;
    TBenchClient &operator=(const TBenchClient &) = delete;
    ~TBenchClient() { Close(); }

    // The logged-in data module; null when the home, the connection or the login failed.
    TDM *DM() const { return m_dm.get(); }
    QString HomePath() const { return m_home.path(); }
    void Close()
    {
        m_dm.reset();
        if (m_uiSet) SetUIService(nullptr);
        m_uiSet = false;
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
    bool m_uiSet = false;
};

// Runs the benchmarks the program registered, with its command line.
inline void RunRegisteredBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
