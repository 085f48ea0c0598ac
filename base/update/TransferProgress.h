// The progress of a file being transferred, as the update and remote-support windows show it: the bar at the
// bytes done (at most its maximum) and the label's "%s: %s MB (общо %s MB)"-style text of the message table.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TLabel;
class TProgressBar;

// Each "%s" of Format replaced by the next of Values, in order (a "%s" inside a value stays as it is); the "%s"
// past the last value stay.
STEMWERK_API QString FillPercentS(QString Format, const QStringList &Values);
// Bytes as megabytes with two decimals and thousands groups ("1,234.50").
STEMWERK_API QString MegabytesText(qint64 Bytes);
// Format's three "%s" filled with the file's name, the megabytes done and the megabytes of the whole.
STEMWERK_API QString TransferProgressText(const QString &Format, const QString &FileName, qint64 Done, qint64 Whole);
// Sets Bar to Done (kept within its maximum) and Label to TransferProgressText; nothing while the bar has no
// maximum yet.
STEMWERK_API void ShowTransferProgress(TProgressBar *Bar, TLabel *Label, const QString &Format, const QString &FileName,
                                       qint64 Done, qint64 Whole);
