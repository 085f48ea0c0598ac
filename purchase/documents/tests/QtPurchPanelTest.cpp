// The demo purchase card and its side panel drawn by the Qt renderer and worked through real window events on the
// running event loop (pictures in <build>/screenshots): the first line's item figures once the cursor has rested
// half a second, the second line clicked in the grid and its figures following, a line's quantity typed by keys and
// its value following (priced again), the first line again, F11 opening the item's card (closed by
// its button), a click on the panel's stock by store opening it on the line's item (closed by its button); the card
// closed by its window's close button and, opened again, by Escape. No window is left.
#include "purchase/documents/tests/PurchPanelKit.h"
#include "purchase/documents/uEdPurchase.h"

#include "appserver/db/Database.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPurchPanelTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

class QtPurchPanelTest : public ScreenServerTest {
protected:
    static void SetUpTestSuite() { LoadScreenPackages(); }
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-purch-panel"));
        if (HasFatalFailure()) return;
        writeIni();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login();
        if (HasFatalFailure()) return;
        WritePurchEntries(server->DbPath());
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
    static TfEdPurchase *open(const char *doc = "PD-1-0001")
    {
        EXPECT_EQ(RequestForm(10011, {so_Normal}, PurchDocFilter(doc)), 0);
        auto *p = FindOpenScreen<TfEdPurchase>();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        // As tall as the card's controls need with the wide panel (a shown window keeps the size it is given and
        // scrolls what does not fit), so its buttons row stays in view; as wide as the screen allows.
        p->SetBounds(30, 30, 1250, 760);
        p->pFloat->SetWidth(320);
        EXPECT_TRUE(Kit::waitUntil([p] { return realevents::IsWindowShown(p); }, "the card shown"));
        return p;
    }
    static QString stock(TfEdPurchase *p) { return PanelItem(p, 1, 2); }
    static QTableView *grid(TfEdPurchase *p)
    {
        QWidget *w = TQtUIService::WidgetOf(p->dbgDetail);
        auto *view = qobject_cast<QTableView *>(w);
        return view ? view : w->findChild<QTableView *>();
    }
    // Clicks the current row's cell of the field's column and types the text and Enter, as the keyboard does.
    static void typeCell(TfEdPurchase *p, const char *field, const QString &text)
    {
        QTableView *view = grid(p);
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (p->cdsDetail->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        ASSERT_GE(column, 0) << field;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at = view->model()->index(row, column);
        view->scrollTo(at);
        realevents::ProcessPending();
        ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(at).center()));
        realevents::ProcessPending();
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            realevents::PressKey(p, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        realevents::PressKey(p, Qt::Key_Return);
        realevents::ProcessPending();
    }
    // The value the server stored for the document.
    QString stored(const QString &sql)
    {
        Database db;
        db.Open(server->DbPath());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0].value(0));
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtPurchPanelTest, TheCardsPanelFollowsTheLinesATypedLineAndItsLinksAndTheCardClosesByButtonAndEsc)
{
    TfEdPurchase *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    // The first line's item (A-1001) once the cursor has rested; the vendor's figures at once.
    ASSERT_TRUE(Kit::waitUntil([p] { return stock(p) == "340"; }, "the first line's stock"));
    EXPECT_NE(PanelItem(p, 0, 1), "0.00");

    // The second line clicked in the grid: its item's figures (A-2001) follow half a second later.
    QTableView *view = grid(p);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(view->model()->index(1, 1)).center()));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->RecNo() == 2; }, "the second line"));
    ASSERT_TRUE(Kit::waitUntil([p] { return stock(p) == "42"; }, "the second line's stock"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("purchase_document_panel"));

    // The second line's quantity typed by keys: its value follows (6 -> 10 at 42.10) and, once it rests, the panel
    // still shows its item's figures.
    typeCell(p, "Quantity", QStringLiteral("10"));
    EXPECT_EQ(p->cdsDetail->FieldByName("Quantity")->AsFloat(), 10);
    EXPECT_EQ(p->cdsDetail->FieldByName("Code")->AsString(), "A-2001");
    // A quantity change prices the line again: the vendor's purchase price of A-2001 (41.50) instead of the 42.10
    // the document had.
    EXPECT_DOUBLE_EQ(p->cdsDetail->FieldByName("DirectUnitCost_ACY")->AsFloat(), 41.5);
    EXPECT_DOUBLE_EQ(p->cdsDetail->FieldByName("TotalValue")->AsFloat(), 415);
    ASSERT_TRUE(Kit::waitUntil([p] { return stock(p) == "42"; }, "the typed line's stock"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("purchase_document_panel_typed_line"));

    // The first line again by the Up key: F11 opens its item's card.
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Up));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->RecNo() == 1 && stock(p) == "340"; }, "the first line"));

    // F11 opens the item's card, closed by its button.
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_F11));
    ASSERT_TRUE(Kit::waitUntil(
        [] { return FindOpenScreen<TfBase>() && FindOpenScreen<TfBase>()->ClassName() == "TfEdArticle"; },
        "the item's card"));
    TfBase *card = FindOpenScreen<TfBase>();
    EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), "A-1001");
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
    TWeak<TfBase> weakCard(card);
    ASSERT_TRUE(realevents::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([&weakCard] { return !weakCard || weakCard->Closed(); }, "the card closed"));
    Application()->ProcessMessages();

    // "Нал. по обекти (F12)" clicked on the panel: the stock by store (880) opens on the line's item, one row per
    // store that holds it; its window's button closes it.
    QWidget *bar = TQtUIService::WidgetOf(p->ibFloat);
    ASSERT_NE(bar, nullptr);
    QWidget *byGroup = bar->findChild<QWidget *>(QStringLiteral("item1_2"));
    ASSERT_NE(byGroup, nullptr);
    const QString code = p->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString();
    ASSERT_TRUE(realevents::ClickWidget(byGroup));
    TfBase *stock = nullptr;
    ASSERT_TRUE(Kit::waitUntil(
        [&stock] {
            stock = FindOpenScreen<TfBase>();
            return stock && stock->ClassName() == QLatin1String("TfBrStockByStore") && realevents::IsWindowShown(stock);
        },
        "the stock by store shown"));
    ASSERT_TRUE(stock->cdsMaster->Active());
    EXPECT_GT(stock->cdsMaster->RecordCount(), 0);
    for (stock->cdsMaster->First(); !stock->cdsMaster->Eof(); stock->cdsMaster->Next())
        EXPECT_EQ(stock->cdsMaster->FieldByName(QStringLiteral("fItem_Id"))->AsString(), code);
    Kit::save(TQtUIService::Grab(stock), QStringLiteral("purchase_document_panel_stock_by_store"));
    TWeak<TfBase> weakStock(stock);
    ASSERT_TRUE(realevents::PressCloseButton(stock));
    ASSERT_TRUE(Kit::waitUntil([&weakStock] { return !weakStock || weakStock->Closed(); }, "the stock list closed"));
    Application()->ProcessMessages();

    // The card closed by its window's button: the typed quantity is not saved, "No" clicked in the question about
    // it. Opened again, the card is closed by Escape.
    QString asked;
    Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        Kit::settle();
        QAbstractButton *no = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
        if (!no || !realevents::ClickWidget(no)) {
            ADD_FAILURE() << "no button \"No\" clicked";
            box->reject();
        }
    });
    TWeak<TfEdPurchase> weak(p);
    ASSERT_TRUE(realevents::PressCloseButton(p));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
    EXPECT_FALSE(asked.isEmpty());
    Application()->ProcessMessages();
    p = open();
    ASSERT_NE(p, nullptr);
    p->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-2001")));
    EXPECT_EQ(p->cdsDetail->FieldByName("Quantity")->AsFloat(), 6);   // not saved
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(realevents::Click(p->dbgDetail));
    Kit::settle();
    TWeak<TfEdPurchase> again(p);
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdPurchase>(), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Lines added by keys on the demo card and typed with real keys: Down on the last line adds one, Ins another; both
// stay while they are typed, priced by the vendor's rule, and the OK button saves them; opened again, the document
// has its four lines and the server's totals. On a card without a document the first line typed inserts the header
// and the line stays (closed by the window's button without saving).
TEST_F(QtPurchPanelTest, LinesAddedByDownAndInsAreTypedAndSavedAndAFirstLineMakesItsHeader)
{
    TfEdPurchase *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    QTableView *view = grid(p);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(view->model()->index(1, 1)).center()));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->RecNo() == 2; }, "the last line"));

    // Down on the last line: a new line, typed.
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->State() == dsInsert; }, "a line added by Down"));
    typeCell(p, "Code", QStringLiteral("A-1003"));
    EXPECT_EQ(p->cdsDetail->State(), dsInsert);
    EXPECT_EQ(p->cdsDetail->FieldByName("Description")->AsString(), "Лепило за плочки С1Т, 25 кг");
    typeCell(p, "Quantity", QStringLiteral("5"));
    // No price of the vendor's for A-1003: the item's last direct cost, 10.80.
    EXPECT_DOUBLE_EQ(p->cdsDetail->FieldByName("DirectUnitCost_ACY")->AsFloat(), 10.8);
    EXPECT_DOUBLE_EQ(p->cdsDetail->FieldByName("TotalValue")->AsFloat(), 54);

    // Ins: the typed line is posted and another one added, typed at the vendor's price of A-1001 (7.00).
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Insert));
    // (A line being inserted is not counted until it is posted.)
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->State() == dsInsert && p->cdsDetail->RecordCount() == 3; },
                               "a line added by Ins"));
    typeCell(p, "Code", QStringLiteral("A-1001"));
    typeCell(p, "Quantity", QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(p->cdsDetail->FieldByName("TotalValue")->AsFloat(), 21);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("purchase_document_lines_by_keys"));

    // OK saves and closes; the server's figures: 735.00 + 252.60 + 54.00 + 21.00 net, 20 % VAT.
    TWeak<TfEdPurchase> weak(p);
    ASSERT_TRUE(realevents::Click(p->btnOk));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "saved and closed by OK"));
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchaseLine WHERE Master_Id = 'PD-1-0001'")), "4");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code || ' ' || Quantity || ' ' || TotalValue, ', ') FROM "
                                    "(SELECT * FROM D_PurchaseLine WHERE Master_Id = 'PD-1-0001' ORDER BY Line_No)")),
              "A-1001 100 735, A-2001 6 252.6, A-1003 5 54, A-1001 3 21");
    p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cdsDetail->RecordCount(), 4);
    for (const auto &[field, total] :
         {std::pair{"TotalValue", 1062.6}, std::pair{"TotalVat", 1275.12}, std::pair{"TotalVAT_LCY", 1275.12}})
        EXPECT_NEAR(p->cdsMaster->FieldByName(QString::fromLatin1(field))->AsFloat(), total, 1e-9) << field;
    TWeak<TfEdPurchase> reopened(p);
    ASSERT_TRUE(realevents::PressCloseButton(p));
    ASSERT_TRUE(Kit::waitUntil([&reopened] { return !reopened || reopened->Closed(); }, "closed by its button"));
    Application()->ProcessMessages();

    // A card without a document: Ins in the empty lines makes a header for the line, and the line stays to be typed.
    p = open("NO-SUCH");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->cdsMaster->IsEmpty());
    ASSERT_TRUE(realevents::Click(p->dbgDetail));
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Insert));
    ASSERT_TRUE(Kit::waitUntil([p] { return p->cdsDetail->State() == dsInsert; }, "the first line"));
    typeCell(p, "Code", QStringLiteral("A-1002"));
    EXPECT_EQ(p->cdsMaster->State(), dsInsert);
    EXPECT_EQ(p->cdsDetail->State(), dsInsert);
    EXPECT_EQ(p->cdsDetail->FieldByName("Code")->AsString(), "A-1002");
    EXPECT_EQ(p->cdsDetail->FieldByName("Master_Id")->AsString(), p->cdsMaster->FieldByName("Id")->AsString());
    Kit::save(TQtUIService::Grab(p), QStringLiteral("purchase_document_first_line"));
    // Closed by its window's button, the new document not saved ("No" in the question).
    QString asked;
    Kit::whenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        QAbstractButton *no = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
        if (!no || !realevents::ClickWidget(no)) {
            ADD_FAILURE() << "no button \"No\" clicked";
            box->reject();
        }
    });
    TWeak<TfEdPurchase> empty(p);
    ASSERT_TRUE(realevents::PressCloseButton(p));
    ASSERT_TRUE(Kit::waitUntil([&empty] { return !empty || empty->Closed(); }, "closed by its button"));
    Application()->ProcessMessages();
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE DocumentType = 2")),
              "4");   // the demo's four invoices
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtPurchPanelTestUnit
