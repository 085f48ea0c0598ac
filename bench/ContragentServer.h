// The real application server of the contragent benchmarks, over the demo data with generated contragents of
// company 1, and the client logged in against it as DEMO: the client's settings home, the scripted UI service and
// the data module. Header only; the benchmarks that include it link the nomenclatures package and the server kit.
#pragma once

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/UIService.h"
#include "testkit/TestServer.h"

#include "ClientHome.h"

#include <QtCore/QTemporaryDir>

#include <memory>

class TContragentBenchServer {
public:
    TContragentBenchServer() : m_server({QStringLiteral("demo")}) {}
    ~TContragentBenchServer()
    {
        m_dm.reset();
        SetUIService(nullptr);
        if (m_started) m_server.Stop();
    }

    // Adds contragents From..To of company 1 (id IdPrefix + n, code "B-" + n, name "Контрагент " + n) to the demo
    // database, starts the server and logs DEMO in through a new data module; false at the first step that fails.
    bool Start(const QString &IdPrefix, int From, int To)
    {
        if (!m_server.IsValid()) return false;
        {
            Database db;
            db.Open(m_server.DbPath(QStringLiteral("demo")));
            SqlUnitOfWork work(db);
            db.ExecScript(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                               "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, City_Name, Address, BULSTAT) "
                               "SELECT '%3' || i, '1', 'B-' || i, 'Контрагент ' || i, 'Пловдив', 'ул. Тестова ' || "
                               "(i % 500), 100000000 + i FROM n")
                    .arg(From)
                    .arg(To)
                    .arg(IdPrefix));
            work.Commit();
        }
        m_server.Start();
        m_started = true;
        // The client: settings folder, ini file naming the server, the data module logged in as DEMO.
        if (!PrepareClientHome(m_home, m_server.Port())) return false;
        SetUIService(&m_ui);
        m_dm = std::make_unique<TDM>();
        if (!m_dm->SetUpRemoteCon()) return false;
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        if (!m_dm->AutoServerLogin()) return false;
        m_dm->LoadLogInData();
        return true;
    }
    TTestAppServer &Server() { return m_server; }
    TDM *Dm() const { return m_dm.get(); }

private:
    TTestAppServer m_server;
    bool m_started = false;
    QTemporaryDir m_home;
    TScriptedUIService m_ui;
    std::unique_ptr<TDM> m_dm;
};
