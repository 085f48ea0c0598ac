// The purchase invoices in the running client under a real window manager, against the server program, opened from
// the main window's menu as the user opens them (pictures in <build>/screenshots): "Фактури за покупка" of the
// purchases tree lists the company's invoices being written; the card of PD-1-0001 by Ctrl+Enter shows its button
// bar whole at its foot, as it opens and maximised, and posts from the bar's "Осчетов..." - "Осчетоводи" (every
// question answered Yes): the posted invoice holds its number, the books hold no fault and the list no longer shows
// it; the card says the posted number and closes. PD-1-0002, whose number a posted invoice holds already, is refused by the server
// from the list: the refusal is shown, the invoice stays in the list and nothing is posted; the list closes by Esc.
// "Настройки покупки" shows the company's setup, takes a numbering series chosen by the "..." button of its edit from
// the series list (436) and stores it and a ticked update switch ("False") by the bar's OK. The
// offers' cards, from "Оферти за покупка", convert one offer to an order ("Създай поръчка") and the other to an invoice
// ("Създай доставка") under their Ids: each opens at once in its own card and the offer's card closes (the invoice
// then posts from the invoice list); "Кредитни известия за покупка" asks the posting's choice: cancelled, nothing is
// posted; its second option posts the demo credit memo unapplied.
// "Осчетоводени фактури за покупка": the invoice of a buffer whose transport charge was spread over its goods opens
// by Ctrl+Enter; the line menu's "Разпределение на доп. разход" says to choose a charge on a goods line and, on the
// charge line, lists that charge's posted share (10620, read only), closed by Esc and, opened again, by its button.
// A posted invoice's card from "Осчетоводени фактури за покупка" shows its rate in the rate dialog, read only ("$",
// closed by Esc); "Генериране на протокол" is refused by the server, said with its reason, and the card stays;
// "Генериране на плащане" hands what is left of it to a new line of the payments of invoices and closes; opened
// again, "Генериране кредитно известие" hands the invoice to a new credit memo (its vendor, the invoice named, its
// lines) and closes, and the memo posts by the choice's first option, applied to the invoice, said with its number,
// its card closed: opened once more, nothing is left to pay and the
// payment is off.
// The card of PD-1-0001 downloads a vendor's invoice by "Документ" - "Изтегляне на документ": the vendor's documents
// (11710) list the invoices of the vendor's service (a stand-in on this machine); a refusal of the chosen one's lines
// is said and the card keeps its lines; chosen again, its lines come in without an order line and "Ok" saves them.
// Against the vendor's own service (a second implementation that checks every envelope), the month's invoices are
// listed under its banner and the chosen one's lines come into the card and are saved with its number.
#include "purchase/documents/uBrPurchase.h"
#include "purchase/documents/uBrPostedPurchInvoice.h"
#include "purchase/documents/uEdPostedPurchInvoice.h"
#include "purchase/documents/uEdPurchCrMemoDoc.h"
#include "purchase/documents/uEdPurchase.h"
#include "purchase/documents/uEdPurchaseDoc.h"
#include "purchase/documents/uPurchKinds.h"
#include "purchase/documents/uPurchasesSetup.h"

#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/office/uPaymentJournal.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/uSelectOptions.h"
#include "purchase/orders/uEdPurchOrder.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/LedgerCheck.h"
#include "testkit/LocalHttpService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QProcess>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtPurchInvoiceMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtPurchInvoiceMenuTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("purch-invoice-menu-wm"), ProgramBeside(), QString());
        // The waiting buffer the cases invoice carries the vendor's invoice it is invoiced with.
        execute(QStringLiteral("UPDATE D_PurchOrderBufHeader SET VendorInvoiceNo = '0000000777' WHERE Id = "
                               "'PB-1-0002';"));
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    bool runClient(const std::function<void()> &body, const char *user = "DEMO", const char *password = "demo",
                   const char *group = "1")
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
        EXPECT_EQ(RunClient({"-u", user, "-p", password, "-c", "1", "-b", group, "-l", "BUL"}), 0);
        return done;
    }
    template <class T> static T *open(int treeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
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
    // The text the lines' grid shows in the first row's cell of the column titled `title` (empty: no such column).
    static QString lineCell(TControl *lines, const QString &title)
    {
        auto *view = TQtUIService::WidgetOf(lines)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(lines));
        if (!view || view->model()->rowCount() < 1) return QString();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == title)
                return view->model()->data(view->model()->index(0, c)).toString();
        return QString();
    }
    // The side panel's panels and items as the card lays them out: "panel: item, item; panel: ...".
    static QString panelItems(TInspectorBar *bar)
    {
        QStringList panels;
        for (int p = 0; bar && p < bar->PanelCount(); ++p) {
            QStringList items;
            for (int i = 0; i < bar->Panels(p)->ItemCount(); ++i) items << bar->Panels(p)->Items(i)->Caption();
            panels << bar->Panels(p)->Caption() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
        }
        return panels.join(QStringLiteral("; "));
    }
    // The posting choice shown now (a dialog, not a screen of the catalogue), or nullptr.
    static TfSelectOption *shownChoice()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfSelectOption *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) return f;
        return nullptr;
    }
    // The cash-change dialog shown now, or nullptr.
    static TfChangeCalculation *shownChange()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfChangeCalculation *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) return f;
        return nullptr;
    }
    // The option answerYes takes in a posting's choice (-1: Cancel).
    static inline int choiceOption = 0;
    // Answers the message boxes as they come with Yes (or the button given; else their accepting button), keeping their
    // texts, while the list given is held elsewhere. The answerer holds the list only weakly: once its holder lets it
    // go, the turn still pending answers nothing (a turn of the event loop can end before that turn is due, and the
    // next box shown, the next step's first, would be answered for a list nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500,
                          QMessageBox::StandardButton first = QMessageBox::Yes)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries, first] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(first);
                const auto roles = first == QMessageBox::No
                    ? std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::NoRole, QMessageBox::RejectRole}
                    : std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::YesRole, QMessageBox::AcceptRole};
                for (QMessageBox::ButtonRole role : roles)
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            } else if (auto *change = shownChange();
                       change && (texts->isEmpty() || !texts->last().startsWith(QStringLiteral("change#")))) {
                // The cash-change dialog of a posted cash document: its amount read, then OK.
                *texts << QStringLiteral("change#%1").arg(change->edTotal->Value(), 0, 'f', 2);
                re::Click(change->btnOk);
            } else if (auto *choice = shownChoice();
                       choice && (texts->isEmpty() || !texts->join(u'|').contains(QStringLiteral("choice#")))) {
                // The posting's choice: the option asked for (choiceOption) clicked and confirmed, or Cancel.
                *texts << QStringLiteral("choice#%1 of %2 [%3]")
                              .arg(choiceOption)
                              .arg(choice->rgOptions->Items()->Count())
                              .arg(choice->rgOptions->Items()->ToStringList().join(u'/'));
                if (choiceOption < 0) {
                    re::Click(choice->btnCancel);
                } else {
                    // Down moves the choice to the next option, as the user moves it.
                    for (int i = choice->rgOptions->ItemIndex(); i < choiceOption; ++i)
                        re::PressKey(choice, Qt::Key_Down);
                    *texts << QStringLiteral("chosen#%1").arg(choice->rgOptions->ItemIndex());
                    re::Click(choice->btnOk);
                }
            }
            if (tries > 0) answerYes(texts, tries - 1, first);
        });
    }
    // What of the card's button bar a user does not see: each of its buttons lies whole inside every widget that
    // holds it up to its window (a scrolled area's viewport, the window's frame) and nothing lies over its middle;
    // empty when nothing.
    static QString barFaults(TfEdPurchase *card)
    {
        QStringList found;
        for (TAdvGlowButton *b :
             {static_cast<TAdvGlowButton *>(card->btnOk), static_cast<TAdvGlowButton *>(card->btnCancel),
              static_cast<TAdvGlowButton *>(card->btnPost), static_cast<TAdvGlowButton *>(card->btnDocument),
              static_cast<TAdvGlowButton *>(card->btnLine)}) {
            QWidget *w = b ? TQtUIService::WidgetOf(b) : nullptr;
            if (!w || !w->isVisible()) {
                found << QStringLiteral("%1 not shown").arg(b ? b->Name() : QStringLiteral("?"));
                continue;
            }
            const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
            for (QWidget *p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
                const QRect holder(p->mapToGlobal(QPoint(0, 0)), p->size());
                if (!holder.contains(at)) {
                    found << QStringLiteral("%1 (%2,%3 %4x%5) cut by %6 (%7,%8 %9x%10)")
                                 .arg(b->Name())
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(at.width())
                                 .arg(at.height())
                                 .arg(QString::fromLatin1(p->metaObject()->className()))
                                 .arg(holder.x())
                                 .arg(holder.y())
                                 .arg(holder.width())
                                 .arg(holder.height());
                    break;
                }
            }
            if (QWidget *hit = QApplication::widgetAt(at.center()); hit != w && !w->isAncestorOf(hit))
                found << QStringLiteral("%1 covered by %2")
                             .arg(b->Name(),
                                  hit ? QString::fromLatin1(hit->metaObject()->className())
                                      : QStringLiteral("nothing"));
        }
        // The bar's face beside its buttons is its own, not the lines' under it.
        if (QWidget *bar = TQtUIService::WidgetOf(card->pMainHolder); bar && bar->isVisible()) {
            QWidget *top = bar->window();
            const QImage seen = top->grab().toImage();
            const QPoint at = bar->mapTo(top, QPoint(4, bar->height() / 2));
            const QColor face = bar->palette().color(QPalette::Window), got = seen.pixelColor(at);
            if (got != face)
                found << QStringLiteral("the bar shows %1 beside its buttons, not its face %2")
                             .arg(got.name(), face.name());
        }
        return found.join(QStringLiteral("; "));
    }
    // The text the editor of the card's field line shows (empty: no such line or no edit).
    static QString editorText(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        auto *edit = line ? dynamic_cast<TCustomEdit *>(static_cast<TControl *>(line->Editor)) : nullptr;
        return edit ? edit->Text() : QString();
    }
    // The captions of the pages of the card's window.
    static QStringList pageCaptions(TCustomForm *card)
    {
        QStringList pages;
        for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i) pages << bar->tabText(i).remove(u'&');
        return pages;
    }
    // Once the annul dialog is shown: the reason typed key by key and Enter pressed (or Esc).
    static void whenAnnulDialog(const QString &reason, bool ok, bool *answered, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [=] {
            TfEdAnnulDocument *d = nullptr;
            for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                d = dynamic_cast<TfEdAnnulDocument *>(Screen()->Forms(i));
            if (!d || !re::IsWindowShown(d)) {
                if (tries > 0)
                    whenAnnulDialog(reason, ok, answered, tries - 1);
                else
                    ADD_FAILURE() << "the annul dialog was never shown";
                return;
            }
            if (ok) {
                re::Click(d->eAnnulReason);
                for (const QChar c : reason) re::PressKey(d, Qt::Key_A, Qt::NoModifier, QString(c));
                re::ProcessPending();
            }
            *answered = re::PressKey(d, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
    }
    // Runs f with the shown window of kind T once there is one (looks again every 20 ms, for up to 15 s).
    template <class T> static void whenForm(std::function<void(T *)> f, int tries = 750)
    {
        QTimer::singleShot(20, qApp, [f, tries] {
            T *d = nullptr;
            for (int i = 0; i < Screen()->FormCount() && !d; ++i) d = dynamic_cast<T *>(Screen()->Forms(i));
            if (d && re::IsWindowShown(d))
                f(d);
            else if (tries > 0)
                whenForm<T>(f, tries - 1);
            else
                ADD_FAILURE() << "the window was never shown";
        });
    }
    QString path() const { return tmp->path() + QStringLiteral("/server.db"); }
    void execute(const QString &script)
    {
        Database db;
        db.Open(path(), QString());
        db.ExecScript(script);
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(path(), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    QStringList faults()
    {
        Database db;
        db.Open(path(), QString());
        return TLedgerCheck(db).Faults();
    }
};
}   // namespace

TEST_F(QtPurchInvoiceMenuTest, TheCardPostsItsInvoiceAndARefusalOfTheListIsShown)
{
    // A posted invoice holding PD-1-0002's number already.
    execute(QStringLiteral("INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, "
                           "Contragent_Id) VALUES ('PI-TAKEN', '1', 'ДП00000002', '20240601', '20240601', '5')"));
    const QStringList before = faults();
    QString cardAsked, listAsked, pagesSeen, bulstat, chargeTold;
    int listed = -1, left = -1, groupedListed = -1, ledgerItems = -1;
    QString groupedBus = QStringLiteral("?");
    const bool ran = runClient([&] {
        auto *list = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        listed = list->cdsMaster->RecordCount();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("purchase_invoice_list"));

        // The card of PD-1-0001 by Ctrl+Enter, posted from its "Осчетов..." button.
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchase *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPurchase>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        re::ProcessPending();
        EXPECT_EQ(barFaults(card).toStdString(), "") << "as the card opens";
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "PD-1-0001");
        EXPECT_TRUE(card->acPostDocument->Enabled());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_invoice_card"));
        // The header's pages: the finance page with the due date and the payment term, the other data with the
        // ledger description listing the ledger subject types and showing the invoice's own.
        QTabBar *tabs = nullptr;
        for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count() && !tabs; ++i)
                if (bar->tabText(i) == QStringLiteral("Финансови данни")) tabs = bar;
        ASSERT_NE(tabs, nullptr);
        QStringList pages;
        for (int i = 0; i < tabs->count(); ++i) pages << tabs->tabText(i);
        pagesSeen = pages.join(u'|');
        for (int i = 0; i < tabs->count(); ++i) {
            EXPECT_TRUE(re::ClickTab(tabs, i)) << tabs->tabText(i).toStdString();
            re::ProcessPending();
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_invoice_card_page%1").arg(i));
        }
        for (const char *name :
             {"DueDate", "PayTerm_Id", "DoNotIncInVATLedger", "AbsoluteNo", "PostingDate", "N_Contragent_Bulstat"}) {
            const TFieldLine *line = card->FieldLine(QString::fromLatin1(name));
            EXPECT_TRUE(line && line->Editor) << name;
        }
        if (card->cbxLedgerSubjectType) ledgerItems = card->cbxLedgerSubjectType->Items()->Count();
        bulstat = card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Bulstat"))->AsString();
        EXPECT_TRUE(re::ClickTab(tabs, 0));
        // The line menu's charge assignment on a goods line: the user is told to choose a charge line.
        {
            bool chargeClicked = false;
            Menu::whenMenu(QStringLiteral("Разпределение на доп. разходи"), &chargeClicked);
            auto told = std::make_shared<QStringList>();
            answerYes(told);
            EXPECT_TRUE(re::Click(card->btnLine));
            QtHelpers::waitUntil([told] { return !told->isEmpty(); }, "the charge line asked for");
            re::RunEventLoop(200);
            EXPECT_TRUE(chargeClicked);
            chargeTold = told->join(u'|');
        }
        // The bar at the card's foot holds its buttons whole inside the window; "Осчетов..." - "Осчетоводи".
        EXPECT_EQ(barFaults(card).toStdString(), "");
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = "
                                             "'PD-1-0001'")) == QLatin1String("1");
            },
            "the invoice posted", 30000);
        // Posted, the card says the posted invoice's number and closes (the document being written is gone).
        QtHelpers::waitUntil([answers] { return answers->join(u'|').contains(QStringLiteral("под номер")); },
                             "the posted number said", 30000);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchase>() == nullptr; },
                                         "the card closed after its posting"));
        EXPECT_TRUE(clicked);
        cardAsked = answers->join(u'|');
        answers.reset();
        EXPECT_TRUE(QtHelpers::waitUntil(
            [list] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}); },
            "the posted invoice gone from the list"));

        // PD-1-0002 from the list: the server's refusal shown, the invoice stays.
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0002")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0002")), {}));
        clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(list->btnPost));
        QtHelpers::waitUntil([answers] { return answers->join(u'|').contains(QStringLiteral("вече има")); },
                             "the refusal shown", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        listAsked = answers->join(u'|');
        answers.reset();
        left = list->cdsMaster->RecordCount();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0002")), {}));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("purchase_invoice_list_refused"));
        EXPECT_TRUE(Menu::closeByEsc(list));

        // The invoices with posting groups: the same invoices, their card with the header's groups.
        auto *grouped = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка (счетоводни групи)"));
        ASSERT_NE(grouped, nullptr);
        groupedListed = grouped->cdsMaster->RecordCount();
        ASSERT_TRUE(grouped->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0002")), {}));
        EXPECT_TRUE(re::Click(grouped->dbgMaster));
        ASSERT_TRUE(grouped->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0002")), {}));
        EXPECT_TRUE(re::PressKey(grouped, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchaseDoc *doc = nullptr;
        QtHelpers::waitUntil(
            [&doc] { return (doc = FindOpenScreen<TfEdPurchaseDoc>()) != nullptr && re::IsWindowShown(doc); },
            "the card with posting groups shown");
        ASSERT_NE(doc, nullptr);
        groupedBus = doc->cdsMaster->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->AsString();
        EXPECT_EQ(barFaults(doc).toStdString(), "");
        QtHelpers::save(TQtUIService::Grab(doc), QStringLiteral("purchase_invoice_groups_card"));
        EXPECT_TRUE(re::Click(doc->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchaseDoc>() == nullptr; },
                                         "the card closed by its button"));
        EXPECT_TRUE(Menu::closeByEsc(grouped));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listed, 3);   // company 1's invoices; its offer and memos are listed by their own screens
    EXPECT_EQ(left, 2);
    EXPECT_EQ(groupedListed, 2);
    EXPECT_EQ(groupedBus,
              stored(QStringLiteral("SELECT VATBusPostGroup_Id FROM D_PurchHeader WHERE Id = 'PD-1-0002'")));
    EXPECT_TRUE(listAsked.contains(QStringLiteral("ДП00000002"))) << listAsked.toStdString();
    EXPECT_TRUE(cardAsked.contains(QStringLiteral("Документът е осчетоводен под номер ДП00000001.")))
        << cardAsked.toStdString();
    EXPECT_EQ(pagesSeen, QStringLiteral("Общи данни|Финансови данни|Други данни"));
    EXPECT_TRUE(chargeTold.contains(QStringLiteral("допълнителен разход"))) << chargeTold.toStdString();
    EXPECT_EQ(QString::number(ledgerItems), stored(QStringLiteral("SELECT count(*) FROM N_LedgerSubjectTypes")));
    EXPECT_GT(ledgerItems, 0);
    EXPECT_EQ(bulstat, stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")));
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || '|' || PostingUser_Id || '|' || printf('%.2f', TotalVAT_LCY) "
                                    "FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0001'")),
              "ДП00000001|DEMO|1185.12")
        << cardAsked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0002'")),
              "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-1-0002'")), "1");
    EXPECT_EQ(faults(), before);
}

TEST_F(QtPurchInvoiceMenuTest, AnOfferConvertsToAnInvoiceThatPostsAndACreditMemoPosts)
{
    const QStringList before = faults();
    // The demo user's group may change the purchases setup here and read the numbering series its selectors list
    // (the administrators' rights in the demo; without the second the selector says the user may not see 436).
    execute(
        QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 1 WHERE Comp_Id = '1' AND Master_Id = 'SALES' "
                       "AND Object_Id = 709;"
                       "DELETE FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id = "
                       "436;"
                       "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, "
                       "InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, "
                       "SecurityFilter) VALUES ('1', 'SALES', 436, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);"
                       // The credit memo paid in cash (its pay method stays: no cashier is asked for).
                       "UPDATE D_PurchHeader SET DirectPay = 1 WHERE Id = 'PD-1-0201';"));
    // A second offer of the company, a copy of the demo's under its own Id and number, to become an order.
    execute(QStringLiteral("CREATE TEMP TABLE h AS SELECT * FROM D_PurchHeader WHERE Id = 'PD-1-0101';"
                           "UPDATE h SET Id = 'PD-1-0199', DocumentNo = 'ОД00000099';"
                           "INSERT INTO D_PurchHeader SELECT * FROM h;"
                           "CREATE TEMP TABLE l AS SELECT * FROM D_PurchaseLine WHERE Master_Id = 'PD-1-0101';"
                           "UPDATE l SET Id = Id || '-9', Master_Id = 'PD-1-0199';"
                           "INSERT INTO D_PurchaseLine SELECT * FROM l;"));
    QString converted, annulled, series, memoBus = QStringLiteral("?"), memoDocVat, debitFunctions;
    QStringList debitPages;
    QString memoListTitles, memoListNumbers, memoListExpected;
    QStringList memoCancelled, memoPosted;
    QString debitSaid, unsavedNo, unsavedYes;
    QString memoAfterCancel;
    // The memo's group as stored before it is posted (the posting moves it out of the documents being written).
    const QString memoBusStored =
        stored(QStringLiteral("SELECT VATBusPostGroup_Id FROM D_PurchHeader WHERE Id = 'PD-1-0201'"));
    EXPECT_FALSE(memoBusStored.isEmpty());
    bool costUpdateTicked = true;
    const bool ran = runClient([&] {
        // "Настройки покупки": the company's series; "don't update the last direct cost" ticked by a click, saved by
        // the bar's OK.
        auto *setup = open<TfPurchasesSetup>(1, QStringLiteral("Настройки покупки"));
        ASSERT_NE(setup, nullptr);
        series = setup->cdsMaster->FieldByName(QStringLiteral("Offer_Series_Id"))->AsString();
        TDBCheckBox *cost = nullptr;
        for (int i = 0; i < setup->ComponentCount(); ++i)
            if (auto *c = dynamic_cast<TDBCheckBox *>(setup->Components(i));
                c && c->DataField() == QLatin1String("Update_ItemDirectCost"))
                cost = c;
        ASSERT_NE(cost, nullptr);
        costUpdateTicked = cost->Checked();
        EXPECT_TRUE(re::Click(cost));
        EXPECT_TRUE(cost->Checked());
        QtHelpers::save(TQtUIService::Grab(setup), QStringLiteral("purchases_setup"));
        // "Номериране": the order suggestions' series chosen by the "..." button of its edit from the numbering
        // series (436): the row PUR clicked, handed back by the list's "Избор".
        QTabBar *tabs = nullptr;
        int numbering = -1;
        for (QTabBar *bar : TQtUIService::WindowOf(setup)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&') == QStringLiteral("Номериране")) tabs = bar, numbering = i;
        ASSERT_NE(tabs, nullptr);
        EXPECT_TRUE(re::ClickWidget(tabs, tabs->tabRect(numbering).center()));
        auto *seriesEdit = static_cast<TControl *>(setup->FieldLine(QStringLiteral("PurchOrdSegg_Series_Id"))->Editor);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [seriesEdit] {
                QWidget *w = TQtUIService::WidgetOf(seriesEdit);
                return w && w->isVisible();
            },
            "the page shown"));
        TSelectorButton *dots = nullptr;
        for (int i = 0; i < seriesEdit->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(seriesEdit->Components(i))) dots = b;
        ASSERT_NE(dots, nullptr);
        bool chosen = false;
        // The list may run a loop of its own while it is shown: it is worked from timers, as the user works it.
        std::function<void(int)> choose = [&choose, &chosen](int tries) {
            QTimer::singleShot(20, qApp, [&choose, &chosen, tries] {
                TfBaseEditGrid *list = nullptr;
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBaseEditGrid *>(::Screen()->Forms(i));
                        f && f->ClassName() == QLatin1String("TfEdSeriesNo") && re::IsWindowShown(f))
                        list = f;
                if (!list || !list->cdsMaster->Active() ||
                    !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PUR")), {})) {
                    if (tries > 0) {
                        choose(tries - 1);
                        return;
                    }
                    // What stands in the list's place is named and closed, so the click comes back.
                    QWidget *modal = QApplication::activeModalWidget();
                    auto *box = qobject_cast<QMessageBox *>(modal);
                    ADD_FAILURE() << "the numbering series were not shown with PUR; in front: "
                                  << (modal ? modal->windowTitle().toStdString() : std::string("nothing")) << " "
                                  << (box ? box->text().toStdString() : std::string());
                    if (modal) modal->close();
                    return;
                }
                // The row found is clicked as the user picks it.
                QWidget *grid = TQtUIService::WidgetOf(list->dbgMaster);
                auto *table = qobject_cast<QTableView *>(grid);
                if (!table && grid) table = grid->findChild<QTableView *>();
                if (!table) {
                    ADD_FAILURE() << "the series list has no table";
                    return;
                }
                const QModelIndex row = table->model()->index(list->dbgMaster->CurrentRow(), 0);
                table->scrollTo(row);
                re::ProcessPending();
                re::ClickWidget(table->viewport(), table->visualRect(row).center());
                QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchases_setup_series"));
                TControl *ok = re::FindControl(list, QStringLiteral("btnOk"));
                chosen = list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String("PUR") && ok &&
                    re::Click(ok);
            });
        };
        choose(500);
        EXPECT_TRUE(re::Click(dots));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [setup] {
                return setup->cdsMaster->FieldByName(QStringLiteral("PurchOrdSegg_Series_Id"))->AsString() ==
                    QLatin1String("PUR");
            },
            "the series handed back", 20000));
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(re::Click(setup->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfPurchasesSetup>() == nullptr; },
                                         "the setup saved and closed"));

        // The offers' cards: "Документ" - "Създай поръчка" on the second, "Създай доставка" on the demo's (no
        // question: nothing typed); each converted record opens at once in its own card, the offer's card closes.
        auto *offers = open<TfBrPurchOffer>(1, QStringLiteral("Оферти за покупка"));
        ASSERT_NE(offers, nullptr);
        EXPECT_EQ(offers->cdsMaster->RecordCount(), 2);
        struct TConversion {
            const char *id, *item, *formClass;
        };
        for (const TConversion &c : {TConversion{"PD-1-0199", "Създай поръчка", "TfEdPurchOrder"},
                                     TConversion{"PD-1-0101", "Създай доставка", "TfEdPurchase"}}) {
            SCOPED_TRACE(c.item);
            const QString id = QString::fromLatin1(c.id);
            ASSERT_TRUE(offers->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
            EXPECT_TRUE(re::Click(offers->dbgMaster));
            ASSERT_TRUE(offers->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
            EXPECT_TRUE(re::PressKey(offers, Qt::Key_Return, Qt::ControlModifier));
            TfEdPurchOffer *offer = nullptr;
            QtHelpers::waitUntil(
                [&offer] { return (offer = FindOpenScreen<TfEdPurchOffer>()) != nullptr && re::IsWindowShown(offer); },
                "the offer's card shown");
            ASSERT_NE(offer, nullptr);
            offer->SetWindowState(wsMaximized);
            re::ProcessPending();
            EXPECT_FALSE(offer->acPostDocument->Enabled());
            if (id == QLatin1String("PD-1-0101"))
                QtHelpers::save(TQtUIService::Grab(offer), QStringLiteral("purchase_offer_card"));
            EXPECT_EQ(panelItems(offer->ibFloat),
                      QStringLiteral("Доставчици: Карта, Разполагаем кредит, Просрочени задължения, История; Артикул : "
                                     "Карта (F11), История (F10), Нал. по обекти (F12), Заменими артикули, Цени , "
                                     "Отстъпки, Свободно количество, Количество на поръчка"));
            std::shared_ptr<QStringList> asked;
            if (id == QLatin1String("PD-1-0199")) {
                // The vendor's invoice number typed and not saved: the question to save it, answered No, converts
                // nothing and the card stays; answered Yes, the number is saved and the offer converted.
                EXPECT_TRUE(
                    re::Click(static_cast<TControl *>(offer->FieldLine(QStringLiteral("VendorInvoiceNo"))->Editor)));
                re::PressKey(offer, Qt::Key_A, Qt::ControlModifier);
                for (const QChar ch : QStringLiteral("0000009911"))
                    re::PressKey(offer, Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch));
                re::ProcessPending();
                auto refused = std::make_shared<QStringList>();
                answerYes(refused, 1500, QMessageBox::No);
                bool first = false;
                Menu::whenMenu(QString::fromUtf8(c.item), &first);
                EXPECT_TRUE(re::Click(offer->btnDocument));
                EXPECT_TRUE(QtHelpers::waitUntil([&first] { return first; }, c.item, 15000));
                EXPECT_TRUE(QtHelpers::waitUntil([refused] { return !refused->isEmpty(); }, "the save asked", 15000));
                re::RunEventLoop(300);
                unsavedNo = refused->join(u'|');
                refused.reset();
                EXPECT_EQ(FindOpenScreen<TfEdPurchOffer>(), offer);
                EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType FROM D_PurchHeader WHERE Id = 'PD-1-0199'")), "0");
                asked = std::make_shared<QStringList>();
                answerYes(asked);
            }
            bool clicked = false;
            Menu::whenMenu(QString::fromUtf8(c.item), &clicked);
            EXPECT_TRUE(re::Click(offer->btnDocument));
            EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, c.item, 15000));
            // The converted record's card: its own class, the offer's Id under its new kind and number.
            TfEdBasePurchDocument *card = nullptr;
            const bool shown = QtHelpers::waitUntil(
                [&card, &c] {
                    for (int i = 0; i < Screen()->FormCount() && !card; ++i)
                        if (auto *f = dynamic_cast<TfEdBasePurchDocument *>(Screen()->Forms(i));
                            f && f->ClassName() == QLatin1String(c.formClass) && re::IsWindowShown(f))
                            card = f;
                    return card != nullptr;
                },
                "the converted document's card shown", 30000);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOffer>() == nullptr; },
                                             "the offer's card closed", 15000));
            if (asked) unsavedYes = asked->join(u'|');
            asked.reset();
            ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->Active(); }, "the card read", 15000));
            EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
            EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), id);
            // The order made of the offer is placed today: its order date is today's.
            if (id == QLatin1String("PD-1-0199")) {
                TField *orderDate = card->cdsMaster->FieldByName(QStringLiteral("OrderDate"));
                EXPECT_FALSE(orderDate->IsNull());
                EXPECT_EQ(int(orderDate->AsDateTime()), int(Date()));
            }
            const QString number = card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString();
            converted += number + u'|';
            EXPECT_TRUE(
                number.startsWith(id == QLatin1String("PD-1-0101") ? QStringLiteral("ДП") : QStringLiteral("ПД")))
                << number.toStdString();
            QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front", 15000);
            QtHelpers::save(TQtUIService::Grab(card),
                            id == QLatin1String("PD-1-0101") ? QStringLiteral("purchase_offer_converted_to_invoice")
                                                             : QStringLiteral("purchase_offer_converted_to_order"));
            // The offers' list no longer holds it.
            EXPECT_FALSE(offers->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
            if (id == QLatin1String("PD-1-0101"))
                EXPECT_TRUE(Menu::closeByButton(static_cast<TfEdPurchase *>(card)));
            else
                EXPECT_TRUE(Menu::closeByEsc(static_cast<TfEdPurchOrder *>(card)));
        }
        EXPECT_TRUE(Menu::closeByEsc(offers));

        // The credit memo with posting groups: its card from its own list shows the header's groups.
        auto *groupedMemos =
            open<TfBrPurchCrMemo>(1, QStringLiteral("Кредитни известия за покупка (счетоводни групи)"));
        ASSERT_NE(groupedMemos, nullptr);
        EXPECT_EQ(groupedMemos->Caption(), QStringLiteral("Кредитни известия за покупка (счетоводни групи)"));
        ASSERT_TRUE(groupedMemos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {}));
        EXPECT_TRUE(re::Click(groupedMemos->dbgMaster));
        ASSERT_TRUE(groupedMemos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {}));
        EXPECT_TRUE(re::PressKey(groupedMemos, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchCrMemoDoc *memoDoc = nullptr;
        QtHelpers::waitUntil(
            [&memoDoc] {
                return (memoDoc = FindOpenScreen<TfEdPurchCrMemoDoc>()) != nullptr && re::IsWindowShown(memoDoc);
            },
            "the credit memo with posting groups shown");
        ASSERT_NE(memoDoc, nullptr);
        memoBus = memoDoc->cdsMaster->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->AsString();
        EXPECT_EQ(panelItems(memoDoc->ibFloat),
                  QStringLiteral("Доставчици: Карта, Разполагаем кредит, Просрочени задължения, История; Артикул: "
                                 "Карта (F1), История (F10), Нал. по обекти (F12), Заменими артикули, Цени, Отстъпки, "
                                 "Свободно количество, Количество по поръчка"));
        EXPECT_EQ(memoDoc->pblPostForm_id, 10041);
        // Its lines' "Вид" shows the kind's caption, not its stored code.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [memoDoc] { return lineCell(memoDoc->dbgDetail, QStringLiteral("Вид")) == QStringLiteral("Артикул"); },
            "the line's kind by its caption", 15000))
            << lineCell(memoDoc->dbgDetail, QStringLiteral("Вид")).toStdString();
        QtHelpers::save(TQtUIService::Grab(memoDoc), QStringLiteral("purchase_credit_memo_groups_card"));
        // "Финансови данни": its VAT shown, its account group, VAT ledger and art. 163a delivery among its groups.
        memoDocVat = editorText(memoDoc, "VatValue") + u'=' +
            stored(QStringLiteral("SELECT printf('%.2f', VatValue) FROM D_PurchHeader WHERE Id = 'PD-1-0201'"));
        for (const char *name : {"CntrPostingGroup_Id", "VATLedger", "PurchType163a", "GenBusPostGroup_Id"})
            EXPECT_NE(memoDoc->FieldLine(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(re::Click(memoDoc->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchCrMemoDoc>() == nullptr; },
                                         "the memo closed by its button"));
        EXPECT_TRUE(Menu::closeByEsc(groupedMemos));

        // The credit memo from its list: the posting's choice cancelled posts nothing; its second option ("not
        // applied") posts it.
        auto *memos = open<TfBrPurchCrMemo>(1, QStringLiteral("Кредитни известия за покупка"));
        ASSERT_NE(memos, nullptr);
        EXPECT_EQ(memos->Caption(), QStringLiteral("Кредитни известия за покупка"));
        // The list names the vendor's memo number (a memo has no vendor's invoice of its own).
        {
            auto *view = TQtUIService::WidgetOf(memos->dbgMaster)->findChild<QTableView *>();
            if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(memos->dbgMaster));
            ASSERT_NE(view, nullptr);
            QStringList titles, numbers;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                titles << view->model()->headerData(c, Qt::Horizontal).toString();
            const int column = int(titles.indexOf(QStringLiteral("Кредитно известие на доставчика")));
            for (int r = 0; column >= 0 && r < view->model()->rowCount(); ++r)
                numbers << view->model()->data(view->model()->index(r, column)).toString();
            memoListTitles = titles.join(u'|');
            memoListNumbers = numbers.join(u'|');
            memoListExpected =
                stored(QStringLiteral("SELECT VendorCreditMemoNo FROM D_PurchHeader WHERE Id = 'PD-1-0201'"));
        }
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {}));
        EXPECT_TRUE(re::Click(memos->dbgMaster));
        ASSERT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {}));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        choiceOption = -1;
        answerYes(answers);
        EXPECT_TRUE(re::Click(memos->btnPost));
        QtHelpers::waitUntil([answers] { return answers->join(u'|').contains(QStringLiteral("choice#")); },
                             "the choice asked", 30000);
        re::RunEventLoop(300);
        memoCancelled = *answers;
        answers.reset();
        memoAfterCancel = stored(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-1-0201'"));
        EXPECT_TRUE(memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {}));
        clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        answers = std::make_shared<QStringList>();
        choiceOption = 1;
        // Paid in cash: the change dialog shows the money the vendor pays back.
        const bool changeBefore = LocalData.ChangeCalculation;
        LocalData.ChangeCalculation = true;
        answerYes(answers);
        EXPECT_TRUE(re::Click(memos->btnPost));
        QtHelpers::waitUntil(
            [memos] {
                return !memos->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0201")), {});
            },
            "the memo gone from the list", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        memoPosted = *answers;
        answers.reset();
        LocalData.ChangeCalculation = changeBefore;
        choiceOption = 0;
        EXPECT_TRUE(Menu::closeByButton(memos));

        // The debit memo keeps its lines' prices: its vendor's code typed over asks nothing and the line's price and
        // value stay; its lines' "Вид" shows the kind's caption. Cancelled by its button.
        auto *debits = open<TfBrPurchDebitMemo>(1, QStringLiteral("Дебитни известия за покупка"));
        ASSERT_NE(debits, nullptr);
        ASSERT_TRUE(debits->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0301")), {}));
        EXPECT_TRUE(re::Click(debits->dbgMaster));
        ASSERT_TRUE(debits->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0301")), {}));
        EXPECT_TRUE(re::PressKey(debits, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchDebitMemo *debit = nullptr;
        QtHelpers::waitUntil(
            [&debit] { return (debit = FindOpenScreen<TfEdPurchDebitMemo>()) != nullptr && re::IsWindowShown(debit); },
            "the debit memo's card shown");
        ASSERT_NE(debit, nullptr);
        debit->SetWindowState(wsMaximized);
        re::WaitWindowSettled(debit);
        // Its pages with "Външна търговия", its VAT ledger, and "Функции" dropping its two items.
        debitPages = pageCaptions(debit);
        EXPECT_NE(debit->FieldLine(QStringLiteral("VATLedger")), nullptr);
        {
            auto *functions = re::FindControl(debit, QStringLiteral("bntFunctions"));
            ASSERT_NE(functions, nullptr);
            QtHelpers::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                            [&debitFunctions] {
                                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                                QStringList items;
                                for (QAction *a : menu->actions()) items << a->text().remove(u'&');
                                debitFunctions = items.join(u'|');
                                menu->close();
                            },
                            "the functions' menu");
            EXPECT_TRUE(re::Click(functions));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return !debitFunctions.isEmpty(); }, "the functions read", 15000));
            re::ProcessPending();
        }
        EXPECT_TRUE(QtHelpers::waitUntil(
            [debit] { return lineCell(debit->dbgDetail, QStringLiteral("Вид")) == QStringLiteral("Артикул"); },
            "the debit memo line's kind by its caption", 15000))
            << lineCell(debit->dbgDetail, QStringLiteral("Вид")).toStdString();
        ASSERT_FALSE(debit->cdsDetail->IsEmpty());
        const QString priceBefore = debit->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsString() +
            u'/' + debit->cdsDetail->FieldByName(QStringLiteral("TotalValue"))->AsString();
        auto vendorBoxes = std::make_shared<QStringList>();
        answerYes(vendorBoxes);
        EXPECT_TRUE(re::Click(static_cast<TControl *>(debit->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor)));
        re::PressKey(debit, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : QStringLiteral("K-0002"))
            re::PressKey(debit, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown, Qt::NoModifier,
                         QString(ch));
        re::PressKey(debit, Qt::Key_Tab);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [debit] {
                return debit->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString() == QLatin1String("2");
            },
            "the vendor taken", 15000))
            << debit->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString().toStdString();
        re::RunEventLoop(300);
        EXPECT_EQ(vendorBoxes->join(u'|'), QString());
        vendorBoxes.reset();
        EXPECT_EQ(debit->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsString() + u'/' +
                      debit->cdsDetail->FieldByName(QStringLiteral("TotalValue"))->AsString(),
                  priceBefore);
        QtHelpers::save(TQtUIService::Grab(debit), QStringLiteral("purchase_debit_memo_vendor_changed"));
        // The change is dropped: a question about keeping it is answered No.
        auto cancelling = std::make_shared<QStringList>();
        answerYes(cancelling, 1500, QMessageBox::No);
        EXPECT_TRUE(re::Click(debit->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchDebitMemo>() == nullptr; },
                                         "the debit memo closed by its button"));
        EXPECT_EQ(cancelling->size(), 1) << cancelling->join(u'|').toStdString();
        cancelling.reset();
        // Opened again, it names the invoice it corrects on its main page and posts from "Осчетов..." -
        // "Осчетоводи" (every question answered Yes): said with its number, its card closes.
        ASSERT_TRUE(debits->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0301")), {}));
        EXPECT_TRUE(re::PressKey(debits, Qt::Key_Return, Qt::ControlModifier));
        debit = nullptr;
        QtHelpers::waitUntil(
            [&debit] { return (debit = FindOpenScreen<TfEdPurchDebitMemo>()) != nullptr && re::IsWindowShown(debit); },
            "the debit memo's card shown again");
        ASSERT_NE(debit, nullptr);
        const TFieldLine *toInvoice = debit->FieldLine(QStringLiteral("ToInvoiceNo"));
        ASSERT_NE(toInvoice, nullptr);
        EXPECT_TRUE(TQtUIService::WidgetOf(static_cast<TControl *>(toInvoice->Editor))->isVisible());
        EXPECT_NE(debit->FieldLine(QStringLiteral("InvoiceDate")), nullptr);
        auto debitPosting = std::make_shared<QStringList>();
        answerYes(debitPosting);
        bool posting = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &posting);
        EXPECT_TRUE(re::Click(debit->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchDebitMemo>() == nullptr; },
                                         "the posted debit memo's card closed", 30000));
        debitSaid = debitPosting->join(u'|');
        debitPosting.reset();
        EXPECT_FALSE(debits->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0301")), {}));
        EXPECT_TRUE(Menu::closeByEsc(debits));

        // The converted offer posted from the invoice list, then annulled from the posted invoice's card.
        auto *list = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0101")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0101")), {}));
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(list->btnPost));
        QtHelpers::waitUntil(
            [list] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0101")), {}); },
            "the invoice gone from the list", 30000);
        answers.reset();
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(series, QStringLiteral("POF"));
    EXPECT_EQ(memoBus, memoBusStored);
    EXPECT_FALSE(costUpdateTicked);   // stored "True": the posting updates the cost
    EXPECT_EQ(stored(QStringLiteral("SELECT Update_ItemDirectCost || '|' || UpdateAVGUnitCost || '|' || "
                                    "PurchOrdSegg_Series_Id FROM C_PurchasesSetup WHERE Id = '1'")),
              "False|True|PUR");
    EXPECT_TRUE(converted.contains(QStringLiteral("ДП"))) << converted.toStdString();
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(Id || ':' || DocumentType || ':' || DocumentNo, ' ') FROM "
                              "(SELECT * FROM D_PurchHeader WHERE Id IN ('PD-1-0101', 'PD-1-0199') ORDER BY Id)")),
        QStringLiteral("PD-1-0199:1:%1").arg(converted.section(u'|', 0, 0)));
    // The save was asked each time, once; the number typed was saved before the conversion.
    EXPECT_TRUE(unsavedNo.startsWith(QStringLiteral("Има незаписани промени"))) << unsavedNo.toStdString();
    EXPECT_EQ(unsavedNo.count(u'#'), 1) << unsavedNo.toStdString();
    EXPECT_TRUE(unsavedYes.startsWith(QStringLiteral("Има незаписани промени"))) << unsavedYes.toStdString();
    EXPECT_EQ(unsavedYes.count(u'#'), 1) << unsavedYes.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT VendorInvoiceNo FROM D_PurchHeader WHERE Id = 'PD-1-0199'")), "0000009911");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(DISTINCT DocumentType) FROM D_PurchaseLine WHERE Master_Id = "
                                    "'PD-1-0199'")),
              "1");
    // The choice was the memo's two options; Cancel left the memo unposted and said nothing else.
    EXPECT_EQ(memoCancelled.size(), 2) << memoCancelled.join(u'|').toStdString();
    // The memo with posting groups shows its stored VAT.
    EXPECT_EQ(memoDocVat, QStringLiteral("2.94=2.94"));
    EXPECT_FALSE(memoListTitles.contains(QStringLiteral("Фактура на доставчика"))) << memoListTitles.toStdString();
    EXPECT_FALSE(memoListExpected.isEmpty());
    EXPECT_TRUE(memoListNumbers.split(u'|').contains(memoListExpected))
        << memoListNumbers.toStdString() << " / " << memoListExpected.toStdString();
    EXPECT_TRUE(debitPages.contains(QStringLiteral("Външна търговия"))) << debitPages.join(u'|').toStdString();
    EXPECT_EQ(debitFunctions, QStringLiteral("Копиране на документ|Избор редове скл. разписка"));
    EXPECT_TRUE(memoCancelled.join(u'|').contains(
        QStringLiteral("choice#-1 of 2 [Осчетоводяване с приложение към фактурата/Осчетоводяване без приложение към "
                       "фактурата]")))
        << memoCancelled.join(u'|').toStdString();
    EXPECT_EQ(memoAfterCancel, "1");
    EXPECT_TRUE(memoPosted.join(u'|').contains(QStringLiteral("chosen#1"))) << memoPosted.join(u'|').toStdString();
    EXPECT_TRUE(memoPosted.join(u'|').contains(QStringLiteral("change#17.64"))) << memoPosted.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0101'")),
              "1");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || '|' || printf('%.2f', TotalVAT_LCY) || '|' || Applied FROM "
                                    "D_PurchCrMemoHeader WHERE SourceDoc_Id = 'PD-1-0201'")),
              "КД00000001|17.64|0");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType || '|' || Contragent_Id || '|' || DocumentNo FROM "
                                    "D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0301'")),
              "4|5|ДД00000001");
    EXPECT_TRUE(debitSaid.contains(QStringLiteral("Дебитното известие за покупка е осчетоводено под № ДД00000001")))
        << debitSaid.toStdString();
    EXPECT_EQ(faults(), before);
}

// The posted shares of a charge, from the posted invoice's line menu.
// The offer's and the credit memo's cards: "Функции" drops its items from the button, "Документ" holds "Статистика"
// and "Коментари"; the offer's "Създай поръчка" of "Функции" does nothing (the offer stays an offer, its card open).
// Each card closed by Esc.
TEST_F(QtPurchInvoiceMenuTest, TheOfferAndTheCreditMemoDropTheirFunctionsAndDocumentMenus)
{
    struct TCase {
        const char *list, *id;
    };
    QMap<QString, QString> functions, documents;
    QString offerKindAfter, offerOpenAfter;
    const bool ran = runClient([&] {
        // The items of the pop-up menu a click on the button drops, read and the menu closed.
        auto itemsOf = [](TControl *button) {
            QString read;
            QtHelpers::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                            [&read] {
                                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                                QStringList items;
                                for (QAction *a : menu->actions())
                                    if (!a->isSeparator()) items << a->text().remove(u'&').section(u'\t', 0, 0);
                                read = items.join(u'|');
                                menu->close();
                            },
                            "the button's menu");
            EXPECT_TRUE(re::Click(button));
            EXPECT_TRUE(QtHelpers::waitUntil([&read] { return !read.isEmpty(); }, "the menu read", 15000));
            re::ProcessPending();
            return read;
        };
        for (const TCase &c :
             {TCase{"Оферти за покупка", "PD-1-0101"}, TCase{"Кредитни известия за покупка", "PD-1-0201"}}) {
            SCOPED_TRACE(c.list);
            const QString id = QString::fromLatin1(c.id);
            TfBrPurchase *list = c.id == QLatin1String("PD-1-0101")
                ? static_cast<TfBrPurchase *>(open<TfBrPurchOffer>(1, QString::fromUtf8(c.list)))
                : static_cast<TfBrPurchase *>(open<TfBrPurchCrMemo>(1, QString::fromUtf8(c.list)));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
            EXPECT_TRUE(re::Click(list->dbgMaster));
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdPurchase *card = nullptr;
            QtHelpers::waitUntil(
                [&card] {
                    for (int i = 0; i < Screen()->FormCount() && !card; ++i)
                        if (auto *f = dynamic_cast<TfEdPurchase *>(Screen()->Forms(i)); f && re::IsWindowShown(f))
                            card = f;
                    return card != nullptr;
                },
                "the card shown");
            ASSERT_NE(card, nullptr);
            card->SetWindowState(wsMaximized);
            re::WaitWindowSettled(card);
            auto *button = re::FindControl(card, QStringLiteral("bntFunctions"));
            ASSERT_NE(button, nullptr);
            functions[id] = itemsOf(button);
            documents[id] = itemsOf(card->btnDocument);
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_functions_") + id);
            if (id == QLatin1String("PD-1-0101")) {
                bool clicked = false;
                Menu::whenMenu(QStringLiteral("Създай поръчка"), &clicked);
                EXPECT_TRUE(re::Click(button));
                EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, "Създай поръчка", 15000));
                re::RunEventLoop(800);
                offerKindAfter =
                    stored(QStringLiteral("SELECT DocumentType FROM D_PurchHeader WHERE Id = 'PD-1-0101'"));
                offerOpenAfter =
                    FindOpenScreen<TfEdPurchOffer>() == card ? QStringLiteral("open") : QStringLiteral("gone");
            }
            EXPECT_TRUE(Menu::closeByEsc(card));
            EXPECT_TRUE(Menu::closeByEsc(list));
        }
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(functions.value(QStringLiteral("PD-1-0101")),
              QStringLiteral("Копиране на документ|Избор редове скл. разписка|Създай поръчка"));
    EXPECT_EQ(functions.value(QStringLiteral("PD-1-0201")),
              QStringLiteral("Копиране на документ|Избор редове скл. разписка"));
    for (const QString &id : {QStringLiteral("PD-1-0101"), QStringLiteral("PD-1-0201")}) {
        const QStringList items = documents.value(id).split(u'|');
        EXPECT_TRUE(items.contains(QStringLiteral("Статистика")))
            << id.toStdString() << ": " << documents.value(id).toStdString();
        EXPECT_TRUE(items.contains(QStringLiteral("Коментари"))) << id.toStdString();
    }
    EXPECT_EQ(offerKindAfter, QStringLiteral("0"));
    EXPECT_EQ(offerOpenAfter, QStringLiteral("open"));
}

TEST_F(QtPurchInvoiceMenuTest, ThePostedInvoiceListsTheSharesOfItsCharge)
{
    // A transport charge on the waiting buffer PB-1-0002, spread whole over its cement.
    execute(QStringLiteral(
        "INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
        "QtyPerUnitOfMeasure, DirectUnitCost_ACY, VATPercent, VATLedger, Currency_Id, VATProdPostGroup_Id, "
        "BusinessGroup_Id, TotalValue_LCY) VALUES ('PBL-1-0002-CH', '1', 'PB-1-0002', 9, 3, 'ТРАНСПОРТ', 'Транспорт', "
        "1, 1, 12, 20, 1, 'BGN', 'ДДС20', '1', 12);"
        "INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, Document_Id, DocumentLine_Id, AppliesToDocLine_Id, "
        "ItemCharge_Id, Item_Id, UnitCost, QtyToAssign, AmountToAssign) VALUES ('ICA-T1', '1', 'PB-1-0002', "
        "'PBL-1-0002-CH', 'PBL-1-0002-1', 'ТРАНСПОРТ', 'A-1002', 12, 1, 12);"));
    const QStringList before = faults();
    QString invoice, said;
    int shares = -1, again = -1;
    double amount = -1;
    auto charges = []() -> TfBaseBrowse * {
        for (int i = 0; i < ::Screen()->FormCount(); ++i)
            if (auto *f = dynamic_cast<TfBaseBrowse *>(::Screen()->Forms(i));
                f && f->ClassName() == QLatin1String("TfBaseBrowse"))
                return f;
        return nullptr;
    };
    const bool ran = runClient([&] {
        // The buffer received and invoiced by the server as its card's F6 posts it.
        Variant created;
        ASSERT_EQ(DM->GetServerMethods()->PostPurchOrder(QStringLiteral("PB-1-0002"), created, 4), 0);
        invoice = VarToStr(created.Elements().value(2));
        ASSERT_FALSE(invoice.isEmpty());

        auto *list = open<TfBrPostedPurchInvoice>(1, QStringLiteral("Осчетоводени фактури за покупка"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPostedPurchInvoice *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPostedPurchInvoice>()) != nullptr && re::IsWindowShown(card); },
            "the posted invoice shown");
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        // A goods line: the user is told to choose a charge, nothing opens.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-1002")), {}));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Разпределение на доп. разход"), &clicked);
        Menu::answer(QMessageBox::Ok, &said);
        EXPECT_TRUE(re::Click(card->btnLine));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the goods line's answer"));
        EXPECT_TRUE(clicked);
        re::RunEventLoop(200);
        EXPECT_EQ(charges(), nullptr);
        // The charge line: its posted share.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("ТРАНСПОРТ")), {}));
        auto openShares = [&]() -> TfBaseBrowse * {
            bool item = false;
            Menu::whenMenu(QStringLiteral("Разпределение на доп. разход"), &item);
            EXPECT_TRUE(re::Click(card->btnLine));
            TfBaseBrowse *shown = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return (shown = charges()) != nullptr && re::IsWindowShown(shown); },
                                             "the posted shares shown"));
            EXPECT_TRUE(item);
            return shown;
        };
        TfBaseBrowse *posted = openShares();
        ASSERT_NE(posted, nullptr);
        shares = posted->cdsMaster->RecordCount();
        amount = posted->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat();
        EXPECT_FALSE(posted->acInsertRecord->Enabled());
        EXPECT_FALSE(posted->acDeleteRecord->Enabled());
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_posted_charge_shares"));
        EXPECT_TRUE(re::PressKey(posted, Qt::Key_Escape));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return charges() == nullptr; }, "the shares closed by Esc"));
        posted = openShares();
        ASSERT_NE(posted, nullptr);
        again = posted->cdsMaster->RecordCount();
        EXPECT_TRUE(re::PressCloseButton(posted));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return charges() == nullptr; }, "the shares closed by their button"));
        EXPECT_TRUE(re::Click(card->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                         "the card closed by its button"));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(said.contains(QStringLiteral("допълнителен разход"))) << said.toStdString();
    EXPECT_EQ(shares, 1);
    EXPECT_EQ(again, 1);
    EXPECT_DOUBLE_EQ(amount, 12.0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostItemChargeAssigment WHERE PostedDocument_Id = '%1'")
                         .arg(invoice)),
              "1");
    EXPECT_EQ(faults(), before);
}

// "Осчетоводени фактури за покупка" as the administrator, the invoice of buffer PB-1-0002: its card by Ctrl+Enter
// shows on each of its four pages the fields that belong there (the document, its finance data, the other data, the
// foreign trade), with the vendor's identity number, the order's number and what is left to pay in the invoice's
// currency read from the database, the rate button beside each currency; it closes by its button. Marked a global
// invoice (no routine here posts one), "Документ" - "Анулиране на документ" asks the server's global annulment, whose
// refusal is said with its reason; nothing changes and the card closes. Unmarked again: the annul dialog, offering the invoice's posting date, cancelled by Esc annuls nothing and the card closes; opened
// again, with a reason typed and Enter and the confirmation answered Yes, no question of payments comes (none pays
// the invoice), the server annuls it on its posting date, the card closes and the list shows it annulled; the books
// hold no fault before and after.
TEST_F(QtPurchInvoiceMenuTest, ThePostedInvoiceShowsItsPagesAndIsAnnulledOnItsPostingDate)
{
    QString invoice;
    QStringList said, before;
    QMap<QString, QStringList> pages;
    QMap<QString, QString> shown;
    QStringList globalSaid;
    QString orderNo;
    bool closedOnGlobal = false;
    bool closedOnCancel = false, closedOnAnnul = false, listShowsAnnulled = false, rateBeside = false;
    TDateTime offered = 0, postingDate = 0;
    QString annulCancel;
    double remainingAcy = -1;
    const bool ran = runClient(
        [&] {
            Variant created;
            orderNo = stored(QStringLiteral("SELECT ToOrderNo FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'"));
            ASSERT_EQ(DM->GetServerMethods()->PostPurchOrder(QStringLiteral("PB-1-0002"), created, 4), 0);
            invoice = VarToStr(created.Elements().value(2));
            ASSERT_FALSE(invoice.isEmpty());
            before = faults();
            auto *list = open<TfBrPostedPurchInvoice>(1, QStringLiteral("Осчетоводени фактури за покупка"));
            ASSERT_NE(list, nullptr);
            auto openCard = [&]() -> TfEdPostedPurchInvoice * {
                if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {})) return nullptr;
                EXPECT_TRUE(re::Click(list->dbgMaster));
                if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {})) return nullptr;
                EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
                TfEdPostedPurchInvoice *card = nullptr;
                QtHelpers::waitUntil(
                    [&card] {
                        return (card = FindOpenScreen<TfEdPostedPurchInvoice>()) != nullptr && re::IsWindowShown(card);
                    },
                    "the posted invoice shown");
                if (card) {
                    card->SetWindowState(wsMaximized);
                    re::WaitWindowSettled(card);
                }
                return card;
            };
            TfEdPostedPurchInvoice *card = openCard();
            ASSERT_NE(card, nullptr);
            postingDate = card->cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime();
            remainingAcy = card->cdsMaster->FieldByName(QStringLiteral("Remaining_ACY"))->AsFloat();

            // Each page shown by its tab: the fields on it, and what a few of them show.
            QTabBar *tabs = nullptr;
            for (QTabBar *bar : re::WindowOf(card)->findChildren<QTabBar *>())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->tabText(i) == QStringLiteral("Външна търговия")) tabs = bar;
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                EXPECT_TRUE(re::ClickTab(tabs, i)) << "the page " << i << " shown";
                re::ProcessPending();
                QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_posted_invoice_page_%1").arg(i));
                for (const TFieldLine &line : card->FieldLines()) {
                    QWidget *w = line.Editor ? TQtUIService::WidgetOf(dynamic_cast<TControl *>(line.Editor)) : nullptr;
                    if (!w || !w->isVisible()) continue;
                    pages[tabs->tabText(i)] << line.Field;
                    if (auto *e = dynamic_cast<TCustomEdit *>(line.Editor)) shown[line.Field] = e->Text().trimmed();
                    if (auto *c = dynamic_cast<TCustomComboBox *>(line.Editor)) shown[line.Field] = c->Text().trimmed();
                }
                if (tabs->tabText(i) == QStringLiteral("Финансови данни")) {
                    QWidget *b = TQtUIService::WidgetOf(card->btnCurrRate2);
                    auto *currency = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edCurrency_Id2")));
                    QWidget *c = currency ? TQtUIService::WidgetOf(currency) : nullptr;
                    rateBeside = b && c && b->isVisible() && b->parentWidget() == c->parentWidget() &&
                        b->geometry().left() > c->geometry().right() && b->geometry().top() == c->geometry().top();
                }
            }

            // Marked a global invoice: the server's global annulment is asked, its refusal said with its reason, the
            // invoice as it was and the card gone.
            EXPECT_TRUE(re::Click(card->btnCancel));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                             "the card closed by its button", 15000));
            execute(
                QStringLiteral("UPDATE D_PurchInvoiceHeader SET IsGlobalInvoice = 1 WHERE Id = '%1';").arg(invoice));
            card = openCard();
            ASSERT_NE(card, nullptr);
            {
                bool clicked = false, answered = false;
                Menu::whenMenu(QStringLiteral("Анулиране на документ"), &clicked);
                whenAnnulDialog(QStringLiteral("Грешна доставка"), true, &answered);
                auto asked = std::make_shared<QStringList>();
                answerYes(asked);
                EXPECT_TRUE(re::Click(card->btnDocument));
                closedOnGlobal =
                    QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                         "the card closed after the refusal", 30000);
                EXPECT_TRUE(clicked && answered);
                globalSaid = *asked;
            }
            EXPECT_EQ(stored(QStringLiteral("SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)),
                      "0");
            execute(
                QStringLiteral("UPDATE D_PurchInvoiceHeader SET IsGlobalInvoice = 0 WHERE Id = '%1';").arg(invoice));
            card = openCard();
            ASSERT_NE(card, nullptr);

            // Cancelled: nothing annulled, the card gone.
            bool clicked = false, answered = false;
            Menu::whenMenu(QStringLiteral("Анулиране на документ"), &clicked);
            whenForm<TfEdAnnulDocument>([&offered, &annulCancel](TfEdAnnulDocument *d) {
                offered = d->eAnnulDate->Date();
                annulCancel = d->btnCancel->Caption();
            });
            whenAnnulDialog(QString(), false, &answered);
            EXPECT_TRUE(re::Click(card->btnDocument));
            EXPECT_TRUE(QtHelpers::waitUntil([&answered] { return answered; }, "the dialog cancelled"));
            EXPECT_TRUE(clicked);
            closedOnCancel = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                                  "the card closed after the cancel", 15000);
            EXPECT_EQ(stored(QStringLiteral("SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)),
                      "0");

            // With a reason and Yes: annulled, the card gone, the list showing it.
            card = openCard();
            ASSERT_NE(card, nullptr);
            clicked = answered = false;
            Menu::whenMenu(QStringLiteral("Анулиране на документ"), &clicked);
            whenAnnulDialog(QStringLiteral("Грешна доставка"), true, &answered);
            auto asked = std::make_shared<QStringList>();
            answerYes(asked);
            EXPECT_TRUE(re::Click(card->btnDocument));
            closedOnAnnul = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                                 "the card closed after the annulment", 30000);
            EXPECT_TRUE(clicked);
            EXPECT_TRUE(answered);
            said = *asked;
            asked.reset();
            listShowsAnnulled = QtHelpers::waitUntil(
                [list, &invoice] {
                    return list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {}) &&
                        list->cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger() == 1;
                },
                "the list showing the invoice annulled", 15000);
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("purchase_posted_invoice_annulled"));
            EXPECT_TRUE(Menu::closeByEsc(list));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    const auto expect = [&pages](const char *page, const QStringList &fields) {
        for (const QString &f : fields)
            EXPECT_TRUE(pages[QString::fromUtf8(page)].contains(f)) << page << ": " << f.toStdString();
    };
    expect("Общи данни",
           {"DocumentNo", "N_SubDocument_Code", "N_SubDocument_Name", "N_Contragent_Code", "N_Contragent_Name",
            "N_Contragent_Bulstat", "DocumentDate", "PostingDate", "VendorInvoiceNo", "TotalValue", "TotalVat",
            "Currency_Id", "DoNotIncInVATLedger", "PriceIncludingVAT", "Annul"});
    expect("Финансови данни",
           {"TotalValue", "VatValue", "TotalVat", "Currency_Id", "PayTerm_Id", "DueDate", "TotalValue_LCY",
            "PayMethod_Id", "Remaining", "Remaining_ACY", "PurchType163a"});
    expect("Други",
           {"Comment", "BusinessGroup_Id", "User_Id", "PostingUser_Id", "SalesPerson_Id", "AnnulDate",
            "AnnulDescription", "AnnulUser_Id", "OrderNo", "ToInvoiceNo", "InvoiceDate", "IsGlobalInvoice",
            "GlobalInvoiceNo", "VendorGlobalInvoiceNo", "AbsoluteNo", "ProtocolNo", "VATLedger"});
    expect("Външна търговия",
           {"ThirdSideOfDeal", "DealKind", "StatProcedure", "TermsOfDelivery", "TransportType", "TransportCountry"});
    EXPECT_FALSE(pages[QStringLiteral("Общи данни")].contains(QStringLiteral("Remaining")));
    EXPECT_TRUE(rateBeside);
    EXPECT_EQ(shown.value(QStringLiteral("N_Contragent_Bulstat")),
              stored(QStringLiteral("SELECT c.BULSTAT FROM D_PurchInvoiceHeader h JOIN N_Contragent c ON c.Id = "
                                    "h.Contragent_Id WHERE h.Id = '%1'")
                         .arg(invoice)));
    EXPECT_FALSE(shown.value(QStringLiteral("N_Contragent_Bulstat")).isEmpty());
    EXPECT_EQ(shown.value(QStringLiteral("OrderNo")), orderNo);
    EXPECT_FALSE(shown.value(QStringLiteral("OrderNo")).isEmpty());
    EXPECT_EQ(shown.value(QStringLiteral("VATLedger")), QStringLiteral("1"));
    // Nothing is paid: what is left in the invoice's currency is its whole total in it.
    EXPECT_FALSE(shown.value(QStringLiteral("Remaining_ACY")).isEmpty());
    EXPECT_EQ(
        QString::number(remainingAcy, 'f', 2),
        stored(
            QStringLiteral("SELECT printf('%.2f', TotalVat) FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)));
    EXPECT_TRUE(closedOnGlobal);
    EXPECT_TRUE(globalSaid.join(u'|').contains(QStringLiteral("srv_AnnulGlobalDoc: глобални документи за покупка")))
        << globalSaid.join(u'|').toStdString();
    EXPECT_TRUE(closedOnCancel);
    EXPECT_TRUE(closedOnAnnul);
    EXPECT_TRUE(listShowsAnnulled);
    EXPECT_EQ(DateToStr(offered), DateToStr(postingDate));
    // The dialog's cancel button in the user's language.
    EXPECT_EQ(annulCancel.remove(u'&'), QStringLiteral("Отказ"));
    EXPECT_GT(double(postingDate), 0.0);
    const QString texts = said.join(u'|');
    EXPECT_TRUE(texts.contains(QStringLiteral("анулирате документа"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("платежния журнал"))) << texts.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul || '|' || AnnulDescription || '|' || (AnnulDate = PostingDate) FROM "
                                    "D_PurchInvoiceHeader WHERE Id = '%1'")
                         .arg(invoice)),
              "1|Грешна доставка|1");
    EXPECT_EQ(faults(), before);
}

// A posted invoice paid through the payments of invoices: "Генериране на плащане" from its card hands what is left
// to a new line of the journal, which posts from its "Осчетов..." - "Осчетоводи" (every question answered Yes). The
// card opened again: "Анулиране на документ" with a reason and Yes asks whether the paying journal is annulled too;
// Yes annuls the invoice and its payment together, the card closes and the books hold no fault.
TEST_F(QtPurchInvoiceMenuTest, ThePostedInvoicePaidByAJournalIsAnnulledWithItsPayment)
{
    QString invoice;
    QStringList said, before, posting;
    bool paid = false, closed = false;
    const bool ran = runClient(
        [&] {
            Variant created;
            ASSERT_EQ(DM->GetServerMethods()->PostPurchOrder(QStringLiteral("PB-1-0002"), created, 4), 0);
            invoice = VarToStr(created.Elements().value(2));
            ASSERT_FALSE(invoice.isEmpty());
            before = faults();
            auto *list = open<TfBrPostedPurchInvoice>(1, QStringLiteral("Осчетоводени фактури за покупка"));
            ASSERT_NE(list, nullptr);
            auto openCard = [&]() -> TfEdPostedPurchInvoice * {
                list->acRefresh->Execute();
                if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {})) return nullptr;
                EXPECT_TRUE(re::Click(list->dbgMaster));
                if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {})) return nullptr;
                EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
                TfEdPostedPurchInvoice *card = nullptr;
                QtHelpers::waitUntil(
                    [&card] {
                        return (card = FindOpenScreen<TfEdPostedPurchInvoice>()) != nullptr && re::IsWindowShown(card);
                    },
                    "the posted invoice shown");
                if (card) re::WaitWindowSettled(card);
                return card;
            };
            auto fromMenu = [](TAdvGlowButton *button, const char *caption) {
                bool clicked = false;
                Menu::whenMenu(QString::fromUtf8(caption), &clicked);
                EXPECT_TRUE(re::Click(button));
                EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, caption, 15000));
            };
            TfEdPostedPurchInvoice *card = openCard();
            ASSERT_NE(card, nullptr);
            fromMenu(card->btnDocument, "Генериране на плащане");
            TfPaymentJournal *journal = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&journal] {
                    return (journal = FindOpenScreen<TfPaymentJournal>()) != nullptr && re::IsWindowShown(journal);
                },
                "the payment journal shown", 15000));
            QtHelpers::waitUntil([journal] { return re::FormInFront() == journal; }, "the journal in front", 15000);
            re::WaitWindowSettled(journal);
            auto answers = std::make_shared<QStringList>();
            answerYes(answers);
            fromMenu(dynamic_cast<TAdvGlowButton *>(re::FindControl(journal, QStringLiteral("btnPosting"))),
                     "Осчетоводи");
            paid = QtHelpers::waitUntil(
                [&] {
                    return stored(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE AppliesToDoc_Id = "
                                                 "'%1' AND Annul = 0")
                                      .arg(invoice)) == QLatin1String("1");
                },
                "the payment posted", 30000);
            re::RunEventLoop(300);
            posting = *answers;
            answers.reset();
            EXPECT_TRUE(Menu::closeByEsc(FindOpenScreen<TfPaymentJournal>()));

            card = openCard();
            ASSERT_NE(card, nullptr);
            bool clicked = false, answered = false;
            Menu::whenMenu(QStringLiteral("Анулиране на документ"), &clicked);
            whenAnnulDialog(QStringLiteral("Върната стока"), true, &answered);
            auto asked = std::make_shared<QStringList>();
            answerYes(asked);
            EXPECT_TRUE(re::Click(card->btnDocument));
            closed = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                          "the card closed after the annulment", 30000);
            re::RunEventLoop(300);
            said = *asked;
            asked.reset();
            EXPECT_TRUE(clicked && answered);
            EXPECT_TRUE(Menu::closeByEsc(list));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(paid) << posting.join(u'|').toStdString();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("платежния журнал"))) << said.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul || '|' || AnnulDescription FROM D_PurchInvoiceHeader WHERE Id = '%1'")
                         .arg(invoice)),
              "1|Върната стока");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Annul) FROM G_LJnlLine_Archive WHERE AppliesToDoc_Id = '%1'")
                         .arg(invoice)),
              "1");
    EXPECT_EQ(faults(), before);
}

// The posted invoice's follow-up documents from its "Документ" menu, its rate and its protocol.
TEST_F(QtPurchInvoiceMenuTest, ThePostedInvoiceMakesItsCreditMemoAndItsPayment)
{
    QString invoice, vendor, rateShown, protocolSaid, memoApplies, memoVendor, lineApplies, lineAccount;
    QString memoShown;
    QString vendorCode;
    bool rateReadOnly = false, cardStayed = false, cardClosedForMemo = false, cardClosedForPayment = false;
    int memoLines = -1, invoiceLines = -1, lineKind = -1, linePosting = -1;
    double lineAmount = -1, left = -1, leftAfterMemo = -1;
    bool paymentAfterMemo = true;
    QStringList before;
    auto openCard = [&](TfBrPostedPurchInvoice *list) -> TfEdPostedPurchInvoice * {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(invoice), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPostedPurchInvoice *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPostedPurchInvoice>()) != nullptr && re::IsWindowShown(card); },
            "the posted invoice shown", 15000);
        if (!card) return nullptr;
        card->SetWindowState(wsMaximized);
        QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front", 15000);
        return card;
    };
    auto fromMenu = [](TfEdPostedPurchInvoice *card, const char *caption) {
        bool clicked = false;
        Menu::whenMenu(QString::fromUtf8(caption), &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, caption, 15000));
    };
    const bool ran = runClient([&] {
        Variant created;
        ASSERT_EQ(DM->GetServerMethods()->PostPurchOrder(QStringLiteral("PB-1-0002"), created, 4), 0);
        invoice = VarToStr(created.Elements().value(2));
        ASSERT_FALSE(invoice.isEmpty());
        before = faults();
        vendor = stored(QStringLiteral("SELECT Contragent_Id FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice));
        vendorCode = stored(QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = '%1'").arg(vendor));
        invoiceLines =
            stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceLine WHERE Master_Id = '%1'").arg(invoice))
                .toInt();
        auto *list = open<TfBrPostedPurchInvoice>(1, QStringLiteral("Осчетоводени фактури за покупка"));
        ASSERT_NE(list, nullptr);
        TfEdPostedPurchInvoice *card = openCard(list);
        ASSERT_NE(card, nullptr);
        left = card->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat();
        EXPECT_TRUE(card->acGeneratePayment->Enabled());
        EXPECT_TRUE(card->acGenerateCrMemo->Enabled());

        // The rate, read only, closed by Esc.
        whenForm<TfChangeCurrencyRate>([&](TfChangeCurrencyRate *d) {
            rateShown = d->eFixing->Text();
            rateReadOnly = d->eFixing->ReadOnly();
            QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("purchase_posted_invoice_rate"));
            EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
        });
        EXPECT_TRUE(re::Click(card->btnCurrRate));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return !rateShown.isEmpty(); }, "the rate shown", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [] {
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (dynamic_cast<TfChangeCurrencyRate *>(::Screen()->Forms(i))) return false;
                return true;
            },
            "the rate dialog closed", 15000));

        // The protocol: refused by the server and said; the card stays.
        Menu::answer(QMessageBox::Ok, &protocolSaid);
        fromMenu(card, "Генериране на протокол");
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return !protocolSaid.isEmpty(); }, "the protocol's refusal", 15000));
        re::RunEventLoop(200);
        cardStayed = FindOpenScreen<TfEdPostedPurchInvoice>() == card;

        // The payment: a new line of the payments of invoices, the card gone; the journal closed unsaved.
        fromMenu(card, "Генериране на плащане");
        TfPaymentJournal *journal = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&journal] {
                return (journal = FindOpenScreen<TfPaymentJournal>()) != nullptr && re::IsWindowShown(journal);
            },
            "the payment journal shown", 15000));
        ASSERT_NE(journal, nullptr);
        cardClosedForPayment = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                                    "the card closed", 15000);
        TDataSet *line = journal->cdsMaster;
        ASSERT_TRUE(line->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(invoice), {}));
        lineApplies = line->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString();
        lineAccount = line->FieldByName(QStringLiteral("Account_Id"))->AsString();
        lineKind = line->FieldByName(QStringLiteral("AppliesToDoc_Type"))->AsInteger();
        linePosting = line->FieldByName(QStringLiteral("Gen_PostingType"))->AsInteger();
        lineAmount = line->FieldByName(QStringLiteral("Amount"))->AsFloat();
        QtHelpers::waitUntil([journal] { return re::FormInFront() == journal; }, "the journal in front", 15000);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_payment_from_posted_invoice"));
        // Closed by its button; a question whether to keep the line is answered No.
        auto closing = std::make_shared<QStringList>();
        answerYes(closing, 750, QMessageBox::No);
        EXPECT_TRUE(Menu::closeByButton(journal));
        closing.reset();

        // The credit memo, from the card opened again: a new memo of the invoice, the card gone; the memo posts
        // from its "Осчетов..." - "Осчетоводи", every question answered Yes (applied to the invoice).
        card = openCard(list);
        ASSERT_NE(card, nullptr);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_posted_invoice_follow_up"));
        fromMenu(card, "Генериране кредитно известие");
        TfEdPurchCrMemo *memo = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&memo] { return (memo = FindOpenScreen<TfEdPurchCrMemo>()) != nullptr && re::IsWindowShown(memo); },
            "the credit memo shown", 15000));
        ASSERT_NE(memo, nullptr);
        cardClosedForMemo = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                                 "the card closed", 15000);
        memoApplies = memo->cdsMaster->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString();
        memoShown = editorText(memo, "N_Contragent_Bulstat") + u'|' +
            editorText(memo, "N_Contragent_VATRegistrationNo") + u'|' + editorText(memo, "AppliesToDocNo");
        memoVendor = memo->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString();
        memoLines = memo->cdsDetail->RecordCount();
        memo->SetWindowState(wsMaximized);
        QtHelpers::waitUntil([memo] { return re::FormInFront() == memo; }, "the memo in front", 15000);
        QtHelpers::save(TQtUIService::Grab(memo), QStringLiteral("purchase_credit_memo_from_posted_invoice"));
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        bool post = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &post);
        EXPECT_TRUE(re::Click(memo->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] {
                return stored(QStringLiteral("SELECT count(*) FROM D_PurchCrMemoHeader WHERE AppliesToDoc_Id = '%1'")
                                  .arg(invoice)) == QLatin1String("1");
            },
            "the memo posted", 30000))
            << answers->join(u'|').toStdString();
        // The posted memo is said with its number, and its card closes.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [answers] { return answers->join(u'|').contains(QStringLiteral("е осчетоводено под № КД")); },
            "the posting said", 15000))
            << answers->join(u'|').toStdString();
        EXPECT_TRUE(answers->join(u'|').contains(QStringLiteral("chosen#0"))) << answers->join(u'|').toStdString();
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchCrMemo>() == nullptr; },
                                         "the memo's card closed", 15000));
        // Said once, as a credit memo.
        QStringList said;
        for (const QString &text : *answers)
            if (text.contains(QStringLiteral("под №")) || text.contains(QStringLiteral("под номер"))) said << text;
        EXPECT_EQ(said.size(), 1) << answers->join(u'|').toStdString();
        EXPECT_TRUE(said.value(0).startsWith(QStringLiteral("Кредитното известие за покупка е осчетоводено под № КД")))
            << answers->join(u'|').toStdString();
        answers.reset();

        // Opened again: nothing left to pay, the payment off.
        list->acRefresh->Execute();
        card = openCard(list);
        ASSERT_NE(card, nullptr);
        leftAfterMemo = card->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat();
        card->CustomUpdateActionState();
        paymentAfterMemo = card->acGeneratePayment->Enabled();
        EXPECT_TRUE(re::Click(card->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostedPurchInvoice>() == nullptr; },
                                         "the card closed by its button", 15000));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(rateShown, QStringLiteral("1"));
    EXPECT_TRUE(rateReadOnly);
    EXPECT_TRUE(protocolSaid.contains(QStringLiteral("usp_CreatePurchaseProtocol")))
        << "[" << protocolSaid.toStdString() << "]";
    // The refusal names the invoice by its number, not its internal id.
    EXPECT_TRUE(protocolSaid.contains(
        QStringLiteral("фактура ") +
        stored(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice))))
        << "[" << protocolSaid.toStdString() << "]";
    EXPECT_TRUE(cardStayed);
    EXPECT_TRUE(cardClosedForMemo);
    EXPECT_EQ(memoApplies, invoice);
    // The memo shows its vendor's ЕИК and VAT number and the corrected invoice's number, not its id.
    EXPECT_EQ(memoShown,
              stored(QStringLiteral("SELECT c.BULSTAT || '|' || c.VATRegistrationNo || '|' || i.DocumentNo "
                                    "FROM D_PurchInvoiceHeader i JOIN N_Contragent c ON c.Id = i.Contragent_Id "
                                    "WHERE i.Id = '%1'")
                         .arg(invoice)));
    EXPECT_EQ(memoVendor, vendor);
    EXPECT_EQ(memoLines, invoiceLines);
    EXPECT_GT(memoLines, 0);
    EXPECT_TRUE(cardClosedForPayment);
    EXPECT_EQ(lineApplies, invoice);
    EXPECT_EQ(lineAccount, vendorCode);
    EXPECT_EQ(lineKind, 2);
    EXPECT_EQ(linePosting, 1);
    EXPECT_GT(left, 0);
    EXPECT_DOUBLE_EQ(lineAmount, left);
    // Before the memo what is left is the invoice's whole total; the memo, applied, takes it all.
    EXPECT_EQ(QString::number(left, 'f', 2),
              stored(QStringLiteral("SELECT printf('%.2f', TotalVAT_LCY) FROM D_PurchInvoiceHeader WHERE Id = '%1'")
                         .arg(invoice)));
    EXPECT_DOUBLE_EQ(leftAfterMemo, 0.0);
    EXPECT_FALSE(paymentAfterMemo);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchCrMemoHeader WHERE AppliesToDoc_Id = '%1' AND "
                                    "Applied = 1")
                         .arg(invoice)),
              "1");
    EXPECT_EQ(faults(), before);
}

// A vendor's invoice downloaded into a purchase invoice from its document menu.
TEST_F(QtPurchInvoiceMenuTest, TheInvoiceDownloadsAVendorsInvoiceAllOrNone)
{
    TLocalHttpService vendor;
    ASSERT_TRUE(vendor.IsListening());
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
                            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    const QByteArray data = " xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\"";
    auto answer = [&vendor](const QByteArray &body) {
        vendor.SetAnswer("/api", {200, "OK", {{"Content-Type", "text/xml; charset=utf-8"}}, body});
    };
    const QByteArray list = head +
        "<GetInvoiceListResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceListResult>0"
        "</GetInvoiceListResult><invoices><Invoice" +
        data +
        "><Currency_Id>BGN</Currency_Id><DocumentDate>2024-07-09T00:00:00</DocumentDate><DocumentNo>0000000777"
        "</DocumentNo><Id>I-777</Id><TotalVAT>361.2</TotalVAT><TotalValue>301</TotalValue></Invoice></invoices>"
        "<totalInvoices>1</totalInvoices><errMsg/></GetInvoiceListResponse></s:Body></s:Envelope>";
    auto lines = [&](const char *result, const QByteArray &items, const char *why) {
        return head + "<GetInvoiceLinesResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceLinesResult>" +
            result + "</GetInvoiceLinesResult><invoiceLines>" + items + "</invoiceLines><errMsg>" + why +
            "</errMsg></GetInvoiceLinesResponse></s:Body></s:Envelope>";
    };
    execute(QStringLiteral("UPDATE N_PartnerConnectionList SET URLAddress = '%1', ValidUntil = NULL WHERE Comp_Id = "
                           "'1' AND Contragent_Id = '2' AND BusinessGroup_Id = '1'")
                .arg(vendor.Url(QStringLiteral("/api"))));
    const QString stock =
        QStringLiteral("SELECT (SELECT group_concat(printf('%s/%g', Code, Quantity), ' ') FROM (SELECT * "
                       "FROM D_PurchaseLine WHERE Master_Id = 'PD-1-0001' ORDER BY Line_No)) || '|' || ifnull((SELECT "
                       "VendorInvoiceNo FROM D_PurchHeader WHERE Id = 'PD-1-0001'), '')");
    const QString before = stored(stock);
    QString refused, afterRefusal, downloaded;
    int listed = -1;
    const bool ran = runClient([&] {
        auto *invoices = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
        ASSERT_NE(invoices, nullptr);
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::Click(invoices->dbgMaster));
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(invoices, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchase *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPurchase>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        const int had = card->cdsDetail->RecordCount();
        // "Документ" - "Изтегляне на документ": the vendor's documents; the chosen one's lines by "Ok".
        auto choose = [&](const QByteArray &answerOfLines) {
            answer(list);
            bool item = false;
            Menu::whenMenu(QStringLiteral("Изтегляне на документ"), &item);
            EXPECT_TRUE(re::Click(card->btnDocument));
            TfBaseEdit *docs = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&docs] {
                    for (int i = 0; i < ::Screen()->FormCount(); ++i)
                        if (auto *f = dynamic_cast<TfBaseEdit *>(::Screen()->Forms(i));
                            f && f->ClassName() == QLatin1String("TfSelectDocFromVendor") && re::IsWindowShown(f))
                            docs = f;
                    return docs != nullptr;
                },
                "the vendor's documents shown", 30000));
            EXPECT_TRUE(item);
            if (!docs) return;
            listed = docs->cdsMaster->RecordCount();
            answer(answerOfLines);
            EXPECT_TRUE(re::Click(docs->btnOk));
        };
        // The vendor refuses the lines: said, the card's lines as they were.
        Menu::answer(QMessageBox::Ok, &refused);
        choose(lines("1", QByteArray(), "Документът е анулиран"));
        EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the refusal said", 30000));
        re::RunEventLoop(200);
        afterRefusal = QString::number(card->cdsDetail->RecordCount() - had);
        // Chosen again, its 41 bags: 40 against the vendor's open order line, one free; an invoice's lines name no
        // order line.
        choose(lines("0",
                     "<InvoiceLine" + data +
                         "><Code>A-1001</Code><Description>Цимент</Description><LineDiscount>0</LineDiscount>"
                         "<Quantity>41</Quantity><SinglePriceWithoutVAT>7.35</SinglePriceWithoutVAT><Type>0</Type>"
                         "</InvoiceLine>",
                     ""));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return card->cdsDetail->RecordCount() > had; },
                                         "the vendor's lines in the invoice", 30000));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_invoice_downloaded"));
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchase>() == nullptr; },
                                         "the invoice saved and closed", 30000));
        EXPECT_TRUE(Menu::closeByEsc(invoices));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("Документът е анулиран"))) << refused.toStdString();
    EXPECT_EQ(afterRefusal, QStringLiteral("0"));
    EXPECT_EQ(stored(stock), before.section(u'|', 0, 0) + QStringLiteral(" A-1001/40 A-1001/1|0000000777"))
        << before.toStdString();
}

// The vendor's own service (the spyne stand-in of base/exchange/tests/b2b_standin.py, which validates every
// envelope against its schema): its invoices of the month listed with its banner, the chosen one's lines in the card.
class TVendorServiceStandIn {
public:
    TVendorServiceStandIn()
    {
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(CORVAN_SOURCE_DIR "/base/exchange/tests/b2b_standin.py"), QStringLiteral("corvan")});
        if (!m_process.waitForStarted(10000)) return;
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    ~TVendorServiceStandIn()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/CorvanAPI.svc/CorvanAPI").arg(m_port); }
    quint16 Port() const { return m_port; }
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

TEST_F(QtPurchInvoiceMenuTest, TheInvoiceTakesAnInvoiceOfTheVendorsOwnService)
{
    TVendorServiceStandIn vendor;
    ASSERT_NE(vendor.Port(), 0) << vendor.Errors().toStdString();
    execute(QStringLiteral("UPDATE N_PartnerConnectionList SET URLAddress = '%1', Password = 's3cret<&>', ValidUntil = "
                           "NULL WHERE Comp_Id = '1' AND Contragent_Id = '2' AND BusinessGroup_Id = '1'")
                .arg(vendor.Url()));
    const QString lines = QStringLiteral(
        "SELECT ifnull((SELECT printf('%g', sum(Quantity)) FROM D_PurchaseLine WHERE Master_Id = 'PD-1-0001' AND Code "
        "= "
        "'A-1001'), 0) || '|' || ifnull((SELECT VendorInvoiceNo FROM D_PurchHeader WHERE Id = 'PD-1-0001'), '')");
    const QString before = stored(lines);
    int listed = -1;
    bool banner = false, otherBanners = true;
    const bool ran = runClient([&] {
        auto *invoices = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
        ASSERT_NE(invoices, nullptr);
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::Click(invoices->dbgMaster));
        ASSERT_TRUE(invoices->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(invoices, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchase *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPurchase>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        const int had = card->cdsDetail->RecordCount();
        bool item = false;
        Menu::whenMenu(QStringLiteral("Изтегляне на документ"), &item);
        EXPECT_TRUE(re::Click(card->btnDocument));
        TfBaseEditGrid *docs = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&docs] {
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBaseEditGrid *>(::Screen()->Forms(i));
                        f && f->ClassName() == QLatin1String("TfSelectDocFromVendor") && re::IsWindowShown(f))
                        docs = f;
                return docs != nullptr && docs->cdsMaster->RecordCount() > 0;
            },
            "the vendor's invoices listed", 30000))
            << vendor.Errors().toStdString();
        EXPECT_TRUE(item);
        if (!docs) return;
        listed = docs->cdsMaster->RecordCount();
        auto *top = dynamic_cast<TPanel *>(docs->FindComponent(QStringLiteral("pTopBanner")));
        auto *left = dynamic_cast<TPanel *>(docs->FindComponent(QStringLiteral("pLeftBanner")));
        auto *bottom = dynamic_cast<TPanel *>(docs->FindComponent(QStringLiteral("pBottomBanner")));
        banner = top && top->Visible();
        otherBanners = (left && left->Visible()) || (bottom && bottom->Visible());
        QtHelpers::save(TQtUIService::Grab(docs), QStringLiteral("purchase_vendor_service_invoices"));
        // The month's second invoice chosen by a click on its number, then "Ok".
        ASSERT_TRUE(docs->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("0000004790")), {}));
        const int row = docs->cdsMaster->RecNo() - 1;
        QWidget *w = TQtUIService::WidgetOf(docs->dbgMaster);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const int col = docs->dbgMaster->ColumnIndex(QStringLiteral("DocumentNo"));
        ASSERT_GE(col, 0);
        docs->cdsMaster->First();
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(row, col)));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [docs] {
                return docs->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString() ==
                    QLatin1String("0000004790");
            },
            "the clicked invoice current"));
        EXPECT_TRUE(re::Click(docs->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return card->cdsDetail->RecordCount() > had; },
                                         "the vendor's lines in the invoice", 30000))
            << vendor.Errors().toStdString();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_invoice_from_vendor_service"));
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchase>() == nullptr; },
                                         "the invoice saved and closed", 30000));
        EXPECT_TRUE(Menu::closeByEsc(invoices));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(banner);
    EXPECT_FALSE(otherBanners);
    // The ten bags of the vendor's invoice added to the card's own hundred; the vendor's number is the chosen one's.
    EXPECT_EQ(stored(lines),
              QString::number(before.section(u'|', 0, 0).toDouble() + 10) + QStringLiteral("|0000004790"))
        << before.toStdString();
}

// The item charge assignment shown now (the sales package's screen, known here by its class name), or nullptr.
static TfBaseEdit *shownChargeGrid()
{
    for (int i = 0; i < ::Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBaseEdit *>(::Screen()->Forms(i));
            f && f->ClassName() == QLatin1String("TfEdItemChargeAssigment") && re::IsWindowShown(f))
            return f;
    return nullptr;
}

// Its "Функции" button.
static TAdvGlowButton *functionsOf(TfBaseEdit *grid)
{
    return grid ? dynamic_cast<TAdvGlowButton *>(grid->FindComponent(QStringLiteral("btnFunc"))) : nullptr;
}

// An invoice of two goods lines and a transport charge of 12.00: the card's line menu "Разпределение на доп. разходи"
// on the charge line opens the assignment over the invoice's goods, "Функции" - "Начин на разпределение на доп. р-ди"
// by amount spreads it 8.82 : 3.18 (73.50 : 26.50), "Ok" keeps it, and "Осчетов..." - "Осчетоводи" posts the shares
// into the goods' cost as value entries of the invoice. Before that, "Документ" - "Генериране на протокол" says the
// company has no copy template from the invoice to the protocol, and the card stays.
TEST_F(QtPurchInvoiceMenuTest, TheCardsItemChargeIsSpreadAndPostedIntoTheGoodsCost)
{
    execute(QStringLiteral(
        "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, DueDate, "
        "Contragent_Id, VendorInvoiceNo, PayMethod_Id, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, "
        "VATBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, C_User_Id) "
        "VALUES ('PD-1-0951', '1', 2, '1', 'ДП00000951', strftime('%Y%m%d', 'now'), strftime('%Y%m%d', 'now', "
        "'+30 days'), '2', '0000004951', "
        "'БАНКА', 'BGN', 1, 'ВЪТР', 'ВЪТР', 112.00, 22.40, 134.40, 112.00, 22.40, 134.40, 'SYSADMIN');"
        "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, Quantity, "
        "Quantity_Base, QtyPerUnitOfMeasure, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, "
        "VATLedger, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
        "GenProdPostGroup_Id, VATProdPostGroup_Id, Currency_Id) VALUES "
        "('PL-1-0951-1', '1', 'PD-1-0951', 1, 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 10, 1, 7.35, "
        "7.35, 7.35, 73.50, 20, 1, 73.50, 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 'СТОКИ', 'ДДС20', 'BGN'), "
        "('PL-1-0951-2', '1', 'PD-1-0951', 2, 2, 1, 'A-1002', 'Цимент CEM I, чувал', 5, 5, 1, 5.30, 5.30, 5.30, "
        "26.50, 20, 1, 26.50, 26.50, 5.30, 31.80, 26.50, 5.30, 31.80, 'СТОКИ', 'ДДС20', 'BGN'), "
        "('PL-1-0951-3', '1', 'PD-1-0951', 3, 2, 3, 'ТРАНСПОРТ', 'Транспорт', 1, 1, 1, 12, 12, 12, 12, 20, 1, 12, 12, "
        "2.40, 14.40, 12, 2.40, 14.40, 'СТОКИ', 'ДДС20', 'BGN');"));
    const QStringList before = faults();
    QString spread, asked, protocolTold;
    bool chargeClicked = false, wayClicked = false, postClicked = false, protocolClicked = false;
    const bool ran = runClient(
        [&] {
            auto *list = open<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0951")), {}));
            EXPECT_TRUE(re::Click(list->dbgMaster));
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0951")), {}));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdPurchase *card = nullptr;
            QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdPurchase>()) != nullptr && re::IsWindowShown(card); },
                "the card shown");
            ASSERT_NE(card, nullptr);
            card->SetWindowState(wsMaximized);
            re::ProcessPending();
            // "Документ" - "Генериране на протокол": the company has no copy template from the invoice to the
            // protocol, which is said; nothing is created and the card stays.
            {
                Menu::whenMenu(QStringLiteral("Генериране на протокол"), &protocolClicked);
                auto told = std::make_shared<QStringList>();
                answerYes(told);
                EXPECT_TRUE(re::Click(card->btnDocument));
                QtHelpers::waitUntil([told] { return !told->isEmpty(); }, "the protocol's answer");
                re::RunEventLoop(200);
                protocolTold = told->join(u'|');
                EXPECT_EQ(FindOpenScreen<TfEdPurchase>(), card);
            }
            ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PL-1-0951-3")), {}));
            Menu::whenMenu(QStringLiteral("Разпределение на доп. разходи"), &chargeClicked);
            EXPECT_TRUE(re::Click(card->btnLine));
            TfBaseEdit *grid = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&grid] { return (grid = shownChargeGrid()) != nullptr && grid->cdsMaster->RecordCount() == 2; },
                "the assignment over the invoice's two goods lines"));
            ASSERT_NE(grid, nullptr);
            Menu::whenMenu(QStringLiteral("Начин на разпределение на доп. р-ди"), &wayClicked);
            choiceOption = 0;
            auto answers = std::make_shared<QStringList>();
            answerYes(answers);
            EXPECT_TRUE(re::Click(functionsOf(grid)));
            QtHelpers::waitUntil(
                [grid] {
                    return grid->cdsMaster->Locate(QStringLiteral("AppliesToDocLine_Id"),
                                                   Variant(QStringLiteral("PL-1-0951-2")), {}) &&
                        grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat() > 0;
                },
                "the charge spread");
            QStringList amounts;
            for (const char *line : {"PL-1-0951-1", "PL-1-0951-2"})
                if (grid->cdsMaster->Locate(QStringLiteral("AppliesToDocLine_Id"), Variant(QString::fromLatin1(line)),
                                            {}))
                    amounts << QString::number(
                        grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat(), 'f', 2);
            spread = amounts.join(u'|');
            QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("purchase_invoice_charge_spread"));
            EXPECT_TRUE(re::Click(grid->btnOk));
            EXPECT_TRUE(
                QtHelpers::waitUntil([] { return shownChargeGrid() == nullptr; }, "the assignment closed by OK"));
            answers.reset();
            Menu::whenMenu(QStringLiteral("Осчетоводи"), &postClicked);
            auto posting = std::make_shared<QStringList>();
            answerYes(posting);
            EXPECT_TRUE(re::Click(card->btnPost));
            QtHelpers::waitUntil(
                [this] {
                    return stored(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = "
                                                 "'PD-1-0951'")) == QLatin1String("1");
                },
                "the invoice posted", 30000);
            QtHelpers::waitUntil([posting] { return posting->join(u'|').contains(QStringLiteral("под номер")); },
                                 "the posted number said", 30000);
            asked = posting->join(u'|');
            posting.reset();
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(protocolClicked);
    EXPECT_TRUE(protocolTold.contains(QStringLiteral("шаблон за копиране"))) << protocolTold.toStdString();
    EXPECT_TRUE(chargeClicked);
    EXPECT_TRUE(wayClicked);
    EXPECT_TRUE(postClicked);
    EXPECT_EQ(spread, QStringLiteral("8.82|3.18"));
    EXPECT_TRUE(asked.contains(QStringLiteral("под номер"))) << asked.toStdString();
    const QString invoice =
        stored(QStringLiteral("SELECT Id FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-1-0951'"));
    ASSERT_FALSE(invoice.isEmpty());
    // The goods at their price, then the charge's shares on the same item entries: the goods' cost takes it.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(v.Item_Id || ':' || printf('%.2f', v.CostAmount) || ':' || "
                                    "(e.Document_Id = '%1'), '|') FROM (SELECT * FROM G_ValueEntry WHERE Document_Id "
                                    "= '%1' ORDER BY Id) v JOIN G_LItemEntry e ON e.Id = v.ItemEntry_Id")
                         .arg(invoice)),
              QStringLiteral("A-1001:73.50:1|A-1002:26.50:1|A-1001:8.82:1|A-1002:3.18:1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(v.CostAmount)) FROM G_ValueEntry v JOIN G_LItemEntry e "
                                    "ON e.Id = v.ItemEntry_Id WHERE e.Document_Id = '%1' AND e.Item_Id = 'A-1001'")
                         .arg(invoice)),
              QStringLiteral("82.32"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostItemChargeAssigment WHERE PostedDocument_Id = '%1'")
                         .arg(invoice)),
              QStringLiteral("2"));
    EXPECT_EQ(faults(), before);
}

// The assignment opened from the menu lists the shares of every charge line of the company: the spread of the
// current row's charge (the waiting buffer's 30.00 over its two shares, by amount 250 : 750) changes only that
// line's shares, never the credit memo's share of its own charge listed beside them.
TEST_F(QtPurchInvoiceMenuTest, TheChargeGridFromTheMenuSpreadsOnlyTheCurrentChargeLine)
{
    execute(QStringLiteral(
        "INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, AppliesToDoc_Id, "
        "AppliesToDocType, AppliesToDocLine_Id, Contragent_Id, EntryType, ItemCharge_Id, Item_Id, Description, Amount, "
        "Quantity, UnitCost, QtyToAssign, AmountToAssign) VALUES ('ICA-PB-1-0003-B', '1', 0, 'PB-1-0003', "
        "'PBL-1-0003-2', 'PB-1-0003', 1, 'PBL-1-0003-1', '5', 0, 'ТРАНСПОРТ', 'A-1003', 'Лепило за плочки С1Т, 25 кг', "
        "750.00, 75, 30.00, 0, 0);"));
    const QString memoBefore = stored(QStringLiteral(
        "SELECT printf('%.5f', QtyToAssign) || '/' || printf('%.2f', AmountToAssign) FROM D_ItemChargeAssignment "
        "WHERE Id = 'ICA-1-0001'"));
    int listed = -1;
    QString shown;
    bool clicked = false;
    const bool ran = runClient(
        [&] {
            open<TfBaseEdit>(5, QStringLiteral("Разпределение на допълнителни разходи"));
            TfBaseEdit *grid = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil([&grid] { return (grid = shownChargeGrid()) != nullptr; },
                                             "the assignment shown from the menu"));
            ASSERT_NE(grid, nullptr);
            ASSERT_NE(functionsOf(grid), nullptr);
            re::ProcessPending();
            listed = grid->cdsMaster->RecordCount();
            ASSERT_TRUE(grid->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ICA-PB-1-0003")), {}));
            Menu::whenMenu(QStringLiteral("Начин на разпределение на доп. р-ди"), &clicked);
            choiceOption = 0;
            auto answers = std::make_shared<QStringList>();
            answerYes(answers);
            EXPECT_TRUE(re::Click(functionsOf(grid)));
            QtHelpers::waitUntil(
                [grid] {
                    return grid->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ICA-PB-1-0003-B")),
                                                   {}) &&
                        grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat() > 0;
                },
                "the buffer's charge spread");
            QStringList rows;
            for (const char *id : {"ICA-PB-1-0003", "ICA-PB-1-0003-B", "ICA-1-0001"})
                if (grid->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}))
                    rows << QString::number(grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat(),
                                            'f', 2);
            shown = rows.join(u'|');
            QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("purchase_charge_grid_menu_spread"));
            EXPECT_TRUE(re::Click(grid->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return shownChargeGrid() == nullptr; }, "the grid closed by OK"));
            answers.reset();
        },
        "SYSADMIN", "admin");
    EXPECT_TRUE(ran);
    EXPECT_TRUE(clicked);
    EXPECT_GE(listed, 3);
    EXPECT_EQ(shown, QStringLiteral("7.50|22.50|5.00"));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || ':' || printf('%.2f', AmountToAssign), '|') FROM "
                                    "(SELECT * FROM D_ItemChargeAssignment WHERE Document_Id = 'PB-1-0003' ORDER BY "
                                    "Id)")),
              QStringLiteral("ICA-PB-1-0003:7.50|ICA-PB-1-0003-B:22.50"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.5f', QtyToAssign) || '/' || printf('%.2f', AmountToAssign) FROM "
                                    "D_ItemChargeAssignment WHERE Id = 'ICA-1-0001'")),
              memoBefore);
}

}   // namespace QtPurchInvoiceMenuTestUnit
