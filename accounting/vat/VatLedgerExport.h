// The column layout of the VAT ledger files and their fixed-width writer.
//
// The layout is an XML text: a document element "VATLedgerExport" with two "DsIndex" elements, the sales
// ledger's columns first and the purchase ledger's second, each column a "LedgerRow" with "FieldName" (the
// dataset's field), "FieldSize" (its width), "FieldPosition" (the left-alignment text, or another text for right)
// and "FieldType" ("0" sales, "1" purchases). An empty text is the empty layout.
//
// The writer gives one line per record: the columns one after another, each value padded with blanks behind
// (left) or in front (right) to its width, floating and BCD values as "0.00"; each line ends with CR LF and the
// file is Windows-1251. It refuses, naming the record and the field, what would shift the later columns of the
// line or lose a value: a value longer than its column, a null amount, a width that is no number, a character
// the code page lacks; the file is then not written (written through a temporary file: an earlier file stays).
#pragma once

#include <functional>

#include "accounting/LedgeronExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

class TDataSet;

namespace vat {

struct TLedgerColumn {
    QString FieldName;
    QString FieldSize;
    QString FieldPosition;
    bool operator==(const TLedgerColumn &) const = default;
};

// The columns of the layout's DsIndex element Index (0 sales, 1 purchases), in document order; the elements'
// own FieldType is not read. An empty text has none; an ill-formed one raises.
LEDGERON_API QList<TLedgerColumn> LayoutColumns(const QString &Xml, int Index);
// The layout's text from both lists (each column's FieldType from its list), empty when both are empty.
LEDGERON_API QString LayoutXml(const QList<TLedgerColumn> &Sales, const QList<TLedgerColumn> &Purchases);
// The lines of every record of CDS (from the first) in the layout of Columns. A column whose field the dataset
// lacks adds nothing. Raises with the record and the field named.
// OnLine is called after each line (the writer's progress).
LEDGERON_API QByteArray LedgerFileBytes(TDataSet *CDS, const QList<TLedgerColumn> &Columns, const QString &LeftText,
                                        const std::function<void()> &OnLine = {});
// Writes Bytes to FileName through a temporary file beside it; raises with the reason when it cannot.
LEDGERON_API void WriteLedgerFile(const QString &FileName, const QByteArray &Bytes);

}   // namespace vat
