// The folder picker of the settings screens and exports: the window system's folder dialog titled with the session's
// text "c_SelectDirectory", its confirming button "str_Select", starting in Dir.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// The chosen folder; Dir itself when the user cancels (or nothing can be picked).
STEMWERK_API QString SelectDirecoryDlg(const QString &Dir);
