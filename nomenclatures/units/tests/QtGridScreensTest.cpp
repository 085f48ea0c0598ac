// The grid screens of the units part through real window events against the real application server: the item
// discount groups (540) opened, a cell clicked and typed into, moved through by keys, closed by the close button
// (its question answered No, nothing saved) and by Esc; the stock-keeping units (2080) opened, an item chosen
// through its filter control's lookup (the rows re-queried), a barcode scanned into the grid,
// closed by the close button and by Esc. No window is left behind. Pictures go to <build>/screenshots.
#include "GridScreensFixture.h"

#include "nomenclatures/items/uBrArticle.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

namespace QtGridScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The waits and the picture folder of the renderer tests.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

class QtGridScreensTest : public GridScreensServerTest {
protected:
    void SetUp() override
    {
        GridScreensServerTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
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
        GridScreensServerTest::TearDown();
    }
    // The screen shown in front, at a size that shows its columns.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        screen->SetBounds(30, 30, 760, 460);
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    static bool clickCell(TwwDBGrid *grid, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        if (!t || viewColumn(grid, field) < 0) return false;
        return re::ClickCell(t, t->model()->index(row, viewColumn(grid, field)));
    }
    // Types the text as key presses to the focused widget, as the keyboard does.
    static void typeKeys(TCustomForm *form, const QString &value)
    {
        for (QChar c : value) {
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // Answers the message box that comes next by a click on the answer's button.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtGridScreensTest, TheDiscountGroupsAreTypedIntoMovedThroughByKeysAndClosedByButtonAndByEsc)
{
    login();
    auto *screen = shown<TfItemDiscountGr>(540);
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m] { return m->RecordCount() == 4; }, "the rows shown"));
    Kit::settle(60);
    // The buttons under the grid, the grid under the caption line.
    EXPECT_GE(screen->pMainHolder->Top(), screen->pGridHolder->Top() + screen->pGridHolder->Height());
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("item_discount_groups"));

    // A click on the second row's description and a text typed: the row is edited in place.
    ASSERT_TRUE(clickCell(screen->dbgMaster, 1, "Description"));
    re::ProcessPending();
    EXPECT_EQ(text(m, "Id"), "ЕДРО");
    ASSERT_TRUE(Kit::waitFocus(tableOf(screen->dbgMaster)));
    typeKeys(screen, QStringLiteral("Едро 2"));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Return));
    re::ProcessPending();
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЕДРО")), {}));
    EXPECT_EQ(text(m, "Description"), "Едро 2");
    // Down moves to the next row.
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Down));
    re::ProcessPending();
    EXPECT_EQ(text(m, "Id"), "ЛИКВ");

    // The close button asks about the change; No drops it and the screen goes.
    QString asked;
    answerWith(mbNo, &asked);
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfItemDiscountGr>() == nullptr; }, "the screen closed"));
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_ItemDiscGroup WHERE Id = 'ЕДРО'")), "Търговия на едро");
    re::ProcessPending();
    EXPECT_EQ(CountScreens<TfItemDiscountGr>(), 0);

    // Opened again and closed by Esc, with nothing changed.
    screen = shown<TfItemDiscountGr>(540);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(screen->ActiveControl())));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfItemDiscountGr>() == 0; }, "the screen closed by Esc"));
}

TEST_F(QtGridScreensTest, TheStockUnitsAreFilteredThroughALookupScannedIntoAndClosedByButtonAndByEsc)
{
    login();
    auto *screen = shown<TfEdStockKeepingUnit>(2080);
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m] { return m->RecordCount() == 7; }, "the rows shown"));
    Kit::settle(60);
    // The filter area between the caption line and the grid.
    EXPECT_GE(screen->pGridHolder->Top(), screen->pTabHolder->Top() + screen->pTabHolder->Height());
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("stock_keeping_units"));

    // The item control's drop-down opens the item list: its arrow clicked, an item clicked and Enter hand it back, and the rows are
    // those of the item.
    QWidget *box = TQtUIService::WidgetOf(screen->cbArticle);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(re::ClickWidget(box, QPoint(box->width() - 8, box->height() / 2)));   // its arrow
    TfBrArticle *items = nullptr;
    ASSERT_TRUE(Kit::waitUntil([&items] { return (items = FindOpenScreen<TfBrArticle>()) != nullptr; },
                               "the item list opened"));
    ASSERT_TRUE(Kit::waitUntil([items] { return re::IsWindowShown(items); }, "the item list shown"));
    QTableView *list = tableOf(items->dbgMaster);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(items->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-2001")), {}));
    const int row = items->dbgMaster->CurrentRow();
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(re::ClickWidget(list->viewport(), cell.center()));
    re::ProcessPending();
    EXPECT_EQ(items->cdsMaster->FieldByName("Id")->AsString(), "A-2001");
    ASSERT_TRUE(Kit::waitFocus(list));
    EXPECT_TRUE(re::PressKey(items, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrArticle>() == nullptr; }, "the item list closed"));
    ASSERT_TRUE(Kit::waitUntil([m] { return m->RecordCount() == 1; }, "the rows of the item"));
    EXPECT_EQ(screen->cbArticle->Text(), "A-2001");
    EXPECT_EQ(column(m, "Id"), "SKU-0005");
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("stock_keeping_units_filtered"));

    // A scan while the grid has the focus adds to the item's line.
    ASSERT_TRUE(clickCell(screen->dbgMaster, 0, "Shelf"));
    ASSERT_TRUE(Kit::waitFocus(tableOf(screen->dbgMaster)));
    screen->BarcodeCallBack(QStringLiteral("3800123450033"), 1, 1);
    EXPECT_EQ(text(m, "Id"), "SKU-0005");
    EXPECT_DOUBLE_EQ(m->FieldByName("Quantity")->AsFloat(), 13);
    screen->acCancel->Execute();

    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdStockKeepingUnit>() == 0; }, "the screen closed"));

    screen = shown<TfEdStockKeepingUnit>(2080);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(screen->ActiveControl())));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdStockKeepingUnit>() == 0; }, "the screen closed by Esc"));
}

}   // namespace QtGridScreensTestUnit
