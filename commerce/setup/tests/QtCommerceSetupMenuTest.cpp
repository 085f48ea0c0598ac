// The e-shop setup in the running client, used through real window events: "Настройка на eShop" opened by a click on
// its node of the area "Маркетинг", the page "Изпращане на поръчки" chosen by a click on its tab shows the delivery
// rules; a click on "Към текуща база" hides them, and OK saves the option. Opened again, the card closes by Esc.
#include "commerce/setup/uCommerceSetup.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtCommerceSetupMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtCommerceSetupMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("commerce-setup-qt"));
        writeIni();
    }
    static bool clickTab(TfCommerceSetup *card, const QString &caption)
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

TEST_F(QtCommerceSetupMenuTest, TheOptionClickedOnItsPageIsSavedByOk)
{
    const bool ran = runClient([this] {
        auto *card = openFromTree<TfCommerceSetup>(11, s("Настройка на eShop"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(clickTab(card, s("Изпращане на поръчки")));
        QWidget *radio = TQtUIService::WidgetOf(card->rbCurrentBase);
        ASSERT_TRUE(QtHelpers::waitUntil([radio] { return radio->isVisible(); }, "the options shown"));
        EXPECT_EQ(card->ShownOption(), 2);
        EXPECT_TRUE(TQtUIService::WidgetOf(card->dbgDetail)->isVisible());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("eshop_setup"));
        ASSERT_TRUE(re::Click(card->rbCurrentBase));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->ShownOption() == 0; }, "the option clicked"));
        EXPECT_FALSE(TQtUIService::WidgetOf(card->dbgDetail)->isVisible());
        EXPECT_EQ(card->cdsMaster->State(), dsEdit);
        for (QWidget *w = TQtUIService::WidgetOf(card->btnOk); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfCommerceSetup>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(QStringLiteral("SELECT SendOrderOption FROM C_CommerceSetup WHERE Id = '1'")),
                  QStringLiteral("0"));
        card = openFromTree<TfCommerceSetup>(11, s("Настройка на eShop"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->ShownOption(), 0);
        EXPECT_TRUE(closeByEsc(card));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtCommerceSetupMenuTestUnit
