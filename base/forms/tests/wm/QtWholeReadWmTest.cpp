// A long list under a real window manager (openbox on the virtual display of the label "xvfb"), against the real
// server: the probe list (T_EditProbe, 105,000 records) in a main window, Ctrl+End typed into its grid through the
// window-system layer. The rest of the list comes in steps with a shown window counting the rows; the program
// stays alive meanwhile (the window is drawn, the grid has the rows that arrived); its Stop leaves the grid on the
// last row that arrived, else the grid stands on the list's last record.
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/forms/WholeRead.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/ProbeScreens.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QTimer>
#include <QtWidgets/QTableView>

namespace QtWholeReadWmTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::settle;
    using QtTest::waitUntil;
};

constexpr int kRows = 5 * TfWholeRead::kStepRows + 5000;

class QtWholeReadWmTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server"));
        registerProbes<TfEditProbeScreen, TfLookupProbeList, TfEditProbeList>();
        SetUpScreens(QStringLiteral("whole-read-wm"));
        if (HasFatalFailure()) return;
        Database db;
        db.Open(server->DbPath());
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO T_EditProbe (Id, Comp_Id, Code, Name) SELECT 'W-' || i, '1', "
                                     "printf('W%06d', i), 'Запис ' || i FROM n")
                          .arg(kRows));
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }

    TForm *main = nullptr;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtWholeReadWmTest, CtrlEndReadsTheRestInStepsWithAWindowCountingThemAndItsStopKeepsWhatArrived)
{
    login("SYSADMIN", "admin");
    if (HasFatalFailure()) return;
    main = new TForm(nullptr);
    main->SetCaption(QStringLiteral("Corvan"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(20, 20, 900, 600);
    Application()->SetMainForm(main);
    main->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    for (const bool stop : {true, false}) {
        ASSERT_EQ(RequestForm(49923, {so_Normal}), 0);
        auto *list = FindOpenScreen<TfEditProbeList>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(Kit::waitUntil([list] { return re::IsWindowShown(list); }, "the list shown"));
        TIncClientDataSet *rows = list->cdsMaster;
        ASSERT_FALSE(rows->AllFetched());
        QTableView *grid = DataGridViewOf(list->grdMaster);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(re::Click(list->grdMaster));   // the grid takes the focus as a click gives it
        re::ProcessPending();

        // Between two steps the event loop turns: a timer of the loop looks at the window (the window manager
        // maps it after a turn or two) and, in the first run, presses Stop once the window is seen.
        int seen = -1, gridRows = -1;
        bool shown = false;
        QString caption;
        QTimer look;
        look.setInterval(2);
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *w = dynamic_cast<TfWholeRead *>(Screen()->Forms(i))) {
                    if (shown || !re::IsWindowShown(w)) continue;
                    shown = true;
                    caption = w->lblRows->Caption();
                    seen = rows->RecordCount();
                    gridRows = grid->model()->rowCount();
                    if (stop) w->btnStop->Click();
                }
        });
        look.start();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_End, Qt::ControlModifier));
        ASSERT_TRUE(Kit::waitUntil(
            [&] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (dynamic_cast<TfWholeRead *>(Screen()->Forms(i))) return false;
                return true;
            },
            "the read ended and its window gone"));
        look.stop();
        Kit::settle(50);
        EXPECT_TRUE(shown);
        EXPECT_EQ(caption, QStringLiteral("Заредени записи: %1").arg(seen));
        EXPECT_GE(seen, TfWholeRead::kStepRows);
        EXPECT_LT(seen, kRows);
        EXPECT_GE(gridRows, TfWholeRead::kStepRows);   // the grid has the rows that arrived while the rest come
        if (stop) {
            EXPECT_FALSE(rows->AllFetched());
            EXPECT_EQ(rows->RecordCount(), seen);
            EXPECT_EQ(rows->RecNo(), seen);
        } else {
            EXPECT_TRUE(rows->AllFetched());
            EXPECT_EQ(rows->RecordCount(), kRows + 3);   // the probe's own three records and the test's
            EXPECT_EQ(rows->RecNo(), kRows + 3);
        }
        EXPECT_EQ(grid->currentIndex().row(), rows->RecNo() - 1);
        list->Close();
        FreeScreens();
        Kit::settle();
    }
}

}   // namespace QtWholeReadWmTestUnit
