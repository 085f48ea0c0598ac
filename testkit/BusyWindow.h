// The busy window in tests against a real server (header only; the tests that include it link the base package).
// A server call that takes longer than the busy delay (a loaded machine, AddressSanitizer) shows the busy window
// modally; tests that do not look at it let it wait the call out, as the window's own timer would.
#pragma once

#include "base/connection/WaitWindow.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <memory>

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

// The real client a test runs (RunClient) shows the busy window on the window system while the fixture's manual
// clock holds every TTimer, the window's own too: for as long as this lives, a Qt timer of real time polls a shown
// busy window in that timer's place, as often as it would.
class TBusyWindowTicker {
public:
    TBusyWindowTicker()
    {
        if (!QCoreApplication::instance()) return;
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(TDMWaitObserver::kPollIntervalMs);
        QObject::connect(m_timer.get(), &QTimer::timeout, [] {
            for (int i = 0; i < Screen()->FormCount(); ++i) {
                auto *busy = dynamic_cast<TfWaitWindow *>(Screen()->Forms(i));
                if (busy && busy->Visible() && !busy->Over()) {
                    busy->Tick(0);
                    return;
                }
            }
        });
        m_timer->start();
    }

private:
    std::unique_ptr<QTimer> m_timer;
};
