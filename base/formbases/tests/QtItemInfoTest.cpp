// The item information window and the interest request dialog drawn by the Qt renderer against the real application
// server, worked through real window events: the mouse entering and leaving the link, a click on it, a quantity typed
// into the dialog and confirmed by Enter (the success box answered), the dialog cancelled by Esc, the customer looked
// up through the "..." button in the contragent list chosen by Enter, the window closed by Enter and Esc. No window
// is left behind; pictures go to <build>/screenshots.
#include "base/formbases/uItemInfo.h"
#include "base/formbases/uRequestInterestComment.h"

#include "base/connection/DataModule.h"
#include "base/formbases/BaseBrowse.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFileInfo>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>

namespace QtItemInfoTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The helpers are called from free functions and from a fixture that does not derive from QtTest,
// so this struct republishes them as public names. It is never instantiated; every use goes
// through Kit:: as a static call.
struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

// Runs Act once the form's window is shown and active.
void whenActive(std::function<TCustomForm *()> form, std::function<void()> act, const char *what)
{
    // The form is looked up again at each check, so the script may be armed before its window
    // exists. That is how it has to be used: a modal call does not return until its window closes,
    // so the work to do in that window must be waiting beforehand.
    Kit::when(
        [form] {
            TCustomForm *f = form();
            return f && re::IsWindowShown(f) && re::ActiveWindowForm() == f;
        },
        std::move(act), what);
}

// Gives null when no form is in front or when the active one is of another class. The tests use it
// both as the condition for the dialog being open and, negated, for it being gone.
TfRequestInterestComment *activeDialog()
{
    return dynamic_cast<TfRequestInterestComment *>(re::ActiveWindowForm());
}

// The mouse moving onto and off the widget of a control, as the window system reports it.
void hover(TControl *control, bool enter)
{
    // ASSERT_NE leaves only this function, so a missing widget is reported as a failure while the
    // calling script carries on.
    QWidget *w = TQtUIService::WidgetOf(control);
    ASSERT_NE(w, nullptr);
    if (enter) {
        // The three positions are local, in the window and on the screen; a point 3 pixels in from
        // the corner lies inside the widget. sendEvent delivers before it returns, which is why an
        // event on the stack will do.
        QEnterEvent e(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    // Runs what the handlers may have posted, so that the caller can check the font and cursor
    // straight after.
    re::ProcessPending();
}

// Answers the next message box by its OK button, keeping its text.
void answerOk(QString *seen)
{
    // Has to be armed before the action that raises the box. The text is written through the
    // pointer when the box appears, so the string must outlive the modal run. The button is found
    // by its object name, "mb" followed by the numeric value of mbOK; without such a button the
    // box is accepted directly, so the script does not hang on it.
    Kit::whenShown<QMessageBox>([seen](QMessageBox *box) {
        *seen = box->text();
        Kit::settle();
        if (QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbOK))))
            re::ClickWidget(b);
        else
            box->accept();
    });
}

// Runs the item window and its dialog against the test server, with the Qt renderer in place of
// the UI service installed before. Scripts run inside ShowModal, while database checks go through
// a second client.
class QtItemInfoTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The name of a type is never null, so the check always passes; its use is that the
        // executable refers to the picker class.
        ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);   // the contragent list's card places the picker
        SetUpScreens(QStringLiteral("qt-item-info"));
        // A fatal assertion inside SetUpScreens returns from that function only, so the failure
        // has to be tested here to stop the rest of the set-up.
        if (HasFatalFailure()) return;
        // Taken before the packages are loaded, so that TearDown can drop just the form classes
        // registered after this point.
        packageClasses = FormClassCount();
        const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        for (const char *name : {"libLexicor.so", "libVendara.so"}) {
            const QString package = folder + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFileInfo::exists(package)) << "build the package " << name << " first";
            LoadPackage(package);
        }
        loaded = true;
        // Each setter returns what it replaces; both values are kept so that TearDown can put them
        // back.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        Application()->ClearTerminated();
        login("DEMO", "demo");
    }
    void TearDown() override
    {
        // The order matters. Forms are freed while the Qt service that draws them is still
        // installed, and the window check follows once pending work has settled. Only then are the
        // former services restored. The extra client goes before the base class tears down the
        // server side, and the packages are unloaded last, when no form built from their classes
        // should remain.
        if (info) FreeComponentNow(info);
        FreeScreens();
        Kit::settle();
        QStringList left;
        // Only visible top-level widgets count as left behind; hidden ones are ignored. The titles
        // go into the failure message to show which window stayed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
        if (loaded) {
            DropFormClassesFrom(packageClasses);   // the unloaded packages' classes leave the registry
            UnloadDynamicPackige();
        }
    }
    // The window has no owner, so it is remembered in info and freed by TearDown even when a test
    // stops early. The numbers are chosen for the quantity the dialog offers: with 3 in store, 1
    // blocked and 4.5 needed, 4.5 - (3 - 1) = 2.5, the value the first test expects.
    TfItemInfo *open()
    {
        info = New<TfItemInfo>(nullptr);
        info->dbeItem->SetText(QStringLiteral("A-1002"));
        info->dbeDescription->SetText(QStringLiteral("Цимент CEM I 52,5 N, чувал 25 кг"));
        info->dbeBGroup->SetText(QStringLiteral("1"));
        TfItemInfo::SetFloatValue(info->dbeStore, 3);
        TfItemInfo::SetFloatValue(info->dbeBlocked, 1);
        TfItemInfo::SetFloatValue(info->dbeCurrent, 4.5);
        return info;
    }
    // Asks the server through a client of its own, logged in on first use and then reused, so the
    // answer shows what was really recorded and not what the form holds in memory.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    // Installed by address in SetUp, so it must be replaced before the fixture is destroyed;
    // TearDown does that.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    TfItemInfo *info = nullptr;
    std::unique_ptr<TTestClient> peek;
    bool loaded = false;
    int packageClasses = 0;
};
}

// The script is nested: each stage arms the next one before the action that opens the next window,
// and all of it runs inside the ShowModal call near the end. The locals captured by reference stay
// alive because that call has not returned yet.
TEST_F(QtItemInfoTest, TheHoveredLinkOpensTheDialogWhoseTypedQuantityEnterRecords)
{
    TfItemInfo *w = open();
    w->pblContrId = QStringLiteral("1");
    QString success;
    bool typed = false;
    whenActive([w] { return w; },
               [this, w, &success, &typed] {
                   TLabel *link = w->lblRequestInterest;
                   hover(link, true);
                   EXPECT_EQ(link->Font()->Color(), TfItemInfo::LinkColor);
                   EXPECT_EQ(link->Font()->Style(), TFontStyles(fsBold | fsUnderline));
                   EXPECT_EQ(TQtUIService::WidgetOf(link)->cursor().shape(), Qt::PointingHandCursor);
                   Kit::settle(40);
                   Kit::save(TQtUIService::Grab(w), QStringLiteral("item_info"));
                   hover(link, false);
                   // Leaving takes away the link colour and the underline, but the label stays
                   // bold.
                   EXPECT_EQ(link->Font()->Color(), clWindowText);
                   EXPECT_EQ(link->Font()->Style(), TFontStyles(fsBold));

                   // The dialog: the shortage offered, a quantity typed over it, a reason chosen, Enter.
                   whenActive(
                       activeDialog,
                       [&typed] {
                           TfRequestInterestComment *d = activeDialog();
                           EXPECT_EQ(d->edtQuantity->Text(), "2.5");
                           EXPECT_EQ(d->edtContragent_Name->Text(), "Тракия Трейд ООД");
                           ASSERT_TRUE(re::Click(d->edtQuantity));
                           ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->edtQuantity)));
                           // End puts the caret behind the text wherever the click left it, and
                           // three Backspaces remove the three characters of "2.5". The typed 4.25
                           // then replaces the offer instead of being added to it.
                           re::PressKey(d, Qt::Key_End);
                           for (int i = 0; i < 3; ++i) re::PressKey(d, Qt::Key_Backspace);
                           re::ProcessPending();
                           Kit::typeText(TQtUIService::WidgetOf(d->edtQuantity), QStringLiteral("4.25"));
                           re::ProcessPending();
                           EXPECT_EQ(d->edtQuantity->Text(), "4.25");
                           // The third reason in the list; the row is later expected to hold it as
                           // "Цена".
                           d->cbxComment->SetItemIndex(2);
                           Kit::settle(40);
                           Kit::save(TQtUIService::Grab(d), QStringLiteral("request_interest_comment"));
                           // A failed ASSERT leaves only this lambda, so the flag, set just before
                           // Enter, tells the test that the script got this far.
                           typed = true;
                           re::PressKey(d, Qt::Key_Return);
                       },
                       "the comment dialog");
                   // Armed before the click, like the dialog's script, because the click leads to
                   // windows that wait for an answer.
                   answerOk(&success);
                   EXPECT_TRUE(re::Click(link));
                   re::ProcessPending();
                   // Recorded: the link is inert; Enter in the window (back in front) closes it.
                   Kit::when([w] { return re::IsWindowShown(w) && !activeDialog() && !Kit::findDialog<QMessageBox>(); },
                             [w] {
                                 EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->dbeItem)));
                                 re::PressKey(w, Qt::Key_Return);
                             },
                             "the window again");
               },
               "the item information window");
    w->ShowModal();
    EXPECT_TRUE(typed);
    EXPECT_EQ(success, "Операцията завърши успешно!");
    EXPECT_TRUE(w->pblLockRequestItem);
    // Exactly one row is expected, which also makes the two single-value queries below
    // unambiguous.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM R_RequestedItems")), "1");
    EXPECT_EQ(stored(QStringLiteral("SELECT InterestComment FROM R_RequestedItems")), "Цена");
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Quantity FROM R_RequestedItems")).toDouble(), 4.25);
}

// The counterpart of the recording test: the quantity is changed first, so Esc has something to
// throw away. Afterwards the table must be empty and the window's lock flag still off, whereas a
// recorded request turns it on.
TEST_F(QtItemInfoTest, EscInTheDialogRecordsNothingAndEscClosesTheWindow)
{
    TfItemInfo *w = open();
    w->pblContrId = QStringLiteral("1");
    bool cancelled = false;
    whenActive([w] { return w; },
               [w, &cancelled] {
                   whenActive(
                       activeDialog,
                       [&cancelled] {
                           TfRequestInterestComment *d = activeDialog();
                           ASSERT_TRUE(re::Click(d->edtQuantity));
                           Kit::typeText(TQtUIService::WidgetOf(d->edtQuantity), QStringLiteral("9"));
                           cancelled = true;
                           re::PressKey(d, Qt::Key_Escape);
                       },
                       "the comment dialog");
                   EXPECT_TRUE(re::Click(w->lblRequestInterest));
                   re::ProcessPending();
                   // No message box is scripted or waited for here, since a cancelled dialog is
                   // not expected to announce success.
                   Kit::when([w] { return re::IsWindowShown(w) && !activeDialog(); },
                             [w] {
                                 EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->dbeItem)));
                                 re::PressKey(w, Qt::Key_Escape);
                             },
                             "the window again");
               },
               "the item information window");
    w->ShowModal();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(w->pblLockRequestItem);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM R_RequestedItems")), "0");
}

// Opens the dialog through CreateRequestInterestComment instead of the item window. The call
// returns only after the dialog closes, and the chosen customer and reason come back in the
// variables passed to it.
TEST_F(QtItemInfoTest, TheCustomerButtonOpensTheContragentListAndEnterChoosesTheCustomer)
{
    QString comment, item = QStringLiteral("A-1001"), description = QStringLiteral("Цимент"), contragent;
    double quantity = 2;
    whenActive(
        activeDialog,
        [] {
            TfRequestInterestComment *d = activeDialog();
            ASSERT_TRUE(re::Click(d->edtContragent_Name));
            ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->edtContragent_Name)));
            // The typed text with its % narrows the list to one record, so Enter in the list takes
            // that customer without any moving about.
            Kit::typeText(TQtUIService::WidgetOf(d->edtContragent_Name), QStringLiteral("Агро%"));
            re::ProcessPending();
            // The list is matched by its base class and then checked by class name, so this test
            // needs no declaration of the concrete form.
            whenActive([] { return dynamic_cast<TfBaseBrowse *>(re::ActiveWindowForm()); },
                       [] {
                           auto *list = dynamic_cast<TfBaseBrowse *>(re::ActiveWindowForm());
                           EXPECT_EQ(list->ClassName(), "TfBrContragentList");
                           EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
                           re::PressKey(list, Qt::Key_Return);
                       },
                       "the contragent list");
            EXPECT_TRUE(re::Click(d->btnGetContragent_Id));
            re::ProcessPending();
            // Armed only after the click. Armed earlier, the condition would already hold, as the
            // same dialog is in front before the list opens, and the checks would run before a
            // customer was chosen.
            whenActive(
                activeDialog,
                [] {
                    TfRequestInterestComment *dialog = activeDialog();
                    EXPECT_EQ(dialog->edtContragent_Id->Text(), "3");
                    EXPECT_EQ(dialog->edtContragent_Name->Text(), "Агро Дунав ЕООД");
                    dialog->cbxComment->SetItemIndex(0);
                    EXPECT_TRUE(re::Click(dialog->btnOk));
                },
                "the dialog again");
        },
        "the comment dialog");
    // The contragent starts empty and must come back as "3", the id picked in the list; the first
    // reason comes back as "Склад". The quantity was not touched, so it stays 2.
    EXPECT_TRUE(CreateRequestInterestComment(comment, item, description, contragent, quantity, nullptr));
    EXPECT_EQ(contragent, "3");
    EXPECT_EQ(comment, "Склад");
    EXPECT_EQ(quantity, 2);
}

}
