// Standard actions: the exit action closes the application's main form (its OnExecute, when set, runs instead).
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/ActnList.h"

class CORVAN_UI_API TFileExit : public TAction {
public:
    using TAction::TAction;
    bool Execute() override;
};
