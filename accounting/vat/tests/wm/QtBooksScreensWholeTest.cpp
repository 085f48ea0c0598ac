// The screens of the VAT protocols, the VAT ledgers' lines, the credit register, the GL reports and the budgets in the
// running client under a real window manager (openbox on the virtual display of the label "xvfb"), against the server
// program, each opened from the main window's accounting menu with the main window at 1280x800 and at 800x600: every
// caption of a label, a button, a check box, a radio button and a group box and every title of a grid's column shows
// whole on every page of the screen, and the screen closes by Esc. Pictures of each page go to <build>/screenshots.
#include "accounting/budgets/uEdBudget.h"
#include "accounting/creditreg/uCCRSetup.h"
#include "accounting/reports/uReportScreens.h"
#include "accounting/vat/uEdProtocol.h"
#include "accounting/vat/uEdVATReport.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QApplication>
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
#include <QtWidgets/QTableWidget>

namespace QtBooksScreensWholeTestUnit {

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
};

// The captions and column titles of the window's visible controls that their control shows cut (the text wider than
// its room): a grid's titles are its header's, or a string grid's first (fixed) row.
QStringList cutCaptions(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        if (auto *view = qobject_cast<QTableView *>(w)) {
            QHeaderView *header = view->horizontalHeader();
            auto *strings = qobject_cast<QTableWidget *>(view);
            const bool headed = header && header->isVisibleTo(window);
            if (!view->model() || (!headed && (!strings || strings->rowCount() == 0))) continue;
            const int margin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (view->isColumnHidden(c) || view->columnWidth(c) <= 0) continue;
                const QString title = headed ? view->model()->headerData(c, Qt::Horizontal).toString()
                                             : (strings->item(0, c) ? strings->item(0, c)->text() : QString());
                const int need =
                    (headed ? header->fontMetrics() : view->fontMetrics()).horizontalAdvance(title) + margin;
                if (!title.isEmpty() && need > view->columnWidth(c))
                    out << QStringLiteral("column %1 (%2 > %3 px)").arg(title).arg(need).arg(view->columnWidth(c));
            }
            continue;
        }
        QString text;
        int room = w->width();
        const QStyle *style = w->style();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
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

class QtBooksScreensWholeTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("books-screens-whole-wm")); }
    // Gives the main window the size and waits until the window manager has given it (it may still be placing the
    // window it has just shown).
    static void resizeMain(const QSize &size)
    {
        EXPECT_TRUE(QtHelpers::waitUntil(
            [size] {
                QWidget *w = TQtUIService::WindowOf(fMain);
                if (w && w->width() == size.width()) return true;
                fMain->SetBounds(0, 0, size.width(), size.height());
                re::RunEventLoop(50);
                return false;
            },
            "the main window's size"));
        re::ProcessPending();
    }
    // Opens the node's screen, looks at each page of its tab widgets, and closes it by Esc.
    template <class T> static void checkWhole(const QString &node, const QString &size)
    {
        SCOPED_TRACE(node.toStdString() + " at " + size.toStdString());
        T *screen = Menu::openFromMenu<T>(node);
        ASSERT_NE(screen, nullptr);
        re::RunEventLoop(200);
        QWidget *window = re::WindowOf(screen);
        ASSERT_NE(window, nullptr);
        QStringList cut = cutCaptions(window);
        int picture = 0;
        static int opened = 0;
        const QString name = QStringLiteral("books_%1_%2_%3_").arg(size).arg(++opened).arg(screen->ClassName());
        QtHelpers::save(TQtUIService::Grab(screen), name + QString::number(picture++));
        // Every page of every page control (a tab bar over its pages) chosen by a click on its tab.
        const QList<QTabBar *> bars = window->findChildren<QTabBar *>();
        for (QTabBar *bar : bars) {
            if (!bar->isVisibleTo(window)) continue;
            const int was = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (i == was || !bar->isTabEnabled(i) || !bar->isTabVisible(i)) continue;
                // A window taller than its room scrolls: the user scrolls the tabs into view first.
                for (QWidget *up = bar->parentWidget(); up; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(bar, 0, 0);
                re::ProcessPending();
                EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                EXPECT_TRUE(QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown"));
                re::RunEventLoop(100);
                cut << cutCaptions(window);
                QtHelpers::save(TQtUIService::Grab(screen), name + QString::number(picture++));
            }
        }
        cut.removeDuplicates();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(Menu::closeByEsc(screen));
    }
};

TEST_F(QtBooksScreensWholeTest, EveryCaptionShowsWholeAt1280x800And800x600)
{
    const bool ran = runClient([] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            checkWhole<TfEdProtocol>(QStringLiteral("Протоколи по чл. 163а"), s);
            checkWhole<TfEdPostProtocol>(QStringLiteral("Осчетоводени протоколи"), s);
            checkWhole<TfEdVatReport>(QStringLiteral("ДДС дневник покупки"), s);
            checkWhole<TfEdVatReport>(QStringLiteral("ДДС дневник продажби"), s);
            checkWhole<TfCCRSetup>(QStringLiteral("Централен кредитен регистър"), s);
            checkWhole<TfBrCCRCheck>(QStringLiteral("ЦКР - Договори"), s);
            checkWhole<TfBrCCRCheck>(QStringLiteral("ЦКР - Корекция на месечен отчет"), s);
            checkWhole<TfEdAccountReports>(QStringLiteral("Счетоводни справки"), s);
            checkWhole<TfEdReportColumns>(QStringLiteral("Общи колони на справка"), s);
            checkWhole<TfEdBudget>(QStringLiteral("Бюджет"), s);
        }
    });
    EXPECT_TRUE(ran);
}

// The GL reports' list and the lines of a report show each report's and line's text whole in "Описание".
TEST_F(QtBooksScreensWholeTest, TheReportsAndTheirLinesShowTheirTextWhole)
{
    const bool ran = runClient([] {
        resizeMain(QSize(800, 600));
        auto *list = Menu::openFromMenu<TfEdAccountReports>(QStringLiteral("Счетоводни справки"));
        ASSERT_NE(list, nullptr);
        re::RunEventLoop(200);
        QWidget *gridWidget = TQtUIService::WidgetOf(list->dbgMaster.get());
        auto *view = qobject_cast<QTableView *>(gridWidget);
        if (!view && gridWidget) view = gridWidget->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c) &&
                view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Описание"))
                column = c;
        ASSERT_GE(column, 0);
        ASSERT_GT(view->model()->rowCount(), 0);
        const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 6;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString text = view->model()->index(r, column).data().toString();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margin, view->columnWidth(column))
                << text.toStdString();
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("reports_description_800x600"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

// At 800x600 the protocol cards, opened from the menu, show their buttons whole without scrolling the window: the
// pages scroll their own fields, and each field taken by Tab comes into its page's view.
TEST_F(QtBooksScreensWholeTest, OnASmallScreenTheProtocolCardsKeepTheirButtonsInView)
{
    auto inView = [](QWidget *w) {
        return w && w->isVisible() && !w->visibleRegion().isEmpty() && w->visibleRegion().boundingRect() == w->rect();
    };
    const bool ran = runClient([&] {
        resizeMain(QSize(800, 600));
        for (const char *node : {"Протоколи по чл. 163а", "Осчетоводени протоколи"}) {
            SCOPED_TRACE(node);
            TfBaseEdit *card = QString::fromUtf8(node).startsWith(QStringLiteral("Осчет"))
                ? static_cast<TfBaseEdit *>(Menu::openFromMenu<TfEdPostProtocol>(QString::fromUtf8(node)))
                : static_cast<TfBaseEdit *>(Menu::openFromMenu<TfEdProtocol>(QString::fromUtf8(node)));
            ASSERT_NE(card, nullptr);
            re::RunEventLoop(200);
            QtHelpers::save(TQtUIService::Grab(fMain),
                            QStringLiteral("protocol_buttons_800x600_%1").arg(card->ClassName()));
            int buttons = 0;
            for (int i = 0; i < card->pMainHolder->ControlCount(); ++i) {
                TControl *b = card->pMainHolder->Controls(i);
                QWidget *w = TQtUIService::WidgetOf(b);
                if (!b->Visible() || !w) continue;
                ++buttons;
                EXPECT_TRUE(inView(w)) << b->Name().toStdString();
            }
            EXPECT_GE(buttons, 3);
            // The fields of the tallest page: Tab to the last brings it into view.
            for (QTabBar *bar : re::WindowOf(card)->findChildren<QTabBar *>()) {
                if (!bar->isVisible()) continue;
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->tabText(i) == QStringLiteral("Финансови данни")) {
                        EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                        EXPECT_TRUE(QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page"));
                    }
            }
            QWidget *first = TQtUIService::WidgetOf(re::FindControl(card, QStringLiteral("edPurch_TotalVAT")));
            QWidget *last = TQtUIService::WidgetOf(re::FindControl(card, QStringLiteral("edPurchType163a")));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(last, nullptr);
            EXPECT_TRUE(re::ClickWidget(first));
            for (int i = 0; i < 20 &&
                 !(QApplication::focusWidget() &&
                   (QApplication::focusWidget() == last || last->isAncestorOf(QApplication::focusWidget())));
                 ++i)
                re::PressKey(card, Qt::Key_Tab);
            re::RunEventLoop(100);
            QtHelpers::save(TQtUIService::Grab(fMain),
                            QStringLiteral("protocol_finance_800x600_%1").arg(card->ClassName()));
            EXPECT_TRUE(inView(last));
            for (int i = 0; i < card->pMainHolder->ControlCount(); ++i)
                if (QWidget *w = TQtUIService::WidgetOf(card->pMainHolder->Controls(i));
                    w && card->pMainHolder->Controls(i)->Visible())
                    EXPECT_TRUE(inView(w)) << card->pMainHolder->Controls(i)->Name().toStdString();
            EXPECT_TRUE(Menu::closeByEsc(card));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtBooksScreensWholeTestUnit
