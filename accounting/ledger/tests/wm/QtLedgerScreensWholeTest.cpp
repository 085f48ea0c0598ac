// The ledger's and the payments' screens in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, each opened by a click on its node of the main window's
// accounting tree with the main window at 1280x800 and at 800x600, as the administrator and as a user of the sales
// group where that group may open the screen: every caption of a label, a button, a check box, a radio button and a
// group box and every title of a grid's column shows whole on every page of the screen, a card's buttons show whole
// without the window scrolling, and the screen closes by Esc. The open entries a customer's payment line generates
// from in the cash receipts are looked at the same way: the line started by Ins, "Функции" → "Генерира плащания",
// the entries marked through their "Функции" and the penalties computed by "Изчисли" up to today; the entries close
// by their button. Pictures of each page go to <build>/screenshots.
// Driven further at 1280x800 as the administrator, each step read back from the server's database: a vendor's entry
// marked in its open entries and handed back to the payments of invoices, saved there; the penalties of the demo
// customer generated from its open entries and only created through the options dialog; a fixed-asset payment line
// posted by F6; a line of the payments of invoices started by Ins, saved as a template and loaded back into a new
// line; a new funds transfer filled in its card, saved, and dispatched from the card opened again; the sales
// ledger of the demo month generated and exported under its progress window. No window a step
// shows, its questions and messages included, shows a cut caption.
#include "base/forms/Base.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/uBrTemplateList.h"
#include "base/forms/uSelectOptions.h"
#include "base/office/uEdGeneratePayments.h"
#include "base/office/uPaymentJournal.h"
#include "accounting/funds/uFundsTransfer.h"
#include "accounting/vat/uEdVATLedgers.h"
#include "base/exchange/uImportProgress.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

namespace QtLedgerScreensWholeTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

struct Kit : QtTest {
    using QtTest::waitFocus;
};

// Answers the modal windows a step shows while it runs: a question by Yes, a message by its OK, the options dialog
// by a click on the radio button of the option and on its OK; keeps each message's text and the cut captions of each
// window it answers.
struct ModalAnswers {
    explicit ModalAnswers(const QString &option) : option(option)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(50);
    }
    ~ModalAnswers() { timer.stop(); }
    void look();
    QString option;
    QStringList texts, cut;
    int choices = 0;
    QList<QPointer<QWidget>> seen;
    QTimer timer;
};

}   // namespace

namespace {

// The captions and column titles of the window's visible controls that their control shows cut (the text wider than
// its room).
QStringList cutCaptions(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        if (auto *view = qobject_cast<QTableView *>(w)) {
            QHeaderView *header = view->horizontalHeader();
            if (!header || !header->isVisibleTo(window) || !view->model()) continue;
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (view->isColumnHidden(c) || header->sectionSize(c) <= 0) continue;
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
                const int need = header->fontMetrics().horizontalAdvance(title) + margin;
                if (!title.isEmpty() && need > header->sectionSize(c))
                    out << QStringLiteral("column %1 (%2 > %3 px)").arg(title).arg(need).arg(header->sectionSize(c));
            }
            continue;
        }
        QString text;
        int room = w->width();
        const QStyle *style = w->style();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
            // A caption the screen cut to its room ends in "..." and keeps the whole caption as its hint.
            if (l->text().endsWith(QLatin1String("...")) && !l->toolTip().isEmpty() && l->toolTip() != l->text()) {
                out << QStringLiteral("%1 (cut to %2)").arg(l->toolTip(), l->text());
                continue;
            }
            text = l->text();
            room = l->contentsRect().width();
        } else if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w)) {
            text = static_cast<QAbstractButton *>(w)->text();
            room = w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            text = b->text();
            room = w->width() - 4;
            if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            text = g->title();
            room = w->width() - 8;
        }
        text.remove(u'&');
        if (text.trimmed().isEmpty()) continue;
        // A caption of several lines needs the room of its widest line.
        int need = 0;
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            need = qMax(need, w->fontMetrics().horizontalAdvance(line));
        if (need > room) out << QStringLiteral("%1 (%2 > %3 px)").arg(text).arg(need).arg(room);
    }
    return out;
}

// A new line of the journal started by Ins for the contragent (a customer's with its balance account type 1), then
// "Функции" → "Генерира плащания": the open entries window once it shows its rows, or nullptr (the failure said).
TfEdGeneratePayments *openEntriesOfNewLine(TfPaymentJournal *journal, bool customer, const QString &contragent)
{
    if (!re::Click(journal->dbgMaster) || !re::PressKey(journal, Qt::Key_Insert)) {
        ADD_FAILURE() << "the journal's grid took no Ins";
        return nullptr;
    }
    if (!QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"))
        return nullptr;
    if (customer) journal->cdsMaster->FieldByName(QStringLiteral("Bal_AccountType"))->SetAsInteger(1);
    journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(contragent);
    static bool chosen = false;   // outlives the call: the menu is answered while the window opens
    chosen = false;
    Menu::whenMenu(QStringLiteral("Генерира плащания"), &chosen);
    if (!re::Click(journal->btnFunctions)) {
        ADD_FAILURE() << "\"Функции\" not clicked";
        return nullptr;
    }
    TfEdGeneratePayments *entries = nullptr;
    if (!QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active();
            },
            "the open entries"))
        return nullptr;
    return entries;
}

void ModalAnswers::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || seen.contains(QPointer<QWidget>(modal))) return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen << box;
        texts << box->text();
        cut << cutCaptions(box);
        QAbstractButton *b = box->button(QMessageBox::Yes);
        if (!b) b = box->button(QMessageBox::Ok);
        for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
            if (!b && box->buttonRole(x) == QMessageBox::AcceptRole) b = x;
        if (!b || !re::ClickWidget(b)) box->reject();
        return;
    }
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
        auto *choice = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
        if (!choice || re::WindowOf(choice) != modal) continue;
        // Looked at again once the window manager shows it (a click before lands nowhere).
        if (!re::IsWindowShown(choice)) return;
        re::RunEventLoop(50);
        seen << modal;
        ++choices;
        cut << cutCaptions(modal);
        // A radio button takes a click on its circle or its caption (not on the room beyond them).
        for (QRadioButton *r : modal->findChildren<QRadioButton *>())
            if (r->text().remove(u'&') == option) re::ClickWidget(r, QPoint(r->height() / 2, r->height() / 2));
        QtHelpers::waitUntil(
            [choice, this] { return choice->rgOptions->Items()->IndexOf(option) == choice->rgOptions->ItemIndex(); },
            "the option chosen");
        texts << QStringLiteral("choice#") + QString::number(choice->rgOptions->ItemIndex());
        re::Click(choice->btnOk);
        return;
    }
}

}   // namespace

class QtLedgerScreensWholeTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("ledger-screens-whole-wm")); }
    // Opens the node's screen, looks at each page of its tab widgets, and closes it by Esc.
    static void checkWhole(const QString &node, const QString &size)
    {
        SCOPED_TRACE(node.toStdString() + " at " + size.toStdString());
        TfBase *screen = Menu::openFromMenu<TfBase>(node);
        ASSERT_NE(screen, nullptr);
        re::RunEventLoop(200);
        QWidget *window = re::WindowOf(screen);
        ASSERT_NE(window, nullptr);
        QStringList cut = cutCaptions(window);
        int picture = 0;
        static int opened = 0;
        const QString name = QStringLiteral("ledger_%1_%2_%3_").arg(size).arg(++opened).arg(screen->ClassName());
        QtHelpers::save(TQtUIService::Grab(fMain), name + QString::number(picture++));
        // Every page of every page control (a tab bar over its pages) chosen by a click on its tab.
        for (QTabBar *bar : window->findChildren<QTabBar *>()) {
            if (!bar->isVisibleTo(window)) continue;
            const int was = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (i == was || !bar->isTabEnabled(i) || !bar->isTabVisible(i)) continue;
                for (QWidget *up = bar->parentWidget(); up; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(bar, 0, 0);
                re::ProcessPending();
                EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                EXPECT_TRUE(QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown"));
                re::RunEventLoop(100);
                cut << cutCaptions(window);
                QtHelpers::save(TQtUIService::Grab(fMain), name + QString::number(picture++));
            }
        }
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        // A card's or a journal's buttons show whole without the window scrolling.
        if (auto *edit = dynamic_cast<TfBaseEdit *>(screen); edit && edit->pMainHolder && edit->pMainHolder->Visible())
            for (int i = 0; i < edit->pMainHolder->ControlCount(); ++i) {
                TControl *b = edit->pMainHolder->Controls(i);
                QWidget *w = TQtUIService::WidgetOf(b);
                if (!b->Visible() || !w) continue;
                EXPECT_TRUE(!w->visibleRegion().isEmpty() && w->visibleRegion().boundingRect() == w->rect())
                    << "the button " << b->Name().toStdString() << " out of view";
            }
        EXPECT_TRUE(Menu::closeByEsc(screen));
    }
    // The journal of the node, a line of the contragent started by Ins and its open entries generated from it; each
    // looked at as checkWhole does. The customers' entries (a customer line) have the penalty controls: all marked,
    // "Изчисли" sums the penalties of the overdue ones. The screens close by Esc and the line is dropped.
    static void checkOpenEntries(const QString &node, bool customer, const QString &contragent, const QString &size)
    {
        SCOPED_TRACE(node.toStdString() + " entries at " + size.toStdString());
        auto *journal = Menu::openFromMenu<TfPaymentJournal>(node);
        ASSERT_NE(journal, nullptr);
        TfEdGeneratePayments *entries = openEntriesOfNewLine(journal, customer, contragent);
        ASSERT_NE(entries, nullptr);
        EXPECT_GT(entries->cdsMaster->RecordCount(), 0);
        re::RunEventLoop(200);
        QWidget *window = re::WindowOf(entries);
        ASSERT_NE(window, nullptr);
        QStringList cut = cutCaptions(window);
        // Every control of the filter page in view, none under another.
        for (TControl *c : {static_cast<TControl *>(entries->cbxPayType), static_cast<TControl *>(entries->btnMarks),
                            static_cast<TControl *>(entries->edtTotalSelectedRemaining)}) {
            QWidget *w = TQtUIService::WidgetOf(c);
            EXPECT_TRUE(w && w->isVisible() && !w->visibleRegion().isEmpty() &&
                        w->visibleRegion().boundingRect() == w->rect())
                << c->Name().toStdString() << " out of view";
        }
        EXPECT_EQ(entries->btnCalculatePenalty->Visible(), customer);
        EXPECT_EQ(entries->btnGenPenalty->Visible(), customer);
        if (customer) {
            for (TControl *c :
                 {static_cast<TControl *>(entries->btnCalculatePenalty),
                  static_cast<TControl *>(entries->btnGenPenalty), static_cast<TControl *>(entries->edPenaltySum)}) {
                QWidget *w = TQtUIService::WidgetOf(c);
                EXPECT_TRUE(w && !w->visibleRegion().isEmpty() && w->visibleRegion().boundingRect() == w->rect())
                    << c->Name().toStdString() << " out of view";
            }
            bool marked = false;
            Menu::whenMenu(QStringLiteral("Маркирай всички"), &marked);
            EXPECT_TRUE(re::Click(entries->btnMarks));
            EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
            EXPECT_TRUE(re::Click(entries->btnCalculatePenalty));
            EXPECT_TRUE(QtHelpers::waitUntil([entries] { return entries->edPenaltySum->Text().toDouble() > 0; },
                                             "the penalties summed"))
                << entries->edPenaltySum->Text().toStdString();
            cut << cutCaptions(window);
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("ledger_%1_entries_%2").arg(size).arg(customer));
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        // Closed by its button after a computation (Esc would first leave the row the computation edits), by Esc
        // otherwise.
        if (customer)
            EXPECT_TRUE(Menu::closeByButton(entries));
        else
            EXPECT_TRUE(Menu::closeByEsc(entries));
        if (journal->cdsMaster->State() != dsBrowse) journal->cdsMaster->Cancel();
        journal->cdsMaster->CancelUpdates();
        EXPECT_TRUE(Menu::closeByEsc(journal));
    }
    static void atBothSizes(const QStringList &nodes)
    {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const QString &node : nodes) checkWhole(node, s);
            checkOpenEntries(QStringLiteral("Парични постъпления"), true, QStringLiteral("G1-0001"), s);
        }
    }
};

TEST_F(QtLedgerScreensWholeTest, EveryCaptionAndColumnTitleShowsWholeForTheAdministrator)
{
    const bool ran = runClientAs(
        "SYSADMIN", "admin",
        [] {
            atBothSizes({QStringLiteral("Сметкоплан"),
                         QStringLiteral("Счетоводна сметка"),
                         QStringLiteral("Счетоводни записи"),
                         QStringLiteral("Нива на аналитичност"),
                         QStringLiteral("Глобални измерения"),
                         QStringLiteral("Глобално измерение"),
                         QStringLiteral("Трансфер на парични средства"),
                         QStringLiteral("Осчетоводени трансфери"),
                         QStringLiteral("Общи бизнес счетоводни групи"),
                         QStringLiteral("ДДС бизнес счетоводни групи"),
                         QStringLiteral("Обща настройка за осчетоводяване"),
                         QStringLiteral("ДДС настройка за осчетоводяване"),
                         QStringLiteral("Счетоводни настройки"),
                         QStringLiteral("Автоматични осчетоводявания"),
                         QStringLiteral("Счетоводен журнал"),
                         QStringLiteral("Плащания фактури"),
                         QStringLiteral("Парични постъпления"),
                         QStringLiteral("Осчетоводени плащания фактури"),
                         QStringLiteral("Интрастат - изпращания"),
                         QStringLiteral("Интрастат - пристигания")});
        },
        QSize());   // the main window as it opens
    EXPECT_TRUE(ran);
}

TEST_F(QtLedgerScreensWholeTest, EveryCaptionAndColumnTitleShowsWholeForTheSalesGroup)
{
    const bool ran = runClientAs(
        "DEMO", "demo",
        [] {
            atBothSizes({QStringLiteral("Плащания фактури"), QStringLiteral("Парични постъпления")});
        },
        QSize());   // the main window as it opens
    EXPECT_TRUE(ran);
}

// "Плащания фактури" at 1280x800 as the administrator: a line of a vendor with open entries started by Ins,
// "Функции" → "Генерира плащания" opens the vendor's open entries (982); one entry marked and handed back by
// "Избор", the line pays it; saved by the journal's OK, the batch holds the line in the server's database. No window
// shows a cut caption.
TEST_F(QtLedgerScreensWholeTest, AVendorsMarkedEntryIsHandedBackToThePaymentJournalAndSaved)
{
    exec(QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                        "DocumentNo, DocumentType, Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES "
                        "('1', '1', '6', 'PI-W-1', 'PI-W-1', 1, 0, '20240601', '20240701', -120.00, 1), "
                        "('1', '1', '6', 'PI-W-2', 'PI-W-2', 1, 0, '20240602', '20240702', -80.00, 1)"));
    const QString saved = QStringLiteral("SELECT group_concat(AppliesToDoc_Id || ':' || printf('%.2f', Amount_LCY), "
                                         "' ') FROM G_LJournalLine WHERE Comp_Id = '1' AND JournalBatch_Id = 'ПЛАЩ' "
                                         "AND Contragent_Id = '6'");
    EXPECT_EQ(stored(saved), "");
    QStringList cut, texts;
    const bool ran = runClient([&cut, &texts] {
        auto *journal = Menu::openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        ASSERT_NE(journal, nullptr);
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(journal));
        TfEdGeneratePayments *entries = openEntriesOfNewLine(journal, false, QStringLiteral("6"));
        ASSERT_NE(entries, nullptr);
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(entries));
        TDataSet *m = entries->cdsMaster;
        ASSERT_TRUE(m->Locate(QStringLiteral("Document_Id"), Variant(QStringLiteral("PI-W-2")), {}));
        // Marked in its row, the row left in edit as a tick in the grid leaves it.
        m->Edit();
        m->FieldByName(QStringLiteral("Marked"))->SetAsInteger(1);
        EXPECT_EQ(entries->FMarkCount, 1);
        EXPECT_TRUE(re::Click(entries->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGeneratePayments>() == nullptr; }, "taken"));
        EXPECT_TRUE(
            journal->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("PI-W-2")), {}));
        EXPECT_FALSE(
            journal->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("PI-W-1")), {}));
        cut << cutCaptions(re::WindowOf(journal));
        ModalAnswers answers{QString()};
        EXPECT_TRUE(re::Click(journal->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfPaymentJournal>() == nullptr; },
                                         "saved and closed", 15000));
        texts = answers.texts;
        cut << answers.cut;
    });
    EXPECT_TRUE(ran);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(stored(saved), "PI-W-2:80.00") << texts.join(u'|').toStdString();
}

// The cash receipts at 1280x800 as the administrator: a line of the demo customer with a daily penalty rate, its open
// entries (980) all marked, "Изчисли" sums the penalties, "Генерирай" asks, its options dialog is answered
// "Само създаване" by a click: the penalty documents are written and not posted, and their numbers are told.
TEST_F(QtLedgerScreensWholeTest, ThePenaltiesGeneratedOnlyCreatedAreWrittenUnposted)
{
    const QString documents = QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Comp_Id = '1'");
    const QString invoices = QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE Comp_Id = '1'");
    const QString before = stored(documents), invoicesBefore = stored(invoices);
    QStringList cut, texts;
    int choices = 0;
    const bool ran = runClient([&cut, &texts, &choices] {
        auto *journal = Menu::openFromMenu<TfPaymentJournal>(QStringLiteral("Парични постъпления"));
        ASSERT_NE(journal, nullptr);
        TfEdGeneratePayments *entries = openEntriesOfNewLine(journal, true, QStringLiteral("G1-0001"));
        ASSERT_NE(entries, nullptr);
        bool marked = false;
        Menu::whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(entries->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
        EXPECT_TRUE(re::Click(entries->btnCalculatePenalty));
        EXPECT_TRUE(QtHelpers::waitUntil([entries] { return entries->edPenaltySum->Text().toDouble() > 0; },
                                         "the penalties summed"));
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(entries));
        {
            ModalAnswers answers(QStringLiteral("Само създаване"));
            EXPECT_TRUE(re::Click(entries->btnGenPenalty));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&answers] {
                    return !answers.texts.isEmpty() &&
                        answers.texts.last().startsWith(QStringLiteral("Създадени документи"));
                },
                "the created documents told", 15000))
                << answers.texts.join(u'|').toStdString();
            re::RunEventLoop(200);
            texts = answers.texts;
            cut << answers.cut;
            choices = answers.choices;
        }
        EXPECT_TRUE(Menu::closeByButton(entries));
        if (journal->cdsMaster->State() != dsBrowse) journal->cdsMaster->Cancel();
        journal->cdsMaster->CancelUpdates();
        EXPECT_TRUE(Menu::closeByEsc(journal));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("choice#1"))) << texts.join(u'|').toStdString();
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    const int made = stored(documents).toInt() - before.toInt();
    EXPECT_GT(made, 0) << texts.join(u'|').toStdString();
    // Only created: the documents of the customer stay unposted (a posted one leaves for the invoices), each named in
    // the message.
    EXPECT_EQ(stored(invoices), invoicesBefore);
    const QList<QStringList> created =
        rows(QStringLiteral("SELECT DocumentNo, Contragent_Id FROM D_SaleHeader WHERE Comp_Id = '1' ORDER BY rowid "
                            "DESC LIMIT %1")
                 .arg(made));
    for (const QStringList &r : created) {
        EXPECT_EQ(r.value(1), "G1-0001") << r.value(0).toStdString();
        EXPECT_TRUE(texts.join(u'|').contains(r.value(0))) << r.value(0).toStdString();
    }
}

// "Плащания фактури" at 1280x800 as the administrator: a fixed-asset line (kind 4, the demo asset bought, posting
// type 1) paid from the bank, posted by F6 and the question's Yes; the archive keeps the line and the ledger carries
// the asset on its group's acquisition-cost account against the bank's account, balanced.
TEST_F(QtLedgerScreensWholeTest, AFixedAssetPaymentLinePostedByF6GoesToTheBooks)
{
    exec(QStringLiteral(
        "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, AccountType, "
        "Account_Id, Bal_AccountType, Bal_Account_Id, PostingDate, DocumentDate, Currency_Id, CurrencyFactor, Amount, "
        "Amount_LCY, DebitAmount, CreditAmount, Description, PostingGroup_Id, FA_PostingType, DeprBook_Id, "
        "C_User_Id, C_Datetime) VALUES ('W-PAY-FA-1', '1', '1', 'ПЛАЩ', 1, 4, 'ДМА-0001', 3, 'БАНКА', '20241215', "
        "'20241215', NULL, 1, 120, 120, 120, 0, 'Покупка на автомобил', 'ТРАНСП', 1, 'СЧЕТОВОДНА', 'SYSADMIN', "
        "'20241215')"));
    QStringList cut, texts;
    const bool ran = runClient([this, &cut, &texts] {
        auto *journal = Menu::openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        ASSERT_NE(journal, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 1; }, "the line"));
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(journal));
        ModalAnswers answers{QString()};
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_F6));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &answers] {
                return stored(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND "
                                             "AccountType = 4 AND Account_Id = 'ДМА-0001'")) == "1" ||
                    answers.texts.size() > 1;
            },
            "the line posted, or refused", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 0; }, "refreshed"));
        re::RunEventLoop(200);
        texts = answers.texts;
        cut << answers.cut;
        EXPECT_TRUE(Menu::closeByButton(journal));
    });
    EXPECT_TRUE(ran);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND AccountType = 4 "
                                    "AND Account_Id = 'ДМА-0001' AND Bal_Account_Id = 'БАНКА'")),
              "1")
        << texts.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJournalLine WHERE Id = 'W-PAY-FA-1'")), "0");
    const QString entries = QStringLiteral(
        "FROM G_LEntry g JOIN G_LJnlLine_Archive a ON a.Id = g.Document_Id WHERE a.Account_Id = 'ДМА-0001'");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(g.DebitAmount)) || '/' || "
                                    "printf('%.2f', sum(g.CreditAmount)) ") +
                     entries),
              "120.00/120.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(g.DebitAmount)) ") + entries +
                     QStringLiteral(" AND g.GLAccount_Id = '204'")),
              "120.00");
}

// "Плащания фактури" at 1280x800 as the administrator: a line started by Ins in the grid, "Функции" → "Запази, като
// шаблон" (the line saved first when asked) takes the name typed in its dialog and stores the template; a new line
// started by Ins takes it back through "Функции" → "Зареди шаблон" and Enter in the templates' list. Closed by its
// button, both lines are saved.
TEST_F(QtLedgerScreensWholeTest, APaymentLineSavedAsATemplateIsLoadedBackIntoANewLine)
{
    QStringList cut, texts;
    const bool ran = runClient([this, &cut, &texts] {
        auto *journal = Menu::openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        ASSERT_NE(journal, nullptr);
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(journal));
        ModalAnswers answers{QString()};
        ASSERT_TRUE(re::Click(journal->dbgMaster));
        ASSERT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Наем WM"));
        bool named = false;
        Menu::whenModal(QStringLiteral("Запазване на шаблон"), [&named, &cut](QWidget *dialog) {
            cut << cutCaptions(dialog);
            QLineEdit *name = dialog->findChild<QLineEdit *>();
            EXPECT_NE(name, nullptr);
            if (!name) return;
            re::ClickWidget(name);
            for (QChar ch : QStringLiteral("Наем WM"))
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == QStringLiteral("Ok")) named = re::ClickWidget(b);
        });
        bool save = false;
        Menu::whenMenu(QStringLiteral("Запази, като шаблон"), &save);
        ASSERT_TRUE(re::Click(journal->btnFunctions));
        EXPECT_TRUE(QtHelpers::waitUntil([&named] { return named; }, "the template named", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader WHERE Form_Id = 1040 "
                                             "AND Description = 'Наем WM'")) == "1";
            },
            "the template stored", 15000));
        // A new line, the template chosen for it.
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(journal->dbgMaster)));
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        EXPECT_TRUE(journal->cdsMaster->FieldByName(QStringLiteral("Description"))->IsNull());
        bool load = false;
        Menu::whenMenu(QStringLiteral("Зареди шаблон"), &load);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfBrTemplateList *list = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrTemplateList>()) != nullptr && re::IsWindowShown(list); },
            "the templates' list"));
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(list));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Description"), Variant(QStringLiteral("Наем WM")), {}));
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->grdMaster)));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "chosen"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString(), "Наем WM");
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
        EXPECT_TRUE(Menu::closeByButton(journal));
        re::RunEventLoop(200);
        texts = answers.texts;
        cut << answers.cut;
    });
    EXPECT_TRUE(ran);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Line_No, ' ') FROM (SELECT Line_No FROM G_LJournalLine WHERE "
                                    "Comp_Id = '1' AND JournalBatch_Id = 'ПЛАЩ' AND Description = 'Наем WM' "
                                    "ORDER BY Line_No)")),
              "1 2")
        << texts.join(u'|').toStdString();
}

// "Трансфер на парични средства" at 1280x800 as the administrator: a new transfer started by Ctrl+N over its list, filled
// (100.00 from the first group's bank account to the second group), saved by its OK; opened again from the list by
// Enter and dispatched through "Осчетов..." → "Изпращане", the question answered Yes: the transit account is debited
// and the bank's account credited with 100.00.
TEST_F(QtLedgerScreensWholeTest, ANewFundsTransferFilledSavedAndDispatchedGoesToTheBooks)
{
    const QString made = QStringLiteral("SELECT Id FROM D_FundsTransfer WHERE Comp_Id = '1' AND ReceiverBG_Id = '2' "
                                        "AND SenderBankAccount_Id = 'ФИБ-BGN' AND TotalValue = 100");
    ASSERT_EQ(stored(made), "");
    QStringList cut, texts;
    const bool ran = runClient([this, &cut, &texts, &made] {
        auto *list = Menu::openFromMenu<TfBrFundsTransfer>(QStringLiteral("Трансфер на парични средства"));
        ASSERT_NE(list, nullptr);
        ModalAnswers answers{QString()};
        re::ClickWidget(TQtUIService::WidgetOf(list->dbgMaster), QPoint(60, 40));
        // The main window's "Нов" by its shortcut.
        ASSERT_TRUE(re::PressKey(list, Qt::Key_N, Qt::ControlModifier));
        TfEdFundsTransfer *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFundsTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the new transfer's card"));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsInsert; }, "a new transfer"));
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(card));
        TDataSet *m = card->cdsMaster;
        m->FieldByName(QStringLiteral("ReceiverBG_Id"))->SetAsString(QStringLiteral("2"));
        m->FieldByName(QStringLiteral("SenderBankAccount_Id"))->SetAsString(QStringLiteral("ФИБ-BGN"));
        m->FieldByName(QStringLiteral("TotalValue"))->SetAsFloat(100);
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([this, &made] { return !stored(made).isEmpty(); }, "saved", 15000))
            << answers.texts.join(u'|').toStdString();
        const QString id = stored(made);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdFundsTransfer>() == nullptr; }, "closed"));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [list, &id] { return list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}); }, "listed"));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFundsTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the transfer's card again"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), id);
        bool dispatch = false;
        Menu::whenMenu(QStringLiteral("Изпращане"), &dispatch);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger() == 1; },
            "dispatched", 15000))
            << answers.texts.join(u'|').toStdString();
        EXPECT_TRUE(dispatch);
        re::RunEventLoop(200);
        texts = answers.texts;
        cut << answers.cut;
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    const QString id = stored(made);
    EXPECT_EQ(stored(QStringLiteral("SELECT CompletelyShiped FROM D_FundsTransfer WHERE Id = '%1'").arg(id)), "1");
    EXPECT_EQ(
        stored(QStringLiteral(
                   "SELECT group_concat(GLAccount_Id || ' ' || printf('%.2f/%.2f', DebitAmount, CreditAmount), '; ') "
                   "FROM (SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                   .arg(id)),
        QStringLiteral("509 100.00/0.00; 503 0.00/100.00"))
        << texts.join(u'|').toStdString();
}

// "ДДС дневници" at 1280x800 as the administrator, the demo month (March 2024) chosen: "Функции" → "Генериране" →
// "ДДС дневник продажби" writes the month's sales ledger on the server and says so; "Експорт" → "Експорт дневник
// продажби" writes the ledger's file under the progress window naming it, a line for each row of the ledger. The
// messages it shows have no cut caption.
TEST_F(QtLedgerScreensWholeTest, TheSalesLedgerIsGeneratedAndWrittenUnderTheProgressWindow)
{
    const QString file = QFileInfo(databasePath()).absolutePath() + QStringLiteral("/prodagbi.txt");
    exec(QStringLiteral("UPDATE G_VATLedgerSetup SET SalesFile = '%1' WHERE Comp_Id = '1'").arg(file));
    const QString rowsOfMonth = QStringLiteral("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202403'");
    ASSERT_EQ(stored(rowsOfMonth), "0");
    QStringList cut, texts, progressShown;
    const bool ran = runClient([&cut, &texts, &progressShown] {
        auto *ledgers = Menu::openFromMenu<TfEdVATLedgers>(QStringLiteral("ДДС дневници"));
        ASSERT_NE(ledgers, nullptr);
        ledgers->eYear->SetValue(2024);
        ledgers->cbMonths->SetItemIndex(2);
        ledgers->cbMonthsChange(ledgers->cbMonths);
        ASSERT_EQ(ledgers->Period(), "202403");
        re::RunEventLoop(100);
        cut << cutCaptions(re::WindowOf(ledgers));   // the main page's labels beside the period's controls
        QtHelpers::save(TQtUIService::Grab(ledgers), QStringLiteral("vat_ledgers_main"));
        ModalAnswers answers{QString()};
        // The item of the submenu, once the submenu has opened from its parent's item.
        QStringList path{QStringLiteral("Генериране"), QStringLiteral("ДДС дневник продажби")};
        QTimer menus;
        QObject::connect(&menus, &QTimer::timeout, [&path] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || path.isEmpty()) return;
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == path.first() && re::ClickWidget(menu, menu->actionGeometry(a).center())) {
                    path.removeFirst();
                    return;
                }
        });
        menus.start(30);
        EXPECT_TRUE(re::Click(re::FindControl(ledgers, QStringLiteral("btnFunctions"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&path] { return path.isEmpty(); }, "the generation chosen"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&answers] { return answers.texts.join(u'|').contains(QStringLiteral("приключи успешно")); },
            "the generation told", 15000))
            << answers.texts.join(u'|').toStdString();
        menus.stop();
        // The export, the progress window watched while the file is written.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&progressShown] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *w = dynamic_cast<TfImportProgress *>(Screen()->Forms(i)); w && w->Visible() && w->pblIsExport)
                    if (!progressShown.contains(w->lbFileName->Caption())) progressShown << w->lbFileName->Caption();
        });
        watch.start();
        QWidget *button = TQtUIService::WidgetOf(re::FindControl(ledgers, QStringLiteral("btnExport")));
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < 20 && !button->visibleRegion().boundingRect().contains(button->rect().center()); ++i)
            for (QScrollBar *bar : re::WindowOf(ledgers)->findChildren<QScrollBar *>())
                if (bar->isVisible() && bar->orientation() == Qt::Vertical)
                    re::ClickWidget(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
        re::ProcessPending();
        bool picked = false;
        Menu::whenMenu(QStringLiteral("Експорт дневник продажби"), &picked);
        const int told = answers.texts.size();
        EXPECT_TRUE(re::Click(re::FindControl(ledgers, QStringLiteral("btnExport"))));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&answers, told] { return answers.texts.size() > told; }, "the export told", 15000));
        watch.stop();
        EXPECT_TRUE(picked);
        re::RunEventLoop(100);
        texts = answers.texts;
        cut << answers.cut;
        EXPECT_TRUE(Menu::closeByButton(ledgers));
    });
    EXPECT_TRUE(ran);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    const int lines = stored(rowsOfMonth).toInt();
    EXPECT_GT(lines, 0) << texts.join(u'|').toStdString();
    ASSERT_EQ(progressShown.size(), 1) << progressShown.join(u'|').toStdString();
    EXPECT_TRUE(progressShown[0].endsWith(QStringLiteral("prodagbi.txt"))) << progressShown[0].toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("\r\n"), lines);
}

}   // namespace QtLedgerScreensWholeTestUnit
