// The print-form list against the real application server with real clicks and keys (Qt renderer, offscreen;
// pictures in <build>/screenshots): the "Функции" button drops its menu down, the first entry adds a form from a
// file through the dialog, the save sends it; the window closes by its close button and by Esc, leaving no window.
#include "base/formbases/uBrSelectPrintForm.h"
#include "base/formbases/uGetPrintFormFromFile.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPrintFormListTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// This fixture derives from ScreenServerTest too, so QtTest's helpers come through here, with
// typeText for the dialog's description.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// Asks Qt for the active modal widget and checks its class by name. With no modal widget it gives
// false, so it serves both to wait for the note and to see that it has gone.
bool messageBoxShown()
{
    QWidget *w = QApplication::activeModalWidget();
    return w && w->inherits("QMessageBox");
}

class QtPrintFormListTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("print-form-list-qt"));
        if (HasFatalFailure()) return;
        // The folder object is kept as a member because QTemporaryDir by default removes its
        // folder when destroyed, and the print-form file has to exist during the whole test.
        scratch = MakeTestFolder(QStringLiteral("print-forms-qt"));
        folder = scratch->path();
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
        ScreenServerTest::TearDown();
    }
    // Used for the first opening and the reopening alike. The result of RequestForm isn't checked;
    // a screen that didn't open shows up as a null from the search.
    TfBrSelectPrintForm *shown()
    {
        RequestForm(2300, {so_Normal});
        auto *f = FindOpenScreen<TfBrSelectPrintForm>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(40, 40, 820, 460);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the list shown"));
        return f;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtPrintFormListTest, TheFunctionsMenuAddsAFormThroughTheDialogAndTheWindowClosesByItsButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    TfBrSelectPrintForm *f = shown();
    ASSERT_NE(f, nullptr);
    const int before = f->cdsMaster->RecordCount();
    const QString path = QDir(folder).filePath(QStringLiteral("label.rav"));
    {
        // The block closes the file at its end, so the content is on disk before the dialog is
        // given its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ \"format\": \"corvan-print-form\", \"version\": 1, \"reports\": [] }\n");
    }
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("print_form_list"));

    // Filled by the last of the three steps below and captured there by reference. While it is
    // empty, the note hasn't been answered yet.
    QString info;
    // The menu: Down onto its first entry, Enter.
    Kit::when([] { return QApplication::activePopupWidget() != nullptr; },
              [] {
                  // An open popup has a window of its own, so the keys go to that window and not
                  // to the list.
                  QWindow *menu = QApplication::activePopupWidget()->windowHandle();
                  qtinput::PressKey(menu, Qt::Key_Down);
                  qtinput::PressKey(menu, Qt::Key_Return);
              },
              "the functions menu");
    // The dialog: the description and the path typed, OK clicked.
    Kit::when([] { return dynamic_cast<TfGetPrintFormFromFile *>(realevents::ActiveWindowForm()) != nullptr; },
              [path] {
                  auto *d = dynamic_cast<TfGetPrintFormFromFile *>(realevents::ActiveWindowForm());
                  EXPECT_EQ(d->Caption(), "Графична форма");
                  EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->edDescription)));
                  Kit::typeText(TQtUIService::WidgetOf(d->edDescription), QStringLiteral("Етикет"));
                  // The path is set directly on the control; only the description goes through
                  // real key events.
                  d->edFilePath->SetText(path);
                  EXPECT_TRUE(realevents::Click(d->btnOK));
              },
              "the print-form dialog");
    // The refresh after the post says the form waits for its save.
    Kit::when(
        messageBoxShown,
        [&info] {
            // The text is taken before Return is pressed, because the box may be gone afterwards.
            QWidget *box = QApplication::activeModalWidget();
            info = box->property("text").toString();
            qtinput::PressKey(box->windowHandle(), Qt::Key_Return);
        },
        "the unsaved-changes note");
    // The click comes after all three steps are set up. Each waits for its own window, so they act
    // in turn: the menu, then the dialog, then the note.
    ASSERT_TRUE(realevents::Click(f->btnAddPrintForm));
    // Both parts are needed: a filled text shows that the box appeared, and no box showing means
    // that Return has closed it.
    ASSERT_TRUE(Kit::waitUntil([&info] { return !info.isEmpty() && !messageBoxShown(); }, "the note answered"));
    // The new form is one more row and also the current one, so its description can be read
    // without searching.
    EXPECT_EQ(f->cdsMaster->RecordCount(), before + 1);
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("PFDescr"))->AsString(), "Етикет");
    // The save is run through its action and not by a click. The flag is asserted because the
    // count after reopening means nothing if the save failed.
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave);

    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrSelectPrintForm>() == nullptr; }, "closed by button"));
    f = shown();
    ASSERT_NE(f, nullptr);
    // The reopened list must still have the extra row, which shows that the form was stored by the
    // save and not just held in the closed window.
    EXPECT_EQ(f->cdsMaster->RecordCount(), before + 1);
    // Escape is sent only when the list is the active window.
    ASSERT_TRUE(Kit::waitUntil([f] { return realevents::ActiveWindowForm() == f; }, "the list in front"));
    EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrSelectPrintForm>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtPrintFormListTestUnit
