/*
 * Hands edit commands to one installed handler, whose answer is final; the fallback on the active
 * form's focused edit is tried only while no handler is set.
 */
#include "platform/ui/EditCommands.h"

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {
TEditCommandHandler &handler()
{
    static TEditCommandHandler h;
    return h;
}
}   // namespace

void SetEditCommandHandler(TEditCommandHandler Handler)
{
    handler() = std::move(Handler);
}

bool PerformEditCommand(TEditCommand Command)
{
    if (handler()) return handler()(Command);
    if (Command != ecSelectAll) return false;
    TCustomForm *form = Screen()->ActiveForm();
    auto *edit = form ? dynamic_cast<TCustomEdit *>(form->ActiveControl()) : nullptr;
    if (!edit) return false;
    edit->SelectAll();
    return true;
}
