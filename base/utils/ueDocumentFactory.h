// The factory of the e-document provider (base/exchange/ueDocument.h): the object of a registered provider class,
// owned by the application object, stored in DM->eDocumentProvider and given its options.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// False for an empty or unregistered class name and for a class without ieDocumentIntf (the object is freed); an
// exception is logged under "uCorvanUtils.CreateeDocumentObject" and gives False. The provider made replaces the
// data module's one.
STEMWERK_API bool CreateeDocumentObject(const QString &ClassName, const QStringList &Options);
