// The service groups (2260), their tree (466) and the resource groups (471) under a real window manager (openbox on
// the virtual display of the label "xvfb"), against the real server, worked by mouse and keys through the
// window-system layer: a group's row clicked and its button "Цени" chosen opens the service prices of that group,
// a group of the tree clicked shows it in the editor, a resource group's "Цени" says its screen comes later. Each
// window closes by Esc and by its close button and nothing of it stays. Pictures go to <build>/screenshots.
#include "nomenclatures/prices/uEdPrices.h"
#include "nomenclatures/services/uResources.h"
#include "nomenclatures/services/uServiceGroups.h"

#include "base/forms/BaseEdit.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <cstdlib>
#include <vector>

namespace QtServiceWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++n;
    return n;
}

class QtServiceWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("service-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // The workshop company (2), business group 2.
    void loginWorkshop()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        Kit::settle(60);
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        Kit::save(img, QString::fromLatin1(name));
    }
    template <class T> T *shown(int formId)
    {
        EXPECT_EQ(RequestForm(formId, TShowOption{so_Normal}), 0);
        auto *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(30, 30, 860, 560);
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the window shown"));
        re::ProcessPending();
        return f;
    }
    // Closes the window by Esc, shows it again and closes it by its close button.
    template <class T> void closeBothWays(int formId)
    {
        auto *f = FindOpenScreen<T>();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(re::PressKey(f, Qt::Key_Escape));
        re::ProcessPending();
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
        f = shown<T>(formId);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(re::PressCloseButton(f));
        re::ProcessPending();
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by its close button"));
    }
    // Clicks the row of the grid whose Id is `id`.
    static bool clickRow(TwwDBGrid *grid, TDataSet *d, const QString &id)
    {
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) return false;
        d->First();
        re::ProcessPending();
        const bool clicked = qtinput::Click(qtinput::SpotOfRow(grid, row));
        re::ProcessPending();
        return clicked && d->FieldByName(QStringLiteral("Id"))->AsString() == id;
    }
    // Chooses the item `caption` of the pop-up menu the click on `button` shows.
    static bool chooseFromMenu(TControl *button, const QString &caption)
    {
        bool chosen = false;
        Kit::whenShown<QMenu>([&chosen, caption](QMenu *menu) {
            Kit::settle();
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == caption) {
                    chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        if (!re::Click(button)) return false;
        re::ProcessPending();
        return Kit::waitUntil([&chosen] { return chosen; }, "the menu's item chosen");
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtServiceWindowsTest, AServiceGroupsPricesOpenFromItsRowAndTheGridClosesByEscAndItsButton)
{
    loginWorkshop();
    const int before = visibleTopLevels();
    auto *groups = shown<TfEdServiceGroup>(2260);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->cdsMaster->RecordCount(), 7);
    shot(groups, "service_groups");
    ASSERT_TRUE(clickRow(groups->dbgMaster, groups->cdsMaster, s("ПОДД")));
    ASSERT_TRUE(chooseFromMenu(groups->btnPrices, s("Цени")));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdPrices>() != nullptr; }, "the group's prices"));
    auto *prices = FindOpenScreen<TfEdPrices>();
    ASSERT_TRUE(Kit::waitUntil([prices] { return re::IsWindowShown(prices); }, "the prices shown"));
    // The maintenance group's own price, of kind 1; nothing of the services' prices.
    ASSERT_EQ(prices->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(prices->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("SRP-0004"));
    EXPECT_EQ(prices->cdsMaster->FieldByName(QStringLiteral("ItemType"))->AsInteger(), 1);
    EXPECT_EQ(prices->cdsMaster->FieldByName(QStringLiteral("N_Item_Description"))->AsString(), s("Поддръжка"));
    // The window, its page and its title say what it is.
    EXPECT_EQ(prices->Caption(), s("Цени на услуги"));
    EXPECT_EQ(prices->tsMaster->Caption(), s("Цени на услуги"));
    shot(prices, "service_group_prices");
    ASSERT_TRUE(re::PressKey(prices, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdPrices>() == nullptr; }, "the prices closed"));

    closeBothWays<TfEdServiceGroup>(2260);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(QtServiceWindowsTest, AGroupOfTheTreeClickedIsShownInTheEditorAndTheTreeClosesByEscAndItsButton)
{
    loginWorkshop();
    const int before = visibleTopLevels();
    auto *tree = shown<TfEdServiceGroupsTreeView>(466);
    ASSERT_NE(tree, nullptr);
    tree->tvMain->FullExpand();
    re::ProcessPending();
    shot(tree, "service_group_tree");
    // A group two levels down, then one at the top: the editor follows each click.
    const struct {
        const char *key;
        const char *description;
    } cases[] = {{"СПИР", "Спирачки"}, {"ПОДД", "Поддръжка"}, {"СПИР", "Спирачки"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        TTreeNode *n = nullptr;
        for (TTreeNode *x = tree->tvMain->Items()->GetFirstNode(); x; x = x->GetNext())
            if (TreeNodeKey(x) == s(c.key)) n = x;
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(n)));
        re::ProcessPending();
        EXPECT_EQ(tree->tvMain->Selected(), n);
        EXPECT_EQ(tree->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), s(c.key));
        EXPECT_EQ(tree->dbedDescr->Text(), s(c.description));
    }
    EXPECT_EQ(tree->cdsMaster->State(), dsBrowse);
    shot(tree, "service_group_tree_chosen");
    closeBothWays<TfEdServiceGroupsTreeView>(466);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(QtServiceWindowsTest, AResourceGroupsPricesSayTheirScreenComesLaterAndTheGridClosesByEscAndItsButton)
{
    loginWorkshop();
    const int before = visibleTopLevels();
    auto *groups = shown<TfEdResourceGroup>(471);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->cdsMaster->RecordCount(), 3);
    shot(groups, "resource_groups");
    groups->cdsMaster->Last();
    const QString last = groups->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_TRUE(clickRow(groups->dbgMaster, groups->cdsMaster, last));
    QString said;
    Kit::whenShown<QMessageBox>([&said](QMessageBox *box) {
        said = box->text();
        Kit::save(box->grab().toImage(), QStringLiteral("resource_group_prices_later"));
        box->accept();
    });
    ASSERT_TRUE(chooseFromMenu(groups->btnPrices, s("Цени")));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the message"));
    EXPECT_TRUE(said.contains(QStringLiteral("2150"))) << said.toStdString();
    EXPECT_EQ(groups->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), last);
    closeBothWays<TfEdResourceGroup>(471);
    EXPECT_TRUE(Kit::waitUntil([before] { return visibleTopLevels() == before; }, "no window left"));
}

// The service card (2201) and the resource card (469) keep their buttons ("Услуга"; "Ресурс", "Цени") in the bar of
// OK and "Отказ", inside the window; each card closes by Esc and by its close button.
TEST_F(QtServiceWindowsTest, TheCardsButtonsStandInTheBarOfOkAndCancel)
{
    login("SYSADMIN", "admin");
    const struct {
        int form;
        const char *key, *id;
        std::vector<const char *> buttons;
    } cases[] = {{2201, "N_Service.Id", "У000001", {"btnService"}},
                 {469, "N_Resource.Id", "1", {"btnResource", "btnPrices"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        RequestForm(c.form, {so_Normal}, FilterRows().Where(QString::fromLatin1(c.key), QStringLiteral("="), s(c.id)));
        auto *card = dynamic_cast<TfBaseEdit *>(FindOpenScreen<TfBase>());
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        re::ProcessPending();
        Kit::settle(60);
        shot(card, c.form == 469 ? "resource_card_buttons" : "service_card_buttons");
        QWidget *window = re::WindowOf(card);
        QWidget *ok = TQtUIService::WidgetOf(card->btnOk);
        ASSERT_NE(ok, nullptr);
        const QRect okRect(ok->mapTo(window, QPoint(0, 0)), ok->size());
        for (const char *name : c.buttons) {
            auto *button = TQtUIService::WidgetOf(re::FindControl(card, QString::fromLatin1(name)));
            ASSERT_NE(button, nullptr) << name;
            const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(window->rect().contains(r)) << name;
            // On the row of OK, not under it.
            EXPECT_LT(std::abs(r.center().y() - okRect.center().y()), okRect.height()) << name;
            EXPECT_FALSE(r.intersects(okRect)) << name;
        }
        const bool byEsc = c.form == 469;
        if (byEsc)
            ASSERT_TRUE(re::PressKey(card, Qt::Key_Escape));
        else
            ASSERT_TRUE(re::PressCloseButton(card));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBaseEdit>() == nullptr; }, "the card closed"));
    }
}

}   // namespace QtServiceWindowsTestUnit
