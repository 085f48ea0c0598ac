/*
 * Closes the main form on exit; without one, the action still answers true.
 */
#include "platform/ui/StdActns.h"

#include "platform/ui/Forms.h"

bool TFileExit::Execute()
{
    if (!Enabled()) return false;
    if (OnExecute) return TAction::Execute();
    if (TCustomForm *main = Application()->MainForm()) main->Close();
    return true;
}
