// Where the window system shows a control: the renderer answers with the screen point of the control's top left
// corner (its window's frame, menu bar and MDI area counted); without a renderer, or for a control whose window is
// not shown, TControl::ClientToScreen sums the controls' places in the model.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/UiTypes.h"

class TControl;

// True, with the point, when the renderer shows the control's window.
using TScreenOriginHook = bool (*)(const TControl *control, TPoint &origin);
// Installs the renderer's answer (nullptr: none) and returns the previous one.
CORVAN_UI_API TScreenOriginHook SetScreenOriginHook(TScreenOriginHook hook);
// The installed answer for the control; false without one.
CORVAN_UI_API bool ScreenOriginOf(const TControl *control, TPoint &origin);
