// The list choice dialog with real clicks and keys (Qt renderer, offscreen; pictures in <build>/screenshots): a line
// chosen by mouse and arrow keys and confirmed by "OK" or a double click; "Cancel", Esc and the window's close
// button answer Cancel; no window is left behind.
#include "base/formbases/uChoiceFromList.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtChoiceFromListTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Each test runs with a visible caller form that owns the dialogs; the teardown then checks that
// no top-level window is still visible.
class QtChoiceFromListTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetName(QStringLiteral("fCaller"));
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Групи"));
        owner->Show();
    }
    void TearDown() override
    {
        // The caller goes first, since it is itself a visible window and would fail the check
        // below. Hidden top-level widgets don't count, and the titles of those still visible
        // become the failure message.
        FreeComponentNow(owner);
        settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        QtTest::TearDown();
    }
    // The dialog belongs to the caller form and gets three lines, at indexes 0 to 2, which the
    // cases click by row number.
    TfChoiceFromList *make()
    {
        auto *d = New<TfChoiceFromList>(owner);
        for (const char *line : {"Железария", "Строителни материали", "Услуги"})
            d->lbItems->Items()->Add(QString::fromUtf8(line));
        return d;
    }
    TForm *owner = nullptr;
};
}   // namespace

TEST_F(QtChoiceFromListTest, ALineIsChosenByMouseAndKeysAndEveryWayOutAnswersAsItSays)
{
    // One way out of the dialog: How labels a failure, Work acts while the dialog is modal, and
    // Chosen is compared only when Result is mrOk, so the cancelling cases leave it empty.
    struct Case {
        const char *How;
        std::function<void(TfChoiceFromList *)> Work;
        TModalResult Result;
        const char *Chosen;
    };
    const QList<Case> cases = {
        {"a click, Down and the OK button",
         [](TfChoiceFromList *d) {
             EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(d->lbItems, 0)));
             // The click must have taken effect before Down is pressed, because the key moves on
             // from the current line: 0 becomes 1, "Строителни материали".
             EXPECT_TRUE(QtTest::waitUntil([d] { return d->lbItems->ItemIndex() == 0; }, "the first line"));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Down));
             EXPECT_TRUE(QtTest::waitUntil([d] { return d->lbItems->ItemIndex() == 1; }, "the second line"));
             QtTest::settle(60);
             QtTest::save(TQtUIService::Grab(d), QStringLiteral("choice_from_list"));
             // The field names run opposite to the captions: btnCancel is the button that reads
             // "OK" and answers mrOk, while btnOk reads "Cancel".
             EXPECT_TRUE(realevents::Click(d->btnCancel));
         },
         mrOk, "Строителни материали"},
        {"a double click",
         [](TfChoiceFromList *d) { EXPECT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(d->lbItems, 2))); }, mrOk,
         "Услуги"},
        {"Enter on a line",
         [](TfChoiceFromList *d) {
             EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(d->lbItems, 0)));
             EXPECT_TRUE(QtTest::waitUntil([d] { return d->lbItems->ItemIndex() == 0; }, "the first line"));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Return));
         },
         mrOk, "Железария"},
        {"the Cancel button", [](TfChoiceFromList *d) { EXPECT_TRUE(realevents::Click(d->btnOk)); }, mrCancel, ""},
        {"Esc", [](TfChoiceFromList *d) { EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape)); }, mrCancel, ""},
        {"the close button", [](TfChoiceFromList *d) { EXPECT_TRUE(realevents::PressCloseButton(d)); }, mrCancel, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        TfChoiceFromList *d = make();
        EXPECT_EQ(d->btnCancel->Caption(), "OK");
        EXPECT_EQ(d->btnOk->Caption(), "Cancel");
        // Set up before ShowModal, which doesn't return until the dialog is closed; the work runs
        // from inside that call once the dialog is the active window. Capturing c by reference
        // holds because the call ends within this pass of the loop.
        when([d] { return realevents::ActiveWindowForm() == d; }, [d, &c] { c.Work(d); }, "the dialog in front");
        const TModalResult result = d->ShowModal();
        // Any answer other than mrOk counts as Cancel, so a way out may return a different code
        // and still pass.
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        if (c.Result == mrOk) EXPECT_EQ(d->ChosenItem(), QString::fromUtf8(c.Chosen));
        // Freed in each pass, so the next case starts with a new dialog and no earlier selection.
        FreeComponentNow(d);
        settle();
    }
}

}   // namespace QtChoiceFromListTestUnit
