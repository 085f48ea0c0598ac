// The credit register's setup under a real window manager (openbox on the virtual display of the label "xvfb"),
// against the server program: opened by a click on its menu node, "Генериране" fills the registers from the demo's
// credits, "Експорт" writes the current report and marks exactly the rows it wrote, a second "Експорт" finds nothing
// left to send; without a folder "Експорт" says so. The contract and correction lists open from their nodes and close
// by their button and by Esc. In an 800x600 main window the setup's pages fit its width (no sideways scroll) and the
// two codes of the reporting unit, which share their label, are told apart by their hints.
#include "accounting/creditreg/uCCRSetup.h"

#include "appserver/db/Database.h"
#include "base/forms/ScreenDecl.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/QtMenuRun.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>

namespace QtCCRWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::clickAndAnswer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
};

}   // namespace

class QtCCRWindowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("ccr-windows-wm")); }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(sql);
    }
    int count(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        const SqlResult r = db.Query(select);
        return r.rows.isEmpty() || r.rows.first().isEmpty() ? -1 : r.rows.first().first().ToInt();
    }
    // The screen's window in front and active before the next click, as after a message box the user looks at it
    // again: a window platform that activates no window once a box has gone gets a click on the window's edge.
    static void inFront(TCustomForm *screen)
    {
        if (re::FormInFront() != screen) re::ClickWidget(re::WindowOf(screen), QPoint(3, 3));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [screen] { return re::FormInFront() == screen && re::WindowOf(screen)->isActiveWindow(); },
            "the screen in front"));
    }
    // The lines of the text file packed in the archive.
    static int linesIn(const QString &zip)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
        p.waitForFinished(10000);
        return int(p.readAllStandardOutput().count("\r\n"));
    }
};

TEST_F(QtCCRWindowsTest, TheCurrentReportMarksExactlyWhatItWroteAndASecondExportSendsNothing)
{
    const QString folder = root + QStringLiteral("ccr/");
    execute(QStringLiteral("UPDATE C_CCRSetup SET BORRFile = '%1' WHERE Comp_Id = '1'").arg(folder));
    QStringList archives;
    int borrowers = 0, contracts = 0;
    EXPECT_TRUE(runClient([&] {
        auto *setup = Menu::openFromMenu<TfCCRSetup>(QStringLiteral("Централен кредитен регистър"));
        ASSERT_NE(setup, nullptr);
        QStringList said;
        EXPECT_TRUE(Menu::clickAndAnswer(re::FindControl(setup, QStringLiteral("btnGenerate")), 1, &said));
        EXPECT_TRUE(said.value(0).contains(QStringLiteral("успешно"))) << said.join(u'|').toStdString();
        borrowers = count(QStringLiteral("SELECT count(*) FROM G_BORR WHERE Comp_Id = '1' AND SentToCCR = 0"));
        contracts = count(QStringLiteral("SELECT count(*) FROM G_CRED WHERE Comp_Id = '1' AND SentToCCR = 0"));
        // The registers hold rows of several days: marking by the first row's day would leave some unmarked.
        EXPECT_GT(count(QStringLiteral("SELECT count(DISTINCT BORR_DATE) FROM G_BORR WHERE Comp_Id = '1'")), 1);
        EXPECT_GT(count(QStringLiteral("SELECT count(DISTINCT CRED_DATE) FROM G_CRED WHERE Comp_Id = '1'")), 1);

        inFront(setup);
        EXPECT_TRUE(Menu::clickAndAnswer(re::FindControl(setup, QStringLiteral("btnExport")), 1, &said));
        EXPECT_TRUE(said.value(0).startsWith(QStringLiteral("Записани архиви:"))) << said.join(u'|').toStdString();
        EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        archives = setup->ExportedArchives();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM G_BORR WHERE Comp_Id = '1' AND SentToCCR = 0")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM G_CRED WHERE Comp_Id = '1' AND SentToCCR = 0")), 0);

        // Exported again: nothing is left to send, no archive is written.
        inFront(setup);
        EXPECT_TRUE(Menu::clickAndAnswer(re::FindControl(setup, QStringLiteral("btnExport")), 2, &said));
        EXPECT_EQ(said,
                  QStringList({QStringLiteral("Няма записи за експорт. (BORR)"),
                               QStringLiteral("Няма записи за експорт. (CRED)")}));
        EXPECT_TRUE(setup->ExportedArchives().isEmpty());
        EXPECT_TRUE(Menu::closeByButton(setup));

        // The contracts' list shows every contract sent; it closes by Esc.
        auto *list = Menu::openFromMenu<TfBrCCRCheck>(QStringLiteral("ЦКР - Договори"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(),
                  count(QStringLiteral("SELECT count(*) FROM G_CRED WHERE Comp_Id = '1'")));
        for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next())
            EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("SentToCCR"))->AsInteger(), 1);
        EXPECT_TRUE(Menu::closeByEsc(list));
        // The monthly corrections' list closes by its button.
        auto *corrections = Menu::openFromMenu<TfBrCCRCheck>(QStringLiteral("ЦКР - Корекция на месечен отчет"));
        ASSERT_NE(corrections, nullptr);
        EXPECT_EQ(corrections->cdsMaster->RecordCount(),
                  count(QStringLiteral("SELECT count(*) FROM G_CREV WHERE Comp_Id = '1'")));
        EXPECT_TRUE(Menu::closeByButton(corrections));
    }));
    // Each archive holds a line for every row it marked.
    ASSERT_EQ(archives.size(), 2);
    EXPECT_TRUE(archives[0].contains(QStringLiteral("BORR_12345_")));
    EXPECT_EQ(linesIn(archives[0]), borrowers);
    EXPECT_EQ(linesIn(archives[1]), contracts);
    EXPECT_GT(borrowers, 2);
}

TEST_F(QtCCRWindowsTest, ExportWithoutAFolderSaysSoAndMarksNothing)
{
    EXPECT_TRUE(runClient([&] {
        auto *setup = Menu::openFromMenu<TfCCRSetup>(QStringLiteral("Централен кредитен регистър"));
        ASSERT_NE(setup, nullptr);
        QStringList said;
        inFront(setup);
        EXPECT_TRUE(Menu::clickAndAnswer(re::FindControl(setup, QStringLiteral("btnExport")), 1, &said));
        EXPECT_TRUE(said.value(0).startsWith(QStringLiteral("Не е въведен коректен път за файл")))
            << said.join(u'|').toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM G_BORR WHERE Comp_Id = '1' AND SentToCCR = 1")), 0);
        EXPECT_EQ(int(setup->cdsMaster->State()), int(dsBrowse));
        EXPECT_EQ(setup->cdsMaster->ChangeCount(), 0);
        EXPECT_TRUE(Menu::closeByButton(setup));
        // Opened again, Esc closes it.
        setup = Menu::openFromMenu<TfCCRSetup>(QStringLiteral("Централен кредитен регистър"));
        ASSERT_NE(setup, nullptr);
        EXPECT_TRUE(Menu::closeByEsc(setup));
    }));
}

TEST_F(QtCCRWindowsTest, OnASmallScreenThePagesFitTheWidthAndTheTwoCodesAreToldApart)
{
    EXPECT_TRUE(runClient(
        [&] {
            auto *setup = Menu::openFromMenu<TfCCRSetup>(QStringLiteral("Централен кредитен регистър"));
            ASSERT_NE(setup, nullptr);
            re::ProcessPending();
            QWidget *window = re::WindowOf(setup);
            ASSERT_NE(window, nullptr);
            // Whether the window's client area scrolls sideways (every scroll area on it, the grids' own aside).
            auto sideways = [window] {
                QStringList out;
                for (QScrollArea *a : window->findChildren<QScrollArea *>())
                    if (a->isVisible() && a->horizontalScrollBar()->maximum() > 0)
                        out << a->objectName() + QStringLiteral(" by %1 px").arg(a->horizontalScrollBar()->maximum());
                return out;
            };
            QStringList found = sideways();
            QTabBar *pages = nullptr;
            for (QTabBar *b : TQtUIService::WidgetOf(setup->pcMaster)->findChildren<QTabBar *>())
                if (!pages && b->isVisible()) pages = b;
            ASSERT_NE(pages, nullptr);
            for (int i = 0; i < pages->count(); ++i) {
                if (i == pages->currentIndex()) continue;
                EXPECT_TRUE(re::ClickWidget(pages, pages->tabRect(i).center()));
                EXPECT_TRUE(QtHelpers::waitUntil([pages, i] { return pages->currentIndex() == i; }, "the page"));
                re::ProcessPending();
                found << sideways();
                QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("ccr_setup_800x600_%1").arg(i));
            }
            found.removeDuplicates();
            EXPECT_TRUE(found.isEmpty()) << found.join(u'|').toStdString();
            // The two codes share the label; their hints tell them apart.
            const TFieldLine *code = setup->FieldLine(QStringLiteral("BAE"));
            const TFieldLine *shortCode = setup->FieldLine(QStringLiteral("Little_BAE"));
            ASSERT_TRUE(code && code->Editor && shortCode && shortCode->Editor);
            const QString a = TQtUIService::WidgetOf(static_cast<TControl *>(code->Editor))->toolTip();
            const QString b = TQtUIService::WidgetOf(static_cast<TControl *>(shortCode->Editor))->toolTip();
            EXPECT_FALSE(a.isEmpty());
            EXPECT_FALSE(b.isEmpty());
            EXPECT_NE(a, b);
            EXPECT_TRUE(Menu::closeByEsc(setup));
        },
        QSize(800, 600)));
}

}   // namespace QtCCRWindowsTestUnit
