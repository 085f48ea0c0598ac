// The allocation lines of a warehouse check read from a tab-separated text file: one line per allocation line, the
// first line a header (skipped), columns Item_Id, DocumentQuantity, DocumentType, DocumentNo, ContragentName,
// BusinessGroup_Id, Comment by position. Only a TAB separates columns; a column enclosed in double quotation marks
// loses them (a doubled mark inside stands for one). A shorter line fills the columns it has, further columns are
// ignored. The file is UTF-8 (with or without its byte-order mark) or, when it is not valid UTF-8, Windows-1251.
//
// The whole file is read before anything is written: a line whose quantity is not a number, whose document type is
// not a whole number of 0 to 5, or that has no item is refused with its line number, and then no line is taken.
#pragma once

#include "inventory/StockvaneExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace AllocationImport {

// The fields of the columns, in their order.
STOCKVANE_API const QStringList &ColumnFields();

struct TLine {
    int lineNo = 0;       // the line's number in the file, the header being 0
    QStringList values;   // one per column present (at most seven), as text
};

struct TResult {
    QList<TLine> lines;
    int failedLine = -1;   // the line number of the first refused line, -1 when none
    QString error;         // why it was refused
};

// The text of the file's bytes (UTF-8 or Windows-1251, as above).
STOCKVANE_API QString DecodeText(const QByteArray &bytes);

// The columns of one text line.
STOCKVANE_API QStringList SplitLine(const QString &line);

// The allocation lines of the file's bytes; empty lines are skipped.
STOCKVANE_API TResult Parse(const QByteArray &bytes);

}   // namespace AllocationImport
