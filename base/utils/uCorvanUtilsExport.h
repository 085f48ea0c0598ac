// Export of a screen's datasets to a spreadsheet workbook (.xlsx) or a text file (delimited or fixed-width), with
// the master's rows optionally joined with the rows of its detail datasets, and the helpers of the text forms: the
// column width of a fixed-width column and the conversion to the Bulgarian DOS code page.
//
// Columns are chosen by display label: a comma-separated list of labels, each selecting the first field of its
// dataset with exactly that label (a label that matches nothing selects nothing, a label given twice selects its
// field twice). A list-coded integer field (description element 2 is "1") is written as its list text (element
// 15, comma-separated, counted from 0) when ExportComboTexts is set.
//
// Files are written to a temporary file beside the target and renamed over it at the end, so a folder that
// cannot be written, or a write that fails, leaves neither a partial file nor a damaged old one.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Events.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

class TCDSOptions;
class TClientDataSet;
class TDataSet;
class TField;

// The separator of a text export: TAB, ",", none (fixed-width columns), ";" or the caller's text.
enum TDelimiter : uint8_t { dtTab, dtComma, dtFixedLen, dtSemiColon, dtChar };

// A screen's dataset list, the master first.
using TCDSOptionsList = QList<TCDSOptions>;

// The workbook's sheet: a header row of column names, then one row per exported line; numbers, dates and
// Booleans are typed cells, texts longer than a cell can hold (32,767 characters) are cut there. Details (may be
// null) is the screen's dataset list, DetailColumns[i] the labels for Details[i + 1]; OnDetails reloads the
// details for the current master record. FormOptions (may be null) gives the field descriptions. Shows
// "inf_OperationSuccess" or, with the reason, "inf_OperationError".
STEMWERK_API void ExportToXLSX(TClientDataSet *CDS, const TCDSOptionsList *Details, const QString &Columns,
                               const QStringList &DetailColumns, const QString &FileName, const QString &SheetName,
                               TNotifyEvent OnDetails, const TCDSOptionsList *FormOptions, bool ExportComboTexts);
// The same workbook: the older binary format has no writer here, so the file is an .xlsx workbook whatever its
// name says.
STEMWERK_API void ExportToXLS(TClientDataSet *CDS, const TCDSOptionsList *Details, const QString &Columns,
                              const QStringList &DetailColumns, const QString &FileName, const QString &SheetName,
                              TNotifyEvent OnDetails, const TCDSOptionsList *FormOptions, bool ExportComboTexts);

// A text file, one line per master record (per record of the detail with the most records, when details are
// given), lines ended by CR LF. Decimals: digits after the point of floating values. Encoding: 0 Windows-1251,
// 1 the Bulgarian DOS code page, 2 UTF-8. False (and no file) for a closed or empty DataSet, else True; an
// error while writing is logged and shown, and the file keeps the lines written before it.
STEMWERK_API bool ExportToTXT(const QString &FileName, TDataSet *DataSet, const TCDSOptionsList *Details,
                              const QString &Columns, const QStringList &DetailColumns,
                              const TCDSOptionsList *FormOptions, bool ExportComboTexts, TDelimiter Delimiter,
                              const QString &DelimiterText, int Decimals, bool WithHeader, int Encoding,
                              TNotifyEvent OnDetails);

// The width of a field's fixed-width column: integer, float and currency fields the longer of the display label
// and the display format; date, time and date-time fields the longer of the label and 19; others the field's size.
STEMWERK_API int GetColSize(TField *Field);
// S with the characters 128 to 255 moved to the Bulgarian DOS code page when Convert; other characters (the
// Unicode Cyrillic letters too) unchanged.
STEMWERK_API QString BDSTrans(const QString &S, bool Convert);
// The bytes of S in the Bulgarian DOS code page: its Windows-1251 bytes, then moved as BDSTrans moves them
// (Cyrillic А..я onto 128..191).
STEMWERK_API QByteArray StringToBDS(const QString &S);
