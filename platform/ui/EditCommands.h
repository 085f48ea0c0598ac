// The clipboard commands of an application's Edit menu (cut, copy, paste, select all) on the control that has the
// keyboard focus. The renderer installs the handler that does them on its focused widget (and the system
// clipboard); without one, select all works on the model's focused edit and the clipboard commands do nothing.
#pragma once

#include "platform/ui/UiExport.h"

#include <functional>

enum TEditCommand { ecCut, ecCopy, ecPaste, ecSelectAll };

// Answers true when a focused control took the command.
using TEditCommandHandler = std::function<bool(TEditCommand Command)>;
CORVAN_UI_API void SetEditCommandHandler(TEditCommandHandler Handler);
CORVAN_UI_API bool PerformEditCommand(TEditCommand Command);
