// A list longer than its first packet, driven by the window events a user makes: Down, PageDown, the mouse wheel
// and the scroll bar reach its last row, the grid fetching the provider's packets as it goes, and the last record
// command reaches the last of all rows at once.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/RemoteServer.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/DBGrids.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTableView>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtGridFetchTestUnit {

namespace re = realevents;

namespace {

constexpr int kRows = 1000;
constexpr int kPacket = 64;

TDataPacket rows()
{
    TDataPacket p;
    p.Fields = {TPacketField{"Id", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 30}};
    for (int i = 1; i <= kRows; ++i) p.Rows.append({Variant(i), Variant(QStringLiteral("Артикул %1").arg(i))});
    p.AllFetched = true;
    return p;
}

class QtGridFetchTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        provider = std::make_shared<TMemoryDataProvider>(rows());
        cds.SetProvider(provider);
        cds.SetPacketSize(kPacket);
        cds.Open();
        src.SetDataSet(&cds);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 420, 300);
        form->SetCaption(QStringLiteral("Артикули"));
        grid = new TwwDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&src);
        grid->SetReadOnly(true);
        form->Show();
        settle();
        view = DataGridViewOf(grid);
        ASSERT_NE(view, nullptr);
        re::Click(grid);
        ASSERT_EQ(cds.RecordCount(), kPacket);
    }
    void TearDown() override
    {
        form->Free();
        settle();
        QtTest::TearDown();
    }
    int id() { return cds.FieldByName(QStringLiteral("Id"))->AsInteger(); }
    // The row at the bottom of the view.
    int lastShownRow() const { return view->rowAt(view->viewport()->height() - 2); }
    // One notch of the wheel down, through the window the view lies in.
    void wheelDown()
    {
        QWindow *w = re::TopWindowOf(form);
        const QPoint at = view->viewport()->mapTo(view->window(), view->viewport()->rect().center());
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
        re::ProcessPending();
    }

    std::shared_ptr<TMemoryDataProvider> provider;
    TIncClientDataSet cds;
    TDataSource src;
    TForm *form = nullptr;
    TwwDBGrid *grid = nullptr;
    QTableView *view = nullptr;
};

}   // namespace

TEST_F(QtGridFetchTest, DownGoesOnPastTheFirstPacketToTheLastRow)
{
    for (int i = 1; i < kRows + 5; ++i) ASSERT_TRUE(re::PressKey(form, Qt::Key_Down));
    EXPECT_EQ(id(), kRows);
    EXPECT_EQ(cds.RecordCount(), kRows);
    EXPECT_TRUE(cds.AllFetched());
    EXPECT_EQ(view->currentIndex().row(), kRows - 1);
    EXPECT_EQ(view->model()->rowCount(), kRows);
}

TEST_F(QtGridFetchTest, PageDownGoesOnPastTheFirstPacketToTheLastRow)
{
    for (int i = 0; i < kRows && id() < kRows; ++i) ASSERT_TRUE(re::PressKey(form, Qt::Key_PageDown));
    EXPECT_EQ(id(), kRows);
    EXPECT_EQ(cds.RecordCount(), kRows);
    EXPECT_EQ(view->currentIndex().row(), kRows - 1);
}

TEST_F(QtGridFetchTest, TheWheelScrollsOnPastTheFirstPacketToTheLastRow)
{
    const int before = id();   // the row the click in the set-up chose
    for (int i = 0; i < 2 * kRows && lastShownRow() != kRows - 1; ++i) wheelDown();
    EXPECT_EQ(lastShownRow(), kRows - 1);
    EXPECT_EQ(cds.RecordCount(), kRows);
    EXPECT_EQ(view->model()->rowCount(), kRows);
    EXPECT_EQ(id(), before) << "scrolling leaves the current record where it was";
}

TEST_F(QtGridFetchTest, TheScrollBarDraggedToItsEndFetchesUntilTheLastRow)
{
    const int before = id();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    for (int i = 0; i < kRows && lastShownRow() != kRows - 1; ++i) {
        // The handle from where it stands to below the bottom of the bar.
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_TRUE(handle.isValid());
        ASSERT_TRUE(re::DragWidget(
            bar, {handle.center(), handle.center() + QPoint(0, 5), QPoint(handle.center().x(), bar->height() + 40)}));
    }
    EXPECT_EQ(lastShownRow(), kRows - 1);
    EXPECT_EQ(cds.RecordCount(), kRows);
    EXPECT_EQ(id(), before);
}

TEST_F(QtGridFetchTest, TheLastRecordCommandReachesTheLastOfAllRowsAndTheViewFollows)
{
    cds.Last();   // what the screens' "last record" command runs
    settle();
    EXPECT_EQ(id(), kRows);
    EXPECT_EQ(cds.RecordCount(), kRows);
    EXPECT_EQ(view->currentIndex().row(), kRows - 1);
    EXPECT_EQ(lastShownRow(), kRows - 1);
}

}   // namespace QtGridFetchTestUnit
