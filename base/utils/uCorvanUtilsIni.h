// Start-up of the client ini file: its name and the settings folder, and the form style kept in it.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// Name of the client ini file (no folder): the program's file name with the extension ".ini", set by
// InitCorvanIniSettings; "CorvanClient.ini" before that.
extern STEMWERK_API QString CorvanClientINIFileName;

// Sets CorvanClientINIFileName from the program's name, and c_CorvanMyDocumentsDir from the line
// iniFolderName=<name> of Settings.ini beside the program when that value is a usable folder name (one or more
// plain folder names below the documents folder; an absolute path or ".." is ignored). Calling it again is
// harmless.
STEMWERK_API void InitCorvanIniSettings();

// The form style number: key Skin of section Style of the client ini file; 8 when missing, empty, not a number,
// or when the file cannot be read.
STEMWERK_API int GetAppSkin();
