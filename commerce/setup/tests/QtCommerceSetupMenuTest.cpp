// The e-shop setup in the running client, used through real window events: "Настройка на eShop" opened by a click on
// its node of the area "Маркетинг", the page "Изпращане на поръчки" chosen by a click on its tab shows the delivery
// rules; a click on "Към текуща база" hides them, and OK saves the option. Opened again, the card closes by Esc. The
// demo sales user, who only reads the setup, has the click refused with its reason and sees the record's option
// still; the card closes by its close button.
#include "commerce/setup/uCommerceSetup.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QMessageBox>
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
    // As runClient, logged in as the demo sales user of company 1.
    bool runClientAsDemo(const std::function<void()> &body)
    {
        bool done = false;
        poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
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

TEST_F(QtCommerceSetupMenuTest, AReaderClickingAnOptionIsRefusedAndSeesTheRecordsOptionStill)
{
    const bool ran = runClientAsDemo([this] {
        auto *card = openFromTree<TfCommerceSetup>(11, s("Настройка на eShop"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(clickTab(card, s("Изпращане на поръчки")));
        QWidget *radio = TQtUIService::WidgetOf(card->rbCurrentBase);
        ASSERT_TRUE(QtHelpers::waitUntil([radio] { return radio->isVisible(); }, "the options shown"));
        ASSERT_EQ(card->ShownOption(), 2);
        QString refusal;
        answer(QMessageBox::Ok, &refusal);
        ASSERT_TRUE(re::Click(card->rbCurrentBase));
        ASSERT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal said"));
        EXPECT_TRUE(refusal.contains(QStringLiteral("10920"))) << refusal.toStdString();
        re::ProcessPending();
        EXPECT_EQ(card->ShownOption(), 2);
        EXPECT_TRUE(radio->isVisible());
        EXPECT_TRUE(TQtUIService::WidgetOf(card->dbgDetail)->isVisible());
        EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("eshop_setup_reader"));
        EXPECT_TRUE(closeByButton(card));
        EXPECT_EQ(stored(QStringLiteral("SELECT SendOrderOption FROM C_CommerceSetup WHERE Id = '1'")),
                  QStringLiteral("2"));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtCommerceSetupMenuTestUnit
