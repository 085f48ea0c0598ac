// Shared set-up of the renderer tests: one QApplication for the run (offscreen unless told otherwise), the Qt
// UI service installed for each test, and the folder the screenshots go to (<build>/screenshots).
#pragma once

#include "Forms.h"
#include "QtUIService.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>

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
    // Runs f as soon as the event loop turns (inside a modal dialog's loop).
    static void later(std::function<void()> f, int ms = 20) { QTimer::singleShot(ms, qApp, std::move(f)); }

    TQtUIService ui;
    TUIService *oldUi = nullptr;
};
