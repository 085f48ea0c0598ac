// The font families installed on the machine, as the renderer's font database knows them (the classic
// Screen.Fonts). The renderer installs the provider while it lives; without one (a headless run) the list is empty.
#pragma once

#include "platform/ui/UiExport.h"

#include <QtCore/QStringList>

#include <functional>

CORVAN_UI_API void SetInstalledFontsProvider(std::function<QStringList()> Provider);
// The installed families, sorted; empty without a renderer.
CORVAN_UI_API QStringList InstalledFontFamilies();
