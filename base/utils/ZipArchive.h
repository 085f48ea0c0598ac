// The one zip writer of the program (minizip is linked inside the base package only): adds a file to a zip archive,
// creating the archive when it is missing. The other packages' archives (the credit register's reports, ...) go
// through it.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// Adds the file FileName to the archive ArchiveFile under the name EntryName (its own file name when empty; "/" as
// the folder separator inside the archive), deflated, with the file's modification time. The archive is created
// when it does not exist and added to when it does. Raises Exception naming the file or the archive that could
// not be read or written; a failed addition leaves an archive that existed before readable.
STEMWERK_API void ZipAddFile(const QString &ArchiveFile, const QString &FileName, const QString &EntryName = {});
