// Barcodes of print forms: a code rendered by libzint into a PNG image that a page item shows.
#pragma once

#include "platform/report/ReportExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

enum class TBarcodeKind : uint8_t { Code128, Ean13, Ean8, Code39, Qr, DataMatrix };

// The names print forms use ("code128", "ean13", "ean8", "code39", "qr", "datamatrix"), in any case.
CORVAN_REPORT_API bool BarcodeKindFromName(const QString &Name, TBarcodeKind &Kind);
CORVAN_REPORT_API QStringList BarcodeKindNames();

// Renders Data (UTF-8 for the 2D codes) as a black-on-white PNG, Scale pixels a module, with a quiet zone; for
// linear codes ShowText prints the code's text under the bars. False with libzint's reason (a wrong check
// digit, a character the symbology cannot hold, ...) and Png left empty.
CORVAN_REPORT_API bool RenderBarcode(TBarcodeKind Kind, const QString &Data, bool ShowText, QByteArray &Png,
                                     QString &Error, int Scale = 3);
