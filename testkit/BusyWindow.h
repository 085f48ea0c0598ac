// The busy window in tests against a real server (header only; the tests that include it link the base package).
// A server call that takes longer than the busy delay (a loaded machine, AddressSanitizer) shows the busy window
// modally; tests that do not look at it let it wait the call out, as the window's own timer would.
#pragma once

#include "base/connection/WaitWindow.h"
#include "platform/ui/ScriptedUIService.h"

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
