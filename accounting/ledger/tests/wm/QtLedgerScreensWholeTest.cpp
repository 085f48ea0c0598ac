// The ledger's and the payments' screens in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, each opened by a click on its node of the main window's
// accounting tree with the main window at 1280x800 and at 800x600, as the administrator and as a user of the sales
// group where that group may open the screen: every caption of a label, a button, a check box, a radio button and a
// group box and every title of a grid's column shows whole on every page of the screen, a card's buttons show whole
// without the window scrolling, and the screen closes by Esc. The open entries a customer's payment line generates
// from in the cash receipts are looked at the same way: the line started by Ins, "Функции" → "Генерира плащания",
// the entries marked through their "Функции" and the penalties computed by "Изчисли" up to today; the entries close
// by their button. Pictures of each page go to <build>/screenshots.
#include "base/forms/Base.h"
#include "base/forms/BaseEdit.h"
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
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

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
        if (w->fontMetrics().horizontalAdvance(text) > room)
            out << QStringLiteral("%1 (%2 > %3 px)").arg(text).arg(w->fontMetrics().horizontalAdvance(text)).arg(room);
    }
    return out;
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

}   // namespace QtLedgerScreensWholeTestUnit
