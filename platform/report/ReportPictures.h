// Pictures as stored bytes, for the screens that keep them (an item's pictures): whether Qt's image readers take
// the bytes (JPEG, PNG, BMP, GIF, ICO and the others Qt reads) and their size, a drawn placeholder for bytes they
// do not take, and a picture written in another format.
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>

// True when an image reader decodes the bytes; Size (when given) then holds the picture's size, else is emptied.
CORVAN_REPORT_API bool PictureDecodes(const QByteArray &Bytes, QSize *Size = nullptr);
// A grey frame with a cross, Width x Height pixels, as PNG bytes.
CORVAN_REPORT_API QByteArray PicturePlaceholder(int Width, int Height);
// Writes the decoded picture to FileName in Format ("JPG", "PNG", "BMP", "ICO"); false when the bytes do not
// decode or the file cannot be written.
CORVAN_REPORT_API bool SavePictureAs(const QByteArray &Bytes, const QString &FileName, const char *Format);
