#include "testkit/QtFixture.h"

#include <QtCore/QPointer>
#include "testkit/QtRealEvents.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <thread>

namespace {

// Ends the run of a test that is still running after two minutes (a lost event the test waits for in a loop of its
// own): the test's name is printed and the process exits with a failure, so a hang costs two minutes, not the whole
// test run. The self-test of every menu screen takes half a minute on an idle machine and more beside seven other
// test programs.
class QtTestWatchdog : public ::testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::seconds Limit{120};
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
                // Where the program waits: the main thread's stack, when a debugger is at hand.
                const std::string where = "gdb -p " + std::to_string(::getpid()) +
                    " -batch -ex 'thread apply 1 bt 40' </dev/null 2>/dev/null | grep '^#' 1>&2";
                std::fflush(stderr);
                if (std::system("command -v gdb >/dev/null 2>&1") == 0) (void)!std::system(where.c_str());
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

}   // namespace

void QtVirtualDisplayEnvironment::SetUp()
{
    if (!realevents::UseVirtualDisplay()) {
        std::fprintf(stderr, "no virtual display: run through ctest (label xvfb), whose fixture starts one\n");
        std::exit(EXIT_FAILURE);
    }
    QtEnvironment::SetUp();
}

void QtEnvironment::SetUp()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The xcb runs of the real-event tests (label xvfb): the virtual display the label's fixture started.
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("CORVAN_XVFB_DIR") &&
        !realevents::UseVirtualDisplay()) {
        std::fprintf(stderr, "no virtual display in %s: run through ctest (label xvfb), whose fixture starts one\n",
                     qgetenv("CORVAN_XVFB_DIR").constData());
        std::exit(EXIT_FAILURE);
    }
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

void QtEnvironment::TearDown()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete qApp;
}

void QtTest::SetUp()
{
    oldUi = SetUIService(&ui);
    Application()->ClearTerminated();
}

void QtTest::TearDown()
{
    Application()->ProcessMessages();
    SetUIService(oldUi == &ui ? nullptr : oldUi);
}

void QtTest::settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        realevents::RunEventLoop(int(qBound(qint64(0), qint64(ms) - t.elapsed(), qint64(10))));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

QString QtTest::screenshotDir()
{
    // Beside the scratch folder of the run: <build>/screenshots.
    const QString base = qEnvironmentVariable("CORVAN_TEST_TMP");
    QString dir = base.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots")
                                 : QDir(base).absoluteFilePath(QStringLiteral("../screenshots"));
    dir = QDir::cleanPath(dir);
    QDir().mkpath(dir);
    return dir;
}

QString QtTest::save(const QImage &img, const QString &name)
{
    const QString path = screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    return path;
}

void QtTest::typeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

bool QtTest::waitUntil(const std::function<bool()> &pred, const char *what, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) {
            ADD_FAILURE() << "waited " << timeoutMs << " ms in vain for " << what;
            return false;
        }
        // The program's loop turns (and idles) while the test waits.
        realevents::RunEventLoop(10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

bool QtTest::focused(QWidget *w)
{
    if (!w) return false;
    // A widget with a focus proxy (a data grid's box and its view) has the focus when its proxy has it.
    auto holds = [w] {
        QWidget *target = w;
        while (target->focusProxy()) target = target->focusProxy();
        return QApplication::focusWidget() == target;
    };
    if (holds()) return true;
    if (QApplication::activeWindow() != w->window()) w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    return holds();
}

bool QtTest::waitFocus(QWidget *w)
{
    if (!w) {
        ADD_FAILURE() << "no widget to focus";
        return false;
    }
    // The widget can go while the test waits (a drop-down that closes when it loses the focus): then it never
    // gets the focus.
    QPointer<QWidget> alive(w);
    return waitUntil([alive] { return alive && focused(alive); }, "the keyboard focus");
}

void QtTest::endModalLoops()
{
    Application()->Terminate();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else if (auto *m = qobject_cast<QMenu *>(w))
            m->close();
    }
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));   // wakes a loop waiting for events
}

void QtTest::when(std::function<bool()> pred, std::function<void()> action, const char *what,
                  std::function<void()> giveUp, int timeoutMs)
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

void QtTest::whenFocused(const TControl *c, std::function<void()> action)
{
    when([c] { return focused(TQtUIService::WidgetOf(c)); }, std::move(action), "the keyboard focus");
}
