// Attached files on the client's disk: the private folder of the session where a file is written before the
// desktop opens it, the cleaned name it is written under, and the names the save dialog proposes and writes.
#pragma once

#include "nomenclatures/LexicorExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The extension of a stored name: the text after its last point, empty when it has none.
LEXICOR_API QString AttachmentExtension(const QString &FileName);
// The name a file is saved under: the chosen one when its extension is Extension exactly (letter case included),
// otherwise the chosen name without its extension (its folder kept), a point and Extension.
LEXICOR_API QString AttachmentSaveName(const QString &Chosen, const QString &Extension);
// The save dialog's filter of an extension: the extension in upper case, "|*.", the extension.
LEXICOR_API QString AttachmentSaveFilter(const QString &Extension);
// A stored name as a plain file name: what follows the last "/" or "\", without control characters, characters
// no file name may hold, and leading points; "attachment" when nothing is left. Never a path.
LEXICOR_API QString CleanAttachmentName(const QString &Stored);
// The session's private folder (made on first use, readable by the user alone, removed when the program ends);
// empty when it cannot be made.
LEXICOR_API QString AttachmentSessionFolder();
// Writes the bytes into the session's folder under the cleaned stored name (an existing file of that name
// replaced) and answers its path; empty, with the reason in Error, when it cannot.
LEXICOR_API QString WriteAttachmentForOpening(const QString &StoredName, const QByteArray &Bytes,
                                              QString *Error = nullptr);
