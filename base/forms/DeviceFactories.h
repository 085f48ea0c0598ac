// The device factories: device drivers live in packages the base package does not link (the fiscal printers and
// the barcode window of the devices package, the paint-mixing import of the workshop package); each registers its
// class by name when its package loads. A factory creates the object of a registered class name with the
// application object as its owner, checks that it offers the expected interface, stores it where the system finds
// it and hands it its settings.
//
//   fiscal printers   LocalData.FiscalPrinters[Index - 1].FPComp   IFiscalPrinterIntf, InitPrintObject(Params)
//   paint mixing      DM->PaintMIX                                  IPaintMIXIntf, InitPaintsMIX(Params)
//   barcode window    DM->BarcodeForm                               the class "TfBarcodeInput" (IBarcodeIntf)
//
// Failures are logged (TELException) and never raised.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Creates the printer driver ClassName for slot Index (1 to 3) and initialises it with Params (one "name=value"
// a line). False for an empty or unregistered class name (nothing logged), a class without the printer interface
// (the object stays with the application object, not stored), a slot out of range, or a failure (logged); an
// object whose initialisation failed may already be in its slot. A second call for a slot replaces the object.
STEMWERK_API bool CreateFiscalPrinterObject(const QString &ClassName, const QStringList &Params, int Index);

// The same for the paint-mixing driver, stored in DM->PaintMIX.
STEMWERK_API bool CreatePaintsMIXObject(const QString &ClassName, const QStringList &Params);

// Creates the barcode window when a package registers "TfBarcodeInput" and stores it in DM->BarcodeForm; without
// that package nothing happens and barcode scanning stays unavailable.
STEMWERK_API void CreateBarcodeForm();
