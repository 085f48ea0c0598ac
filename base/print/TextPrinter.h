// The text printer: a finished text file goes to it as it is, byte for byte. The target is the user's setting
// (LocalData.TxtPrintPath):
//   - "lp:<queue>", or a plain queue name without "/": the print queue of that name, through the system's
//     `lp -d <queue> -o raw <file>`, started from an argument list (no shell), its end awaited;
//   - any other text: a path, the printer's device file (/dev/usb/lp0, /dev/lp0) or a file, written over.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// Whether the target names a print queue (and which: Queue), or a path.
STEMWERK_API bool IsTextPrinterQueue(const QString &Target, QString *Queue = nullptr);

// Sends the file to the target; false with the reason in Error when the target is empty, names a queue that is no
// queue name, cannot be opened or written, or the queue refused the file. The queue command is looked up in the
// search path (PATH).
STEMWERK_API bool SendToTextPrinter(const QString &FileName, const QString &Target, QString &Error);
