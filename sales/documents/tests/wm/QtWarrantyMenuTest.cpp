// The warranty cards and the statistics of a sale document in the running client under a real window manager,
// against the server program, opened from the main window's sales tree as the user opens them (pictures in
// <build>/screenshots): the warranty list, by Ctrl+Enter the card of a card, whose receiver is typed and saved by
// Ctrl+S; a new card from the tree, saved without a number, draws the next number of the company's series; the
// sale document's "Документ" - "Статистика" shows the document's figures in the statistics dialog, closed by OK;
// the windows close by their close buttons and by Esc.
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdWarranty.h"
#include "sales/documents/uSaleStatisticDialog.h"

#include "appserver/db/Database.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QRegularExpression>

namespace QtWarrantyMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The using declarations republish these static helpers as public, so that a fixture not derived
// from Menu can call them as Menu::closeByEsc and the like.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

struct Typist : QtTest {
    using QtTest::typeText;
};

// Both helpers are static and keep nothing between calls: they work on the global main window and
// on the card handed in.
class QtWarrantyMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("sale-warranty-menu-wm")); }
    // T is the class of the screen the node must open: the screen is recognised by its class, not
    // by its caption. A null return means that the tree, the node or the screen was not found, so
    // the callers test it.
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        // The pending events are handled before the tree is read, so that the area just shown is
        // laid out.
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        // An item under a collapsed parent has no rectangle to click, so the whole tree is opened
        // first.
        tw->expandAll();
        // The caption must match in full at any depth. Several matches fail the expectation but
        // the first is still clicked; only an empty list ends the call.
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        // Each poll looks the screen up anew and stores it in screen, which therefore holds what
        // the last poll found.
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        if (screen) screen->SetWindowState(wsMaximized);
        re::ProcessPending();
        return screen;
    }
    // Types the text into the editor of the card's field in place of what it holds.
    static void type(TfEdWarranty *card, const char *field, const QString &text)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // statement.
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        ASSERT_NE(line, nullptr) << field;
        auto *editor = static_cast<TControl *>(line->Editor);
        ASSERT_TRUE(re::Click(editor));
        // What the editor holds is selected and deleted first.
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        // End and then Shift+Home select from the last character back to the first, so Delete
        // empties the editor wherever the click put the caret.
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Home, Qt::ShiftModifier));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Delete));
        Typist::typeText(TQtUIService::WidgetOf(editor), text);
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Tab));
    }
};
}   // namespace

TEST_F(QtWarrantyMenuTest, AWarrantyCardIsEditedAndANewOneNumberedFromTheMenu)
{
    // Read before the client runs, because saving the new card moves the series on; the last check
    // expects this number plus one.
    const QString series =
        stored(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'WAR' AND BusinessGroup_Id = '1'"));
    QString newId;
    // An ASSERT inside the lambda ends only the lambda, so the checks after the run are still
    // made.
    const bool ran = runClient([&] {
        auto *list = openNode<TfBaseBrowseCardDocument>(QStringLiteral("Гаранционни карти"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("warranty_list"));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("WAR-1-0002")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // The click on the grid may land on another row and make it current, so the card is
        // located again before Ctrl+Enter opens the current one.
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("WAR-1-0002")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdWarranty *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdWarranty>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        // The number and the two lines show that the located card was opened and not its
        // neighbour.
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), "ГК00000002");
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        type(card, "Receiver", QStringLiteral("Стоян Колев"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("warranty_card"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                // The table is asked, not the card's dataset, so the wait ends only when the text
                // has reached the database.
                return stored(QStringLiteral("SELECT Receiver FROM D_WarrantyHeader WHERE Id = 'WAR-1-0002'")) ==
                    QStringLiteral("Стоян Колев");
            },
            "the receiver saved"));
        // The card must be gone before openNode looks for a TfEdWarranty again, or the old one
        // could be taken for the new.
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));

        // A new card from the tree: the company's series; saved without a number, it draws the next one.
        card = openNode<TfEdWarranty>(QStringLiteral("Гаранционна карта"));
        ASSERT_NE(card, nullptr);
        // A record is started only when the screen has not already opened on one, so that no
        // second insert follows the first.
        if (card->cdsMaster->State() != dsInsert) card->acInsertRecord->Execute();
        ASSERT_EQ(card->cdsMaster->State(), dsInsert);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), "WAR");
        type(card, "Receiver", QStringLiteral("Нов получател"));
        type(card, "PhoneNo", QStringLiteral("0888 000 111"));
        // The Id is taken before saving: it is the key by which the wait and the final check find
        // the stored row.
        newId = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &newId] {
                return !stored(QStringLiteral("SELECT DocumentNo FROM D_WarrantyHeader WHERE Id = '%1'").arg(newId))
                            .isEmpty();
            },
            "the new card saved"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("warranty_card_new"));
        EXPECT_TRUE(Menu::closeByButton(card));
    });
    EXPECT_TRUE(ran);
    // One joined string compares three columns at once. With a LastNo of 2 the expected number is
    // 3 padded to eight digits, giving "ГК00000003 Нов получател 0888 000 111".
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || ' ' || Receiver || ' ' || PhoneNo FROM D_WarrantyHeader "
                                    "WHERE Id = '%1'")
                         .arg(newId)),
              QStringLiteral("ГК%1 Нов получател 0888 000 111").arg(series.toInt() + 1, 8, 10, QLatin1Char('0')));
}

TEST_F(QtWarrantyMenuTest, TheSaleDocumentsStatisticsShowItsFigures)
{
    // These outlive the client run and are compared after it. cancelShown starts as true, so a
    // dialog that was never read fails the check.
    QStringList texts;
    QString total, gross;
    bool cancelShown = true;
    const bool ran = runClient([&] {
        auto *sale = openNode<TfEdSale>(QStringLiteral("Документи за продажба"));
        ASSERT_NE(sale, nullptr);
        total = sale->cdsMaster->FieldByName(QStringLiteral("TotalValue_LCY"))->AsString();
        gross = sale->cdsMaster->FieldByName(QStringLiteral("TotalVAT_LCY"))->AsString();
        bool clicked = false, closed = false;
        Menu::whenMenu(QStringLiteral("Статистика"), &clicked);
        // Looks for the dialog every 20 ms by starting a new single-shot timer after each miss;
        // 500 tries make about ten seconds. It is started before the click, so the dialog is
        // handled even if the click does not return until it closes. tries is captured by value
        // because each timer needs its own count.
        std::function<void(int)> look = [&](int tries) {
            QTimer::singleShot(20, qApp, [&, tries] {
                TfSaleStatisticDialog *d = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                    d = dynamic_cast<TfSaleStatisticDialog *>(Screen()->Forms(i));
                if (!d || !re::IsWindowShown(d)) {
                    if (tries > 0)
                        look(tries - 1);
                    else
                        ADD_FAILURE() << "the statistics were never shown";
                    return;
                }
                // The order of Edits() is what the indexes in the closing checks rest on.
                for (TEdit *e : d->Edits()) texts << e->Text();
                cancelShown = d->btnCancel->Visible();
                QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("sale_statistics"));
                closed = re::Click(d->btnOk);
            });
        };
        look(500);
        EXPECT_TRUE(re::Click(sale->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&closed] { return closed; }, "the statistics closed by OK"));
        // Gives the closed dialog time to leave the form list before that list is searched.
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        for (int i = 0; i < Screen()->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TfSaleStatisticDialog *>(Screen()->Forms(i)), nullptr);
        EXPECT_TRUE(Menu::closeByEsc(sale));
    });
    EXPECT_TRUE(ran);
    // Stops here on any other count, since the checks below index up to texts[6].
    ASSERT_EQ(texts.size(), 7);
    EXPECT_FALSE(cancelShown);
    // Each figure reads as money: two decimals, as the edits' initial "0.00".
    for (const QString &t : std::as_const(texts))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$")).match(t).hasMatch()) << t.toStdString();
    EXPECT_DOUBLE_EQ(texts[0].toDouble(), total.toDouble());
    EXPECT_DOUBLE_EQ(texts[2].toDouble(), gross.toDouble());
    // With 0 here texts[5] would merely repeat texts[0], and the subtraction below would prove
    // nothing.
    EXPECT_GT(texts[4].toDouble(), 0.0);
    // With 100.00 in texts[0] and 60.00 in texts[4], texts[5] must be 40.00 and texts[6] 40.00
    // percent. The tolerance is half of the last shown decimal.
    EXPECT_NEAR(texts[5].toDouble(), texts[0].toDouble() - texts[4].toDouble(), 0.005);
    EXPECT_NEAR(texts[6].toDouble(), texts[5].toDouble() / texts[0].toDouble() * 100, 0.005);
}

}   // namespace QtWarrantyMenuTestUnit
