// The login a client restarted after its update logs in with. The values never go on the command line (every user
// of the machine can read it): they are written to a file only the user can read (mode 0600) in the user's runtime
// folder (the temporary folder when there is none), whose path the new copy gets after the switch "--login-file";
// the new copy reads the file once and removes it.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

struct STEMWERK_API TRestartLogin {
    QString UserName, Password, CompanyID, BGId, LanguageId;
};

// The command-line switch that names the file.
STEMWERK_API QString LoginFileSwitch();
// Writes the login into a new file of its own (created exclusively, mode 0600) in Folder (the user's runtime or
// temporary folder when empty). The file's path; raises when it cannot be written.
STEMWERK_API QString WriteRestartLoginFile(const TRestartLogin &Login, const QString &Folder = QString());
// Reads the file and removes it. Refused (raises, the file removed all the same when it is the user's) for a file
// that is not a regular file of this user or that other users may read or write.
STEMWERK_API TRestartLogin ReadRestartLoginFile(const QString &FileName);
