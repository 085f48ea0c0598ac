/*
 * Keeps the capturing control in one program-wide weak reference, so a freed control reads back as
 * null without ReleaseKeys.
 */
#include "platform/ui/KeyCapture.h"

#include "platform/ui/Controls.h"

namespace {
TWeak<TWinControl> &target()
{
    static TWeak<TWinControl> captured;
    return captured;
}
}   // namespace

void CaptureKeys(TWinControl *Target)
{
    target().reset(Target);
}

void ReleaseKeys(const TWinControl *Target)
{
    if (target().get() == Target) target().reset();
}

TWinControl *KeyCaptureTarget()
{
    return target().get();
}
