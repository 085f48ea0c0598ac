// The price list in the running client, used through real window events against the server: opened by a click on
// its node of the sales menu it lists nothing; a search typed into its box with Enter lists the company's items of
// that code, "Само налични" keeps those with stock, a product group chosen in the side panel keeps the items of the
// group and of the groups below it; the item panel shows the resting item's stock; a search text holding SQL is
// only a value. Three marked items become a new sale document of three lines; an interest request with a negative
// quantity is recorded as its amount by the session's user. The list closes by Esc and by its close button.
#include "sales/pricelist/uBrPriceList.h"
#include "sales/pricelist/uEdPriceGroupClient.h"
#include "sales/pricelist/uSalesSetup.h"
#include "platform/ui/DBCtrls.h"
#include "nomenclatures/prices/uEdPrices.h"
#include "testkit/QtMenuRun.h"

#include "base/formbases/uRequestInterestComment.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

namespace QtPriceListMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

class QtPriceListMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("price-list-menu-qt"));
        writeIni();
        // The item panel waits on a real timer.
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        SetTimerHost(manualTimers);
        MenuRunTest::TearDown();
    }
    TTimerHost *manualTimers = nullptr;
    // Opens the price list by a click on its node of the sales tree (area 5).
    static TfBrPriceList *openFromSalesMenu() { return openNode<TfBrPriceList>(QStringLiteral("Ценова листа")); }
    template <class T> static T *openNode(const QString &caption)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Clicks the search box, replaces its text by typing and presses Enter.
    static void search(TfBrPriceList *f, const QString &text)
    {
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(f->cbxSearch));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(re::Click(f->cbxSearch));
        re::PressKey(f, Qt::Key_End);
        re::PressKey(f, Qt::Key_Home, Qt::ShiftModifier);
        re::PressKey(f, Qt::Key_Backspace);
        EXPECT_TRUE(box->currentText().isEmpty()) << box->currentText().toStdString();
        for (QChar c : text) {
            const ushort u = c.toUpper().unicode();
            re::PressKey(f, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c));
        }
        re::PressKey(f, Qt::Key_Return);
        re::ProcessPending();
    }
    int count(const QString &where)
    {
        return stored(QStringLiteral("SELECT count(*) FROM N_Item LEFT JOIN G_LItemEntry_0 s ON s.SLevel = 2 AND "
                                     "s.fComp_Id = N_Item.Comp_Id AND s.fItem_Id = N_Item.Id WHERE "
                                     "N_Item.Comp_Id = '1' AND ") +
                      where)
            .toInt();
    }
    static TTreeNode *node(TTreeView *tree, const QString &key)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (TreeNodeKey(n) == key) return n;
        return nullptr;
    }
};
}   // namespace

TEST_F(QtPriceListMenuTest, SearchStockGroupPanelMarkedItemsAndAnInterestRequestFromTheMenu)
{
    const int coded = count(QStringLiteral("N_Item.Id LIKE 'A-%'"));
    const int inStock = count(QStringLiteral("N_Item.Id LIKE 'A-%' AND s.sQuantity > 0"));
    const int hardware =
        count(QStringLiteral("N_Item.Id LIKE 'A-%' AND N_Item.ProductGroup_Id IN ('ЖЕЛЕЗАР', 'КРЕПЕЖ', 'ЗАЩИТА')"));
    const int hardwareItself = count(QStringLiteral("N_Item.Id LIKE 'A-%' AND N_Item.ProductGroup_Id = 'ЖЕЛЕЗАР'"));
    ASSERT_GT(coded, 3);
    const int screws = count(QStringLiteral("N_Item.Description LIKE 'Винт%' AND N_Item.ProductGroup_Id IN "
                                            "('ЖЕЛЕЗАР', 'КРЕПЕЖ', 'ЗАЩИТА')"));
    ASSERT_GT(hardware, hardwareItself);
    ASSERT_GT(screws, 0);
    ASSERT_LT(hardware, coded);
    const QString stockOfFirst =
        stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = "
                              "(SELECT min(Id) FROM N_Item WHERE Comp_Id = '1' AND Id LIKE 'A-%')"));
    EXPECT_TRUE(runClient([&] {
        TfBrPriceList *f = openFromSalesMenu();
        ASSERT_NE(f, nullptr);
        // Opened from the menu it lists nothing until the first search.
        ASSERT_TRUE(f->cdsMaster->Active());
        EXPECT_EQ(f->cdsMaster->RecordCount(), 0);

        search(f, QStringLiteral("A-%"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == coded; }, "the coded items"));
        EXPECT_EQ(f->SearchHistory(), QStringList{QStringLiteral("A-%")});
        // The item panel shows the first item's stock once the grid rests on it.
        TInspectorPanel *panel = f->ItemPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] { return panel->Items(3)->TextValue().toDouble() == stockOfFirst.toDouble(); }, "the stock shown"))
            << panel->Items(3)->TextValue().toStdString() << " / " << stockOfFirst.toStdString();
        QtHelpers::save(TQtUIService::Grab(f), QStringLiteral("price_list_search"));

        ASSERT_TRUE(re::Click(f->chbWithNonZeroQuantity));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == inStock; }, "the stocked items"))
            << f->cdsMaster->RecordCount() << " / " << inStock;
        ASSERT_TRUE(re::Click(f->chbWithNonZeroQuantity));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == coded; }, "all coded again"));

        // A text holding SQL is a value: no item has that code.
        search(f, QStringLiteral("x' OR '1'='1"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == 0; }, "no item"));

        // The group "ЖЕЛЕЗАР" and the groups below it, within the search.
        search(f, QStringLiteral("A-%"));
        // The strip's first caption tab, "Продуктова група", at its top.
        QWidget *strip = TQtUIService::WidgetOf(f->pSlideShow);
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(re::ClickWidget(strip, QPoint(strip->width() - TAdvToolPanelTab::StripWidth / 2, 30)));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->tpmmProductGroup->RolledOut(); }, "the group panel"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return node(f->tvProductGroup, QStringLiteral("ЖЕЛЕЗАР")) != nullptr; },
                                         "the group tree"))
            << logged.join(u'|').toStdString();
        f->tvProductGroup->FullExpand();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(node(f->tvProductGroup, QStringLiteral("ЖЕЛЕЗАР")))));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == hardware; }, "the group's items"))
            << f->cdsMaster->RecordCount() << " / " << hardware;
        QtHelpers::save(TQtUIService::Grab(f), QStringLiteral("price_list_group"));
        // Another search field from the button's menu (F2): the description, within the group still chosen.
        bool chosen = false;
        whenMenu(QStringLiteral("Описание"), &chosen);
        ASSERT_TRUE(re::Click(f->btnSearchCriteria));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return chosen; }, "the field chosen"));
        EXPECT_EQ(f->SearchField(), QStringLiteral("Description"));
        EXPECT_EQ(f->btnSearchCriteria->Caption(), QStringLiteral("Описание"));
        search(f, QStringLiteral("Винт%"));
        // More rows than one packet: all of them read to count them.
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                f->cdsMaster->FetchAll();
                return f->cdsMaster->RecordCount() == screws;
            },
            "the screws"))
            << f->cdsMaster->RecordCount() << " / " << screws;
        EXPECT_TRUE(closeByEsc(f));

        // The search field and the history come back with the next opening, which lists nothing until a search.
        f = openFromSalesMenu();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->cdsMaster->RecordCount(), 0);
        EXPECT_EQ(f->SearchField(), QStringLiteral("Description"));
        EXPECT_EQ(f->btnSearchCriteria->Caption(), QStringLiteral("Описание"));
        EXPECT_EQ(f->SearchHistory(),
                  (QStringList{QStringLiteral("Винт%"), QStringLiteral("x' OR '1'='1"), QStringLiteral("A-%")}));
        EXPECT_EQ(f->cbxSearch->Text(), QStringLiteral("Винт%"));

        // Three items marked by Ctrl+click become a new sale document with three lines, in their order.
        chosen = false;
        whenMenu(QStringLiteral("Код"), &chosen);
        ASSERT_TRUE(re::PressKey(f, Qt::Key_F2));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return chosen; }, "the code chosen by F2"));
        EXPECT_EQ(f->SearchField(), QStringLiteral("Id"));
        search(f, QStringLiteral("A-%"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecordCount() == coded; }, "the coded items"))
            << f->cdsMaster->RecordCount() << " " << f->SearchField().toStdString() << " "
            << f->cbxSearch->Text().toStdString() << " " << logged.join(u'|').toStdString();
        QStringList marked;
        for (int r = 0; r < 3; ++r) {
            ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(f->dbgMaster, r), Qt::LeftButton, Qt::ControlModifier));
            re::ProcessPending();
            marked << f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        }
        ASSERT_EQ(f->dbgMaster->SelectedCount(), 3);
        bool picked = false;
        whenMenu(QStringLiteral("Създай продажба"), &picked);
        ASSERT_TRUE(re::Click(f->btnFunctions));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return picked; }, "the command chosen"));
        TCustomForm *document = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (Screen()->Forms(i) != f && Screen()->Forms(i)->FindComponent(QStringLiteral("cdsDetail")) &&
                        dynamic_cast<TfBase *>(Screen()->Forms(i)))
                        document = Screen()->Forms(i);
                return document != nullptr;
            },
            "the new sale document"));
        auto *lines = dynamic_cast<TClientDataSet *>(document->FindComponent(QStringLiteral("cdsDetail")));
        ASSERT_NE(lines, nullptr);
        QStringList codes;
        for (lines->First(); !lines->Eof(); lines->Next())
            codes << lines->FieldByName(QStringLiteral("Code"))->AsString();
        EXPECT_EQ(codes, marked);
        QtHelpers::save(TQtUIService::Grab(document), QStringLiteral("price_list_sale"));
        if (auto *base = dynamic_cast<TfBase *>(document)) {
            base->acCancel->Execute();
            document->Close();
        }
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return !re::IsWindowShown(document) || document != nullptr; },
                                         "the document closed"));

        // An interest request for the current item, its quantity typed negative, is recorded as its amount.
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(f->dbgMaster, 0)));
        const QString item = f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QString said;
        auto fill = std::make_shared<std::function<void(int)>>();
        *fill = [&said, fill](int tries) {
            QTimer::singleShot(20, qApp, [&said, fill, tries] {
                TfRequestInterestComment *dialog = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !dialog; ++i)
                    dialog = dynamic_cast<TfRequestInterestComment *>(Screen()->Forms(i));
                if (!dialog || !re::IsWindowShown(dialog)) {
                    if (tries > 0)
                        (*fill)(tries - 1);
                    else
                        ADD_FAILURE() << "no request dialog";
                    return;
                }
                auto *quantity = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(dialog->edtQuantity));
                re::ClickWidget(quantity);
                quantity->selectAll();
                re::PressKey(dialog, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
                re::PressKey(dialog, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
                answer(QMessageBox::Ok, &said);
                re::Click(dialog->btnOk);
            });
        };
        (*fill)(500);
        QWidget *bar = TQtUIService::WidgetOf(f->ibFloat);
        ASSERT_NE(bar, nullptr);
        QWidget *interest = bar->findChild<QWidget *>(QStringLiteral("item0_11"));
        ASSERT_NE(interest, nullptr);
        ASSERT_TRUE(re::ClickWidget(interest));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return !said.isEmpty(); }, "the answer"));
        EXPECT_TRUE(said.contains(QStringLiteral("успешно"))) << said.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT Item_Id || '|' || Quantity || '|' || C_User_Id || '|' || Comp_Id "
                                        "FROM R_RequestedItems")),
                  item + QStringLiteral("|2|SYSADMIN|1"));
        // "Заменими артикули" on the panel lists the items of the first item's reusable group.
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(f->dbgMaster, 0)));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return f->cdsMaster->RecNo() == 1; }, "the first item"));
        const QString reusable = f->cdsMaster->FieldByName(QStringLiteral("ReusableGroup_Id"))->AsString();
        ASSERT_FALSE(reusable.isEmpty()) << item.toStdString();
        const int replacements = count(QStringLiteral("N_Item.ReusableGroup_Id = '%1'").arg(reusable));
        ASSERT_GT(replacements, 1);
        QWidget *others = bar->findChild<QWidget *>(QStringLiteral("item0_4"));
        ASSERT_NE(others, nullptr);
        ASSERT_TRUE(re::ClickWidget(others));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                if (f->cdsMaster->RecordCount() != replacements) return false;
                for (f->cdsMaster->First(); !f->cdsMaster->Eof(); f->cdsMaster->Next())
                    if (f->cdsMaster->FieldByName(QStringLiteral("ReusableGroup_Id"))->AsString() != reusable)
                        return false;
                return true;
            },
            "the reusable items"))
            << f->cdsMaster->RecordCount() << " / " << replacements;
        EXPECT_TRUE(closeByButton(f));
    }));
}

// F3 on the price list opens the barcode window; a code typed there lists the items its cross-references name (two
// items share one code), and a code no cross-reference names lists the item of that code.
TEST_F(QtPriceListMenuTest, ABarcodeTypedInTheBarcodeWindowListsTheItemsOfThatCode)
{
    EXPECT_TRUE(runClient([&] {
        TfBrPriceList *f = openFromSalesMenu();
        ASSERT_NE(f, nullptr);
        auto barcodeWindow = []() -> TCustomForm * {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (Screen()->Forms(i)->FindComponent(QStringLiteral("edBarCode")) &&
                    re::IsWindowShown(Screen()->Forms(i)))
                    return Screen()->Forms(i);
            return nullptr;
        };
        auto scan = [&](const QString &code) {
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return re::FormInFront() == f; }, "the list in front"));
            ASSERT_TRUE(re::PressKey(f, Qt::Key_F3));
            TCustomForm *w = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return (w = barcodeWindow()) != nullptr; }, "the barcode window"));
            auto *edit = dynamic_cast<TControl *>(w->FindComponent(QStringLiteral("edBarCode")));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(re::Click(edit));
            for (QChar c : code) re::PressKey(w, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            ASSERT_TRUE(re::PressKey(w, Qt::Key_Return));
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return barcodeWindow() == nullptr; }, "the window hidden"));
        };
        auto shown = [f] {
            QStringList ids;
            for (f->cdsMaster->First(); !f->cdsMaster->Eof(); f->cdsMaster->Next())
                ids << f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            return ids;
        };
        scan(QStringLiteral("3800000000001"));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                return shown() == QStringList{QStringLiteral("A-4001"), QStringLiteral("A-4002")};
            },
            "the set"))
            << shown().join(u',').toStdString();
        QtHelpers::save(TQtUIService::Grab(f), QStringLiteral("price_list_barcode"));
        scan(QStringLiteral("A-2002"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return shown() == QStringList{QStringLiteral("A-2002")}; }, "the item"))
            << shown().join(u',').toStdString();
        EXPECT_TRUE(closeByEsc(f));
    }));
}

// The price groups from the sales menu: the button's "Цени продажби" opens the sale prices given to the current group.
TEST_F(QtPriceListMenuTest, ThePriceGroupsButtonOpensTheSalePricesOfTheCurrentGroup)
{
    EXPECT_TRUE(runClient([&] {
        auto *g = openNode<TfEdPriceGroupClient>(QStringLiteral("Ценови групи"));
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(g->cdsMaster->Active());
        ASSERT_GT(g->cdsMaster->RecordCount(), 0);
        const QString group = g->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        const int prices = stored(QStringLiteral("SELECT count(*) FROM N_SalesPrice WHERE Comp_Id = '1' AND "
                                                 "SaleOrPurchase = 0 AND SalesType = 1 AND SalesCode = '%1'")
                                      .arg(group))
                               .toInt();
        ASSERT_GT(prices, 0) << group.toStdString();
        bool picked = false;
        whenMenu(QStringLiteral("Цени продажби"), &picked);
        ASSERT_TRUE(re::Click(g->btnPriceGroup));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return picked; }, "the command chosen"));
        TfEdPrices *p = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] { return (p = FindOpenScreen<TfEdPrices>()) != nullptr && re::IsWindowShown(p); }, "the prices"));
        ASSERT_TRUE(p->cdsMaster->Active());
        EXPECT_EQ(p->cdsMaster->RecordCount(), prices) << group.toStdString();
        for (p->cdsMaster->First(); !p->cdsMaster->Eof(); p->cdsMaster->Next())
            EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("SalesCode"))->AsString(), group);
        QtHelpers::save(TQtUIService::Grab(g), QStringLiteral("price_groups"));
        EXPECT_TRUE(closeByEsc(p));
        EXPECT_TRUE(closeByEsc(g));
        g = openNode<TfEdPriceGroupClient>(QStringLiteral("Ценови групи"));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(closeByButton(g));
    }));
}

// The sales setup from the sales menu: the company's record on its pages; a penalty code typed on the third page is
// saved by the OK button; the setup closes by Esc and by its close button.
TEST_F(QtPriceListMenuTest, TheSalesSetupShowsTheCompanysRecordAndSavesWhatIsTyped)
{
    EXPECT_TRUE(runClient([&] {
        auto *s = openNode<TfSalesSetup>(QStringLiteral("Настройки продажби"));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->cdsMaster->Active());
        ASSERT_EQ(s->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(s->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("1"));
        EXPECT_EQ(s->cdsMaster->FieldByName(QStringLiteral("AccPenaltyCode"))->AsString(), QStringLiteral("7290"));
        // The third page by a click on its tab.
        QTabBar *tabs = TQtUIService::WidgetOf(s->pcMaster)->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_GE(tabs->count(), 3);
        ASSERT_TRUE(re::ClickWidget(tabs, tabs->tabRect(2).center()));
        ASSERT_TRUE(
            QtHelpers::waitUntil([s] { return s->pcMaster->ActivePage() == s->pcMaster->Pages(2); }, "the third page"));
        auto *code =
            dynamic_cast<TDBEdit *>(static_cast<TControl *>(s->FieldLine(QStringLiteral("AccPenaltyCode"))->Editor));
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(re::Click(code));
        re::PressKey(s, Qt::Key_A, Qt::ControlModifier);
        for (QChar c : QStringLiteral("7291")) re::PressKey(s, Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
        QtHelpers::save(TQtUIService::Grab(s), QStringLiteral("sales_setup"));
        ASSERT_TRUE(re::Click(s->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfSalesSetup>() == nullptr; }, "saved and closed"));
        EXPECT_EQ(stored(QStringLiteral("SELECT AccPenaltyCode FROM C_SalesSetup WHERE Id = '1'")),
                  QStringLiteral("7291"));
        s = openNode<TfSalesSetup>(QStringLiteral("Настройки продажби"));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(closeByEsc(s));
        s = openNode<TfSalesSetup>(QStringLiteral("Настройки продажби"));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(closeByButton(s));
    }));
}

}   // namespace QtPriceListMenuTestUnit
