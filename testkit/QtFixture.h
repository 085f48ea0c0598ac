// Fixture of the renderer tests: one QApplication for the run (offscreen unless told otherwise), the Qt UI
// service installed for each test, the folder the screenshots go to (<build>/screenshots), and the waits.
// Register the environment once per test executable:
//     static ::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
//
// Window activation, focus and painting arrive as events, later on a busy machine than on an idle one. So a
// test never counts on a fixed delay for them: it waits until the condition holds (waitUntil, waitFocus), or,
// inside a modal loop, acts once it holds (when). Every wait is bounded: a condition that never holds fails
// the test and the test goes on (a modal loop that waited for it is ended), and a watchdog stops the run of a
// test that still hangs (after a minute: the test's name is printed and the process exits with a failure).
#pragma once

#include "platform/ui/Forms.h"
#include "platform/qt/QtUIService.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// The environment of the window-manager tests: the virtual display with openbox that the fixture of the label
// "xvfb" started (the program ends with a message when there is none: run it through ctest), then QtEnvironment.
class QtVirtualDisplayEnvironment : public QtEnvironment {
public:
    void SetUp() override;
};

class QtTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets Qt lay out and paint.
    static void settle(int ms = 30);
    static QString screenshotDir();
    // Saves the picture as <build>/screenshots/<name>.png and returns the path.
    static QString save(const QImage &img, const QString &name);
    // Types text into the widget as key presses (any letters, Cyrillic included).
    static void typeText(QWidget *w, const QString &text);
    // The shown dialog of kind D (the active modal one, else any visible top-level one).
    template <class D> static D *findDialog()
    {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) return d;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<D *>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Runs f with the dialog of kind D once it is shown (looks again every 20 ms, for up to 5 s).
    template <class D> static void whenShown(std::function<void(D *)> f, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [f, tries] {
            if (D *d = findDialog<D>())
                f(d);
            else if (tries > 0)
                whenShown<D>(f, tries - 1);
            else
                ADD_FAILURE() << "the dialog was never shown";
        });
    }
    // Runs f as soon as the event loop turns (inside a modal dialog's loop). Only for steps that need nothing
    // from the window system (no focus, no activation): those wait with when().
    static void later(std::function<void()> f, int ms = 20) { QTimer::singleShot(ms, qApp, std::move(f)); }

    // Processes events until pred holds; false, and a failure naming what was awaited, when it has not held
    // within timeoutMs.
    static bool waitUntil(const std::function<bool()> &pred, const char *what, int timeoutMs = 5000);
    // True once w (or the widget it hands its focus to, its focus proxy: a data grid's view) has the keyboard focus;
    // until then asks for it (activates w's window and focuses w, which takes effect when the window system reports
    // the window active).
    static bool focused(QWidget *w);
    // Activates w's window, focuses w and waits until QApplication::focusWidget() is w (or its focus proxy).
    static bool waitFocus(QWidget *w);
    // Ends every modal loop that is running: the Qt dialogs and menus shown are closed and the screen model's
    // modal forms end their loops (the application is terminated; each test starts with a new run).
    static void endModalLoops();
    // For steps inside a modal loop: looks every 10 ms, from whichever loop runs, and runs action once pred
    // holds. When it has not held within timeoutMs the test fails and giveUp runs instead (by default
    // endModalLoops), so the loop that waited ends all the same.
    static void when(std::function<bool()> pred, std::function<void()> action, const char *what,
                     std::function<void()> giveUp = endModalLoops, int timeoutMs = 15000);
    // Inside a modal loop: runs action once the model control c has the keyboard focus.
    static void whenFocused(const TControl *c, std::function<void()> action);

    TQtUIService ui;
    TUIService *oldUi = nullptr;
};
