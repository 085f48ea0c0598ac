// The e-shop promotions in the running client, used through real window events: "eShop Промоции" opened by a click
// on its node of the area "Маркетинг", a promotion's row clicked and Enter pressed opens its card with its picture
// shown on the page "Снимка" and saved to a file under the extension of the filter chosen in the save dialog, then
// cleared (saving it then says there is none); a caption typed by keys, an item chosen in the item list the "..." of
// the item opens, and OK save them; the card opened again closes by Esc, the list by its close button.
#include "commerce/promotions/uEdPromotion.h"
#include "testkit/QtMenuRun.h"

#include "base/forms/SelectorControls.h"
#include "nomenclatures/items/uBrArticle.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtPromotionMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Typing : QtTest {
    using QtTest::typeText;
};

class QtPromotionMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("promotion-menu-qt"));
        writeIni();
    }
    static TfEdPromotion *openCard(TfBrPromotion *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        EXPECT_FALSE(d->Eof()) << id.toStdString();
        d->First();
        re::ProcessPending();
        EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdPromotion *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPromotion>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
    // The "..." of the card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const QString &field)
    {
        const TFieldLine *line = card->FieldLine(field);
        if (!line || !line->Editor) return nullptr;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    static TfBrArticle *shownItems()
    {
        TfBrArticle *items = FindOpenScreen<TfBrArticle>();
        return items && re::IsWindowShown(items) && items->cdsMaster->Active() && !items->cdsMaster->IsEmpty()
            ? items
            : nullptr;
    }
    static TControl *button(TfEdPromotion *card, const char *name)
    {
        return dynamic_cast<TControl *>(card->FindComponent(QString::fromLatin1(name)));
    }
    static bool clickTab(TfEdPromotion *card, const QString &caption)
    {
        QWidget *pager = TQtUIService::WidgetOf(card->pcMaster);
        if (!pager) return false;
        for (QTabBar *bar : pager->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&') == caption) return re::ClickWidget(bar, bar->tabRect(i).center());
        return false;
    }
};
}   // namespace

TEST_F(QtPromotionMenuTest, APromotionOpenedFromTheMenuShowsItsPictureAndSavesATypedCaption)
{
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBrPromotion>(11, s("eShop Промоции"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("eshop_promotions"));
        TfEdPromotion *card = openCard(list, s("ПР000001"));
        ASSERT_NE(card, nullptr);

        auto *caption = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edCaption")));
        ASSERT_NE(caption, nullptr);
        ASSERT_TRUE(re::Click(caption));
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(caption));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the caption focused"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        Typing::typeText(line, s(" 2024"));
        re::ProcessPending();

        // "..." of the item opens the item list; the primer's row clicked and Enter hand its code and description
        // back (the list may run its own loop: worked in from whichever loop runs once it is shown).
        TSelectorButton *chooser = chooserOf(card, QStringLiteral("Item_Id"));
        ASSERT_NE(chooser, nullptr) << "no chooser of the item";
        // The list is read for the code the editor holds: the paint's code taken away first (which clears the
        // description too).
        auto *item = static_cast<TControl *>(card->FieldLine(QStringLiteral("Item_Id"))->Editor);
        ASSERT_TRUE(re::Click(item));
        auto *itemLine = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(item));
        ASSERT_NE(itemLine, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([itemLine] { return itemLine->hasFocus(); }, "the item focused"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("Item_Description"))->AsString().isEmpty(); },
            "the item's description cleared"));
        bool picked = false;
        QtHelpers::when(
            [] { return shownItems() != nullptr; },
            [&picked] {
                TfBrArticle *items = shownItems();
                QtHelpers::save(TQtUIService::Grab(items), QStringLiteral("eshop_promotion_items"));
                if (!items->cdsMaster->Locate(QStringLiteral("Id"), Variant(s("A-2002")), {})) return;
                EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(items->dbgMaster, items->dbgMaster->CurrentRow())));
                QtHelpers::when(
                    [] {
                        TfBrArticle *list = shownItems();
                        return list && list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == s("A-2002") &&
                            QApplication::focusWidget() &&
                            QApplication::focusWidget()->window() == TQtUIService::WidgetOf(list->dbgMaster)->window();
                    },
                    [&picked] {
                        picked = true;
                        re::PressKey(shownItems(), Qt::Key_Return);
                    },
                    "the primer's row chosen");
            },
            "the item list");
        EXPECT_TRUE(re::Click(chooser));
        ASSERT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the item chosen"));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfBrArticle>() == nullptr; }, "the item list closed"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Item_Id"))->AsString(), s("A-2002"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Item_Description"))->AsString(),
                  s("Грунд дълбокопроникващ, 10 л"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("eshop_promotion_item_chosen"));

        ASSERT_TRUE(clickTab(card, s("Снимка")));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return TQtUIService::WidgetOf(card->dbiPicture)->isVisible(); },
                                         "the picture shown"));
        EXPECT_TRUE(card->PictureShown());
        EXPECT_FALSE(card->dbiPicture->PictureData().isEmpty());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("eshop_promotion_card"));

        // "Запази във файл": the kept bytes written under the extension of the filter chosen in the save dialog.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        bool chosen = false;
        QtHelpers::whenShown<QFileDialog>([&chosen, &dir](QFileDialog *dialog) {
            dialog->setDirectory(dir.path());
            for (const QString &f : dialog->nameFilters())
                if (f.contains(QLatin1String("*.wmf"))) dialog->selectNameFilter(f);
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->setText(QStringLiteral("promotion"));
            chosen = true;
            static_cast<QDialog *>(dialog)->accept();
        });
        ASSERT_TRUE(re::Click(button(card, "btnSavePicture")));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the file chosen"));
        QFile written(dir.filePath(QStringLiteral("promotion.wmf")));
        ASSERT_TRUE(QtHelpers::waitUntil([&written] { return written.exists(); }, "the picture written"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(written.readAll().toHex().toUpper()),
                  stored(s("SELECT hex(Picture) FROM N_EShopPromotion WHERE Comp_Id = '1' AND Id = 'ПР000001'")));

        // "Изчисти" takes the picture away; saving it to a file then says there is none.
        ASSERT_TRUE(re::Click(button(card, "btnClearPicture")));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->PictureBytes().isEmpty(); }, "the picture cleared"));
        QString said;
        answer(QMessageBox::Ok, &said);
        ASSERT_TRUE(re::Click(button(card, "btnSavePicture")));
        ASSERT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "no picture said"));
        EXPECT_TRUE(said.contains(s("няма снимка"))) << said.toStdString();

        for (QWidget *w = TQtUIService::WidgetOf(card->btnOk); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPromotion>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT Caption FROM N_EShopPromotion WHERE Comp_Id = '1' AND Id = 'ПР000001'")),
                  s("Пролетна промоция на боя 2024"));
        EXPECT_EQ(stored(s("SELECT Item_Id || ' ' || Item_Description FROM N_EShopPromotion WHERE Comp_Id = '1' AND "
                           "Id = 'ПР000001'")),
                  s("A-2002 Грунд дълбокопроникващ, 10 л"));
        EXPECT_EQ(stored(s("SELECT ifnull(length(Picture), 0) FROM N_EShopPromotion WHERE Comp_Id = '1' AND "
                           "Id = 'ПР000001'")),
                  QStringLiteral("0"));

        card = openCard(list, s("ПР000001"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtPromotionMenuTestUnit
