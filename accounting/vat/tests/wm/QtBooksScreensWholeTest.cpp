// The screens of the VAT protocols, the VAT ledgers' lines, the credit register, the GL reports and the budgets in the
// running client under a real window manager (openbox on the virtual display of the label "xvfb"), against the server
// program, each opened from the main window's accounting menu with the main window at 1280x800 and at 800x600: every
// caption of a label, a button, a check box, a radio button and a group box shows whole on every page of the screen,
// and the screen closes by Esc. Pictures of each page go to <build>/screenshots.
#include "accounting/budgets/uEdBudget.h"
#include "accounting/creditreg/uCCRSetup.h"
#include "accounting/reports/uReportScreens.h"
#include "accounting/vat/uEdProtocol.h"
#include "accounting/vat/uEdVATReport.h"

#include "platform/qt/QtUIService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>

namespace QtBooksScreensWholeTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
};

// The captions of the window's visible controls that their control shows cut (the text wider than its room).
QStringList cutCaptions(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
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

}   // namespace QtBooksScreensWholeTestUnit
