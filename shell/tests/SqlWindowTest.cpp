// The SQL script window against the real server: a loaded file fills the editor with two header lines, a script
// that runs says so, one the server refuses says it failed and changes nothing.
#include "shell/SqlWindow.h"

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include "base/connection/uMessageForm.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SqlWindowTestUnit {

namespace {
class SqlWindowTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sql-window"));
        connectAs("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        w = New<TfSQLExecute>(nullptr);
    }
    void TearDown() override
    {
        if (w) FreeComponentNow(w);
        if (fMessageForm) FreeComponentNow(fMessageForm);
        fMessageForm = nullptr;
        ScreenServerTest::TearDown();
    }
    QString city()
    {
        TTestClient c(server->Port());
        EXPECT_EQ(c.LogIn("SYSADMIN", "admin"), 0);
        return VarToStr(c.Value(QStringLiteral("SELECT City FROM N_Company WHERE Id = '1'")));
    }
    TfSQLExecute *w = nullptr;
};
}   // namespace

TEST_F(SqlWindowTest, ALoadedScriptGetsTwoHeaderLinesAndReplacesTheEditorsText)
{
    const QString file = root + QStringLiteral("update-city.sql");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("UPDATE N_Company SET City = 'Русе'\nWHERE Id = '1'\n");
    f.close();
    w->mSQL->SetText(QStringLiteral("old text"));
    ui.ExpectOpenFile(file);
    w->acLoadScript->Execute();
    const TShownItem &dialog = ui.ShownOf(TShownKind::OpenFile).last();
    EXPECT_EQ(dialog.File.DefaultExt, QStringLiteral("sql"));
    EXPECT_EQ(dialog.File.Filter, QStringLiteral("SQL Script (*.sql)|*.sql|All files (*.*)|*.*"));
    EXPECT_EQ(w->mSQL->Lines()->ToStringList(),
              (QStringList{QStringLiteral("/* Файл: ") + file + QStringLiteral(" */"), QString(),
                           QStringLiteral("UPDATE N_Company SET City = 'Русе'"), QStringLiteral("WHERE Id = '1'")}));
    // A cancelled choice leaves the editor as it is.
    ui.ExpectOpenFile(QString());
    w->acLoadScript->Execute();
    EXPECT_EQ(w->mSQL->Lines()->Count(), 4);

    ui.ExpectMessage(mrOk, QStringLiteral("Операцията завърши успешно."));
    w->acRunScript->Execute();
    EXPECT_EQ(city(), QStringLiteral("Русе"));
}

TEST_F(SqlWindowTest, AScriptTheServerRefusesSaysItFailedAndChangesNothing)
{
    const QString before = city();
    w->mSQL->SetText(
        QStringLiteral("UPDATE N_Company SET City = 'Плевен' WHERE Id = '1';\nUPDATE N_NoSuchTable SET X = 1"));
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията не завърши успешно."));
    w->acRunScript->Execute();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
    EXPECT_EQ(city(), before);
    // Why it failed comes from the server as a message of its own, shown in the server-message window.
    QElapsedTimer t;
    t.start();
    while (!(fMessageForm && !fMessageForm->Blocks().isEmpty()) && t.elapsed() < 5000) {
        Application()->ProcessMessages();
        QThread::msleep(5);
    }
    ASSERT_TRUE(fMessageForm && !fMessageForm->Blocks().isEmpty());
    EXPECT_TRUE(fMessageForm->Blocks().last().Text.contains(QStringLiteral("N_NoSuchTable")))
        << fMessageForm->Blocks().last().Text.toStdString();
    EXPECT_EQ(fMessageForm->Blocks().last().Color, clRed);
    // A file that cannot be read: its name and the reason, the editor untouched.
    ui.ExpectOpenFile(root + QStringLiteral("missing.sql"));
    EXPECT_THROW(w->acLoadScript->Execute(), Exception);
    EXPECT_TRUE(w->mSQL->Text().startsWith(QStringLiteral("UPDATE N_Company")));
}

TEST_F(SqlWindowTest, TheCommandsHaveTheirKeys)
{
    EXPECT_EQ(ShortCutToText(w->acLoadScript->ShortCut()), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(ShortCutToText(w->acRunScript->ShortCut()), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(ShortCutToText(w->acClose->ShortCut()), QStringLiteral("Ctrl+Q"));
    EXPECT_TRUE(w->btnRun->Default());
    EXPECT_TRUE(w->btnClose->Cancel());
    EXPECT_FALSE(w->mSQL->WordWrap());
    EXPECT_EQ(w->mSQL->Font()->Name(), QStringLiteral("Courier New"));
}
}
