// The VIES declaration file (the monthly statement of intra-Community supplies): one header record (VHR), one
// declarer (VDR), one registered person (VTR), one totals record (TTR), then one partner record (VIR) per line,
// each ended by CR LF, in Windows-1251. The fields of a record follow one another directly (the fixed-width
// file) or with ";" between them (the CSV form).
//
// The records are built in memory from the declaration's header (its current record) and its lines (every
// record) and written at once, through a temporary file renamed over the target: a refusal or a failed write
// leaves an earlier file as it was. Refused, with the record named (VIESDataProblem's text):
//   - a missing field, a null amount, line number or count;
//   - a value longer than its column (an amount above 12 characters, a post code above 4): it would shift the
//     rest of the record; texts with a column of their own width (names, addresses) are cut to it;
//   - a capacity (VIES_Label) other than 0 (R) and 1 (A);
//   - in the CSV form, a ";" inside a value: it would split the field in two.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TDataSet;

enum TExportType { etTXT, etCSV };

namespace vies {

// The record templates; "<#Del#>" stands between every two fields.
inline constexpr const char *kDelCode = "<#Del#>";

// The records of the declaration (without line ends), the partner records only when WithLines. Raises
// an Exception naming the record and the field.
STEMWERK_API QStringList DeclarationRecords(TDataSet *Header, TDataSet *Lines, const QString &Delimiter,
                                            bool WithLines = true);
// The file's bytes: the records, each followed by CR LF, in Windows-1251. A character the code page lacks is
// refused (an Exception) rather than written as "?".
STEMWERK_API QByteArray DeclarationBytes(const QStringList &Records);
// Writes Bytes to FileName through a temporary file beside it; raises with the reason when it cannot.
STEMWERK_API void WriteDeclarationFile(const QString &FileName, const QByteArray &Bytes);

// The whole export of both screens: builds and writes the file and tells the user. RequireLines (the VAT ledgers
// screen): without a partner line no file is written and the user is told so instead of a success. Success:
// "str_VIESExportSuccessfull"; any failure: "err_VIESExportError", a line break and the reason (logged under
// "TfEdVIESDeclaration.ExportData"). True when the file was written.
STEMWERK_API bool ExportDeclaration(const QString &FileName, TDataSet *Header, TDataSet *Lines, TExportType Kind,
                                    bool RequireLines);

}   // namespace vies
