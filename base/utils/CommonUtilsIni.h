// The settings folder, ini sections, combo-box histories, connection strings and file-name placeholders.
//
// Every per-user ini file lives in the settings folder: <documents folder>/<c_CorvanMyDocumentsDir>/ (the
// documents folder is $XDG_DOCUMENTS_DIR, else $HOME/Documents). Ini names given without a full path are taken
// relative to it. Paths handed out here end with "/".
//
// Ini files are read with their byte-order mark (UTF-8, UTF-16), else as UTF-8 when they are valid UTF-8, else
// as Windows-1251 (files brought over from Windows). They are written whole, UTF-8 with a byte-order mark, and
// only readable by their owner (they hold encoded credentials).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TComponent;
class TStringList;

// Name of the settings folder under the documents folder; "Corvan" unless Settings.ini names another
// (InitCorvanIniSettings).
extern STEMWERK_API QString c_CorvanMyDocumentsDir;

// ---- seams for the program's own location and the system folders ----
// The running program's full path; SetExecutablePath overrides it (tests), an empty text restores the real one.
STEMWERK_API void SetExecutablePath(const QString &Path);
STEMWERK_API QString ExecutablePath();
STEMWERK_API QString ExecutableFileName();   // file name without folder, e.g. "CorvanClient"
STEMWERK_API QString ExecutableDir();        // folder of the program, ending with "/"
// The program's file name less its extension when it has one ("CorvanClient.exe" and "CorvanClient" both give
// "CorvanClient"): the prefix of the error-log folder.
STEMWERK_API QString ExecutableBaseName();
// Documents folder override for tests (empty: the user's real documents folder).
STEMWERK_API void SetMyDocumentsDirOverride(const QString &Path);
// The folders that stand in for the Windows system and Windows folders (CorvanWebService.ini, "<#WINSYSDIR#>",
// "<#WINDIR#>"); both "/etc/corvan" unless set.
STEMWERK_API void SetSystemDirectory(const QString &Path);
STEMWERK_API void SetWindowsDirectory(const QString &Path);

// ---- folders and file names ----
STEMWERK_API QString GetIniFileNameFromApp();   // program file name, extension ".ini", no folder
STEMWERK_API QString GetMyDocumentsDir();       // raises "Could not determine My Documents path"
STEMWERK_API QString
GetMyDocumentsInitialDir(const QString &Folder);   // documents + Folder (empty: program name up to its
                                                   // first ".") + "/", created when missing
STEMWERK_API QString GetInitialDir();              // the settings folder
STEMWERK_API QString IP_GetWinSysDir();
STEMWERK_API bool ReturnSystemDirectory(QString &S);
STEMWERK_API QString IP_GetWinDir();
STEMWERK_API bool ReturnWindowsDirectory(QString &S);
STEMWERK_API QString GetTempDirectory();
// Resolves "<#WINSYSDIR#>", "<#WINDIR#>" and one registry placeholder "<#HKEY_...\key|value#>".
STEMWERK_API QString IP_GetFileName(const QString &S);

// ---- ini sections ----

// List := the Name=Value lines of Section, in file order (empty for a missing file or section). IniName is
// relative to the settings folder unless FullPath. A file that exists but cannot be read raises EFOpenError.
STEMWERK_API void GetSectionFromIni(const QString &IniName, const QString &Section, TStringList &List,
                                    bool FullPath = false);
// Merges List into Section of the ini file in the settings folder: each named key is deleted and written again
// (so it moves to the end of the section) with the value of the first line of List bearing that name; keys that
// List does not name stay. A file that is not valid UTF-8 is converted to UTF-8 first. Write failures are
// logged under "SaveSectionToIni"; a file that cannot be read or converted raises.
STEMWERK_API void SaveSectionToIni(const QString &IniName, const QString &Section, const TStringList &List);

// ---- combo-box histories ----
// A combo box is handled through its item list and its text. Save: the text goes to the front of Items (an
// equal item, compared without regard to case, is removed first), at most 5 items stay, and List receives
// Prefix + i + "=" + item i for each of them.
STEMWERK_API void SaveCbHistoryItemsToIni(const QString &Prefix, QStringList &Items, const QString &Text,
                                          TStringList &List);
// Load: ComboText := Text, and the value part of every line of Lines that begins with Prefix is appended to Items.
STEMWERK_API void GetCbHistoryItemsFromIni(const TStringList &Lines, const QString &Text, const QString &Prefix,
                                           QStringList &Items, QString &ComboText);

// The same on a combo box of the screen model: its text is taken (and set again) when Combo is a combo box
// (TComboBox or a descendant); for any other component the text is empty and nothing is set.
STEMWERK_API void SaveCbHistoryItemsToIni(const QString &Prefix, TComponent *Combo, TStringList &List);
STEMWERK_API void GetCbHistoryItemsFromIni(const TStringList &Lines, const QString &Text, const QString &Prefix,
                                           TComponent *Combo);

// ---- connection strings (Name=Value items separated by ";") ----
STEMWERK_API QString GetValueFromConnectionString(const QString &ConStr, const QString &Name);
// Sets Name to Value (appended when missing); an empty Value or the escape character (code 27) removes it.
STEMWERK_API void SetValueToConString(const QString &Name, const QString &Value, QString &ConStr);
