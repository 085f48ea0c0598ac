// The whole client against the server program, under a window manager: the client run as a user of company 1 with
// its main window shown, screens opened by a click on their node of the menu tree, the server's database read and
// written beside the client. The fixture of the real-window cases of the packages' screens (header only; the tests
// that include it link the shell and the base package).
#pragma once

#include "appserver/db/Database.h"
#include "platform/rtl/Variant.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QSize>
#include <QtCore/QStringList>

#include <functional>

class ServerMenuRunTest : public ServerProgramTest {
protected:
    // The server program over a fresh demo database in a scratch folder of the name.
    void SetUpMenuRun(const QString &folder) { SetUpProgram(folder, ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    // Runs the client as the demo administrator of company 1; body runs once the main window is shown at the size
    // (an empty size: as it opens), and the main window is closed after it. True when body ran.
    bool runClient(const std::function<void()> &body, QSize size = QSize(1280, 800))
    {
        return runClientAs("SYSADMIN", "admin", body, size);
    }
    // The same as the user (logged in to business group bg).
    bool runClientAs(const char *user, const char *password, const std::function<void()> &body,
                     QSize size = QSize(1280, 800), const char *bg = "1")
    {
        bool done = false;
        ServerRunKit::poll([&done, body, size] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            if (size.isValid()) fMain->SetBounds(0, 0, size.width(), size.height());
            EXPECT_TRUE(accountingmenu::QtHelpers::waitUntil([] { return realevents::IsWindowShown(fMain); },
                                                             "the main window shown"));
            EXPECT_TRUE(realevents::WaitWindowSettled(fMain)) << "the main window never came to rest";
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", user, "-p", password, "-c", "1", "-b", bg, "-l", "BUL"}), 0);
        return done;
    }
    // Opens a screen by a click on its node of the menu tree treeId.
    template <class T> static T *openNode(int treeId, const QString &node)
    {
        return ServerRunKit::openFromTree<T>(treeId, node);
    }
    // The server's database file.
    QString databasePath() const { return tmp->path() + QStringLiteral("/server.db"); }
    // The first cell of the query's answer as text (empty without rows).
    QString stored(const QString &select)
    {
        Database db;
        db.Open(databasePath(), QString());
        const SqlResult r = db.Query(select);
        return r.rows.isEmpty() || r.rows.first().isEmpty() ? QString() : VarToStr(r.rows.first().first());
    }
    // The query's rows, each cell as text.
    QList<QStringList> rows(const QString &select)
    {
        Database db;
        db.Open(databasePath(), QString());
        QList<QStringList> out;
        for (const QList<Variant> &r : db.Query(select).rows) {
            QStringList line;
            for (const Variant &v : r) line << VarToStr(v);
            out << line;
        }
        return out;
    }
    // Runs the statements on the server's database (a case's own rows beside the demo).
    void exec(const QString &sql)
    {
        Database db;
        db.Open(databasePath(), QString());
        db.ExecScript(sql);
    }

private:
    struct ServerRunKit : accountingmenu::MenuRunTest {
        using MenuRunTest::openFromTree;
        using MenuRunTest::poll;
    };
};
