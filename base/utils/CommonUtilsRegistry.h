// Registry options, kept in an ini store of our own: $XDG_CONFIG_HOME/Corvan/registry.ini (~/.config/...),
// readable by its owner only. A registry key is a section named root + "\" + key path, for example
// [HKEY_CURRENT_USER\Software\Corvan]; key names are compared without regard to case, as registry keys are.
// Each value keeps its kind, so reads of another kind fail as they do on a registry:
//   Name=dword:<decimal>     32-bit integer
//   Name=double:<number>     floating-point value (17 significant digits, exact round trip)
//   Name=sz:<text>           text; "\" is written "\\", CR "\r" and LF "\n", so a value stays on its line
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

// The store file; SetRegistryStoreFile overrides it (tests), an empty text restores the default.
STEMWERK_API void SetRegistryStoreFile(const QString &FileName);
STEMWERK_API QString RegistryStoreFile();

// Writes Name under Key (created when missing) of HKEY_CURRENT_USER (CurrentUser) or HKEY_LOCAL_MACHINE, by the
// variant type of Value: small integer, integer, short integer and byte as an integer; single and double as a
// floating-point value; Boolean as the text "1" or "0"; text as text. Any other type writes nothing (Key is still
// created). A value name the store cannot hold ("=" or a line break in it, empty) and a store that cannot be
// written raise.
STEMWERK_API void SetRegistryOption(const QString &Key, const QString &Name, const Variant &Value, bool CurrentUser);
// Reads Name under Key as the type code asks (varSmallint 2, varInteger 3, varShortInt 16, varSingle 4,
// varDouble 5, varBoolean 11, varString 256):
//   integer types: the integer; -1 when the value is missing or not an integer; a missing key gives -1 for 3 and
//                  Null for 2 and 16
//   4, 5:          the number; -1 when missing, unreadable or the key is missing
//   11:            True only for the stored text "1"; False otherwise
//   256:           the text; empty text when missing or not a text
//   other codes:   Null
STEMWERK_API Variant GetRegistryOption(const QString &Key, const QString &Name, int TypeCode, bool CurrentUser);
// Deletes the value Name when Key exists; nothing otherwise.
STEMWERK_API void DeleteRegistryOption(const QString &Key, const QString &Name, bool CurrentUser);
// Deletes Key with its sub-keys; raises "Не може да изтрие ключа от регистрите." when it cannot.
STEMWERK_API void DeleteRegistryKey(const QString &Key, bool CurrentUser);
// Reads a registry reference "HKEY_...\key path|value name" as text (HKEY_LOCAL_MACHINE unless the reference
// names HKEY_CURRENT_USER); Null on any error.
STEMWERK_API Variant CheckRegKey(const QString &Ref);
