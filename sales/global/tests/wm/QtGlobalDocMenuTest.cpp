// The global sale documents in the running client under a real window manager, against the server program, opened
// from the main window's menu as the user opens them (pictures in <build>/screenshots), in one run:
//   - "Глобални фактури за продажба": the demo global invoice of Тракия Трейд ООД opened by Ctrl+Enter, posted from
//     its card by "Осчетов..." - "Осчетоводи" with the questions answered: the server numbers it, its source
//     invoices carry its number and it opens read-only;
//     the unnumbered one of Стройинвест Варна АД given a factor by "$" and saved by Ctrl+S: the server numbers it;
//   - "Избор на осчетоводени фактури за продажба": the picker of posted invoices under its FormID;
//   - "Глобални кредитни известия за продажба": the demo global credit memo, holding the lines of two posted credit
//     memos of the same customer, posted from the list: the posted memo with its VAT ledger document ('03') and its
//     VAT taken back per rate, the sources stamped; a second global credit memo holding a line of one of them is
//     refused with the server's reason and stays; the card from the menu (a new memo) closed by Esc, the picker of
//     posted credit memos closed by its button.
#include "sales/global/uBrGlobalSaleCrMemo.h"
#include "sales/global/uBrGlobalSaleInvoice.h"
#include "sales/global/uEdSaleGlobalCrMemo.h"

#include "appserver/db/Database.h"
#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/qt/QtUserInput.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

namespace QtGlobalDocMenuTestUnit {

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

class QtGlobalDocMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("global-menu-wm"), ProgramBeside(), QString()); }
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
    // Answers the message boxes with Yes (else their accepting button), keeping their texts, while the list given is
    // held elsewhere. The answerer holds the list only weakly: once its holder lets it go, the turn still pending
    // answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the next
    // step's first, would be answered for a list nobody reads).
    static void answer(const std::shared_ptr<QStringList> &list, int tries = 1500)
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
            if (tries > 0) answer(texts, tries - 1);
        });
    }
    // "Осчетов..." - "Осчетоводи" on the screen's button, the questions answered; what was asked and told.
    // Done when the condition holds and, with a text given, a box told it.
    static QString post(TAdvGlowButton *button, const std::function<bool()> &done, const QString &told = QString())
    {
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::Click(button));
        QtHelpers::waitUntil([&] { return done() && (told.isEmpty() || answers->join(u'|').contains(told)); },
                             "the posting done", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        const QString asked = answers->join(u'|');
        answers.reset();
        return asked;
    }
    using TTyped = QList<QPair<QString, QList<QPair<QString, QString>>>>;
    // Chooses each page by its tab, notes the fields of the lines shown on it and any label or editor not shown
    // whole inside it, and types the values given into their fields.
    static void typePages(TfEdGlobalSaleInvoice *card, const TTyped &pages, const QString &picture,
                          QHash<QString, QStringList> &shown, QStringList &cut)
    {
        for (const auto &[pageName, fields] : pages) {
            auto *page = dynamic_cast<TTabSheet *>(card->FindComponent(pageName));
            if (!page) {
                ADD_FAILURE() << pageName.toStdString();
                continue;
            }
            showPage(card, page);
            QWidget *pageWidget = TQtUIService::WidgetOf(page);
            // Inside the page's view once scrolled to, as a user scrolls a page taller than its room above the lines.
            const auto inside = [pageWidget](QWidget *w) {
                return w && w->isVisible() && re::ScrollIntoView(w) &&
                    pageWidget->rect().contains(QRect(w->mapTo(pageWidget, QPoint(0, 0)), w->size()));
            };
            for (const TFieldLine &line : card->FieldLines()) {
                auto *editor = dynamic_cast<TControl *>(line.Editor);
                if (!editor || !editor->Visible()) continue;
                TControl *on = editor;
                while (on && on != page) on = on->Parent();
                if (!on) continue;
                shown[pageName] << line.Field;
                if (!inside(TQtUIService::WidgetOf(editor))) cut << line.Field + QStringLiteral(" (editor)");
                auto *labelControl = dynamic_cast<TControl *>(line.Label);
                if (auto *label = labelControl ? qobject_cast<QLabel *>(TQtUIService::WidgetOf(labelControl)) : nullptr)
                    if (!inside(label) ||
                        label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                        cut << line.Field + QStringLiteral(" (label: ") + label->text() + u')';
            }
            for (const auto &[field, value] : fields) {
                const TFieldLine *line = card->FieldLine(field);
                auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
                if (!editor) {
                    ADD_FAILURE() << field.toStdString();
                    continue;
                }
                EXPECT_TRUE(re::Click(editor)) << field.toStdString();
                Typing::typeText(TQtUIService::WidgetOf(editor), value);
            }
            QtHelpers::save(TQtUIService::Grab(card), picture + pageName);
        }
    }
    // The texts the editors of the fields show.
    static QStringList shownOn(TfEdGlobalSaleInvoice *card, const QList<QPair<QString, QString>> &fields)
    {
        QStringList texts;
        for (const auto &[field, value] : fields)
            if (const TFieldLine *line = card->FieldLine(field))
                if (auto *shown = dynamic_cast<TCustomEdit *>(line->Editor)) texts << shown->Text();
        return texts;
    }
    // Chooses the page by a click on its tab.
    static void showPage(TForm *screen, TTabSheet *page)
    {
        if (!page) return;
        QWidget *window = TQtUIService::WindowOf(screen);
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == page->Caption() && bar->isVisibleTo(window) && bar->currentIndex() != i) {
                    EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                    QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown");
                }
        re::RunEventLoop(100);
    }
    void execute(const QString &script)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(script);
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(QtGlobalDocMenuTest, TheGlobalInvoiceAndCreditMemoPostFromTheirScreens)
{
    // Two posted credit memos of Тракия Трейд ООД outside the VAT ledger; the demo global credit memo holds their
    // lines, a second one holds a line of the first again.
    execute(QStringLiteral(
        "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, PostingDate, "
        "Contragent_Id, Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger) VALUES "
        "('CMS-1', '1', '1', 'КИ-T-1', '20240605', '20240605', '1', 'BGN', 55.00, 62.25, 1), "
        "('CMS-2', '1', '1', 'КИ-T-2', '20240606', '20240606', '1', 'BGN', 7.35, 8.82, 1);"
        "INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
        "UnitPrice_LCY, VATPercent, TotalValue, TotalValue_LCY) VALUES "
        "('CMS-1-L1', '1', 'CMS-1', 1, 1, 'A-1001', 'Цимент', 3, 10.00, 20, 30.00, 30.00), "
        "('CMS-1-L2', '1', 'CMS-1', 2, 2, 'УСЛ', 'Услуга', 2, 12.50, 9, 25.00, 25.00), "
        "('CMS-2-L1', '1', 'CMS-2', 1, 1, 'A-1003', 'Лепило', 1, 7.35, 20, 7.35, 7.35);"
        "INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
        "UnitPrice, VATPercent, SrcLine_Id) VALUES "
        "('GCM-1-L1', '1', 'GCM-1-0001', 1, 1, 'A-1001', 'Цимент', 3, 10.00, 20, 'CMS-1-L1'), "
        "('GCM-1-L2', '1', 'GCM-1-0001', 2, 2, 'УСЛ', 'Услуга', 2, 12.50, 9, 'CMS-1-L2'), "
        "('GCM-1-L3', '1', 'GCM-1-0001', 3, 1, 'A-1003', 'Лепило', 1, 7.35, 20, 'CMS-2-L1');"
        "INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentDate, "
        "Contragent_Id, Currency_Id) VALUES ('GCM-T-2', '1', '1', 'ГЛОБ-КИ', '20240616', '1', 'BGN');"
        "INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, VATPercent, "
        "SrcLine_Id) VALUES ('GCM-T-2-L1', '1', 'GCM-T-2', 1, 1, 7.35, 20, 'CMS-2-L1');"));
    QString invoiceAsked, memoAsked, refusedAsked;
    bool readOnly = false;
    int postForm = 0, listForm = 0, pickerForm = 0, pickerRows = -1;
    QString numberBefore = QStringLiteral("?"), numberShown, rateOffered;
    QStringList numbersRead;
    bool dollarBeside = false;
    // What is typed on each further page of the card, by the page's name.
    const TTyped typedOnPages = {{QStringLiteral("tsFinancialdata"),
                                  {{QStringLiteral("BankAccount_Id"), QStringLiteral("BG80BNBG96611020")},
                                   {QStringLiteral("CntrPostingGroup_Id"), QStringLiteral("КЛ-1")}}},
                                 {QStringLiteral("tsOtherData"),
                                  {{QStringLiteral("SalesPerson_Id"), QStringLiteral("ТП-7")},
                                   {QStringLiteral("ReasonNotCalcVAT"), QStringLiteral("чл. 113, ал. 9")},
                                   {QStringLiteral("InputStockNumber"), QStringLiteral("ВХ-42")}}},
                                 {QStringLiteral("tsForeignTrade"),
                                  {{QStringLiteral("DealKind"), QStringLiteral("11")},
                                   {QStringLiteral("TermsOfDelivery"), QStringLiteral("EXW")},
                                   {QStringLiteral("TransportCountry"), QStringLiteral("DE")}}}};
    const TTyped typedOnMemo = {
        {QStringLiteral("tsMainData"),
         {{QStringLiteral("ToInvoiceNo"), QStringLiteral("ПД-0042")},
          {QStringLiteral("GlobalCrMemoNo"), QStringLiteral("КИ-77")}}},
        {QStringLiteral("tsFinancialdata"), {{QStringLiteral("PayTerm_Id"), QStringLiteral("30Д")}}},
        {QStringLiteral("tsOtherData"),
         {{QStringLiteral("User_Id"), QStringLiteral("DEMO")},
          {QStringLiteral("ReasonNotCalcVAT"), QStringLiteral("чл. 113")}}},
        {QStringLiteral("tsForeignTrade"),
         {{QStringLiteral("DealKind"), QStringLiteral("12")}, {QStringLiteral("TransportType"), QStringLiteral("3")}}}};
    QHash<QString, QStringList> pageFields, memoFields;
    QStringList memoReadBack;
    QStringList cutShown, readBack;
    const bool ran = runClient([&] {
        // The global invoice posted from its card.
        auto *invoices = open<TfBrGlobalSaleInvoice>(QStringLiteral("Глобални фактури за продажба"));
        ASSERT_NE(invoices, nullptr);
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0001")), {}));
        EXPECT_TRUE(re::Click(invoices->dbgMaster));
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(invoices, Qt::Key_Return, Qt::ControlModifier));
        TfEdGlobalSaleInvoice *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdGlobalSaleInvoice>()) != nullptr && re::IsWindowShown(card); },
            "the global invoice card shown");
        ASSERT_NE(card, nullptr);
        auto *button = dynamic_cast<TAdvGlowButton *>(re::FindControl(card, QStringLiteral("btnPost")));
        ASSERT_NE(button, nullptr);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("global_invoice_card"));
        invoiceAsked = post(button, [card] {
            return card->cdsMaster->FieldByName(QStringLiteral("GlobDocIsPosted"))->AsInteger() == 1;
        });
        readOnly = card->cdsMaster->ReadOnly();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("global_invoice_card_posted"));
        EXPECT_TRUE(Menu::closeByEsc(card));

        // The unnumbered global invoice of Стройинвест Варна АД: "$" on its first page, a factor typed into the rate
        // dialog, then Ctrl+S: the server numbers it at this first save.
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0002")), {}));
        EXPECT_TRUE(re::Click(invoices->dbgMaster));
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0002")), {}));
        EXPECT_TRUE(re::PressKey(invoices, Qt::Key_Return, Qt::ControlModifier));
        TfEdGlobalSaleInvoice *second = nullptr;
        QtHelpers::waitUntil(
            [&second] {
                return (second = FindOpenScreen<TfEdGlobalSaleInvoice>()) != nullptr && re::IsWindowShown(second) &&
                    second->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String("GSH-1-0002");
            },
            "the second global invoice card shown");
        ASSERT_NE(second, nullptr);
        numberBefore = second->cdsMaster->FieldByName(QStringLiteral("TransactionNo"))->AsString();
        bool typed = false;
        QtHelpers::when(
            [] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i)); d && re::IsWindowShown(d))
                        return true;
                return false;
            },
            [&typed, &rateOffered] {
                TfChangeCurrencyRate *d = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                    d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i));
                rateOffered = d->eCurrency->Text() + u'|' + d->eFixing->Text();
                re::Click(d->eFixing);
                re::PressKey(d, Qt::Key_A, Qt::ControlModifier);
                Typing::typeText(TQtUIService::WidgetOf(d->eFixing), QStringLiteral("1.5"));
                typed = true;
                re::Click(d->btnOK);
            },
            "the rate dialog");
        ASSERT_TRUE(re::Click(re::FindControl(second, QStringLiteral("btnCurrRate"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&typed] { return typed; }, "the rate typed"));
        QtHelpers::waitUntil(
            [second] { return second->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat() == 1.5; },
            "the rate taken");
        // Each further page chosen by a click on its tab: every line's label and editor shown whole inside the
        // page, a value typed into some of its fields.
        typePages(second, typedOnPages, QStringLiteral("global_invoice_card_"), pageFields, cutShown);
        EXPECT_TRUE(re::PressKey(second, Qt::Key_S, Qt::ControlModifier));
        QtHelpers::waitUntil(
            [second] { return !second->cdsMaster->FieldByName(QStringLiteral("TransactionNo"))->AsString().isEmpty(); },
            "the document numbered", 30000);
        numberShown = second->cdsMaster->FieldByName(QStringLiteral("TransactionNo"))->AsString();
        QtHelpers::save(TQtUIService::Grab(second), QStringLiteral("global_invoice_card_numbered"));
        // After the save, page by page: the typed values read back from the editors, the numbers as the user reads
        // them, the second "$" beside the local total.
        for (const auto &[pageName, fields] : typedOnPages) {
            showPage(second, dynamic_cast<TTabSheet *>(second->FindComponent(pageName)));
            readBack << shownOn(second, fields);
            if (pageName == QLatin1String("tsFinancialdata")) {
                // The second "$" beside the currency of the financial data, under the document-currency totals.
                TControl *dollar2 = re::FindControl(second, QStringLiteral("btnCurrRate2"));
                TControl *editor = nullptr;
                for (const TFieldLine &line : second->FieldLines())
                    if (line.Field == QLatin1String("Currency_Id"))
                        if (auto *e = dynamic_cast<TControl *>(line.Editor);
                            e && dollar2 && e->Parent() == dollar2->Parent())
                            editor = e;
                dollarBeside = dollar2 && editor && dollar2->Left() >= editor->Left() + editor->Width() &&
                    dollar2->Top() == editor->Top() && dollar2->Caption() == QLatin1String("$");
            }
            if (pageName == QLatin1String("tsOtherData"))
                for (const char *field : {"TransactionNo", "Absolute_No"})
                    if (const TFieldLine *line = second->FieldLine(QString::fromLatin1(field)))
                        if (auto *shown = dynamic_cast<TCustomEdit *>(line->Editor)) numbersRead << shown->Text();
        }
        QtHelpers::save(TQtUIService::Grab(second), QStringLiteral("global_invoice_card_numbered_more"));
        EXPECT_TRUE(Menu::closeByEsc(second));
        EXPECT_TRUE(Menu::closeByButton(invoices));

        // The picker of posted invoices under its own FormID.
        auto *invoicePicker = open<TfBrPostDocumentSelect>(QStringLiteral("Избор на осчетоводени фактури за продажба"));
        ASSERT_NE(invoicePicker, nullptr);
        pickerForm = invoicePicker->pblForm_Id;
        re::ProcessPending();
        pickerRows = invoicePicker->cdsMaster->RecordCount();
        EXPECT_TRUE(Menu::closeByButton(invoicePicker));

        // The global credit memos posted from their list: the demo one, then the one holding a taken line (the
        // list holds the demo's posted one too).
        auto *memos = open<TfBrGlobalSaleCrMemo>(QStringLiteral("Глобални кредитни известия за продажба"));
        ASSERT_NE(memos, nullptr);
        listForm = memos->pblPostForm_id;
        EXPECT_EQ(memos->btnPost->Caption(), QStringLiteral("Осчетоводи"));
        EXPECT_EQ(memos->cdsMaster->RecordCount(), 3);
        EXPECT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-W001")), {}) &&
                    memos->cdsMaster->FieldByName(QStringLiteral("GlobDocIsPosted"))->AsInteger() == 1);
        QtHelpers::save(TQtUIService::Grab(memos), QStringLiteral("global_credit_memo_list"));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-0001")), {}));
        EXPECT_TRUE(re::Click(memos->dbgMaster));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-0001")), {}));
        memoAsked = post(memos->btnPost, [memos] {
            return memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-0001")), {}) &&
                memos->cdsMaster->FieldByName(QStringLiteral("GlobDocIsPosted"))->AsInteger() == 1;
        });
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-T-2")), {}));
        EXPECT_TRUE(re::Click(memos->dbgMaster));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-T-2")), {}));
        refusedAsked = post(
            memos->btnPost, [] { return true; }, QStringLiteral("осчетоводен глобален документ"));
        QtHelpers::save(TQtUIService::Grab(memos), QStringLiteral("global_credit_memo_list_posted"));
        // The unposted one's card: its four pages walked and typed on, saved by Ctrl+S, read back.
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-T-2")), {}));
        EXPECT_TRUE(re::PressKey(memos, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleGlobalCrMemo *memoCard = nullptr;
        QtHelpers::waitUntil(
            [&memoCard] {
                return (memoCard = FindOpenScreen<TfEdSaleGlobalCrMemo>()) != nullptr && re::IsWindowShown(memoCard) &&
                    memoCard->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String("GCM-T-2");
            },
            "the global credit memo card shown");
        ASSERT_NE(memoCard, nullptr);
        typePages(memoCard, typedOnMemo, QStringLiteral("global_credit_memo_card_"), memoFields, cutShown);
        EXPECT_TRUE(re::PressKey(memoCard, Qt::Key_S, Qt::ControlModifier));
        QtHelpers::waitUntil(
            [memoCard] {
                return !memoCard->cdsMaster->FieldByName(QStringLiteral("TransactionNo"))->AsString().isEmpty() &&
                    !memoCard->cdsMaster->Modified();
            },
            "the credit memo saved", 30000);
        for (const auto &[pageName, fields] : typedOnMemo) {
            showPage(memoCard, dynamic_cast<TTabSheet *>(memoCard->FindComponent(pageName)));
            memoReadBack << shownOn(memoCard, fields);
        }
        EXPECT_TRUE(Menu::closeByEsc(memoCard));
        EXPECT_TRUE(Menu::closeByButton(memos));

        auto *newMemo = open<TfEdSaleGlobalCrMemo>(QStringLiteral("Глобално кредитно известие за продажба"));
        ASSERT_NE(newMemo, nullptr);
        postForm = newMemo->pblPostForm_id;
        QtHelpers::save(TQtUIService::Grab(newMemo), QStringLiteral("global_credit_memo_card"));
        EXPECT_TRUE(Menu::closeByEsc(newMemo));

        auto *picker =
            open<TfBrPostDocumentSelect>(QStringLiteral("Избор на осчетоводени кредитни известия за продажба"));
        ASSERT_NE(picker, nullptr);
        re::ProcessPending();
        // Both memos are a global credit memo's now: only the demo's free one outside the ledger is offered.
        EXPECT_EQ(picker->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(picker->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("GCRM-1-0001"));
        EXPECT_TRUE(Menu::closeByButton(picker));
    });
    EXPECT_TRUE(ran);
    // The global invoice: numbered, its sources stamped, read-only after the posting.
    EXPECT_TRUE(readOnly);
    const QString invoiceNo =
        stored(QStringLiteral("SELECT DocumentNo FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'"));
    EXPECT_TRUE(invoiceNo.startsWith(QStringLiteral("ГФ"))) << invoiceAsked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || '|' || min(DocumentNo) FROM D_SaleInvoiceHeader WHERE "
                                    "SourceDoc_Id = 'GSH-1-0001'")),
              QStringLiteral("1|") + invoiceNo);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(GlobalInvoiceNo, ',') FROM (SELECT GlobalInvoiceNo FROM "
                                    "D_SaleInvoiceHeader WHERE Id IN ('GSRC-1-0005', 'GSRC-1-0006') ORDER BY Id)")),
              invoiceNo + u',' + invoiceNo);
    // The second global invoice: numbered at its first save from the transaction series, its absolute number drawn,
    // the typed factor stored; the picker answers under 10730 and offers the posted invoice not taken yet.
    EXPECT_EQ(numberBefore, QString());
    EXPECT_EQ(rateOffered, QStringLiteral("BGN|1"));
    EXPECT_TRUE(numberShown.startsWith(QStringLiteral("T00000000"))) << numberShown.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT TransactionNo || '|' || (ifnull(Absolute_No, '') <> '') || '|' || "
                                    "printf('%.2f', CurrencyFactor) FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0002'")),
              numberShown + QStringLiteral("|1|1.50"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM D_GlobalSaleHeader WHERE Comp_Id = '1' AND TransactionNo = '") +
               numberShown + u'\''),
        "1");
    EXPECT_TRUE(dollarBeside);
    // The pages hold the fields laid out for them, shown whole; what was typed is stored and shown again.
    EXPECT_EQ(pageFields.value(QStringLiteral("tsFinancialdata")),
              (QStringList{"TotalValue", "VatValue", "TotalVat", "Currency_Id", "DoNotIncInVATLedger", "PayTerm_Id",
                           "DueDate", "TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY", "GenBusPostGroup_Id",
                           "VATBusPostGroup_Id", "CntrPostingGroup_Id", "BankAccount_Id", "PurchType163a"}));
    EXPECT_EQ(pageFields.value(QStringLiteral("tsOtherData")).mid(0, 12),
              (QStringList{"Absolute_No", "SalesPerson_Id", "BusinessGroup_Id", "User_Id", "Comment",
                           "ReasonNotCalcVAT", "LedgerSubjectType", "ToContragentOrdeDate", "ToContragentOrdeNo",
                           "InputStockNumber", "DateOfInputStockNumber", "DeliveryAddress_Id"}));
    EXPECT_EQ(pageFields.value(QStringLiteral("tsForeignTrade")),
              (QStringList{"ThirdSideOfDeal", "DealKind", "StatProcedure", "TermsOfDelivery", "TransportType",
                           "TransportCountry"}));
    EXPECT_TRUE(cutShown.isEmpty()) << cutShown.join(u',').toStdString();
    QStringList typed, columns;
    for (const auto &[pageName, fields] : typedOnPages)
        for (const auto &[field, value] : fields) typed << value, columns << field;
    EXPECT_EQ(readBack, typed);
    EXPECT_EQ(stored(QStringLiteral("SELECT ") + columns.join(QStringLiteral(" || '|' || ")) +
                     QStringLiteral(" FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0002'")),
              typed.join(u'|'));
    EXPECT_EQ(numbersRead.join(u'|'),
              stored(QStringLiteral("SELECT TransactionNo || '|' || Absolute_No FROM D_GlobalSaleHeader WHERE Id = "
                                    "'GSH-1-0002'")));
    EXPECT_EQ(pickerForm, 10730);
    EXPECT_EQ(pickerRows,
              stored(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE Comp_Id = '1' AND "
                                    "Annulled = 0 AND IsGlobalInvoice = 0 AND GlobalInvoiceNo IS NULL AND "
                                    "DoNotIncInVATLedger = 1 AND ifnull(AppliesToDoc_Type, 0) <> 4"))
                  .toInt());
    // The global credit memo: 62.35 net, 72.07 in all, its VAT taken back per rate, the ledger's '03'.
    EXPECT_EQ(listForm, 10820);
    EXPECT_EQ(postForm, 10821);
    const QString memo = stored(QStringLiteral("SELECT Id FROM D_SaleCrMemoHeader WHERE SourceDoc_Id = 'GCM-1-0001'"));
    ASSERT_FALSE(memo.isEmpty()) << memoAsked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f|', TotalValue_LCY, TotalVAT_LCY) || DocumentNo || '|' "
                                    "|| IsGlobalCrMemo FROM D_SaleCrMemoHeader WHERE Id = '") +
                     memo + u'\''),
              "62.35|72.07|ГК00000001|1");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = '") + memo + u'\''), "03");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(VATPercent || ':' || printf('%.2f', VATAmount), ' ') FROM "
                                    "(SELECT * FROM G_VATEntry WHERE Document_Id = '") +
                     memo + QStringLiteral("' ORDER BY VATPercent)")),
              "9:-2.25 20:-7.47");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(GlobalCrMemoNo, ',') FROM (SELECT GlobalCrMemoNo FROM "
                                    "D_SaleCrMemoHeader WHERE Id IN ('CMS-1', 'CMS-2') ORDER BY Id)")),
              "ГК00000001,ГК00000001");
    // The credit memo's pages: its own lines, none of the invoice's alone; what was typed is stored and shown again.
    EXPECT_EQ(
        memoFields.value(QStringLiteral("tsMainData")).mid(0, 14),
        (QStringList{"DocumentNo", "DocSubType_Id", "N_SubDocument_Name", "N_Contragent_Code", "N_Contragent_Name",
                     "N_Contragent_BulStat", "N_Contragent_VATRegistrationNo", "PriceIncludingVAT", "DocumentDate",
                     "PostingDate", "PayMethod_Id", "TotalValue", "TotalVat", "Currency_Id"}));
    EXPECT_EQ(memoFields.value(QStringLiteral("tsMainData")).mid(14),
              (QStringList{"Receiver", "ToInvoiceNo", "ToInvoiceDate", "GlobalCrMemoNo"}));
    EXPECT_EQ(memoFields.value(QStringLiteral("tsFinancialdata")),
              (QStringList{"TotalValue", "VatValue", "TotalVat", "Currency_Id", "DoNotIncInVATLedger", "PayTerm_Id",
                           "DueDate", "TotalValue_LCY", "PurchType163a"}));
    EXPECT_EQ(memoFields.value(QStringLiteral("tsOtherData")).mid(0, 6),
              (QStringList{"Absolute_No", "BusinessGroup_Id", "User_Id", "Comment", "ReasonNotCalcVAT",
                           "LedgerSubjectType"}));
    EXPECT_EQ(memoFields.value(QStringLiteral("tsForeignTrade")), pageFields.value(QStringLiteral("tsForeignTrade")));
    QStringList memoTyped, memoColumns;
    for (const auto &[pageName, fields] : typedOnMemo)
        for (const auto &[field, value] : fields) memoTyped << value, memoColumns << field;
    EXPECT_EQ(memoReadBack, memoTyped);
    EXPECT_EQ(stored(QStringLiteral("SELECT ") + memoColumns.join(QStringLiteral(" || '|' || ")) +
                     QStringLiteral(" FROM D_GlobalSaleCrMemoHeader WHERE Id = 'GCM-T-2'")),
              memoTyped.join(u'|'));
    // The second is refused with the server's reason and stays unposted.
    EXPECT_TRUE(refusedAsked.contains(QStringLiteral("взет вече в друг осчетоводен глобален документ")))
        << refusedAsked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT GlobDocIsPosted FROM D_GlobalSaleCrMemoHeader WHERE Id = 'GCM-T-2'")), "0");
}

// The card of the demo global invoice shows its totals on the first page and, on "Финансови данни", in the document's
// currency (with the second "$") above the local ones; once posted it offers no posting. The global credit memo
// list opens the card of a row by a double click, and its post button drops the post and post-and-print menu.
TEST_F(QtGlobalDocMenuTest, TheCardShowsItsTotalsAndNoPostingOncePostedAndTheMemoListOpensItsCardByDoubleClick)
{
    QStringList mainShown, financialShown, menuItems;
    bool postOffered = false, postOfferedAfter = true, dollarOnFinancial = false;
    QString memoOpened;
    const bool ran = runClient([&] {
        auto *invoices = open<TfBrGlobalSaleInvoice>(QStringLiteral("Глобални фактури за продажба"));
        ASSERT_NE(invoices, nullptr);
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0001")), {}));
        EXPECT_TRUE(re::Click(invoices->dbgMaster));
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GSH-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(invoices, Qt::Key_Return, Qt::ControlModifier));
        TfEdGlobalSaleInvoice *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdGlobalSaleInvoice>()) != nullptr && re::IsWindowShown(card); },
            "the global invoice card shown");
        ASSERT_NE(card, nullptr);
        // The texts of the editors of a page, field by field, as the user reads them.
        const auto pageTexts = [card](const char *pageName, const QStringList &fields) {
            auto *page = dynamic_cast<TTabSheet *>(card->FindComponent(QString::fromLatin1(pageName)));
            showPage(card, page);
            QStringList texts;
            for (const QString &field : fields)
                for (const TFieldLine &line : card->FieldLines()) {
                    auto *editor = dynamic_cast<TCustomEdit *>(line.Editor);
                    TControl *on = editor;
                    while (on && on != page) on = on->Parent();
                    if (line.Field == field && on) {
                        texts << field + u'=' + editor->Text();
                        break;
                    }
                }
            return texts;
        };
        mainShown = pageTexts("tsMainData", {"TotalValue", "TotalVat", "Currency_Id"});
        financialShown = pageTexts(
            "tsFinancialdata",
            {"TotalValue", "VatValue", "TotalVat", "Currency_Id", "TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY"});
        if (auto *dollar = re::FindControl(card, QStringLiteral("btnCurrRate2")))
            dollarOnFinancial = dollar->Visible() && dollar->Caption() == QLatin1String("$") &&
                re::ScrollIntoView(TQtUIService::WidgetOf(dollar));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("global_invoice_card_financial"));
        auto *button = dynamic_cast<TAdvGlowButton *>(re::FindControl(card, QStringLiteral("btnPost")));
        ASSERT_NE(button, nullptr);
        postOffered = button->Enabled() && card->acPostDocument->Enabled();
        post(button,
             [card] { return card->cdsMaster->FieldByName(QStringLiteral("GlobDocIsPosted"))->AsInteger() == 1; });
        re::RunEventLoop(200);
        postOfferedAfter =
            button->Enabled() || card->acPostDocument->Enabled() || card->acPostAndPrintDocument->Enabled();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("global_invoice_card_posted_no_post"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(invoices));

        auto *memos = open<TfBrGlobalSaleCrMemo>(QStringLiteral("Глобални кредитни известия за продажба"));
        ASSERT_NE(memos, nullptr);
        if (auto *menu = dynamic_cast<TPopupMenu *>(memos->FindComponent(QStringLiteral("pmPost"))))
            for (int i = 0; i < menu->Items()->Count(); ++i) menuItems << menu->Items()->Items(i)->Caption();
        EXPECT_EQ(static_cast<TComponent *>(memos->btnPost->PopupMenu()),
                  memos->FindComponent(QStringLiteral("pmPost")));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-0001")), {}));
        EXPECT_TRUE(re::Click(memos->dbgMaster));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("GCM-1-0001")), {}));
        EXPECT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(memos->dbgMaster)));
        TfEdSaleGlobalCrMemo *memoCard = nullptr;
        QtHelpers::waitUntil(
            [&memoCard] {
                return (memoCard = FindOpenScreen<TfEdSaleGlobalCrMemo>()) != nullptr && re::IsWindowShown(memoCard);
            },
            "the global credit memo card opened by a double click");
        ASSERT_NE(memoCard, nullptr);
        memoOpened = memoCard->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(memoCard), QStringLiteral("global_credit_memo_card_by_double_click"));
        EXPECT_TRUE(Menu::closeByEsc(memoCard));
        EXPECT_TRUE(Menu::closeByButton(memos));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(mainShown, (QStringList{"TotalValue=182.00", "TotalVat=218.40", "Currency_Id=BGN"}));
    EXPECT_EQ(financialShown,
              (QStringList{"TotalValue=182.00", "VatValue=36.40", "TotalVat=218.40", "Currency_Id=BGN",
                           "TotalValue_LCY=182.00", "VATValue_LCY=36.40", "TotalVat_LCY=218.40"}));
    EXPECT_TRUE(dollarOnFinancial);
    EXPECT_TRUE(postOffered);
    EXPECT_FALSE(postOfferedAfter);
    EXPECT_EQ(stored(QStringLiteral("SELECT GlobDocIsPosted FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")), "1");
    EXPECT_EQ(menuItems, (QStringList{"Осчетоводи", "Осчетоводяване и печат"}));
    EXPECT_EQ(memoOpened, QStringLiteral("GCM-1-0001"));
}

}   // namespace QtGlobalDocMenuTestUnit
