// Pictures of shown windows saved as image files, for callers that draw nothing themselves (the client's walk).
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QString>

class TCustomForm;

// Saves a picture of the form's window as it is drawn now (the format from the file's extension); false when
// the form is not shown or the file cannot be written.
CORVAN_QT_API bool SaveWindowPicture(const TCustomForm *form, const QString &fileName);
