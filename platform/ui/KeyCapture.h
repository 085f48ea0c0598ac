// One control of the program takes every key for a while, whichever window the keys reach: a keyboard-wedge
// scanner types its whole code at once, before the window it opened can take the keyboard's focus, and the keys
// typed meanwhile belong to that window's field. The renderer's key route hands each key pressed in any window to
// the capturing control (its key route, then its widget types what is left). A window shown or brought forward while
// the keys are captured for one of its controls leaves the keyboard where it is (the window system's focus moving to
// it, and back when it hides, would take keys typed meanwhile astray). A capture ends when its control asks, or when
// the control is freed.
#pragma once

#include "platform/ui/UiExport.h"

class TWinControl;

// Every key from now on goes to Target (replacing an earlier capture).
CORVAN_UI_API void CaptureKeys(TWinControl *Target);
// Ends the capture of Target (nothing when another control captures the keys).
CORVAN_UI_API void ReleaseKeys(const TWinControl *Target);
// The control that takes every key now; nullptr when none does.
CORVAN_UI_API TWinControl *KeyCaptureTarget();
