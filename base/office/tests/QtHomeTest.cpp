// The start page shown in a window of 800x600 and of 1280x1024, built from the demo menu tree of the real
// application server: a module tile clicked shows its page; a page whose tiles reach below the window scrolls to
// its last tile, the page never scrolls sideways and keeps its tiles inside the visible width. Pictures of both
// sizes in <build>/screenshots.
#include "base/office/uHome.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace QtHomeTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
};

class QtHomeTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-home"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        if (home) home->Free();
        home = nullptr;
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    TfHome *show(int width, int height)
    {
        home = new TfHome(nullptr);
        home->SetBounds(0, 0, width, height);
        home->Show();
        EXPECT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(home); }, "the start page shown"));
        Kit::settle(100);
        return home;
    }
    static QScrollArea *area(const TModule &m) { return qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(m.FPanel)); }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    TfHome *home = nullptr;
};
}   // namespace

TEST_F(QtHomeTest, APageTallerThanTheWindowScrollsToItsLastTileAndNeverSideways)
{
    login("SYSADMIN", "admin");
    struct Size {
        int width, height;
        const char *picture;
    };
    for (const Size &size : {Size{800, 600, "home-800x600"}, Size{1280, 1024, "home-1280x1024"}}) {
        SCOPED_TRACE(size.picture);
        TfHome *h = show(size.width, size.height);
        ASSERT_NE(h, nullptr);
        // The master data page: a module tile clicked by the mouse shows it.
        TButton *masterTile = nullptr;
        for (TButton *t : h->ModuleTiles)
            if (t->Tag() == 4) masterTile = t;
        ASSERT_NE(masterTile, nullptr);
        ASSERT_TRUE(re::Click(masterTile));
        const TModule &master = *h->Modules[4];
        ASSERT_TRUE(Kit::waitUntil([&] { return master.Visible(); }, "the master data page shown"));
        Kit::settle(50);
        QScrollArea *page = area(master);
        ASSERT_NE(page, nullptr);
        // The page fills the window below the module tiles, the menu centred and at most its own width.
        const QWidget *window = page->window();
        EXPECT_LE(page->width(), qMin(TfHome::MenuWidth, window->width()));
        EXPECT_GE(page->height(), window->height() - h->pModuleTiles->Height() - 40);
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
        // Every tile lies inside the visible width.
        QPushButton *last = nullptr;
        int lowest = -1;
        for (const auto &item : master.FForms) {
            QList<TFormItem *> items{item.get()};
            if (item->SubItems)
                for (const auto &sub : *item->SubItems) items << sub.get();
            for (TFormItem *it : items) {
                if (!it->Button || it->FormId == 0) continue;
                auto *b = qobject_cast<QPushButton *>(TQtUIService::WidgetOf(it->Button));
                ASSERT_NE(b, nullptr);
                EXPECT_LE(b->geometry().right(), page->viewport()->width()) << it->Caption.toStdString();
                if (b->geometry().bottom() > lowest) {
                    lowest = b->geometry().bottom();
                    last = b;
                }
            }
        }
        ASSERT_NE(last, nullptr);
        Kit::save(TQtUIService::Grab(h), QString::fromLatin1(size.picture));
        if (lowest > page->viewport()->height()) {
            // Taller than the window: the bar scrolls the last tile into view.
            EXPECT_TRUE(page->verticalScrollBar()->isVisible());
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            Kit::settle(50);
            const QRect shown(last->mapTo(page->viewport(), QPoint(0, 0)), last->size());
            EXPECT_TRUE(page->viewport()->rect().contains(shown)) << shown.y() << " " << page->viewport()->height();
            Kit::save(TQtUIService::Grab(h), QString::fromLatin1(size.picture) + QStringLiteral("-scrolled"));
        }
        // At 800x600 the master data page does not fit: it has to scroll.
        if (size.height == 600) {
            EXPECT_GT(lowest, page->viewport()->height());
        }
        h->Free();
        home = nullptr;
        Kit::settle();
    }
}

}   // namespace QtHomeTestUnit
