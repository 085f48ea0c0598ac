// The add/replace dialog of the print-form list with real clicks and keys (Qt renderer, offscreen; pictures in
// <build>/screenshots): the description and the path typed, OK confirms; "Отказ", Esc and the window's close button
// cancel; no window is left behind.
#include "base/formbases/uGetPrintFormFromFile.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPrintFormDialogTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// No server or login is needed, so this fixture derives from QtTest directly and uses its helpers
// without a wrapper.
class QtPrintFormDialogTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        // The dialogs need an owner, and a shown form plays the calling window. It stays open
        // through all the cases.
        owner = New<TForm>(nullptr);
        owner->SetName(QStringLiteral("fCaller"));
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Печатни форми"));
        owner->Show();
    }
    void TearDown() override
    {
        // The owner is visible itself, so it must be freed and the events settled before the check
        // for windows left open.
        FreeComponentNow(owner);
        settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        QtTest::TearDown();
    }
    TForm *owner = nullptr;
};
}   // namespace

TEST_F(QtPrintFormDialogTest, TheFieldsAreTypedOkConfirmsAndEveryOtherWayOutCancels)
{
    // Work is run on the dialog while ShowModal is waiting, and Result is what that call should
    // then give.
    struct Case {
        const char *How;
        std::function<void(TfGetPrintFormFromFile *)> Work;
        TModalResult Result;
    };
    const QList<Case> cases = {
        {"typed and confirmed by OK",
         [](TfGetPrintFormFromFile *d) {
             EXPECT_TRUE(realevents::Click(d->edDescription));
             EXPECT_TRUE(QtTest::waitFocus(TQtUIService::WidgetOf(d->edDescription)));
             QtTest::typeText(TQtUIService::WidgetOf(d->edDescription), QStringLiteral("Фактура А4"));
             // Waits until the control's own text has the typed letters, so Tab isn't sent while
             // some are still on their way.
             EXPECT_TRUE(QtTest::waitUntil([d] { return d->edDescription->Text() == "Фактура А4"; }, "typed"));
             EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Tab));
             QtTest::settle(60);
             QtTest::save(TQtUIService::Grab(d), QStringLiteral("print_form_dialog"));
             EXPECT_TRUE(realevents::Click(d->btnOK));
         },
         mrOk},
        {"the Отказ button", [](TfGetPrintFormFromFile *d) { EXPECT_TRUE(realevents::Click(d->btnCancel)); }, mrCancel},
        {"Esc", [](TfGetPrintFormFromFile *d) { EXPECT_TRUE(realevents::PressKey(d, Qt::Key_Escape)); }, mrCancel},
        {"the close button", [](TfGetPrintFormFromFile *d) { EXPECT_TRUE(realevents::PressCloseButton(d)); }, mrCancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.How);
        auto *d = New<TfGetPrintFormFromFile>(owner);
        EXPECT_EQ(d->Caption(), "Нова печатна форма");
        // Set up before ShowModal, which blocks until the dialog closes. The work starts once this
        // dialog is the active window, so clicks and keys can't go to the owner.
        when([d] { return realevents::ActiveWindowForm() == d; }, [d, &c] { c.Work(d); }, "the dialog in front");
        const TModalResult result = d->ShowModal();
        // Every result but mrOk counts as mrCancel, so Esc and the close button needn't return the
        // same code as the button.
        EXPECT_EQ(result == mrOk ? mrOk : mrCancel, c.Result);
        // The dialog still exists after closing, so the confirmed description can be read from it.
        // It is freed only on the next line.
        if (c.Result == mrOk) EXPECT_EQ(d->edDescription->Text(), "Фактура А4");
        FreeComponentNow(d);
        settle();
    }
}

}   // namespace QtPrintFormDialogTestUnit
