// The side panel of a sale document screen drawn by the Qt renderer and worked through real window events on the
// running event loop (pictures in <build>/screenshots): a line clicked in the lines' grid shows its item's figures
// once the cursor has rested half a second, the first line clicked again brings its figures back, F11 opens the item's card and
// a click on the customer's "История" the sales history; the screen is closed by its window's close button and,
// opened again, by Escape. No window is left.
#include "sales/documents/uEdSale.h"
#include "platform/ui/InspectorBar.h"
#include "sales/history/uBrSalesHistory.h"

#include "nomenclatures/items/uEdArticle.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSaleDocumentPanelTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtSaleDocumentPanelTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-sale-document-panel"));
        if (HasFatalFailure()) return;
        writeIni();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        classesBefore = FormClassCount();
        login();
        if (HasFatalFailure()) return;
    }
    void TearDown() override
    {
        FreeScreens();
        DropFormClassesFrom(classesBefore);
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static TfEdSale *open()
    {
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(QStringLiteral("SD-1-0001")), Variant(QString())})});
        EXPECT_EQ(RequestForm(10111, {so_Normal}, filter), 0);
        auto *p = FindOpenScreen<TfEdSale>();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        p->SetBounds(30, 30, 1200, 640);
        p->pFloat->SetWidth(320);
        EXPECT_TRUE(Kit::waitUntil([p] { return realevents::IsWindowShown(p); }, "the screen shown"));
        return p;
    }
    static QString stock(TfEdSale *p) { return p->ibFloat->Panels(1)->Items(2)->TextValue(); }
    int classesBefore = 0;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtSaleDocumentPanelTest, ALineThatRestsShowsItsItemsFiguresAndTheItemsOpenTheirScreens)
{
    TfEdSale *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    // The first line's item (A-1001) once the cursor has rested.
    ASSERT_TRUE(Kit::waitUntil([p] { return stock(p) == "340"; }, "the first line's stock"));

    // The second line clicked in the grid: its item's figures (A-2001) follow half a second later.
    auto *view = TQtUIService::WidgetOf(p->dbgDetail)->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(view->model()->index(1, 1)).center()));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->RecNo() == 2; }, "the second line"));
    ASSERT_TRUE(Kit::waitUntil([p] { return stock(p) == "42"; }, "the second line's stock"));
    EXPECT_EQ(p->ibFloat->Panels(1)->Items(6)->TextValue(), "41");   // the store's 42 less the piece on SD-1-0003
    EXPECT_EQ(p->prtQTYInvoiced, 1);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("sale_document_panel"));

    // The first line clicked again: its figures come back.
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 1)).center()));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->RecNo() == 1 && stock(p) == "340"; }, "the first line"));

    // F11 opens the item's card, closed by its button.
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_F11));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() != nullptr; }, "the item's card"));
    TfEdArticle *card = FindOpenScreen<TfEdArticle>();
    EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), "A-1001");
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
    TWeak<TfEdArticle> weakCard(card);
    ASSERT_TRUE(realevents::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([&weakCard] { return !weakCard || weakCard->Closed(); }, "the card closed"));
    Application()->ProcessMessages();

    // The customer's "История" (position 3) clicked on the panel opens the sales history of the customer.
    QWidget *bar = TQtUIService::WidgetOf(p->ibFloat);
    ASSERT_NE(bar, nullptr);
    QWidget *history = bar->findChild<QWidget *>(QStringLiteral("item0_3"));
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(history));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrSalesHistory>() != nullptr; }, "the sales history"));
    TfBrSalesHistory *h = FindOpenScreen<TfBrSalesHistory>();
    EXPECT_EQ(h->ContragentId(), "1");
    EXPECT_EQ(h->ibFloat->Panels(0)->Items(8)->IntValue(), 5);
    ASSERT_TRUE(Kit::waitUntil([h] { return realevents::IsWindowShown(h); }, "the history shown"));
    TWeak<TfBrSalesHistory> weakHistory(h);
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&weakHistory] { return !weakHistory || weakHistory->Closed(); }, "the history closed"));
    Application()->ProcessMessages();

    // The screen closed by its window's button, and opened again, by Escape.
    TWeak<TfEdSale> weak(p);
    ASSERT_TRUE(realevents::PressCloseButton(p));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
    Application()->ProcessMessages();
    p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(realevents::Click(p->dbgDetail));
    Kit::settle();
    TWeak<TfEdSale> again(p);
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtSaleDocumentPanelTestUnit
