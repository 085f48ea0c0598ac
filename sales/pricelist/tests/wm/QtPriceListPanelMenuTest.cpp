// The price list in the running client under a real window manager, against the server program, opened from the main
// window's sales tree by a user of the sales group (pictures in <build>/screenshots): a search typed into its box
// lists the items, and the item panel beside the list reads each caption whole with the figure beside it, at the
// main window's 1280x800 and at 800x600, "Само налични" in view beside the search box at both; the list closes by
// Esc. As SYSADMIN: "Ценови групи", its button "Ценова група" dropping "Цени продажби" and "Цени доставки", each
// opening the prices of the current group (440, 710) closed by Esc; "Настройки продажби", each of its three pages by
// its tab with every field's editor within the page, a text typed and saved by Ctrl+S, closed by Esc.
#include "sales/pricelist/uBrPriceList.h"
#include "sales/pricelist/uEdPriceGroupClient.h"
#include "sales/pricelist/uSalesSetup.h"

#include "appserver/db/Database.h"
#include "inventory/transfer/uEdTransfer.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/UIService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtPriceListPanelMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;
// Text typed into a widget by its keys.
struct Typing : QtTest {
    using QtTest::typeText;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtPriceListPanelMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("price-list-panel-wm")); }
    // The client as the user (DEMO unless named) with its main window at the size.
    bool runClient(int Width, int Height, const std::function<void()> &body, const char *user = "DEMO",
                   const char *password = "demo")
    {
        return runClientAs(user, password, body, QSize(Width, Height));
    }
    // A click on the node of the sales tree; the screen of the class once it is shown.
    template <class T> static T *openNode(const QString &node) { return ServerMenuRunTest::openNode<T>(5, node); }
    // The screen of the main window's MDI area that answers for the FormID.
    static TfBase *mdiScreen(int formId)
    {
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return dynamic_cast<TfBase *>(fMain->MDIChildren(i));
        return nullptr;
    }
    // "Ценова група" - the item: the prices' screen of the FormID in front with the group's rows; Esc closes it. The
    // price group codes of the rows it shows.
    static QStringList pricesOfTheGroup(TfEdPriceGroupClient *groups, const QString &item, int formId)
    {
        SCOPED_TRACE(item.toStdString());
        QStringList codes;
        bool clicked = false;
        Menu::whenMenu(item, &clicked);
        EXPECT_TRUE(re::Click(groups->btnPriceGroup));
        TfBase *prices = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] { return (prices = mdiScreen(formId)) != nullptr && re::IsWindowShown(prices); }, "the prices shown"));
        EXPECT_TRUE(clicked);
        if (!prices) return {QStringLiteral("not opened")};
        QtHelpers::waitUntil([prices] { return prices->cdsMaster->Active(); }, "the prices read");
        for (prices->cdsMaster->First(); !prices->cdsMaster->Eof(); prices->cdsMaster->Next())
            codes << prices->cdsMaster->FieldByName(QStringLiteral("SalesType"))->AsString() + u':' +
                    prices->cdsMaster->FieldByName(QStringLiteral("SalesCode"))->AsString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("price_group_prices_%1").arg(formId));
        EXPECT_TRUE(re::PressKey(prices, Qt::Key_Escape));
        EXPECT_TRUE(QtHelpers::waitUntil([formId] { return mdiScreen(formId) == nullptr; }, "the prices closed"));
        codes.removeDuplicates();
        return codes;
    }
    static TfBrPriceList *openFromMenu()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Ценова листа"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfBrPriceList *list = nullptr;
        QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrPriceList>()) != nullptr && re::IsWindowShown(list); },
            "the price list shown");
        return list;
    }
    // The search typed into the box and Enter.
    static void search(TfBrPriceList *f, const QString &text)
    {
        ASSERT_TRUE(re::Click(f->cbxSearch));
        for (QChar c : text) {
            const ushort u = c.toUpper().unicode();
            re::PressKey(f, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c));
        }
        re::PressKey(f, Qt::Key_Return);
        re::ProcessPending();
    }
    // Every caption of the item panel within its caption column, and the panel wide enough for a figure beside it.
    static QStringList cutCaptions(TfBrPriceList *f)
    {
        QStringList cut;
        TInspectorPanel *panel = f->ItemPanel();
        EXPECT_NE(panel, nullptr);
        if (!panel) return {QStringLiteral("no item panel")};
        for (int i = 0; i < panel->ItemCount(); ++i) {
            const QString caption = panel->Items(i)->Caption();
            if (UIService()->TextWidth(caption, *f->ibFloat->ItemFont()) > panel->CaptionWidth()) cut << caption;
        }
        const int figure = UIService()->TextWidth(QStringLiteral("99999.99"), *f->ibFloat->ItemFont());
        if (f->ibFloat->Width() < panel->CaptionWidth() + figure) cut << QStringLiteral("(no room for the figures)");
        return cut;
    }
    void panelReadsWhole(int Width, int Height, const char *Shot)
    {
        QStringList cut;
        qint64 rows = 0;
        const bool ran = runClient(Width, Height, [&] {
            TfBrPriceList *list = openFromMenu();
            ASSERT_NE(list, nullptr);
            search(list, QStringLiteral("A-%"));
            QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() > 0; }, "the items listed");
            rows = list->cdsMaster->RecordCount();
            list->LoadPanelDetails();
            re::ProcessPending();
            EXPECT_FALSE(list->pFloat->Collapsed());
            cut = cutCaptions(list);
            // "Само налични" beside the search box within its page, reached without scrolling.
            TWinControl *page = list->lbWithNonZeroQuantity->Parent();
            QWidget *pageWidget = TQtUIService::WidgetOf(page);
            for (TControl *c : {static_cast<TControl *>(list->chbWithNonZeroQuantity.get()),
                                static_cast<TControl *>(list->lbWithNonZeroQuantity.get())}) {
                QWidget *w = TQtUIService::WidgetOf(c);
                const QRect shown = w->visibleRegion().boundingRect();
                if (c->Left() + c->Width() > page->Width() || shown.width() < w->width())
                    cut << QStringLiteral("%1 out of view (%2 of %3 px shown, page %4 px)")
                               .arg(c->Name())
                               .arg(shown.width())
                               .arg(w->width())
                               .arg(pageWidget ? pageWidget->width() : -1);
            }
            QtHelpers::save(TQtUIService::Grab(fMain), QString::fromLatin1(Shot));
            EXPECT_TRUE(Menu::closeByEsc(list));
        });
        EXPECT_TRUE(ran);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(cut, QStringList()) << cut.join(u'|').toStdString();
    }
};
}   // namespace

TEST_F(QtPriceListPanelMenuTest, TheItemPanelReadsEachCaptionWholeBesideItsFigureOnALargeScreen)
{
    panelReadsWhole(1280, 800, "price_list_panel_1280");
}

TEST_F(QtPriceListPanelMenuTest, TheItemPanelReadsEachCaptionWholeBesideItsFigureOnASmallScreen)
{
    panelReadsWhole(800, 600, "price_list_panel_800");
}

TEST_F(QtPriceListPanelMenuTest, ThePriceGroupsOpenTheSaleAndDeliveryPricesOfTheCurrentGroup)
{
    QString group;
    QStringList sales, deliveries;
    int rows = 0;
    const bool ran = runClient(
        1280, 800,
        [&] {
            auto *groups = openNode<TfEdPriceGroupClient>(QStringLiteral("Ценови групи"));
            ASSERT_NE(groups, nullptr);
            rows = groups->cdsMaster->RecordCount();
            ASSERT_GT(rows, 0);
            EXPECT_TRUE(re::Click(groups->dbgMaster));
            group = groups->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("price_groups"));
            sales = pricesOfTheGroup(groups, QStringLiteral("Цени продажби"), 440);
            deliveries = pricesOfTheGroup(groups, QStringLiteral("Цени доставки"), 710);
            EXPECT_TRUE(Menu::closeByEsc(groups));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(group.isEmpty());
    // Only the group's own prices (kind 1, its code), whatever else the tables hold.
    for (const QStringList &codes : {sales, deliveries})
        for (const QString &c : codes) EXPECT_EQ(c, QStringLiteral("1:") + group);
}

TEST_F(QtPriceListPanelMenuTest, TheSalesSetupShowsItsThreePagesAndSavesATypedText)
{
    QStringList pages, outside;
    const bool ran = runClient(
        800, 600,
        [&] {
            auto *setup = openNode<TfSalesSetup>(QStringLiteral("Настройки продажби"));
            ASSERT_NE(setup, nullptr);
            ASSERT_EQ(setup->cdsMaster->RecordCount(), 1);
            QWidget *window = TQtUIService::WindowOf(setup);
            // Every page chosen by a click on its tab: its fields' editors shown within it.
            for (QTabBar *bar : window->findChildren<QTabBar *>()) {
                if (!bar->isVisibleTo(window)) continue;
                for (int i = 0; i < bar->count(); ++i) {
                    for (QWidget *up = bar->parentWidget(); up; up = up->parentWidget())
                        if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(bar, 0, 0);
                    re::ProcessPending();
                    if (bar->currentIndex() != i) EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                    QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown");
                    re::RunEventLoop(100);
                    pages << bar->tabText(i);
                    QtHelpers::save(TQtUIService::Grab(setup), QStringLiteral("sales_setup_%1").arg(i));
                }
            }
            for (const TFieldLine &line : setup->FieldLines()) {
                auto *editor = dynamic_cast<TControl *>(line.Editor);
                if (!editor || !editor->Parent()) {
                    outside << line.Field + QStringLiteral(" (no editor)");
                    continue;
                }
                if (editor->Left() + editor->Width() > editor->Parent()->Width() ||
                    editor->Top() + editor->Height() > editor->Parent()->Height())
                    outside << line.Field;
            }
            // The receipt text typed on the first page and saved by Ctrl+S.
            QTabBar *bar = window->findChildren<QTabBar *>().value(0);
            if (bar && bar->currentIndex() != 0) EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(0).center()));
            auto *text = static_cast<TControl *>(setup->FieldLine(QStringLiteral("FiscalNoteText"))->Editor);
            QtHelpers::waitUntil([text] { return text->Visible(); }, "the receipt text shown");
            EXPECT_TRUE(re::Click(text));
            re::PressKey(setup, Qt::Key_A, Qt::ControlModifier);
            Typing::typeText(TQtUIService::WidgetOf(text), QStringLiteral("Благодарим Ви!"));
            EXPECT_TRUE(re::PressKey(setup, Qt::Key_S, Qt::ControlModifier));
            QtHelpers::waitUntil([setup] { return setup->cdsMaster->State() == dsBrowse; }, "the setup saved");
            EXPECT_TRUE(Menu::closeByEsc(setup));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_EQ(pages, (QStringList{"Общи", "Номериране", "Други данни"}));
    EXPECT_EQ(outside, QStringList()) << outside.join(u'|').toStdString();
    Database db;
    db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
    EXPECT_EQ(
        VarToStr(
            db.Query(QStringLiteral("SELECT FiscalNoteText FROM C_SalesSetup WHERE Id = '1'")).rows.value(0).value(0)),
        QStringLiteral("Благодарим Ви!"));
}

// "Функции" - "Създай трансфер изпращане" of the item found: the transfer opens with the item's line, whose unit cost
// comes from the item (7.35), and the server is asked nothing it cannot answer.
TEST_F(QtPriceListPanelMenuTest, ATransferFromThePriceListTakesTheItemsUnitCost)
{
    QString item;
    double cost = -1;
    bool clicked = false;
    const bool ran = runClient(
        1280, 800,
        [&] {
            TfBrPriceList *list = openFromMenu();
            ASSERT_NE(list, nullptr);
            search(list, QStringLiteral("A-1001"));
            ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() == 1; }, "the item"));
            EXPECT_TRUE(re::Click(list->dbgMaster));
            Menu::whenMenu(QStringLiteral("Създай трансфер изпращане"), &clicked);
            EXPECT_TRUE(re::Click(list->btnFunctions));
            TfEdTransfer *transfer = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&transfer] {
                    return (transfer = FindOpenScreen<TfEdTransfer>()) != nullptr && re::IsWindowShown(transfer);
                },
                "the transfer"));
            QtHelpers::waitUntil([transfer] { return transfer->cdsDetail->RecordCount() == 1; }, "the line");
            item = transfer->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString();
            cost = transfer->cdsDetail->FieldByName(QStringLiteral("UnitCost"))->AsFloat();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("price_list_transfer"));
            transfer->acCancel->Execute();
            re::ProcessPending();
            EXPECT_TRUE(Menu::closeByEsc(transfer));
            EXPECT_TRUE(Menu::closeByEsc(list));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(item, QStringLiteral("A-1001"));
    EXPECT_DOUBLE_EQ(cost, 7.35);
    const QString log = server->Log();
    EXPECT_FALSE(log.contains(QStringLiteral("has no column"))) << log.toStdString();
}

}   // namespace QtPriceListPanelMenuTestUnit
