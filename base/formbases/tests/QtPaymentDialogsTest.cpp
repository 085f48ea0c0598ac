// The payment window, the cash dialog and the payment methods' fiscal printers drawn by the Qt renderer and worked
// through real window events: amounts typed into the payment lines and confirmed by the OK button, the cash typed
// and Enter pressed for the change; each closed by its close button and by Esc, with no window left behind
// (pictures in <build>/screenshots).
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uDistributePaymentMethod.h"
#include "base/formbases/uFiscalPrinterByMethod.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPaymentDialogsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Lists the titles of visible top-level windows. Both fixtures in this scope use it, as the
// condition of their final check and as its failure message.
QStringList visibleWindows()
{
    QStringList left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) left << w->windowTitle();
    return left;
}

// Runs dialogs that need no server. They read the global LocalData, so it is reset to defaults
// before and after each test, and no setting leaks into the next one.
class QtPaymentDialogsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        LocalData = TLocalData();
        // Two decimals are the reason the tests expect texts such as "70.00" and "50.00".
        LocalData.PrecisionAmount = 2;
    }
    void TearDown() override
    {
        settle();
        EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().join(", ").toStdString();
        LocalData = TLocalData();
        QtTest::TearDown();
    }
    // Builds a window that splits a total of 100 over two lines, cash first and card second, so
    // index 1 in the line array is the card. It has no owner, and the caller must free it.
    static TfDistributePaymentMethod *split()
    {
        auto *d = New<TfDistributePaymentMethod>(nullptr);
        d->LoadItems(
            VarArrayOf(
                {VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(QStringLiteral("0")), Variant(1), Variant(0)}),
                 VarArrayOf({Variant(QStringLiteral("КАРТА")), Variant(QStringLiteral("0")), Variant(0), Variant(1)})}),
            100);
        return d;
    }
};
}   // namespace

// Each case runs on a window of its own: one splits the amount and confirms it, the other two
// leave without confirming.
TEST_F(QtPaymentDialogsTest, AmountsTypedInThePaymentWindowAreSplitAndConfirmedOrTheWindowIsClosed)
{
    struct Case {
        const char *How;
        std::function<void(TfDistributePaymentMethod *)> Work;
        TModalResult Result;
    };
    const QList<Case> cases = {
        {"30 typed on the card and the OK button",
         [](TfDistributePaymentMethod *d) {
             TEdit *card = d->pblLineArray[1]->ValueEdit();
             EXPECT_TRUE(realevents::Click(card));
             EXPECT_TRUE(waitFocus(TQtUIService::WidgetOf(card)));
             // The keys as the keyboard sends them (their releases recompute): the line's "0" selected and
             // replaced, a letter refused.
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_A, Qt::ControlModifier));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_3, Qt::NoModifier, QStringLiteral("3")));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_0, Qt::NoModifier, QStringLiteral("0")));
             // With 30 on the card, the cash line must drop to 100 - 30 = 70.00. The recomputation
             // follows the key events, hence the wait. The card line keeps the text exactly as
             // typed, "30" without decimals, which also shows that the letter was refused.
             EXPECT_TRUE(waitUntil([d] { return d->pblLineArray[0]->ValueEdit()->Text() == "70.00"; }, "cash 70.00"));
             EXPECT_EQ(card->Text(), "30");
             settle(60);
             save(TQtUIService::Grab(d), QStringLiteral("payment_distribution"));
             EXPECT_TRUE(realevents::Click(d->btnOk));
         },
         mrOk},
        {"Esc", [](TfDistributePaymentMethod *d) { EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the close button", [](TfDistributePaymentMethod *d) { EXPECT_TRUE(realevents::PressCloseButton(d)); },
         mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        TfDistributePaymentMethod *d = split();
        // Armed before ShowModal, which blocks until the script closes the window. The case is
        // captured by reference and the window by pointer; both outlive that call.
        when([d] { return realevents::ActiveWindowForm() == d; }, [d, &c] { c.Work(d); },
             "the payment window in front");
        const TModalResult result = d->ShowModal();
        // Any result other than mrOk is treated as a cancel, so the test does not depend on which
        // code Esc or the close button yields.
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        if (c.Result == mrOk) {
            // The items are read after the window has closed but before it is freed. Element 1 of
            // each row holds the split amount: 70 for cash and 30 for the card, together the
            // original 100.
            const Variant rows = d->GetItems();
            ASSERT_EQ(rows.Count(), 2);
            EXPECT_DOUBLE_EQ(rows[0][1].ToDouble(), 70);
            EXPECT_DOUBLE_EQ(rows[1][1].ToDouble(), 30);
        }
        FreeComponentNow(d);
        settle();
    }
}

// Enter in the cash field only works out the change; the dialog stays open until OK is clicked.
// That is why the first case checks the change between the two steps.
TEST_F(QtPaymentDialogsTest, TheCashDialogShowsTheChangeAndClosesByOkEscAndItsCloseButton)
{
    struct Case {
        const char *How;
        std::function<void(TfChangeCalculation *)> Work;
        TModalResult Result;
    };
    const QList<Case> cases = {
        {"100 typed, Enter and the OK button",
         [](TfChangeCalculation *d) {
             EXPECT_TRUE(waitFocus(TQtUIService::WidgetOf(d->edCash)));
             // The field already holds the 50 set before the dialog was shown. Selecting it all
             // makes the typed 100 replace it, and the change becomes 100 - 50 = 50.00.
             realevents::PressKey(d, Qt::Key_A, Qt::ControlModifier);
             typeText(TQtUIService::WidgetOf(d->edCash), QStringLiteral("100"));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Return));
             EXPECT_TRUE(waitUntil([d] { return d->edChange->Text() == "50.00"; }, "the change 50.00"));
             settle(60);
             save(TQtUIService::Grab(d), QStringLiteral("cash_change"));
             EXPECT_TRUE(realevents::Click(d->btnOk));
         },
         mrOk},
        {"Esc", [](TfChangeCalculation *d) { EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the close button", [](TfChangeCalculation *d) { EXPECT_TRUE(realevents::PressCloseButton(d)); }, mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        auto *d = New<TfChangeCalculation>(nullptr);
        // Total and cash start equal, so the change of 50.00 awaited in the first case comes from
        // the typed amount.
        d->edTotal->SetValue(50);
        d->edCash->SetValue(50);
        when([d] { return realevents::ActiveWindowForm() == d; }, [d, &c] { c.Work(d); }, "the cash dialog in front");
        const TModalResult result = d->ShowModal();
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        FreeComponentNow(d);
        settle();
    }
}

namespace {
// Gives the server-based fixture below, which does not derive from QtTest, public access to the
// static helpers.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

// The payment methods screen reads its rows from the server, so this fixture logs in there and
// swaps the UI service and timer host for the length of a test.
class QtFiscalPrinterByMethodTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-fiscal-by-method"));
        // Stops here when the screens could not be set up, since a fatal failure in the called
        // function does not end this one by itself.
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        // Screens are freed and the visible windows counted before the former services return, so
        // the Qt service is still there while its windows go.
        FreeScreens();
        Kit::settle();
        EXPECT_TRUE(visibleWindows().isEmpty()) << visibleWindows().join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtFiscalPrinterByMethodTest, TheMethodsGridIsClickedAndTheScreenClosesByOkEscAndItsCloseButton)
{
    if (HasFatalFailure()) return;
    struct Case {
        const char *How;
        std::function<void(TfFiscalPrinterByMethod *)> Work;
        TModalResult Result;
    };
    const QList<Case> cases = {
        {"a click in the grid and the OK button",
         [](TfFiscalPrinterByMethod *f) {
             // Controls are looked up by name on the shown form; the cast gives null both when the
             // name is missing and when the control is not a grid.
             auto *grid = dynamic_cast<TwwDBGrid *>(realevents::FindControl(f, QStringLiteral("dbgMaster")));
             ASSERT_NE(grid, nullptr);
             EXPECT_TRUE(realevents::Click(grid));
             Kit::settle(60);
             Kit::save(TQtUIService::Grab(f), QStringLiteral("fiscal_printer_by_method"));
             EXPECT_TRUE(realevents::Click(realevents::FindControl(f, QStringLiteral("btnOk"))));
         },
         mrOk},
        {"Esc", [](TfFiscalPrinterByMethod *f) { EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape)); }, mrCancel},
        {"the close button", [](TfFiscalPrinterByMethod *f) { EXPECT_TRUE(realevents::PressCloseButton(f)); },
         mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        // Held weakly because the screen might be gone once ShowModal returns; the uses after the
        // result check therefore test the reference first.
        TWeak<TfFiscalPrinterByMethod> f(New<TfFiscalPrinterByMethod>(nullptr));
        // The dataset must be open as soon as the screen is constructed, because the printers are
        // matched to its methods before the screen is shown.
        ASSERT_TRUE(f->cdsMaster->Active());
        TFiscalPrinerData printers[3];
        // Only the second of the three printers is given a method, with the quotes as part of the
        // text. After OK the same array is passed back through GetPrinterSettings, and that
        // printer must still hold 'КАРТА', so loading and reading back leave the assignment as it
        // was.
        printers[1].FPMethods = QStringLiteral("'КАРТА'");
        f->LoadPrinterIndex(printers, 3);
        TfFiscalPrinterByMethod *screen = f.get();
        Kit::when([screen] { return realevents::ActiveWindowForm() == screen; }, [screen, &c] { c.Work(screen); },
                  "the screen in front");
        const TModalResult result = f->ShowModal();
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        if (f && result == mrOk) {
            ASSERT_TRUE(f->GetPrinterSettings(printers, 3));
            EXPECT_EQ(printers[1].FPMethods, "'КАРТА'");
        }
        // Frees the screen only if it still exists; without the test, one already destroyed would
        // be freed twice.
        if (f) FreeComponentNow(f.get());
        Kit::settle();
    }
}

}   // namespace QtPaymentDialogsTestUnit
