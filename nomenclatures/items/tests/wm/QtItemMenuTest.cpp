// The item card in the running client under a real window manager, against the server program, opened from the
// item list of the main window's nomenclatures tree (the folder "Артикули и цени") by a double click on the item's
// row (pictures in <build>/screenshots): the codes of the card that name a unit, a category, a template, a currency
// or a supplier each have their "..." whose list comes in front with its rows and closes by Esc; a category chosen
// in its list by a click and Enter is stored with its default posting groups; a base unit chosen in its list is
// refused while the item has stock and stored when it has none. The card closes
// by Esc and by its close button. The package dialog from the same folder lists the packages by their code, description, price, unit and
// quantity, without the company's column.
#include "nomenclatures/items/uBrArticle.h"
#include "nomenclatures/items/uEdArticle.h"
#include "nomenclatures/packages/uSelectPackage.h"

#include "appserver/db/Database.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

namespace QtItemMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

class QtItemMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("item-menu-wm")); }
    // A click on the node of the items' folder of the nomenclatures tree.
    static void clickNode(const QString &caption)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        ASSERT_NE(tw, nullptr);
        tw->expandAll();
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Артикули и цени")) node = i;
        ASSERT_NE(node, nullptr) << caption.toStdString();
        tw->scrollToItem(node);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(node).center()));
    }
    // The item list from the menu, the item made current there and its card opened by a double click on its row.
    static TfEdArticle *openCard(const QString &item)
    {
        clickNode(QStringLiteral("Артикули"));
        TfBrArticle *list = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&list] {
                return (list = FindOpenScreen<TfBrArticle>()) != nullptr && re::IsWindowShown(list) &&
                    list->cdsMaster->Active();
            },
            "the item list"));
        if (!list) return nullptr;
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(item)));
        re::ProcessPending();
        EXPECT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(list->dbgMaster)));
        TfEdArticle *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdArticle>()) != nullptr && re::IsWindowShown(card) &&
                    card->cdsMaster->Active() && !card->cdsMaster->IsEmpty();
            },
            "the card shown");
        return card;
    }
    // Clicks the card's tab captioned `caption` (scrolling the tab bar by its arrow until the tab is in sight).
    static bool clickTab(TfEdArticle *c, const QString &caption)
    {
        QTabBar *tabs = nullptr;
        int index = -1;
        for (QTabBar *t : TQtUIService::WidgetOf(c->pcMaster)->findChildren<QTabBar *>())
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i).remove(u'&') == QString(caption).remove(u'&')) {
                    tabs = t;
                    index = i;
                }
        if (!tabs) return false;
        for (int i = 0; i < 8 && !tabs->rect().contains(tabs->tabRect(index)); ++i) {
            QToolButton *right = nullptr;
            for (QToolButton *b : tabs->findChildren<QToolButton *>())
                if (b->arrowType() == Qt::RightArrow) right = b;
            if (!right) break;
            re::ClickWidget(right);
            re::ProcessPending();
        }
        if (!re::ClickWidget(tabs, tabs->tabRect(index).center())) return false;
        return QtHelpers::waitUntil([tabs, index] { return tabs->currentIndex() == index; }, "the page shown");
    }
    // The "..." of the card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (!line || !line->Editor) return nullptr;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    // The screen of the main window's MDI area that answers for the FormID.
    static TfBase *mdiScreen(int formId)
    {
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return dynamic_cast<TfBase *>(fMain->MDIChildren(i));
        return nullptr;
    }
    // "..." of the field opens the list of the FormID in front with its rows.
    static TfBase *openChooser(TfEdArticle *card, const char *field, int formId)
    {
        TSelectorButton *button = chooserOf(card, field);
        EXPECT_NE(button, nullptr) << "no \"...\"";
        if (!button || !re::Click(button)) return nullptr;
        TfBase *list = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] {
                return (list = mdiScreen(formId)) != nullptr && re::IsWindowShown(list) && list->cdsMaster->Active();
            },
            "the chooser's list"));
        if (!list) return nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "the list in front"));
        return list;
    }
    // Answers No to a question that comes within three seconds, if one comes.
    static void answerNoIfAsked(int tries = 150)
    {
        QTimer::singleShot(20, qApp, [tries] {
            QWidget *box = QApplication::activeModalWidget();
            if (box) {
                QAbstractButton *no = nullptr;
                for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                    const QString text = b->text().remove(u'&');
                    if (text == QStringLiteral("Не") || text == QStringLiteral("No")) no = b;
                }
                if (no)
                    re::ClickWidget(no);
                else if (auto *dialog = qobject_cast<QDialog *>(box))
                    dialog->reject();
            } else if (tries > 0) {
                answerNoIfAsked(tries - 1);
            }
        });
    }
};
}   // namespace

// The base unit rubbed out and another chosen in its list (479) by a click on a row and Enter: an item with stock
// keeps its unit after the error box says why; an item without entries takes the unit chosen, and OK stores it.
TEST_F(QtItemMenuTest, ABaseUnitChangedIsRefusedWhileTheItemHasStockAndChosenInItsListOtherwise)
{
    const QString withStock = stored(
        QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Comp_Id = '1' GROUP BY Item_Id HAVING sum(Quantity) > 0 "
                       "ORDER BY Item_Id LIMIT 1"));
    const QString without = stored(QStringLiteral(
        "SELECT i.Id FROM N_Item i WHERE i.Comp_Id = '1' AND ifnull(i.Measure_Id, '') <> '' AND NOT EXISTS (SELECT 1 "
        "FROM G_LItemEntry e WHERE e.Comp_Id = i.Comp_Id AND e.Item_Id = i.Id) AND NOT EXISTS (SELECT 1 FROM "
        "R_ItemUnitOfMeasure u WHERE u.Comp_Id = i.Comp_Id AND u.Item_Id = i.Id) ORDER BY i.Id LIMIT 1"));
    ASSERT_FALSE(withStock.isEmpty());
    ASSERT_FALSE(without.isEmpty());
    const QString unitOf =
        QStringLiteral("SELECT ifnull(Measure_Id, '') FROM N_Item WHERE Comp_Id = '1' AND Id = '%1'");
    const QString stockUnit = stored(unitOf.arg(withStock)), freeUnit = stored(unitOf.arg(without));
    const bool ran = runClient([&] {
        // The base unit rubbed out from its end, one Backspace a character.
        auto rubOut = [](TfEdArticle *card) {
            auto *edit = static_cast<TControl *>(card->FieldLine(QStringLiteral("Measure_Id"))->Editor);
            ASSERT_TRUE(re::Click(edit));
            QWidget *typedInto = TQtUIService::WidgetOf(edit);
            ASSERT_TRUE(QtHelpers::waitUntil([typedInto] { return typedInto && typedInto->hasFocus(); }, "in focus"));
            const qsizetype typed = card->cdsMaster->FieldByName(QStringLiteral("Measure_Id"))->AsString().size();
            ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
            for (qsizetype i = 0; i < typed; ++i) ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
            re::ProcessPending();
        };
        // The list of the units from "...", the first unit other than `other` clicked and taken by Enter.
        auto choose = [](TfEdArticle *card, const QString &other) {
            TfBase *units = openChooser(card, "Measure_Id", 479);
            if (!units) return QString();
            auto *grid = dynamic_cast<TwwDBGrid *>(units->FindComponent(QStringLiteral("dbgMaster")));
            TDataSet *rows = units->cdsMaster;
            EXPECT_TRUE(QtHelpers::waitUntil([rows] { return rows->RecordCount() > 1; }, "every unit listed"));
            int row = 0;
            QString unit;
            for (rows->First(); !rows->Eof(); rows->Next(), ++row)
                if ((unit = rows->FieldByName(QStringLiteral("Id"))->AsString()) != other) break;
            rows->First();
            re::ProcessPending();
            EXPECT_TRUE(grid && qtinput::Click(qtinput::SpotOfRow(grid, row)));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [rows, unit] { return rows->FieldByName(QStringLiteral("Id"))->AsString() == unit; },
                "the row clicked"));
            EXPECT_TRUE(re::PressKey(units, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return mdiScreen(479) == nullptr; }, "the unit chosen"));
            return unit;
        };

        // With stock: the unit rubbed out (and, if the card lets it go, another chosen in the list) is refused.
        auto *card = openCard(withStock);
        ASSERT_NE(card, nullptr);
        // Every message box is answered by its No (the question whether to save on leaving the card), else its OK;
        // the text of the first is kept.
        QString said;
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&said] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (said.isEmpty()) said = box->text();
            QAbstractButton *b = box->button(QMessageBox::No);
            if (!b) b = box->button(QMessageBox::Ok);
            if (!b || !re::ClickWidget(b)) box->reject();
        });
        boxes.start(50);
        rubOut(card);
        re::RunEventLoop(1500);
        if (said.isEmpty()) choose(card, stockUnit);
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
        EXPECT_EQ(said, QStringLiteral("Не може да променяте мерната единица на артикул за който има наличност."));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card, stockUnit] {
                return card->cdsMaster->FieldByName(QStringLiteral("Measure_Id"))->AsString() == stockUnit;
            },
            "the unit back"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("item_base_unit_refused"));
        // The refused change left in the record is dropped before the card is left by "Отказ".
        card->cdsMaster->Cancel();
        ASSERT_TRUE(re::Click(card->btnCancel));
        const bool closed =
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by Отказ");
        if (!closed) QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("item_base_unit_not_closed"));
        ASSERT_TRUE(closed) << said.toStdString();
        said.clear();
        if (auto *list = FindOpenScreen<TfBrArticle>()) EXPECT_TRUE(Menu::closeByEsc(list));

        // Without entries: rubbed out, its list offers every unit; the one chosen is the card's and is stored.
        card = openCard(without);
        ASSERT_NE(card, nullptr);
        rubOut(card);
        const QString taken = choose(card, freeUnit);
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_NE(taken, freeUnit);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Measure_Id"))->AsString(), taken);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("item_base_unit_chosen"));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "saved and closed"));
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        boxes.stop();
        EXPECT_EQ(stored(unitOf.arg(without)), taken);
        if (auto *list = FindOpenScreen<TfBrArticle>()) EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(unitOf.arg(withStock)), stockUnit);
}

// A-2001's card from the item list: each code that names a unit (base, sale, purchase), its category, its template,
// the purchase currency and the supplier has its "..." whose list comes in front with rows and closes by Esc. The
// category "МЕТАЛ" is then chosen in its list by a click on its row and Enter: the card takes the category's posting
// groups, OK stores them (the category is rubbed out first: its "..." lists what matches the code typed). The card opened again closes by Esc, and then by its close button.
TEST_F(QtItemMenuTest, TheItemCardsCodesHaveChoosersAndACategoryChosenBringsItsPostingGroups)
{
    const struct {
        const char *tab, *field;
        int formId;
    } choosers[] = {{"Артикул", "Measure_Id", 479},
                    {"Артикул", "ItemCategory_Id", 467},
                    {"Артикул", "ItemTemplate_Id", 460},
                    {"Фактуриране", "LastDirectCurrency_ID", 434},
                    {"Фактуриране", "SalesMeasure_Id", 479},
                    {"Снабдяване & Планиране", "VendorNo", 410},
                    {"Снабдяване & Планиране", "PurchMeasure_Id", 479},
                    {"Фактуриране", "VATBusPostGroup_Id", 803}};
    const bool ran = runClient([&] {
        TfEdArticle *card = openCard(QStringLiteral("A-2001"));
        ASSERT_NE(card, nullptr);
        for (const auto &c : choosers) {
            SCOPED_TRACE(c.field);
            ASSERT_TRUE(clickTab(card, QString::fromUtf8(c.tab)));
            TfBase *list = openChooser(card, c.field, c.formId);
            ASSERT_NE(list, nullptr);
            EXPECT_GT(list->cdsMaster->RecordCount(), 0);
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("item_chooser_%1").arg(c.formId));
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Escape));
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return mdiScreen(c.formId) == nullptr; }, "the list closed by Esc"));
        }

        ASSERT_TRUE(clickTab(card, QStringLiteral("Артикул")));
        // The category rubbed out from its end, one Backspace a character: its list then offers every category.
        auto *edit = static_cast<TControl *>(card->FieldLine(QStringLiteral("ItemCategory_Id"))->Editor);
        ASSERT_TRUE(re::Click(edit));
        QWidget *typedInto = TQtUIService::WidgetOf(edit);
        ASSERT_TRUE(QtHelpers::waitUntil([typedInto] { return typedInto && typedInto->hasFocus(); }, "in focus"));
        const qsizetype typed = card->cdsMaster->FieldByName(QStringLiteral("ItemCategory_Id"))->AsString().size();
        ASSERT_GT(typed, 0);
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        for (qsizetype i = 0; i < typed; ++i) ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("ItemCategory_Id"))->AsString().isEmpty(); },
            "the category emptied"));
        TfBase *categories = openChooser(card, "ItemCategory_Id", 467);
        ASSERT_NE(categories, nullptr);
        auto *grid = dynamic_cast<TwwDBGrid *>(categories->FindComponent(QStringLiteral("dbgMaster")));
        ASSERT_NE(grid, nullptr);
        TDataSet *rows = categories->cdsMaster;
        ASSERT_TRUE(QtHelpers::waitUntil([rows] { return rows->RecordCount() > 1; }, "every category listed"));
        int row = 0;
        for (rows->First(); !rows->Eof(); rows->Next(), ++row)
            if (rows->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("МЕТАЛ")) break;
        ASSERT_FALSE(rows->Eof()) << "no МЕТАЛ";
        rows->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, row)));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [rows] { return rows->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("МЕТАЛ"); },
            "the row clicked"));
        ASSERT_TRUE(re::PressKey(categories, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return mdiScreen(467) == nullptr; }, "the category chosen"));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->FieldByName(QStringLiteral("ItemCategory_Id"))->AsString() ==
                    QStringLiteral("МЕТАЛ");
            },
            "the category on the card"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("item_category_chosen"));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "saved and closed"));
        const QString groups = QStringLiteral("SELECT %1 FROM %2 WHERE Comp_Id = '1' AND Id = '%3'");
        EXPECT_EQ(stored(groups.arg(QStringLiteral("ItemCategory_Id || '|' || coalesce(GenProdPostGroup_Id, '') || "
                                                   "'|' || coalesce(InventoryPostGroup_Id, '') || '|' || "
                                                   "coalesce(VATProdPostGroup_Id, '')"),
                                    QStringLiteral("N_Item"), QStringLiteral("A-2001"))),
                  QStringLiteral("МЕТАЛ|") +
                      stored(groups.arg(QStringLiteral("coalesce(Def_Gen_Prod_PostingGroup, '') || '|' || "
                                                       "coalesce(Def_Inventory_PostingGroup, '') || '|' || "
                                                       "coalesce(Def_VATProd_PostingGroup, '')"),
                                        QStringLiteral("N_ItemCategory"), QStringLiteral("МЕТАЛ"))));

        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            if (auto *list = FindOpenScreen<TfBrArticle>()) EXPECT_TRUE(Menu::closeByEsc(list));
            card = openCard(QStringLiteral("A-2001"));
            ASSERT_NE(card, nullptr);
            auto *category = dynamic_cast<TDBEdit *>(
                static_cast<TControl *>(card->FieldLine(QStringLiteral("ItemCategory_Id"))->Editor));
            ASSERT_NE(category, nullptr);
            EXPECT_EQ(category->Text(), QStringLiteral("МЕТАЛ"));
            answerNoIfAsked();
            if (byEsc)
                EXPECT_TRUE(Menu::closeByEsc(card));
            else
                EXPECT_TRUE(Menu::closeByButton(card));
        }
    });
    EXPECT_TRUE(ran);
}

// A-2001's card opened from the item list of the menu in an 800x600 main window: its fields scroll, while OK and
// "Отказ" stay in view at the top of the scroll, half way and at its end, where they lie below the pages. A click
// on "Отказ" where it is seen closes the card.
TEST_F(QtItemMenuTest, OnASmallScreenTheCardsButtonsStayInViewWhileItsFieldsScroll)
{
    // Whether the control lies wholly in the part of the card's scrolled area that is seen.
    auto inView = [](TfEdArticle *card, TControl *control) {
        QWidget *w = TQtUIService::WidgetOf(control);
        auto *scroll = re::WindowOf(card)->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
        if (!w || !scroll || !w->isVisible()) return false;
        return scroll->viewport()->rect().contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    };
    const bool ran = runClient(
        [&] {
            TfEdArticle *card = openCard(QStringLiteral("A-2001"));
            ASSERT_NE(card, nullptr);
            re::ProcessPending();
            auto *scroll = re::WindowOf(card)->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
            ASSERT_NE(scroll, nullptr);
            QScrollBar *bar = scroll->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the card does not scroll at this size: the case shows nothing";
            for (const int at : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
                SCOPED_TRACE(at);
                bar->setValue(at);
                re::ProcessPending();
                EXPECT_TRUE(inView(card, card->btnOk)) << "OK out of view";
                EXPECT_TRUE(inView(card, card->btnCancel)) << "\"Отказ\" out of view";
            }
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("item_card_800x600_scrolled"));
            QWidget *buttons = TQtUIService::WidgetOf(card->pMainHolder.get());
            QWidget *pages = TQtUIService::WidgetOf(card->pcMaster.get());
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(pages, nullptr);
            EXPECT_GE(buttons->mapToGlobal(QPoint(0, 0)).y(), pages->mapToGlobal(QPoint(0, pages->height())).y());
            bar->setValue(bar->minimum());
            re::ProcessPending();
            ASSERT_TRUE(re::Click(card->btnCancel));
            EXPECT_TRUE(
                QtHelpers::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by Отказ"));
            if (auto *list = FindOpenScreen<TfBrArticle>()) EXPECT_TRUE(Menu::closeByEsc(list));
        },
        QSize(800, 600));
    EXPECT_TRUE(ran);
}

// "Добавяне на пакети" from the menu: the packages' grid is headed in Bulgarian, shows each package's code and
// leaves out the company's column. The dialog closes by Esc and by its close button.
TEST_F(QtItemMenuTest, ThePackageDialogShowsThePackagesCodesWithoutTheCompany)
{
    const bool ran = runClient([&] {
        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            clickNode(QStringLiteral("Добавяне на пакети"));
            TfSelectPackage *dialog = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&dialog] {
                    return (dialog = FindOpenScreen<TfSelectPackage>()) != nullptr && re::IsWindowShown(dialog) &&
                        dialog->cdsMaster->Active();
                },
                "the package dialog"));
            re::ProcessPending();
            QWidget *w = TQtUIService::WidgetOf(dialog->dbgMaster);
            auto *view = qobject_cast<QTableView *>(w);
            if (!view && w) view = w->findChild<QTableView *>();
            ASSERT_NE(view, nullptr);
            QStringList titles;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c)) titles << view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_FALSE(titles.contains(QStringLiteral("Фирма"))) << titles.join(u'|').toStdString();
            EXPECT_FALSE(titles.contains(QStringLiteral("Comp_Id"))) << titles.join(u'|').toStdString();
            for (const char *title : {"Код", "Описание", "Количество за добавяне"})
                EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
            const int code = int(titles.indexOf(QStringLiteral("Код")));
            ASSERT_GE(code, 0);
            int column = -1;
            for (int c = 0, shown = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c) && shown++ == code) column = c;
            EXPECT_FALSE(view->model()->index(0, column).data().toString().isEmpty()) << "the code is empty";
            QtHelpers::save(TQtUIService::Grab(dialog), QStringLiteral("package_dialog_menu"));
            if (byEsc)
                EXPECT_TRUE(Menu::closeByEsc(dialog));
            else
                EXPECT_TRUE(Menu::closeByButton(dialog));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtItemMenuTestUnit
