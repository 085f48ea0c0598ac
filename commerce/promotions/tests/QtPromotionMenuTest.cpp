// The e-shop promotions in the running client, used through real window events: "eShop Промоции" opened by a click
// on its node of the area "Маркетинг", a promotion's row clicked and Enter pressed opens its card with its picture
// shown on the page "Снимка"; a caption typed by keys and OK save it; the card opened again closes by Esc, the list
// by its close button.
#include "commerce/promotions/uEdPromotion.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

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

        ASSERT_TRUE(clickTab(card, s("Снимка")));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return TQtUIService::WidgetOf(card->dbiPicture)->isVisible(); },
                                         "the picture shown"));
        EXPECT_TRUE(card->PictureShown());
        EXPECT_FALSE(card->dbiPicture->PictureData().isEmpty());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("eshop_promotion_card"));

        for (QWidget *w = TQtUIService::WidgetOf(card->btnOk); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPromotion>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT Caption FROM N_EShopPromotion WHERE Comp_Id = '1' AND Id = 'ПР000001'")),
                  s("Пролетна промоция на боя 2024"));

        card = openCard(list, s("ПР000001"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtPromotionMenuTestUnit
