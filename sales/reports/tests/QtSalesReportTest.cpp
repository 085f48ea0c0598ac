// The sales report in real windows against the real application server (Qt renderer, offscreen): opened, its table
// filter window comes first; the two dates are typed into their cells and "Филтрирай" is clicked; the report shows
// its rows in the colours of its rules and its conditions page; the functions button opens the grid menu, which Esc
// closes. The filter window closed by its close button or by Esc without filtering takes the unshown report with it;
// the report itself closes by its close button and by Esc, with no window left behind.
#include "sales/reports/uBrSaleDocumentsReport.h"

#include "base/connection/LocalData.h"
#include "base/formbases/uTableFilter.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSalesReportTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

class QtSalesReportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sales-report-qt"));
        keptColours = IniOptions.ApplyColorSettings;
        IniOptions.ApplyColorSettings = true;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        IniOptions.ApplyColorSettings = keptColours;
        ScreenServerTest::TearDown();
    }
    static TfTableFilter *filterWindow()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *w = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); w && w->Visible()) return w;
        return nullptr;
    }
    // The report opened; its filter window shown in front.
    TfTableFilter *openReport()
    {
        RequestForm(10196, {so_Normal});
        EXPECT_NE(FindOpenScreen<TfBrSaleDocumentsReport>(), nullptr);
        TfTableFilter *window = filterWindow();
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        window->SetBounds(40, 40, 620, 380);
        EXPECT_TRUE(Kit::waitUntil([window] { return realevents::IsWindowShown(window); }, "the filter window shown"));
        return window;
    }
    static int rowOf(TfTableFilter *w, const QString &caption)
    {
        for (int r = 1; r < w->sgMain->RowCount(); ++r)
            if (w->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
        return -1;
    }
    // Clicks a cell of the filter window's grid and types the text, Enter after it.
    static void typeIntoCell(TfTableFilter *w, int col, int row, const QString &text)
    {
        auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(w->sgMain));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(realevents::ClickWidget(t->viewport(), t->visualItemRect(t->item(row, col)).center()));
        realevents::ProcessPending();
        for (QChar c : text) {
            const ushort u = c.toUpper().unicode();
            EXPECT_TRUE(realevents::PressKey(w, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c)));
        }
        realevents::PressKey(w, Qt::Key_Return);
        realevents::ProcessPending();
    }
    // The report run for June by keys and clicks in its filter window.
    TfBrSaleDocumentsReport *runForJune()
    {
        TfTableFilter *window = openReport();
        if (!window) return nullptr;
        typeIntoCell(window, TfTableFilter::colValue, rowOf(window, QStringLiteral("От дата")),
                     QStringLiteral("01.06.2024"));
        typeIntoCell(window, TfTableFilter::colValue, rowOf(window, QStringLiteral("До дата")),
                     QStringLiteral("30.06.2024"));
        Kit::settle(60);
        Kit::save(TQtUIService::Grab(window), QStringLiteral("sales_report_filter"));
        EXPECT_TRUE(realevents::Click(window->btnOk));
        auto *report = FindOpenScreen<TfBrSaleDocumentsReport>();
        EXPECT_NE(report, nullptr);
        if (!report) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([report] { return realevents::IsWindowShown(report); }, "the report shown"));
        EXPECT_TRUE(Kit::waitUntil([] { return filterWindow() == nullptr; }, "the filter window closed"));
        return report;
    }

    bool keptColours = false;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtSalesReportTest, TheDatesTypedInTheFilterWindowRunTheReportWhichClosesByItsButtonAndByEsc)
{
    login("DEMO", "demo");
    TfBrSaleDocumentsReport *report = runForJune();
    ASSERT_NE(report, nullptr);
    report->SetBounds(20, 20, 900, 460);
    ASSERT_EQ(report->cdsMaster->RecordCount(), 4);
    EXPECT_EQ(report->mFilter->Text(), " От дата = 01.06.2024\n До дата = 30.06.2024");
    EXPECT_EQ(report->PageControl1->ActivePage(), report->tsReportFilters);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(report), QStringLiteral("sales_report"));

    // The functions button pops the grid menu with the report's function items; Esc closes it.
    bool menuShown = false;
    Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [&] {
                  menuShown = true;
                  QWidget *menu = QApplication::activePopupWidget();
                  qtinput::PressKey(menu->windowHandle(), Qt::Key_Escape);
              },
              "the grid menu");
    EXPECT_TRUE(realevents::Click(report->btnFormula));
    realevents::ProcessPending();
    EXPECT_TRUE(Kit::waitUntil([&menuShown] { return menuShown; }, "the grid menu shown"));

    EXPECT_TRUE(realevents::PressCloseButton(report));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrSaleDocumentsReport>() == nullptr; }, "closed"));

    report = runForJune();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(realevents::Click(report->dbgMaster));
    ASSERT_TRUE(Kit::waitUntil([report] { return realevents::ActiveWindowForm() == report; }, "the report active"));
    realevents::PressKey(report, Qt::Key_Escape);
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrSaleDocumentsReport>() == nullptr; }, "closed by Esc"));
}

TEST_F(QtSalesReportTest, TheFilterWindowClosedWithoutFilteringTakesTheUnshownReportWithIt)
{
    login("DEMO", "demo");
    const std::pair<const char *, std::function<bool(TfTableFilter *)>> ways[] = {
        {"its close button", [](TfTableFilter *w) { return realevents::PressCloseButton(w); }},
        {"Esc in its grid",
         [](TfTableFilter *w) {
             // The user presses Esc once the window has the keyboard.
             return realevents::Click(w->sgMain) &&
                 Kit::waitUntil([w] { return realevents::ActiveWindowForm() == w; }, "the filter window active") &&
                 realevents::PressKey(w, Qt::Key_Escape);
         }},
    };
    for (const auto &[how, close] : ways) {
        SCOPED_TRACE(how);
        TfTableFilter *window = openReport();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(FindOpenScreen<TfBrSaleDocumentsReport>()->Visible());
        EXPECT_TRUE(close(window));
        ASSERT_TRUE(Kit::waitUntil([] { return filterWindow() == nullptr; }, "the filter window closed"));
        ASSERT_TRUE(
            Kit::waitUntil([] { return FindOpenScreen<TfBrSaleDocumentsReport>() == nullptr; }, "the report gone"));
    }
}

}   // namespace QtSalesReportTestUnit
