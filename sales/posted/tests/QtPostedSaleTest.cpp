// The posted sale invoices in the running client, drawn offscreen and used through real window events: the list
// opened by a click on its node of the sales menu tree, the test's invoice chosen by a click on its row and its
// card opened by Enter, the card closed by Esc and the list by its window's close button, with no window or tab
// left behind. Pictures go to <build>/screenshots.
#include "sales/posted/uBrPostedSale.h"
#include "sales/posted/uEdPostSaleInvoice.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "appserver/db/PackageData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/qt/QtUIService.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPostedSaleTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct QtHelpers : QtTest {
    using QtTest::save;
};

class QtPostedSaleTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs + QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/sales/posted/tests/server")});
        SetUpClient(QStringLiteral("posted-sale-qt"));
        writeIni();
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    // Runs step every 50 ms (at most 30 s) until it answers true; the run of the client goes on meanwhile.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0) {
                poll(step, tries - 1);
            } else {
                ADD_FAILURE() << "the main window was never shown";
                QCoreApplication::exit(1);
            }
        });
    }
    static void shot(TCustomForm *form, const char *name)
    {
        realevents::ProcessPending();
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        QtHelpers::save(img, QString::fromLatin1(name));
    }
    // Opens the list by a click on its node of the sales tree.
    static TfBrPostedSale *openFromMenu()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        realevents::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Осчетоводени документи за продажба"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        realevents::ProcessPending();
        EXPECT_TRUE(realevents::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        realevents::ProcessPending();
        return FindOpenScreen<TfBrPostedSale>();
    }
    // Clicks the row of the invoice in the list's grid.
    static bool clickRow(TfBrPostedSale *list, const QString &id)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
        if (!view) view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
        if (!view) return false;
        int row = 0;
        bool found = false;
        for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next(), ++row)
            if (list->cdsMaster->FieldByName("Id")->AsString() == id) {
                found = true;
                break;
            }
        if (!found) return false;
        list->cdsMaster->First();
        realevents::ProcessPending();
        const QModelIndex at = view->model()->index(row, 0);
        view->scrollTo(at);
        realevents::ProcessPending();
        const bool clicked = realevents::ClickWidget(view->viewport(), view->visualRect(at).center());
        realevents::ProcessPending();
        return clicked && list->cdsMaster->FieldByName("Id")->AsString() == id;
    }
    QStringList savedDirs;
};
}   // namespace

TEST_F(QtPostedSaleTest, TheListOpensFromTheMenuItsCardByEnterAndBothCloseByEscAndTheCloseButton)
{
    bool done = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        done = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1300, 820);
        auto finish = [] {
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        };
        TfBrPostedSale *list = openFromMenu();
        EXPECT_NE(list, nullptr) << logged.join('|').toStdString();
        if (!list) return finish();
        list->SetWindowState(wsMaximized);
        EXPECT_TRUE(clickRow(list, QStringLiteral("TSI-1-0001")));
        shot(fMain, "posted_sale_list");

        // Enter on the row opens the invoice's card.
        realevents::PressKey(list, Qt::Key_Return);
        realevents::ProcessPending();
        TfEdPostSaleInvoice *card = FindOpenScreen<TfEdPostSaleInvoice>();
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        EXPECT_EQ(card->cdsMaster->FieldByName("DocumentNo")->AsString(), "ТФ90000001");
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        shot(fMain, "posted_sale_card");
        EXPECT_EQ(fMain->OpenScreens().size(), 2);

        // Esc closes the card, the close button the list: nothing stays.
        EXPECT_TRUE(realevents::Click(card->dbgDetail));
        realevents::PressKey(card, Qt::Key_Escape);
        realevents::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), nullptr);
        EXPECT_EQ(FindOpenScreen<TfBrPostedSale>(), list);
        EXPECT_TRUE(realevents::PressCloseButton(list));
        realevents::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfBrPostedSale>(), nullptr);
        EXPECT_EQ(fMain->OpenScreens().size(), 0);
        EXPECT_EQ(fMain->advActiveWinTab->Tabs()->Count(), 0);
        return finish();
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fMain, nullptr);
}

}   // namespace QtPostedSaleTestUnit
