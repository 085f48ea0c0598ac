// The sale document card in the running client, drawn offscreen and used through real window events: opened by a
// click on its node of the sales menu tree, a new document typed by keys (Ctrl+N, the contragent's code, a line
// added with Ins in the lines' grid and typed into its cells), saved by Ctrl+S, changed and saved by its OK button
// (which closes it), then opened again and closed by its window's close button and by Esc, with no window or tab
// left behind. Pictures go to <build>/screenshots.
#include "sales/documents/uEdSale.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/qt/QtUIService.h"
#include "testkit/ClientFixture.h"
#include "testkit/LedgerCheck.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSaleDocumentTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The renderer fixture's helpers (screenshots, waits) for a test that runs the whole client.
struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

class QtSaleDocumentTest : public ClientServerTest {
public:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("sale-document-qt"));
        writeIni();
    }
    void TearDown() override
    {
        peek.reset();
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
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
    // Types the text as the keyboard does, into the focused widget of the form's window.
    static void type(TCustomForm *form, const QString &text)
    {
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            const auto key = u < 128 ? Qt::Key(u) : Qt::Key_unknown;
            realevents::PressKey(form, key, Qt::NoModifier, QString(ch));
        }
        realevents::ProcessPending();
    }
    // Opens the card by a click on its node of the sales tree.
    static TfEdSale *openFromMenu()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        realevents::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Документи за продажба"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        realevents::ProcessPending();
        EXPECT_TRUE(realevents::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        realevents::ProcessPending();
        return FindOpenScreen<TfEdSale>();
    }
    // Clicks the cell of the lines' grid in the current row and the column of the field, and types the text with
    // Enter after it.
    static void typeCell(TfEdSale *card, const char *field, const QString &text)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetail));
        if (!view) view = TQtUIService::WidgetOf(card->dbgDetail)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (card->cdsDetail->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        ASSERT_GE(column, 0) << field;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at = view->model()->index(row, column);
        view->scrollTo(at);
        realevents::ProcessPending();
        ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(at).center()));
        realevents::ProcessPending();
        type(card, text);
        realevents::PressKey(card, Qt::Key_Return);
        realevents::ProcessPending();
    }

protected:
    // What the database holds, read by a session of its own.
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

// The sale invoice screen against the server program itself, in the running client.
class QtSaleInvoicePostingTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("sale-invoice-posting"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    // Answers every modal window while `running` holds, as the user does: a message box by a click on the button
    // `choose` names for its text, any other window by Enter; what was shown is kept in `asked`.
    void answerModals(const std::function<QMessageBox::StandardButton(const QString &)> &choose)
    {
        QTimer::singleShot(50, qApp, [this, choose] {
            if (!answering) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                QtHelpers::save(box->grab().toImage(), QStringLiteral("sale_invoice_question_%1").arg(asked.size()));
                const QMessageBox::StandardButton chosen = choose(box->text());
                QAbstractButton *button = box->button(chosen);
                const QMessageBox::ButtonRole role =
                    chosen == QMessageBox::No ? QMessageBox::NoRole : QMessageBox::YesRole;
                for (QAbstractButton *b : box->buttons())
                    if (!button && box->buttonRole(b) == role) button = b;
                if (!button) button = box->button(QMessageBox::Ok);
                if (!button) button = box->buttons().value(0);
                if (!button || !realevents::ClickWidget(button)) box->done(0);
            } else if (QApplication::activeModalWidget()) {
                if (TCustomForm *front = realevents::FormInFront()) {
                    asked << QStringLiteral("[%1]").arg(front->Caption());
                    realevents::PressKey(front, Qt::Key_Return);
                }
            }
            answerModals(choose);
        });
    }
    bool answering = false;
    QStringList asked;
};
}   // namespace

TEST_F(QtSaleDocumentTest, TheCardOpensFromTheMenuIsTypedIntoByKeysSavedAndClosedByButtonAndEsc)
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
        TfEdSale *card = openFromMenu();
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        card->SetWindowState(wsMaximized);
        EXPECT_EQ(fMain->OpenScreens().size(), 1);
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        // The first document on screen is shown in the formats of the field descriptions.
        for (const auto &[field, shown] :
             {std::pair{"TotalValue_LCY", "212.00"}, std::pair{"TotalVAT_LCY", "254.40"}}) {
            auto *edit = qobject_cast<QLineEdit *>(
                TQtUIService::WidgetOf(static_cast<TControl *>(card->FieldLine(QString::fromLatin1(field))->Editor)));
            EXPECT_TRUE(edit && edit->text() == QLatin1String(shown))
                << field << ": " << (edit ? edit->text().toStdString() : "-");
        }
        shot(fMain, "sale_document_card");

        // A new document by keys: Ctrl+N, the contragent's code typed, a line added with Ins and typed into.
        realevents::PressKey(card, Qt::Key_N, Qt::ControlModifier);
        realevents::ProcessPending();
        EXPECT_EQ(card->cdsMaster->State(), dsInsert);
        EXPECT_TRUE(
            realevents::Click(static_cast<TControl *>(card->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor)));
        type(card, QStringLiteral("K-0003"));
        realevents::PressKey(card, Qt::Key_Tab);
        realevents::ProcessPending();
        EXPECT_EQ(card->cdsMaster->FieldByName("N_Contragent_Name")->AsString(), "Агро Дунав ЕООД");
        EXPECT_TRUE(realevents::Click(card->dbgDetail));
        realevents::PressKey(card, Qt::Key_Insert);
        realevents::ProcessPending();
        EXPECT_EQ(card->cdsDetail->State(), dsInsert);
        typeCell(card, "Code", QStringLiteral("A-1002"));
        typeCell(card, "Quantity", QStringLiteral("4"));
        EXPECT_EQ(card->cdsDetail->FieldByName("Description")->AsString(), "Цимент CEM I 52,5 N, чувал 25 кг");
        // Priced by the lookup: the card's 11.40 less the wholesale group's 3 %: 45.60 less 1.37.
        EXPECT_EQ(card->cdsDetail->FieldByName("LineDiscount")->AsFloat(), 3);
        EXPECT_EQ(card->cdsDetail->FieldByName("TotalValue_LCY")->AsFloat(), 44.23);
        shot(fMain, "sale_document_card_new");
        const QString id = card->cdsMaster->FieldByName("Id")->AsString();

        // Another customer's code typed over the first: asked before its selector runs; "No" clicked keeps the
        // customer, its code in the edit and the line's price.
        QString asked;
        QtHelpers::whenShown<QMessageBox>([&asked](QMessageBox *box) {
            asked = box->text();
            QtHelpers::save(box->grab().toImage(), QStringLiteral("sale_document_change_customer"));
            QAbstractButton *no = box->button(QMessageBox::No);
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                if (!no && box->buttonRole(b) == QMessageBox::NoRole) no = b;
            EXPECT_NE(no, nullptr);
            if (!no || !realevents::ClickWidget(no)) {
                ADD_FAILURE() << "the question's No was not clicked";
                box->reject();
            }
        });
        auto *codeEdit = static_cast<TControl *>(card->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor);
        EXPECT_TRUE(realevents::Click(codeEdit));
        realevents::PressKey(card, Qt::Key_A, Qt::ControlModifier);
        type(card, QStringLiteral("K-0002"));
        realevents::PressKey(card, Qt::Key_Tab);
        realevents::ProcessPending();
        EXPECT_TRUE(QtHelpers::waitUntil([&asked] { return !asked.isEmpty(); }, "the customer question"));
        EXPECT_TRUE(asked.contains(QStringLiteral("промяна на контрагент"))) << asked.toStdString();
        realevents::ProcessPending();
        EXPECT_EQ(card->cdsMaster->FieldByName("Contragent_Id")->AsString(), "3");
        EXPECT_EQ(card->cdsMaster->FieldByName("N_Contragent_Name")->AsString(), "Агро Дунав ЕООД");
        auto *codeLine = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(codeEdit));
        EXPECT_TRUE(codeLine && codeLine->text() == QLatin1String("K-0003"))
            << (codeLine ? codeLine->text().toStdString() : "-");
        EXPECT_EQ(card->cdsDetail->FieldByName("TotalValue_LCY")->AsFloat(), 44.23);
        shot(fMain, "sale_document_customer_kept");

        // Ctrl+S (in the card, active again after the question) saves header and line together; the card stays.
        QWidget *grid = TQtUIService::WidgetOf(card->dbgDetail);
        if (auto *view = grid ? grid->findChild<QTableView *>() : nullptr) grid = view;
        EXPECT_TRUE(QtHelpers::waitFocus(grid));
        realevents::PressKey(card, Qt::Key_S, Qt::ControlModifier);
        realevents::ProcessPending();
        EXPECT_TRUE(card->pblSuccessSave) << card->pblSaveError.toStdString();
        EXPECT_EQ(stored("SELECT DocumentNo || ' ' || TotalValue_LCY FROM D_SaleHeader WHERE Id = '" + id + "'"),
                  "ПД00000004 44.23");
        EXPECT_EQ(stored("SELECT Code || ' ' || Quantity FROM D_SaleLine WHERE Master_Id = '" + id + "'"), "A-1002 4");
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), card);

        // The quantity changed in its cell, OK saves and closes.
        typeCell(card, "Quantity", QStringLiteral("5"));
        EXPECT_TRUE(realevents::Click(card->btnOk));
        realevents::ProcessPending();
        EXPECT_EQ(stored("SELECT Quantity FROM D_SaleLine WHERE Master_Id = '" + id + "'"), "5");
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
        EXPECT_EQ(fMain->OpenScreens().size(), 0);

        // Opened again: the window's close button closes it, and so does Esc; no tab stays.
        card = openFromMenu();
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        EXPECT_TRUE(realevents::PressCloseButton(card));
        realevents::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
        card = openFromMenu();
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        EXPECT_TRUE(realevents::Click(card->dbgDetail));
        realevents::PressKey(card, Qt::Key_Escape);
        realevents::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
        EXPECT_EQ(fMain->OpenScreens().size(), 0);
        EXPECT_EQ(fMain->advActiveWinTab->Tabs()->Count(), 0);
        return finish();
    });
    const int code = RunClient({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fMain, nullptr);
}

// The demo cash sale SD-1-0002 posted from the invoice screen opened by its node of the sales tree, with F6: the
// document keeps its own date (No), the posting is confirmed (Yes); the server program writes the invoice and its cash
// receipt of the receipts journal, the screen stays open, read again without the posted document, and the books
// have no fault.
TEST_F(QtSaleInvoicePostingTest, TheInvoiceScreenPostsACashSaleFromTheMenuAndTheBooksStayWithoutFault)
{
    Database books;
    books.Open(tmp->path() + QStringLiteral("/server.db"));
    std::unique_ptr<TLedgerCheck> ledger;
    bool done = false;
    QtSaleDocumentTest::poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        done = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1300, 820);
        auto finish = [this] {
            answering = false;
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        };
        TfEdSale *card = QtSaleDocumentTest::openFromMenu();
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        card->SetWindowState(wsMaximized);
        EXPECT_TRUE(card->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0002")), {}));
        EXPECT_EQ(card->cdsMaster->FieldByName("DocSubType_Id")->AsString(), "105");
        QtSaleDocumentTest::shot(fMain, "sale_invoice_before_posting");
        ledger = std::make_unique<TLedgerCheck>(books);
        answering = true;
        answerModals([](const QString &text) {
            return text.contains(QStringLiteral("Датата на документа")) ? QMessageBox::No : QMessageBox::Yes;
        });
        EXPECT_TRUE(realevents::Click(card->dbgDetail));
        realevents::PressKey(card, Qt::Key_F6);
        realevents::ProcessPending();
        answering = false;
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), card);
        EXPECT_FALSE(card->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0002")), {}));
        QtSaleDocumentTest::shot(fMain, "sale_invoice_after_posting");
        return finish();
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(asked.join(u'|').contains(QStringLiteral("Желаете ли да осчетоводите данните?")))
        << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.join(u'|').contains(QStringLiteral("е осчетоводен: фактура №")))
        << asked.join(u'|').toStdString();
    auto one = [&books](const char *sql) {
        return VarToStr(books.Query(QString::fromUtf8(sql)).rows.value(0).value(0));
    };
    // The invoice with the document's own day and its cash payment of 173.66.
    EXPECT_EQ(
        one("SELECT DocumentDate || ' ' || TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0002'"),
        "20240604 173.66");
    EXPECT_EQ(one("SELECT p.Amount FROM G_LJnlLine_Archive p JOIN D_SaleInvoiceHeader i ON i.Id = p.AppliesToDoc_Id "
                  "WHERE i.SourceDoc_Id = 'SD-1-0002'"),
              "173.66");
    EXPECT_EQ(one("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'"), "0");
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
}

}   // namespace QtSaleDocumentTestUnit
