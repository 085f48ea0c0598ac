// Shared set-up of the renderer tests: one QApplication for the run (offscreen unless told otherwise), the Qt
// UI service installed for each test, the folder the screenshots go to (<build>/screenshots), and the waits.
//
// Window activation, focus and painting arrive as events, later on a busy machine than on an idle one. So a
// test never counts on a fixed delay for them: it waits until the condition holds (waitUntil, waitFocus), or,
// inside a modal loop, acts once it holds (when). Every wait is bounded: a condition that never holds fails
// the test and the test goes on (a modal loop that waited for it is ended), and a watchdog stops the run of a
// test that still hangs.
#pragma once

#include "ui/Forms.h"
#include "qt/QtUIService.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Ends the run of a test that is still running after a minute (a lost event the test waits for in a loop of its
// own): the test's name is printed and the process exits with a failure, so a hang costs a minute, not the whole
// test run.
class QtTestWatchdog : public ::testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::seconds Limit{60};
    QtTestWatchdog() : m_thread([this] { watch(); }) {}
    ~QtTestWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_test = std::string(info.test_suite_name()) + "." + info.name();
        m_deadline = std::chrono::steady_clock::now() + Limit;
        m_armed = true;
        m_wake.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        m_wake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed &&
                std::chrono::steady_clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n[  HANGING ] %s still runs after %lld s: the run is stopped\n", m_test.c_str(),
                             static_cast<long long>(Limit.count()));
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_quit = false;
    std::thread m_thread;
};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "corvan_qt_tests";
        static char *argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        static bool watching = false;
        if (!watching) {
            watching = true;
            ::testing::UnitTest::GetInstance()->listeners().Append(new QtTestWatchdog);
        }
    }
    void TearDown() override
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete qApp;
    }
};

class QtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldUi = SetUIService(&ui);
        Application()->ClearTerminated();
    }
    void TearDown() override
    {
        Application()->ProcessMessages();
        SetUIService(oldUi == &ui ? nullptr : oldUi);
    }
    // Lets Qt lay out and paint.
    static void settle(int ms = 30)
    {
        QElapsedTimer t;
        t.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (t.elapsed() < ms);
    }
    static QString screenshotDir()
    {
        QString base = qEnvironmentVariable("CORVAN_TEST_TMP");
        QString dir = base.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots")
                                     : QDir(base).absoluteFilePath(QStringLiteral("../screenshots"));
        dir = QDir::cleanPath(dir);
        QDir().mkpath(dir);
        return dir;
    }
    // Saves the picture as <build>/screenshots/<name>.png and returns the path.
    static QString save(const QImage &img, const QString &name)
    {
        const QString path = screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        return path;
    }
    // Types text into the widget as key presses (any letters, Cyrillic included).
    static void typeText(QWidget *w, const QString &text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }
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
            if (D *d = findDialog<D>()) f(d);
            else if (tries > 0) whenShown<D>(f, tries - 1);
            else ADD_FAILURE() << "the dialog was never shown";
        });
    }
    // Runs f as soon as the event loop turns (inside a modal dialog's loop). Only for steps that need nothing
    // from the window system (no focus, no activation): those wait with when().
    static void later(std::function<void()> f, int ms = 20) { QTimer::singleShot(ms, qApp, std::move(f)); }

    // Processes events until pred holds; false, and a failure naming what was awaited, when it has not held
    // within timeoutMs.
    static bool waitUntil(const std::function<bool()> &pred, const char *what, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > timeoutMs) {
                ADD_FAILURE() << "waited " << timeoutMs << " ms in vain for " << what;
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!pred()) QThread::msleep(2);
        }
        return true;
    }
    // True once w has the keyboard focus; until then asks for it (activates w's window and focuses w, which
    // takes effect when the window system reports the window active).
    static bool focused(QWidget *w)
    {
        if (!w) return false;
        if (QApplication::focusWidget() == w) return true;
        if (QApplication::activeWindow() != w->window()) w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        return QApplication::focusWidget() == w;
    }
    // Activates w's window, focuses w and waits until QApplication::focusWidget() is w.
    static bool waitFocus(QWidget *w)
    {
        if (!w) {
            ADD_FAILURE() << "no widget to focus";
            return false;
        }
        return waitUntil([w] { return focused(w); }, "the keyboard focus");
    }
    // Ends every modal loop that is running: the Qt dialogs and menus shown are closed and the screen model's
    // modal forms end their loops (the application is terminated; each test starts with a new run).
    static void endModalLoops()
    {
        Application()->Terminate();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
            else if (auto *m = qobject_cast<QMenu *>(w)) m->close();
        }
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));   // wakes a loop waiting for events
    }
    // For steps inside a modal loop: looks every 10 ms, from whichever loop runs, and runs action once pred
    // holds. When it has not held within timeoutMs the test fails and giveUp runs instead (by default
    // endModalLoops), so the loop that waited ends all the same.
    static void when(std::function<bool()> pred, std::function<void()> action, const char *what,
                     std::function<void()> giveUp = endModalLoops, int timeoutMs = 5000)
    {
        auto *poll = new QTimer(qApp);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            const bool holds = pred();
            if (!holds && clock->elapsed() < timeoutMs) return;
            poll->stop();
            poll->deleteLater();
            if (holds) {
                action();
                return;
            }
            ADD_FAILURE() << "waited " << timeoutMs << " ms in vain for " << what;
            if (giveUp) giveUp();
        });
        poll->start();
    }
    // Inside a modal loop: runs action once the model control c has the keyboard focus.
    static void whenFocused(const TControl *c, std::function<void()> action)
    {
        when([c] { return focused(TQtUIService::WidgetOf(c)); }, std::move(action), "the keyboard focus");
    }

    TQtUIService ui;
    TUIService *oldUi = nullptr;
};
