// The VAT windows through real window events against the real application server: each opened as the menu opens
// it, worked by the mouse and the keyboard, closed by its close button and by Esc, nothing left behind: the VAT
// ledgers screen (its period chosen by the keyboard), the ledger lines and the monthly return of the generated demo
// month, the VAT protocols and the VIES declaration (its range typed into its parameter window first). Pictures go to
// <build>/screenshots.
#include "accounting/vat/uEdProtocol.h"
#include "accounting/vat/uEdVATLedgers.h"
#include "accounting/vat/uEdVATReport.h"
#include "base/exchange/uEdVIESDeclaration.h"
#include "base/formbases/uTableFilter.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>

namespace QtVatScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The using-declarations make four helpers of QtTest public under the name Kit, so the fixture and
// the captureless lambdas below can call them without an object.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

// Runs the screens on the real Qt service instead of the scripted one. SetUp swaps the UI service
// and the timer host, and TearDown puts back what it replaced. Each test opens its screens through
// shown, bothWays or viesForMarch and closes them through closedByEsc or closedByButton, which
// wait for the result because window events take effect only when the event loop turns.
class QtVatScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-vat-screens"));
        // A fatal assertion inside SetUpScreens leaves only that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure()) return;
        // The replaced service is kept because qtUi is a member of the fixture: it must be
        // uninstalled before the fixture is destroyed.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // Login follows both swaps, so that whatever it shows already goes through qtUi.
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        // The screens are freed while qtUi is still installed, and the event loop settles before
        // the remaining windows are counted, so that a window still closing is not taken for one
        // left behind.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        // A visible window without a title still adds an empty entry, so the list itself is tested
        // and not the joined text.
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The demo month's ledgers and return, generated on the server.
    void generateMarch()
    {
        // A second session beside the one of the screens; it runs the procedures directly, without
        // a window.
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        // Both ledger procedures take these same four values; the procedure of the return takes
        // only the first two, 1 and 20240301.
        const Variant range = VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("20240301")),
                                          Variant(QStringLiteral("20240301")), Variant(QStringLiteral("20240331"))});
        EXPECT_EQ(peek->S().ExecuteStoredProcedure(QStringLiteral("usp_GetSalesVATledgerNew"), range), 0);
        EXPECT_EQ(peek->S().ExecuteStoredProcedure(QStringLiteral("usp_GetPurchaseVATledgerNew"), range), 0);
        EXPECT_EQ(peek->S().ExecuteStoredProcedure(
                      QStringLiteral("usp_GetVATMonthLedger"),
                      VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("20240301"))})),
                  0);
    }
    // Returns null only when no screen of type T is open after the request. A wait that runs out
    // is recorded as a failure, but the screen is still returned. Being active is awaited
    // separately from being shown, because the steps that follow send keys to the screen.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // The grid's widget may be the table itself or a container holding it; null when it is
    // neither.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Rows count from 0, so row 1 is the record with RecNo 2. The click goes to the viewport
    // because visualRect gives its coordinates there, not in the table with its headers.
    static bool clickRow(TwwDBGrid *grid, int row)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        return re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, 0)).center());
    }
    // The wait looks the screen up by type and does not touch the pointer, which may no longer be
    // valid once the window has closed. For the same reason a caller must not use its own pointer
    // afterwards.
    template <class T> void closedByButton(T *screen)
    {
        ASSERT_TRUE(re::PressCloseButton(screen));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by the close button"));
    }
    // Waits by type as closedByButton does; the pointer is equally spent after it.
    template <class T> void closedByEsc(T *screen)
    {
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
    }
    // Opens the screen, takes its picture, lets Step work it, closes it by Esc; opens it again and closes it by
    // its close button.
    template <class T> void bothWays(int formId, const char *picture, const std::function<void(T *)> &Step)
    {
        T *screen = shown<T>(formId);
        ASSERT_NE(screen, nullptr);
        Kit::settle(40);
        Kit::save(TQtUIService::Grab(screen), QString::fromLatin1(picture));
        // A fatal assertion inside Step leaves only Step, so the closing by Esc and the second
        // opening still run after it.
        Step(screen);
        closedByEsc(screen);
        // The first screen is gone by now, so a new pointer is needed. Step is not repeated on
        // this one.
        screen = shown<T>(formId);
        ASSERT_NE(screen, nullptr);
        closedByButton(screen);
    }

    // Only a visible window counts, so waiting for null here is satisfied whether the window was
    // hidden or freed.
    static TfTableFilter *paramWindow()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *w = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); w && w->Visible()) return w;
        return nullptr;
    }
    // The search starts at row 1, leaving out row 0. A caption that is not found gives -1, which
    // typeIntoCell turns into a failure by requiring a row above 0.
    static int rowOf(TfTableFilter *w, const QString &caption)
    {
        for (int r = 1; r < w->sgMain->RowCount(); ++r)
            if (w->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
        return -1;
    }
    // Clicks a cell of the parameter window's grid and types the text, Enter after it.
    static void typeIntoCell(TfTableFilter *w, int col, int row, const QString &text)
    {
        auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(w->sgMain));
        ASSERT_NE(t, nullptr);
        ASSERT_GT(row, 0);
        // The grid's Cells takes column then row, while Qt's item takes row then column. The row
        // number itself is the same in both.
        ASSERT_TRUE(re::ClickWidget(t->viewport(), t->visualItemRect(t->item(row, col)).center()));
        re::ProcessPending();
        for (QChar c : text) {
            // Qt's key codes for ASCII letters, digits and the point equal the upper-case
            // character: '0' is 48, Qt::Key_0, and '.' is 46, Qt::Key_Period. Any character from
            // 128 up has no such code here and is carried by the event's text alone.
            const ushort u = c.toUpper().unicode();
            EXPECT_TRUE(re::PressKey(w, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c)));
        }
        re::PressKey(w, Qt::Key_Return);
        re::ProcessPending();
    }
    // The VIES declaration opened from the menu: its parameter window first, March typed into it, OK clicked.
    TfEdVIESDeclaration *viesForMarch(const char *picture = nullptr)
    {
        RequestForm(11090, {so_Normal});
        auto *vies = FindOpenScreen<TfEdVIESDeclaration>();
        // The function returns a pointer, so the fatal ASSERT macros cannot be used in it;
        // failures are recorded by EXPECT and null is returned for the caller to assert on.
        EXPECT_NE(vies, nullptr);
        TfTableFilter *window = paramWindow();
        EXPECT_NE(window, nullptr);
        if (!vies || !window) return nullptr;
        // The declaration already exists at this point but stays hidden until the range is
        // confirmed.
        EXPECT_FALSE(vies->Visible());
        window->SetBounds(40, 40, 620, 380);
        EXPECT_TRUE(Kit::waitUntil([window] { return re::IsWindowShown(window); }, "the parameter window shown"));
        typeIntoCell(window, TfTableFilter::colValue, rowOf(window, QStringLiteral("Начална дата")),
                     QStringLiteral("01.03.2024"));
        typeIntoCell(window, TfTableFilter::colValue, rowOf(window, QStringLiteral("Крайна дата")),
                     QStringLiteral("31.03.2024"));
        Kit::settle(40);
        if (picture) Kit::save(TQtUIService::Grab(window), QString::fromLatin1(picture));
        EXPECT_TRUE(re::Click(window->btnOk));
        EXPECT_TRUE(Kit::waitUntil([vies] { return re::IsWindowShown(vies); }, "the declaration shown"));
        // The parameter window is gone after this, so a later paramWindow() can only find a newly
        // opened one.
        EXPECT_TRUE(Kit::waitUntil([] { return paramWindow() == nullptr; }, "the parameter window closed"));
        return vies;
    }

    TQtUIService qtUi;
    // What SetUIService and SetTimerHost returned in SetUp, held for TearDown.
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    // Filled only by generateMarch; in the other tests it stays null and its reset does nothing.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtVatScreensTest, TheLedgersScreenTakesItsMonthFromTheMouseAndMovesOnByTab)
{
    bothWays<TfEdVATLedgers>(1150, "vat_ledgers", [](TfEdVATLedgers *screen) {
        // The month chosen with the mouse from the drop-down list, then Tab on to the next control.
        auto *combo = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(screen->cbMonths));
        ASSERT_NE(combo, nullptr);
        // The target has to differ from the month already chosen, or the wait for it would pass
        // without any click working: index 1 (February) goes to 4 (May), any other month goes to
        // 1.
        const int target = screen->cbMonths->ItemIndex() == 1 ? 4 : 1;
        ASSERT_TRUE(re::Click(screen->cbMonths));
        ASSERT_TRUE(Kit::waitUntil([combo] { return combo->view()->isVisible(); }, "the month list"));
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(target, 0)).center()));
        EXPECT_TRUE(Kit::waitUntil([&] { return screen->cbMonths->ItemIndex() == target; }, "the chosen month"));
        // Tab is sent only after the combo box has the focus back from its drop-down list;
        // otherwise the check that the focus left it would prove nothing.
        ASSERT_TRUE(Kit::waitFocus(combo));
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Tab));
        EXPECT_TRUE(Kit::waitUntil([combo] { return !combo->hasFocus(); }, "the focus on"));
        int y = 0, m = 0, d = 0;
        DecodeDate(screen->edEndingDate->Date(), y, m, d);
        // The list counts months from 0 and DecodeDate from 1, so index 1 must give month 2,
        // ending on the 28th or 29th as the screen's year requires.
        EXPECT_EQ(m, screen->cbMonths->ItemIndex() + 1);
        EXPECT_EQ(d, DaysInAMonth(y, m));
        Kit::save(TQtUIService::Grab(screen), QStringLiteral("vat_ledgers_month"));
    });
}

TEST_F(QtVatScreensTest, TheLedgerLinesAndTheReturnOfTheDemoMonth)
{
    generateMarch();
    bothWays<TfEdVatReport>(1142, "vat_sales_ledger", [](TfEdVatReport *lines) {
        ASSERT_TRUE(Kit::waitUntil([lines] { return lines->cdsMaster->RecordCount() == 4; }, "the lines"));
        // Grid row 1 is the second of the four lines, so the click gives RecNo 2 and the Down key
        // after it RecNo 3.
        ASSERT_TRUE(clickRow(lines->dbgMaster, 1));
        re::ProcessPending();
        EXPECT_EQ(lines->cdsMaster->RecNo(), 2);
        ASSERT_TRUE(Kit::waitFocus(tableOf(lines->dbgMaster)));
        EXPECT_TRUE(re::PressKey(lines, Qt::Key_Down));
        EXPECT_TRUE(Kit::waitUntil([lines] { return lines->cdsMaster->RecNo() == 3; }, "the next line"));
        EXPECT_EQ(lines->FooterOf(QStringLiteral("TotalBase")), "23000");
    });
    bothWays<TfEdVATMountLedger>(3180, "vat_month_return", [](TfEdVATMountLedger *ret) {
        ASSERT_EQ(ret->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "202403");
        // Either the form or its control may be null, so the active form is tested before it is
        // asked.
        TWinControl *first = Screen()->ActiveForm() ? Screen()->ActiveForm()->ActiveControl() : nullptr;
        EXPECT_TRUE(re::PressKey(ret, Qt::Key_Tab));
        Kit::settle(10);
        EXPECT_NE(Screen()->ActiveForm() ? Screen()->ActiveForm()->ActiveControl() : nullptr, first);
    });
}

TEST_F(QtVatScreensTest, TheProtocolsShowAndClose)
{
    bothWays<TfEdProtocol>(887, "vat_protocol", [](TfEdProtocol *card) {
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("ProtocolNo"))->AsString(), "0000000041");
        ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsDetail->RecordCount() == 2; }, "the lines"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        Kit::settle(10);
        // Moving the focus through the card must not by itself put the record into editing.
        EXPECT_NE(card->cdsMaster->State(), dsEdit);
    });
    bothWays<TfEdPostProtocol>(888, "vat_posted_protocol", [](TfEdPostProtocol *posted) {
        // The posted protocols have no record here, so this covers opening, Tab and closing on an
        // empty dataset.
        EXPECT_EQ(posted->cdsMaster->RecordCount(), 0);
        EXPECT_TRUE(re::PressKey(posted, Qt::Key_Tab));
    });
}

TEST_F(QtVatScreensTest, TheVIESDeclarationAsksItsRangeFirstAndClosesBothWays)
{
    // The parameter window closed by Esc: the declaration goes with it.
    RequestForm(11090, {so_Normal});
    TfTableFilter *window = paramWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Kit::waitUntil([window] { return re::IsWindowShown(window); }, "the parameter window shown"));
    // The click puts the focus into the grid first, so Esc is tried from where a user would be
    // typing.
    ASSERT_TRUE(re::Click(window->sgMain));
    EXPECT_TRUE(re::PressKey(window, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return paramWindow() == nullptr; }, "the parameter window closed by Esc"));
    EXPECT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdVIESDeclaration>() == nullptr; }, "the declaration gone too"));

    TfEdVIESDeclaration *vies = viesForMarch("vies_parameters");
    ASSERT_NE(vies, nullptr);
    EXPECT_EQ(vies->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(vies->cdsMaster->FieldByName(QStringLiteral("VIESRowCount"))->AsInteger(), 2);
    EXPECT_TRUE(Kit::waitUntil([vies] { return vies->cdsDetail->RecordCount() == 2; }, "the two partners"));
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(vies), QStringLiteral("vies_declaration"));
    EXPECT_TRUE(re::PressKey(vies, Qt::Key_Tab));
    Kit::settle(10);
    // The action's state is refreshed explicitly, so Enabled is read for the records now loaded.
    vies->acExportTXT->Update();
    EXPECT_TRUE(vies->acExportTXT->Enabled());
    closedByEsc(vies);
    // Reopening asks for the range again, so the whole path through the parameter window is
    // repeated, this time without a picture.
    vies = viesForMarch();
    ASSERT_NE(vies, nullptr);
    closedByButton(vies);
}

}   // namespace QtVatScreensTestUnit
