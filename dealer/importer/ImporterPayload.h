// XML documents that travel inside the importer's string parameters: the text as UTF-8 in standard Base64 (alphabet
// A-Z, a-z, 0-9, "+", "/", "=" filling, no line breaks) going out, and the same read back from an xmlResult.
//
// Reading is all or nothing: a result that is not Base64, not UTF-8 or not one well-formed XML document (a document
// type declaration is refused) gives a message and no rows, so a caller never fills anything from half a document.
#pragma once

#include "dealer/DealrixExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace VostrelDMSAPI {

// Base64 of the UTF-8 of Text.
DEALRIX_API QString ImporterXmlToBase64(const QString &Text);

// The XML bytes of a Base64 result. Line breaks and blanks between the Base64 characters are taken out first; any
// other character outside the alphabet, a wrong length or filling, or an empty result give false and Error.
DEALRIX_API bool DecodeImporterBase64(const QString &Base64, QByteArray &Bytes, QString &Error);

// One report of a report answer: its fields in document order (element name, text).
using TImporterReport = QList<QPair<QString, QString>>;

// The reports of a report answer (the contract and insurer report lists): the document element's children are the
// reports, each report's children its fields. On any failure Reports stays as it was and Error says why.
DEALRIX_API bool ReadImporterReports(const QString &Base64, QList<TImporterReport> &Reports, QString &Error);
// The same from the decoded bytes.
DEALRIX_API bool ReadImporterReportsXml(const QByteArray &Xml, QList<TImporterReport> &Reports, QString &Error);

}   // namespace VostrelDMSAPI
