// The item journal in the running client, drawn offscreen and used through real window events: opened by a click
// on its node of the store menu, a line added by Ctrl+N and typed into the grid's cells, saved by Ctrl+S; another
// batch chosen from the batch list the batch combo opens; the posting pop-up opened by its button; then opened again
// and closed by its window's close button and by Esc, with no window or tab left behind. Pictures go to
// <build>/screenshots.
#include "inventory/journals/uBrItemJournalBatch.h"
#include "inventory/journals/uItemJournal.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace QtItemJournalTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::waitUntil;
};

class QtItemJournalTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("item-journal-qt"));
        writeIni();
    }
    void TearDown() override
    {
        peek.reset();
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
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
    static void type(TCustomForm *form, const QString &text)
    {
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            const auto key = u < 128 ? Qt::Key(u) : Qt::Key_unknown;
            realevents::PressKey(form, key, Qt::NoModifier, QString(ch));
        }
        realevents::ProcessPending();
    }
    // Opens the journal by a click on its node of the store tree.
    static TfItemJournal *openFromMenu()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 2) fMain->ShowArea(i);
        realevents::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(2)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Журнал артикули"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        realevents::ProcessPending();
        EXPECT_TRUE(realevents::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        realevents::ProcessPending();
        return FindOpenScreen<TfItemJournal>();
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        return view ? view : TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
    }
    // Clicks the cell of the grid in the current row and the column of the field, and types the text with Enter.
    static void typeCell(TfItemJournal *j, const char *field, const QString &text)
    {
        QTableView *view = tableOf(j->dbgMaster);
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (j->cdsMaster->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        ASSERT_GE(column, 0) << field;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at = view->model()->index(row, column);
        view->scrollTo(at);
        realevents::ProcessPending();
        ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(at).center()));
        realevents::ProcessPending();
        type(j, text);
        realevents::PressKey(j, Qt::Key_Return);
        realevents::ProcessPending();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtItemJournalTest, TheJournalIsTypedIntoByKeysSwitchesBatchAndClosesByButtonAndEsc)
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
        TfItemJournal *j = openFromMenu();
        EXPECT_NE(j, nullptr);
        if (!j) return finish();
        j->SetWindowState(wsMaximized);
        EXPECT_EQ(fMain->OpenScreens().size(), 1);
        EXPECT_EQ(j->dbcbBatchName->Text(), "ОСНОВНА");
        EXPECT_EQ(j->cdsMaster->RecordCount(), 3);
        shot(fMain, "item_journal");

        // A new line by keys: Ctrl+N in the grid, the item and the quantity typed into their cells, Ctrl+S.
        EXPECT_TRUE(realevents::Click(j->dbgMaster));
        realevents::PressKey(j, Qt::Key_N, Qt::ControlModifier);
        realevents::ProcessPending();
        EXPECT_EQ(j->cdsMaster->State(), dsInsert);
        typeCell(j, "Item_Id", QStringLiteral("A-3002"));
        typeCell(j, "Quantity", QStringLiteral("6"));
        const QString id = j->cdsMaster->FieldByName("Id")->AsString();
        realevents::PressKey(j, Qt::Key_S, Qt::ControlModifier);
        realevents::ProcessPending();
        EXPECT_TRUE(j->pblSuccessSave);
        EXPECT_EQ(stored("SELECT Batch_Id || ' ' || Item_Id || ' ' || Quantity || ' ' || Series_Id FROM "
                         "G_ItemJournalLine WHERE Id = '" +
                         id + "'"),
                  "IJB-1-01 A-3002 6 IJN");
        shot(fMain, "item_journal_new_line");

        // The batch combo opens the batch list; Enter on a batch takes it.
        auto *combo = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(j->dbcbBatchName));
        EXPECT_NE(combo, nullptr);
        EXPECT_TRUE(realevents::Click(j->dbcbBatchName));
        realevents::ProcessPending();
        if (combo) combo->showPopup();
        realevents::ProcessPending();
        auto *list = FindOpenScreen<TfBrItemJournalBatch>();
        EXPECT_NE(list, nullptr) << "the batch list did not open";
        if (list) {
            shot(fMain, "item_journal_batch_list");
            EXPECT_TRUE(list->cdsMaster->Locate("Id", Variant("IJB-1-02")));
            EXPECT_TRUE(realevents::Click(list->dbgMaster));
            list->cdsMaster->Locate("Id", Variant("IJB-1-02"));
            realevents::PressKey(list, Qt::Key_Return);
            realevents::ProcessPending();
            EXPECT_EQ(FindOpenScreen<TfBrItemJournalBatch>(), nullptr);
            EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
            EXPECT_EQ(j->dbcbBatchName->Text(), "КОРЕКЦИИ");
            EXPECT_EQ(j->cdsMaster->RecordCount(), 1);
        }
        if (combo) combo->hidePopup();
        realevents::ProcessPending();

        // The posting button opens its pop-up with the posting commands (the pop-up runs its own loop until it
        // is closed: the check and the close come from a timer).
        QStringList postCommands;
        QTimer::singleShot(300, qApp, [&postCommands] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                for (QAction *a : popup->actions()) postCommands << a->text().section(QLatin1Char(9), 0, 0);
                popup->close();
            }
        });
        EXPECT_TRUE(realevents::Click(j->btnPosting));
        realevents::ProcessPending();
        EXPECT_TRUE(postCommands.contains("Осчетоводи")) << postCommands.join(',').toStdString();
        EXPECT_TRUE(postCommands.contains("Осчетоводяване и печат")) << postCommands.join(',').toStdString();

        // The close button closes it, and so does Esc; no window or tab stays.
        j = FindOpenScreen<TfItemJournal>();
        if (j) {
            EXPECT_TRUE(realevents::PressCloseButton(j));
            realevents::ProcessPending();
        }
        EXPECT_EQ(FindOpenScreen<TfItemJournal>(), nullptr);
        j = openFromMenu();
        EXPECT_NE(j, nullptr);
        if (!j) return finish();
        EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
        EXPECT_TRUE(realevents::Click(j->dbgMaster));
        realevents::PressKey(j, Qt::Key_Escape);
        realevents::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfItemJournal>(), nullptr);
        EXPECT_EQ(fMain->OpenScreens().size(), 0);
        EXPECT_EQ(fMain->advActiveWinTab->Tabs()->Count(), 0);
        return finish();
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fMain, nullptr);
}

}   // namespace QtItemJournalTestUnit
