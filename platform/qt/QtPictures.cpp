/*
 * Grabs the form's window as an image and writes it out; a null grab counts as failure.
 */
#include "platform/qt/QtPictures.h"

#include "platform/ui/Forms.h"
#include "platform/qt/QtUIService.h"

#include <QtGui/QImage>

bool SaveWindowPicture(const TCustomForm *form, const QString &fileName)
{
    const QImage image = TQtUIService::Grab(form);
    return !image.isNull() && image.save(fileName);
}
