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
// posted by F6. No window a step shows, its questions and messages included, shows a cut caption.
#include "base/forms/Base.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/uSelectOptions.h"
#include "base/office/uEdGeneratePayments.h"
#include "base/office/uPaymentJournal.h"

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
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

#include <QtCore/QPointer>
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
        ASSERT_TRUE(re::Click(journal->dbgMaster));
        ASSERT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        if (customer) journal->cdsMaster->FieldByName(QStringLiteral("Bal_AccountType"))->SetAsInteger(1);
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(contragent);
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Генерира плащания"), &clicked);
        ASSERT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active();
            },
            "the open entries"));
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
        ASSERT_TRUE(re::Click(journal->dbgMaster));
        ASSERT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("6"));
        bool generate = false;
        Menu::whenMenu(QStringLiteral("Генерира плащания"), &generate);
        ASSERT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active();
            },
            "the vendor's open entries"));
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
        ASSERT_TRUE(re::Click(journal->dbgMaster));
        ASSERT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Bal_AccountType"))->SetAsInteger(1);
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("G1-0001"));
        bool generate = false;
        Menu::whenMenu(QStringLiteral("Генерира плащания"), &generate);
        ASSERT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active();
            },
            "the customer's open entries"));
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

}   // namespace QtLedgerScreensWholeTestUnit
