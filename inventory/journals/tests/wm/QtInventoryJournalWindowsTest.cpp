// The revaluation and physical inventory journals, the posted journals and the inventory setup in the running client
// under a real window manager (openbox on the virtual display of the label "xvfb"), against the real server program,
// each opened by a click on its node of the store menu: the revaluation batch posted by the post button's
// "Осчетоводи" and the question's Yes, its line then in the posted revaluation journal; a counted quantity typed
// into a line of the count and saved by Ctrl+S, the count posted the same way, its differences in the store and the
// lines in the posted physical inventory journal; the posted item journal and the setup card opened and closed. The
// books have no fault after the postings. Closed by Esc and by the close button. Pictures go to <build>/screenshots.
#include "inventory/journals/uInventorySetup.h"
#include "inventory/journals/uPhysInventoryJournal.h"
#include "inventory/journals/uPostItemJournal.h"
#include "inventory/journals/uRevaluationJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/uMessageForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QTableView>

namespace QtInventoryJournalWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

class QtInventoryJournalWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("inventory-journals-wm"));
        if (HasFatalFailure()) return;
        writeIni();
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        return view ? view : TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
    }
    // Clicks the cell of the current row in the field's column and types the text with Enter.
    static void typeCell(TfBaseEditGridJournal *j, const char *field, const QString &text)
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
        re::ProcessPending();
        ASSERT_TRUE(view->visualRect(at).isValid())
            << field << " row " << row << " column " << column << " hidden " << view->isColumnHidden(column);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        re::ProcessPending();
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            re::PressKey(j, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        re::PressKey(j, Qt::Key_Return);
        re::ProcessPending();
    }
    static bool xdotool(const QStringList &args)
    {
        QProcess x;
        x.start(QStringLiteral("xdotool"), args);
        return x.waitForFinished(30000) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
    }
    // A click of the X server's pointer in the middle of a control, as the user's mouse makes it.
    static bool xclick(const TControl *control)
    {
        QWidget *w = TQtUIService::WidgetOf(control);
        if (!w) return false;
        const QPoint at = w->mapToGlobal(w->rect().center());
        const bool clicked = xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                      QStringLiteral("click"), QStringLiteral("1")});
        re::ProcessPending();
        return clicked;
    }
    // The post button's "Осчетоводи" answered Yes; true once the batch has left the journal.
    bool post(TfBaseEditGridJournal *j, const QString &batch, QString *asked)
    {
        answer(QMessageBox::Yes, asked);
        bool picked = false;
        whenMenu(QStringLiteral("Осчетоводи"), &picked);
        EXPECT_TRUE(re::Click(j->btnPosting));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        if (!QtHelpers::waitUntil(
                [this, batch] {
                    return stored(QStringLiteral("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = '%1'")
                                      .arg(batch)) == "0";
                },
                "the batch posted"))
            return false;
        // The server's message window names the posted documents; its close button closes it.
        if (!QtHelpers::waitUntil([] { return fMessageForm && re::IsWindowShown(fMessageForm); },
                                  "the posted documents shown"))
            return false;
        const QString number = stored(
            QStringLiteral("SELECT max(DocumentNo) FROM G_ItemJrnlLine_Archive WHERE Batch_Id = '%1'").arg(batch));
        EXPECT_TRUE(fMessageForm->Blocks().last().Text.contains(number))
            << fMessageForm->Blocks().last().Text.toStdString() << " " << number.toStdString();
        QtHelpers::save(TQtUIService::Grab(fMessageForm), QStringLiteral("posted_documents_") + batch);
        EXPECT_TRUE(re::Click(fMessageForm->btnClose));
        return QtHelpers::waitUntil([] { return !re::IsWindowShown(fMessageForm); }, "the message window closed");
    }
};
}   // namespace

TEST_F(QtInventoryJournalWindowsTest, TheJournalsAreCountedRevaluedAndPostedFromTheStoreMenu)
{
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);

        // The revaluation: its batch, posted; 4 x (44.50 - 42.10) onto the value of the paint.
        auto *r = openFromTree<TfRevaluationJournal>(2, QStringLiteral("Журнал преоценка"));
        ASSERT_NE(r, nullptr);
        r->SetWindowState(wsMaximized);
        EXPECT_EQ(r->dbcbBatchName->Text(), "ПРЕОЦЕНКА");
        EXPECT_EQ(r->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revaluation_journal_wm"));
        QString asked;
        EXPECT_TRUE(post(r, QStringLiteral("IJB-1-03"), &asked));
        EXPECT_TRUE(asked.contains(QStringLiteral("осчетоводите"))) << asked.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(v.CostAmount)) FROM G_ItemJrnlLine_Archive a JOIN "
                                        "G_ValueEntry v ON v.Document_Id = a.Document_Id WHERE a.Id = 'IJL-1-0201'")),
                  QStringLiteral("9.60"));
        EXPECT_TRUE(closeByEsc(r));

        auto *postedReval = openFromTree<TfPostItemRevalJournal>(2, QStringLiteral("Осчетоводени журнали преоценка"));
        ASSERT_NE(postedReval, nullptr);
        EXPECT_TRUE(postedReval->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IJL-1-0201")), {}));
        EXPECT_FALSE(postedReval->btnPosting->Visible());
        EXPECT_TRUE(closeByButton(postedReval));

        // The count: the paint's line counted again as 6 (books 4 and 1 over before), saved, then the batch posted.
        auto *p = openFromTree<TfPhysInventoryJournal>(2, QStringLiteral("Журнал физическа инвентаризация"));
        ASSERT_NE(p, nullptr);
        p->SetWindowState(wsMaximized);
        EXPECT_EQ(p->dbcbBatchName->Text(), "ИНВЕНТАРИЗАЦИЯ");
        EXPECT_EQ(p->edtTotalValue->Text(), "27.70");
        EXPECT_TRUE(re::Click(p->dbgMaster));
        EXPECT_TRUE(p->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IJL-1-0102")), {}));
        typeCell(p, "Qty_Phys_Inventory", QStringLiteral("6"));
        EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 2);
        re::PressKey(p, Qt::Key_S, Qt::ControlModifier);
        re::ProcessPending();
        EXPECT_EQ(stored(QStringLiteral("SELECT printf('%g %g %g', Quantity, Qty_Phys_Inventory, Amount) FROM "
                                        "G_ItemJournalLine WHERE Id = 'IJL-1-0102'")),
                  QStringLiteral("2 6 84.2"));
        // -14.40 + 84.20.
        EXPECT_EQ(p->edtTotalValue->Text(), "69.80");
        // A scanner counts one of the item A-3001 into a new line, and one more on the second scan (the demo company
        // sums repeated scans): its keys come from the X server, the start symbol first.
        const double bookA3001 =
            stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE "
                                  "Comp_Id = '1' AND BusinessGroup_Id = '1' AND Item_Id = 'A-3001'"))
                .toDouble();
        EXPECT_TRUE(xclick(p->dbgMaster));
        for (int n = 1; n <= 2; ++n) {
            EXPECT_TRUE(xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("^A-3001\r")}));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [p, n] {
                    TDataSet *d = p->cdsMaster;
                    return d->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3001")), {}) &&
                        d->FieldByName(QStringLiteral("Qty_Phys_Inventory"))->AsFloat() == n;
                },
                "the scan counted"));
            EXPECT_NEAR(p->cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat(), n - bookA3001, 1e-9);
            EXPECT_TRUE(xclick(p->dbgMaster));
        }
        EXPECT_EQ(p->cdsMaster->RecordCount(), 3);
        EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 3);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("physical_inventory_journal_wm"));
        const QString stock = QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' "
                                             "AND BusinessGroup_Id = '1' AND Item_Id = 'A-2001'");
        const double before = stored(stock).toDouble();
        EXPECT_TRUE(post(p, QStringLiteral("IJB-1-04"), &asked));
        EXPECT_EQ(stored(stock).toDouble(), before + 2);
        EXPECT_TRUE(QtHelpers::waitUntil([p] { return p->edtTotalValue->Text() == "0.00"; }, "the total emptied"));
        EXPECT_TRUE(closeByEsc(p));

        auto *postedPhys =
            openFromTree<TfPostPhysInventoryJournal>(2, QStringLiteral("Осчетоводени журнали физ. инвентаризация"));
        ASSERT_NE(postedPhys, nullptr);
        EXPECT_EQ(postedPhys->cdsMaster->RecordCount(), 3);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("posted_physical_journal_wm"));
        // Its print form lists every posted line: the item, the book and counted quantities.
        const QString pdf = QDir(QString::fromLocal8Bit(qgetenv("CORVAN_TEST_TMP")))
                                .filePath(QStringLiteral("posted-phys-inventory-journal.pdf"));
        QFile::remove(pdf);
        DM->RvSystem->DefaultDest = rdFile;
        DM->RvSystem->OutputFileName = pdf;
        postedPhys->SetRaveProject(QStringLiteral("794"), 2530, QString(), 1, QString());
        ASSERT_TRUE(QFile::exists(pdf));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(printed.contains(QStringLiteral("ОСЧЕТОВОДЕН ЖУРНАЛ ФИЗИЧЕСКА ИНВЕНТАРИЗАЦИЯ")))
            << printed.toStdString();
        for (postedPhys->cdsMaster->First(); !postedPhys->cdsMaster->Eof(); postedPhys->cdsMaster->Next())
            EXPECT_TRUE(printed.contains(postedPhys->cdsMaster->FieldByName(QStringLiteral("Item_Id"))->AsString()))
                << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Преброено"))) << printed.toStdString();
        EXPECT_TRUE(closeByEsc(postedPhys));

        auto *postedItems = openFromTree<TfPostItemJournal>(2, QStringLiteral("Осчетоводени журнали артикули"));
        ASSERT_NE(postedItems, nullptr);
        EXPECT_FALSE(postedItems->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IJL-1-0102")), {}));
        EXPECT_TRUE(closeByEsc(postedItems));

        auto *setup = openFromTree<TfInventorySetup>(2, QStringLiteral("Настройки на склада"));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("DefaultTransitBG"))->AsString(), "2");
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("inventory_setup_wm"));
        EXPECT_TRUE(closeByEsc(setup));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
    });
    EXPECT_TRUE(ran);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
}

}   // namespace QtInventoryJournalWindowsTestUnit
