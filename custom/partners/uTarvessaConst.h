// The customer edition's shared constant data (unit uTarvessaConst): the record templates of the supplier's
// purchase-order files in its PO2 and PO3 formats, the table of the supplier's order status codes, and the page
// on which the contragent screen shows a customer's address on a map. Constant data only: built on first use,
// never changed.
#pragma once

#include "custom/BespokanExport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class TOmbraxExportFormat { efPO2, efPO3 };
enum class TOmbraxImportFormat { ifQO2, ifQO3 };

// One field of a record template: its name, its width in characters, a fixed value (or empty) and the purchase
// order's column it is filled from (or empty). A fixed "<#RecordCount#>" stands for the number of line records.
struct BESPOKAN_API TOmbraxField {
    QString Name;
    int Width = 0;
    QString Fixed;
    QString Source;
};

inline const QString kOmbraxRecordCount = QStringLiteral("<#RecordCount#>");

// The header (record type "01") or line (record type "81") template of a format; the customer-number fields carry
// CustomerNumber, the company's 9-digit number at the supplier (a setting of the installation).
BESPOKAN_API QList<TOmbraxField> OmbraxTemplate(TOmbraxExportFormat Format, bool Line, const QString &CustomerNumber);
// The length of a record of a template: the sum of its widths (PO2 101 and 113, PO3 132 and 132).
BESPOKAN_API int OmbraxRecordLength(const QList<TOmbraxField> &Template);

// One order status code of the supplier: code (two digits), sub-code (or empty), the supplier's English text and
// the Bulgarian text (or empty).
struct BESPOKAN_API TOmbraxStatus {
    QString Code;
    QString SubCode;
    QString English;
    QString Bulgarian;
};
BESPOKAN_API const QList<TOmbraxStatus> &OmbraxStatusCodes();
// The codes as name=value lines, the names "ErrCode_<code>_<sub-code>", the values the Bulgarian or the English
// column as Bulgarian says.
BESPOKAN_API QStringList OmbraxStatusList(bool Bulgarian);

// The contragent screen's map page: an HTML page, its lines separated by tab characters, with the elements "map",
// "LatValue" and "LngValue" and the functions initMap, codeAddress(a) and PutMarker(Lat, Lang, Msg). Only characters
// of Windows-1251 (all of it ASCII).
BESPOKAN_API const QString &ContragentMapPage();
