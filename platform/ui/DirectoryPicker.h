// The folder picker of the window system: the renderer installs it while it lives. Without one (a headless run)
// nothing can be picked and PickDirectory answers as a cancelled dialog does.
#pragma once

#include "platform/ui/UiExport.h"

#include <QtCore/QString>

#include <functional>

// Shows the picker titled Title, its confirming button OkText, starting in Dir; true with Dir the chosen folder.
using TDirectoryPicker = std::function<bool(const QString &Title, const QString &OkText, QString &Dir)>;

CORVAN_UI_API void SetDirectoryPicker(TDirectoryPicker Picker);
CORVAN_UI_API bool PickDirectory(const QString &Title, const QString &OkText, QString &Dir);
