// What the user list and the user card share: the protection of SYSADMIN's record and the password dialog.
#pragma once

#include "nomenclatures/LexicorExport.h"

#include <QtCore/QString>

class TDataSet;
class TfBase;

#include <exception>

namespace users {
// The message of an exception (an Exception's own text).
LEXICOR_API QString ErrorText(const std::exception &E);
// True when the record's user is SYSADMIN and the logged-in user is not (both compared upper-cased).
LEXICOR_API bool IsForeignSysAdmin(const QString &UserId);
// The text of "err_EditSysAdmin".
LEXICOR_API QString EditSysAdminText();
// Throws "err_EditSysAdmin" when the open master's Id is SYSADMIN and the logged-in user is not.
LEXICOR_API void CheckSysAdmin(TDataSet *Master);
// Opens the password dialog (10860) modal for the master's user, with the master's LoginPass as the digest it
// checks the old password against; the screen is refreshed after it closes, whatever its result.
LEXICOR_API void ChangePassword(TfBase *Screen, TDataSet *Master);
}   // namespace users
