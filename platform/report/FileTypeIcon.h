// The small icon of a file's type, as the bytes of an icon file (ICO): what an attachment row keeps beside the
// file. The type comes from the file's name and first bytes (the MIME database); the desktop theme's icon of the
// type when there is one, else a page drawn in the colour of the type's family. The header includes no Qt Gui
// header.
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// A 16 x 16 icon, as an ICO file's bytes; never empty.
CORVAN_REPORT_API QByteArray FileTypeIconIco(const QString &FileName, const QByteArray &Content = QByteArray());
// Whether the bytes are an icon the image readers read (an ICO with at least one image).
CORVAN_REPORT_API bool IsReadableIco(const QByteArray &Bytes);
