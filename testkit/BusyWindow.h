// The busy window in tests against a real server (header only; the tests that include it link the base package).
// A server call that takes longer than the busy delay (a loaded machine, AddressSanitizer) shows the busy window
// modally; tests that do not look at it let it wait the call out, as the window's own timer would.
#pragma once

#include "base/connection/WaitWindow.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>

inline void WaitOutBusyWindows(TScriptedUIService &ui)
{
    ui.OnUnscriptedModal = [](TCustomForm *form) {
        auto *busy = dynamic_cast<TfWaitWindow *>(form);
        if (!busy) return false;
        while (!busy->Over()) busy->Tick(TDMWaitObserver::kPollIntervalMs);
        busy->ModalLoopStep();
        return true;
    };
}

// The client run whole under the real UI while the fixture's manual clock holds the timers: the busy window shown
// modally there would wait forever for its own timer, so a real timer polls every shown busy window at the
// window's own interval until its wait is over (the window then closes itself, as in the program).
class BusyWindowPoll {
public:
    void Start()
    {
        if (!QCoreApplication::instance() || m_timer.isActive()) return;
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *busy = dynamic_cast<TfWaitWindow *>(Screen()->Forms(i));
                    busy && busy->Visible() && !busy->Over()) {
                    busy->Tick(0);
                    return;   // one poll a turn: the tick may close and free windows
                }
        });
        m_timer.start(TDMWaitObserver::kPollIntervalMs);
    }
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};
