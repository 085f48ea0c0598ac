// A client logged in against the real application server that opens screens (header only; the tests that include
// it link the base package and corvan_testkit_server).
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "testkit/ClientFixture.h"
#include "testkit/Screens.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <memory>

// A client against the real application server with screens: SetUpScreens sets the client up and points its ini at
// the server, registerProbes adds the test's own screen classes to the class list (taken out again at the end),
// connectAs and login log a user in through the data module `dm`, markRequests and requestsSince count the calls
// the server ran in between. TearDown frees every screen, the data module and the probe classes before the client's
// own tear-down; a fixture that overrides it calls ScreenServerTest::TearDown last.
class ScreenServerTest : public ClientServerTest {
protected:
    void SetUpScreens(const QString &folder)
    {
        SetUpClient(folder);
        if (HasFatalFailure()) return;
        writeIni();
    }
    // A class list of the base package's classes and T..., instead of the packages' own.
    template <class... T> void registerProbes()
    {
        InitFormClassList();
        if (!ownClassList) classesBefore = FormClassCount();
        (RegisterFormClass<T>(), ...);
        ownClassList = true;
    }
    void TearDown() override
    {
        FreeScreens();
        dm.reset();
        if (ownClassList) {
            DropFormClassesFrom(classesBefore);
            ownClassList = false;
        }
        ClientServerTest::TearDown();
    }
    // Logs the user into company 1 and the group (branch) given, Bulgarian, through a new data module; stops at
    // the first step that fails.
    void connectAs(const char *user = "DEMO", const char *password = "demo", const char *group = "1")
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "1", "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
    }
    // connectAs, then the log-in data (the menu tree, hence the rights).
    void login(const char *user = "DEMO", const char *password = "demo", const char *group = "1")
    {
        connectAs(user, password, group);
        if (HasFatalFailure()) return;
        dm->LoadLogInData();
    }
    // Points catalogue entry `formId` (a contragent screen's query on N_Contragent) at screen class `cls`.
    static void catalogueContragents(int formId, const QString &cls,
                                     const QString &caption = QStringLiteral("Контрагенти"),
                                     const QString &order = QString())
    {
        AddFormData(QString::number(formId),
                    TFormData(caption, cls, "", formId, "", "N_Contragent", 0, "", order, "", false));
    }

    // The calls the server ran since the mark (preparing a call is no round trip of its own): a last call of the
    // server's date is made as a marker, and its line awaited (the server writes its log after answering).
    int requestsSince(int mark)
    {
        dm->GetServerMethods()->GetServereDate();
        QElapsedTimer t;
        t.start();
        for (;;) {
            const QStringList lines = requestLines();
            for (int i = mark; i < lines.size(); ++i)
                if (lines[i].contains(QLatin1String("TrdmCorvan.GetServereDate"))) return i - mark;
            if (t.elapsed() > 5000) {
                ADD_FAILURE() << "the server's log never showed the marker call";
                return -1;
            }
            QThread::msleep(10);
        }
    }
    // The calls of the screens' own session (once logged in): another session's call answered before a mark may
    // still be logged after it, since each connection's thread writes its line after answering.
    QStringList requestLines() const
    {
        const QString own =
            LocalData.SessionID.isEmpty() ? QString() : QLatin1Char('[') + LocalData.SessionID + QLatin1String("] ");
        QStringList lines;
        for (const QString &l : server->LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (l.contains(QLatin1String("TrdmCorvan.")) && !l.contains(QLatin1String("prepare ")) &&
                (own.isEmpty() || l.contains(own)))
                lines << l;
        return lines;
    }
    // The mark: the calls logged so far, once the log has caught up.
    int markRequests()
    {
        const int before = int(requestLines().size());
        return before + requestsSince(before) + 1;
    }

    std::unique_ptr<TDM> dm;
    bool ownClassList = false;
    int classesBefore = 0;   // the classes registered before the probes, which stay registered
};
