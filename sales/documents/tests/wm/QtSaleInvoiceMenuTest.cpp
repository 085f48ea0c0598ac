// The sale document card in the running client under a real window manager, against the server program, opened from
// the main window's menu as the user opens it (pictures in <build>/screenshots):
//   - "Списък на документите за продажба", the demo document ПД00000001 by Ctrl+Enter: "$" stands beside the currency
//     on the first page and on the page "Допълнително", each within its page; a click on it opens the rate dialog,
//     the rate typed there is the document's; the "Документ" menu holds no rate item of its own;
//   - on the same card, "Документ" - "Зареди запис от проект" opens the project entries of its customer (2640); the
//     first ticked by a click on its mark and chosen by "Избор" becomes a line of the document whose amounts and the
//     document's totals show at once (4 x 30.00: 120.00 and VAT 24.00; 212.00 + 120.00 in all), its kind read as
//     "Ресурс"; opened again, the entries leave out the one the document charges; the change is cancelled and the
//     card closed by Esc;
//   - back in the list, "Осчетов..." - "Осчетоводи" on ПД00000001 (dated 03.06.2024): the user's date check asks
//     whether the document takes today's date, and with "Да" it is stored and posted with today's date.
#include "sales/documents/uBrSale.h"
#include "sales/documents/uEdSale.h"
#include "sales/orders/uBrSelectJobEntry.h"

#include "appserver/db/Database.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtSaleInvoiceMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;
// Text typed into a widget by its keys.
struct Typing : QtTest {
    using QtTest::typeText;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtSaleInvoiceMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("sale-invoice-menu-wm"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    bool runClient(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    // Answers the message boxes as they come with Yes (else their accepting button), keeping their texts, while the
    // list given is held elsewhere. The answerer holds the list only weakly: once its holder lets it go, the turn still
    // pending answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the
    // next step's first, would be answered for a list nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) answerYes(texts, tries - 1);
        });
    }
    // A click on the node of the sales tree.
    template <class T> static T *open(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // The card of the list's document Id by Ctrl+Enter.
    static TfEdSale *card(TfBrSale *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSale *c = nullptr;
        QtHelpers::waitUntil([&c] { return (c = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(c); },
                             "the card shown");
        return c;
    }
    // Where the button stands against the editor of the field: "" when it is beside it, within its page and shown.
    static QString besideEditor(TfEdSale *c, TControl *button, const QString &field)
    {
        if (!button) return QStringLiteral("no button");
        const TFieldLine *line = c->FieldLine(field);
        auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
        if (!editor) return QStringLiteral("no editor of ") + field;
        if (button->Parent() != editor->Parent()) return QStringLiteral("not on the page of ") + field;
        if (button->Left() < editor->Left() + editor->Width() || button->Top() != editor->Top())
            return QStringLiteral("not beside ") + field;
        if (button->Left() + button->Width() > button->Parent()->Width()) return QStringLiteral("past its page");
        if (button->Caption() != QLatin1String("$")) return QStringLiteral("captioned ") + button->Caption();
        return QString();
    }
};
}   // namespace

TEST_F(QtSaleInvoiceMenuTest, TheRateButtonStandsBesideTheCurrencyOnBothPagesAndOpensTheRateDialog)
{
    QString first, second, menuItem;
    QStringList entryLine;
    QString asked;
    int entryRows = -1, entryRowsAgain = -1, lines = -1;
    QString entryKind;
    QStringList offeredAgain;
    double rate = 0;
    bool typed = false;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSale>(QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(list, nullptr);
        // The list's window is titled as its menu node.
        EXPECT_EQ(TQtUIService::WindowOf(list)->windowTitle().toStdString(), "Списък на документите за продажба");
        TfEdSale *c = card(list, QStringLiteral("SD-1-0001"));
        ASSERT_NE(c, nullptr);
        first = besideEditor(c, re::FindControl(c, QStringLiteral("btnCurrRate")), QStringLiteral("Currency_Id"));
        // The second page chosen by a click on its tab.
        if (TControl *dollar2 = re::FindControl(c, QStringLiteral("btnCurrRate2")))
            if (auto *page = dynamic_cast<TTabSheet *>(dollar2->Parent())) {
                QWidget *window = TQtUIService::WindowOf(c);
                for (QTabBar *bar : window->findChildren<QTabBar *>())
                    for (int i = 0; i < bar->count(); ++i)
                        if (bar->tabText(i) == page->Caption() && bar->isVisibleTo(window) &&
                            bar->currentIndex() != i) {
                            EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                            QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown");
                        }
                re::RunEventLoop(100);
                QtHelpers::save(TQtUIService::Grab(c), QStringLiteral("sale_invoice_rate_button_2"));
            }
        second = besideEditor(c, re::FindControl(c, QStringLiteral("btnCurrRate2")), QStringLiteral("Series_Id"));
        TMenuItem *items = c->pmDocument->Items();
        for (int i = 0; items && i < items->Count(); ++i)
            if (items->Items(i)->Action() == c->acSetCurrencyFactor.get()) menuItem = items->Items(i)->Caption();
        QtHelpers::save(TQtUIService::Grab(c), QStringLiteral("sale_invoice_rate_button"));
        // The rate dialog once it is shown: the rate typed over, then its OK.
        QtHelpers::when(
            [] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i)); d && re::IsWindowShown(d))
                        return true;
                return false;
            },
            [&typed] {
                TfChangeCurrencyRate *d = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                    d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i));
                re::Click(d->eFixing);
                re::PressKey(d, Qt::Key_A, Qt::ControlModifier);
                Typing::typeText(TQtUIService::WidgetOf(d->eFixing), QStringLiteral("1.5"));
                typed = true;
                re::Click(d->btnOK);
            },
            "the rate dialog");
        ASSERT_TRUE(re::Click(re::FindControl(c, QStringLiteral("btnCurrRate2"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&typed] { return typed; }, "the rate typed"));
        QtHelpers::waitUntil(
            [c] { return c->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat() == 1.5; },
            "the rate taken");
        rate = c->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat();
        c->acCancel->Execute();
        re::ProcessPending();

        // The customer's project entries from the document menu; the first ticked on its mark and chosen.
        bool chosen = false;
        Menu::whenMenu(QStringLiteral("Зареди запис от проект"), &chosen);
        EXPECT_TRUE(re::Click(c->btnDocument));
        TfBrSelectJobEntry *entries = nullptr;
        QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfBrSelectJobEntry>()) != nullptr && re::IsWindowShown(entries);
            },
            "the project entries shown");
        EXPECT_TRUE(chosen);
        if (entries) {
            entryRows = entries->cdsMaster->RecordCount();
            QTableView *view = DataGridViewOf(entries->dbgMaster);
            int mark = -1;
            for (int col = 0; view && col < view->model()->columnCount(); ++col)
                if (view->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Маркиран")) mark = col;
            EXPECT_GE(mark, 0);
            if (view && mark >= 0) {
                EXPECT_TRUE(
                    re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, mark)).center()));
                QtHelpers::waitUntil(
                    [entries] { return entries->cdsMaster->FieldByName(QStringLiteral("marked"))->AsInteger() == 1; },
                    "the entry ticked");
            }
            QtHelpers::save(TQtUIService::Grab(entries), QStringLiteral("sale_invoice_job_entries"));
            EXPECT_TRUE(re::Click(entries->btnOK));
            QtHelpers::waitUntil([] { return FindOpenScreen<TfBrSelectJobEntry>() == nullptr; }, "the choice made");
            re::ProcessPending();
            lines = c->cdsDetail->RecordCount();
            if (c->cdsDetail->Locate(QStringLiteral("Line_No"), Variant(3), {}))
                for (const char *f : {"Quantity", "UnitPrice", "TotalValue", "VATValue"})
                    entryLine << QString::number(c->cdsDetail->FieldByName(QString::fromLatin1(f))->AsFloat(), 'f', 2);
            entryLine << QString::number(c->cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 'f', 2);
            // The line's kind reads as its caption in the grid's "Вид".
            if (c->cdsDetail->Locate(QStringLiteral("Line_No"), Variant(3), {}))
                entryKind = c->cdsDetail->FieldByName(QStringLiteral("Type"))->DisplayText();
            QtHelpers::save(TQtUIService::Grab(c), QStringLiteral("sale_invoice_job_entry_line"));
            // Opened again, the list leaves out the entry the document charges already.
            chosen = false;
            Menu::whenMenu(QStringLiteral("Зареди запис от проект"), &chosen);
            EXPECT_TRUE(re::Click(c->btnDocument));
            entries = nullptr;
            QtHelpers::waitUntil(
                [&entries] {
                    return (entries = FindOpenScreen<TfBrSelectJobEntry>()) != nullptr && re::IsWindowShown(entries) &&
                        entries->cdsMaster->Active();
                },
                "the project entries shown again");
            EXPECT_TRUE(chosen);
            if (entries) {
                entryRowsAgain = entries->cdsMaster->RecordCount();
                for (entries->cdsMaster->First(); !entries->cdsMaster->Eof(); entries->cdsMaster->Next())
                    offeredAgain << entries->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
                EXPECT_TRUE(Menu::closeByEsc(entries));
                QtHelpers::waitUntil([] { return FindOpenScreen<TfBrSelectJobEntry>() == nullptr; },
                                     "the entries closed");
            }
        }
        c->acCancel->Execute();
        re::ProcessPending();
        EXPECT_TRUE(Menu::closeByEsc(c));

        // The list posts the document after the date question, answered "Да".
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        bool posting = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &posting);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(list->btnPost));
        QtHelpers::waitUntil(
            [list] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}); },
            "the document gone from the list", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(posting);
        asked = answers->join(u'|');
        answers.reset();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("sale_list_posted_today"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(first, QString()) << first.toStdString();
    EXPECT_EQ(second, QString()) << second.toStdString();
    EXPECT_EQ(menuItem, QString()) << menuItem.toStdString();
    EXPECT_TRUE(typed);
    EXPECT_DOUBLE_EQ(rate, 1.5);
    EXPECT_EQ(entryRows, 2);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(entryLine, (QStringList{"4.00", "30.00", "120.00", "24.00", "332.00"}));
    EXPECT_EQ(entryKind, QStringLiteral("Ресурс"));
    EXPECT_EQ(entryRowsAgain, 1);
    EXPECT_EQ(offeredAgain, QStringList{QStringLiteral("JE-1-2")});
    // The date question named the document, came after the confirmation, and today's date was posted.
    EXPECT_TRUE(asked.contains(QStringLiteral("Датата на документ ПД00000001 е различна от текущата")))
        << asked.toStdString();
    // A plain posting prints nothing (no printer is asked for).
    EXPECT_FALSE(asked.contains(QStringLiteral("принтер"))) << asked.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentDate || '|' || PostingDate FROM D_SaleInvoiceHeader WHERE "
                                    "SourceDoc_Id = 'SD-1-0001'")),
              today + u'|' + today);
}

}   // namespace QtSaleInvoiceMenuTestUnit
