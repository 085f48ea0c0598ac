// The sales history drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): opened for a contragent, a click on a kind of its quick-links panel lists that kind's lines,
// the keys move through them; closed by its window's close button and, opened again, by Escape. No window is left.
#include "sales/history/uBrSalesHistory.h"

#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSalesHistoryTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtSalesHistoryTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-sales-history"));
        if (HasFatalFailure()) return;
        writeIni();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login();
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static TfBrSalesHistory *open()
    {
        TDefaultValues v;
        v.append({QStringLiteral("Contragent_Id"), Variant(QStringLiteral("1"))});
        v.append({QStringLiteral("N_Contragent_Code"), Variant(QStringLiteral("K-0001"))});
        v.append({QStringLiteral("N_Contragent_Name"), Variant(QStringLiteral("Балкан Логистик ООД"))});
        TSelectionList none;
        EXPECT_EQ(RequestForm(2060, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, v), 0);
        auto *h = FindOpenScreen<TfBrSalesHistory>();
        EXPECT_NE(h, nullptr);
        if (!h) return nullptr;
        h->SetBounds(40, 40, 1000, 560);
        EXPECT_TRUE(Kit::waitUntil([h] { return realevents::IsWindowShown(h); }, "the screen shown"));
        return h;
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtSalesHistoryTest, AClickOnAKindListsItsLinesTheKeysMoveThroughThemAndTheWindowClosesBothWays)
{
    TfBrSalesHistory *h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ibFloat->Panels(0)->Items(8)->IntValue(), 3);
    EXPECT_EQ(h->cbContragentId->Text(), "Балкан Логистик ООД");
    Kit::settle(60);
    // The row of "Осч. Продажби" on the panel, clicked by the mouse.
    QWidget *bar = TQtUIService::WidgetOf(h->ibFloat);
    ASSERT_NE(bar, nullptr);
    QWidget *row = bar->findChild<QWidget *>(QStringLiteral("item0_8"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(row));
    ASSERT_TRUE(Kit::waitUntil([h] { return h->UsedCDSIndex() == 10 && h->cdsMaster->Active(); }, "the posted sales"));
    const int lines = h->cdsMaster->RecordCount();
    ASSERT_GT(lines, 3);
    // The grid by the mouse and the keys: Down moves to the next line, Up back.
    auto *view = TQtUIService::WidgetOf(h->dbgMaster)->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndex second = view->model()->index(1, 2);
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(second).center()));
    ASSERT_TRUE(Kit::waitUntil([h] { return h->cdsMaster->RecNo() == 2; }, "the clicked line"));
    const int first = h->cdsMaster->RecNo();
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Down));
    EXPECT_TRUE(Kit::waitUntil([h, first] { return h->cdsMaster->RecNo() == first + 1; }, "the next line"));
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Up));
    EXPECT_TRUE(Kit::waitUntil([h, first] { return h->cdsMaster->RecNo() == first; }, "the line before"));
    EXPECT_EQ(h->cdsMaster->RecordCount(), lines);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(h), QStringLiteral("sales_history"));

    TWeak<TfBrSalesHistory> weak(h);
    ASSERT_TRUE(realevents::PressCloseButton(h));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
    Application()->ProcessMessages();
    h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(realevents::Click(h->dbgMaster));
    Kit::settle();
    TWeak<TfBrSalesHistory> again(h);
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrSalesHistory>(), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtSalesHistoryTestUnit
