// The general data export and import files of the shared utilities: a dataset's records (a master alone or joined
// with a detail) to delimited or fixed-width text and to a spreadsheet sheet, a string grid's cells to a workbook or
// a text file, a client dataset saved to and read back from an XML file, and a client dataset filled from the first
// sheet of a workbook.
//
// Columns are chosen by display label (comma-separated, exact). Workbooks are written as .xlsx through
// libxlsxwriter, whatever extension the name has (no writer of the older binary format exists here); they are read
// back as .xlsx (a zip of XML parts, opened with minizip) or, for a file of the older binary format, with
// libfreexl. Every file is written beside its target and renamed over it once complete, so a failure leaves no
// partial file.
//
// The XML form of a client dataset: <DATAPACKET> with <METADATA><FIELDS><FIELD attrname fieldtype WIDTH
// required/> and <ROWDATA><ROW name="value" .../>; a Null value is an absent attribute; numbers, dates and times
// are written as numbers with "." (dates as days since 1899-12-30), Booleans as "1"/"0".
#pragma once

#include "base/StemwerkExport.h"
#include "base/utils/uCorvanUtilsExport.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/Events.h"

#include <QtCore/QString>
#include <QtXml/QDomDocument>

class TClientDataSet;
class TComponent;
class TDataSet;
class TStringGrid;
class TStrings;
struct TReportDocument;

// False (and no file) when Master is closed or empty, else True (an error while writing the records is logged and
// ends the file there). With Detail, one line per detail record of each master record (a master record without
// detail records writes none), the master's values first.
STEMWERK_API bool CommonExportToTXT(const QString &FileName, TDataSet *Master, TDataSet *Detail,
                                    const QString &MasterFields, const QString &DetailFields, TDelimiter Delimiter,
                                    const QString &CustomDelimiter, int Decimals, bool WithHeader, bool ConvertToDOS);
// A workbook with one sheet of text columns named by the labels (a detail column whose field is also exported from
// the master: "Детайли_" + its label), one row per master record, or per detail record of each master record (at
// least one row for each). OnProgress is called before each master record. Errors are logged.
STEMWERK_API void CommonExportToXLS(TDataSet *Master, TDataSet *Detail, const QString &MasterFields,
                                    const QString &DetailFields, const QString &FileName, const QString &SheetName,
                                    TNotifyEvent OnProgress);

// The dataset's XML form into a file the user chooses; False when cancelled or not written.
STEMWERK_API bool ExportToXML(TClientDataSet *CDS);
// The XML form of an open dataset's records (all of them, the current record kept) as a document; raises for a
// dataset that is missing or closed.
STEMWERK_API QDomDocument CDSToXMLDocument(TClientDataSet *CDS);
// Writes the XML form to FileName; False (logged) when it cannot be written.
STEMWERK_API bool SaveCDSToXMLFile(TClientDataSet *CDS, const QString &FileName);
// Reads an XML form into a new structure of CDS (closed first); False (logged) for a file that cannot be read.
STEMWERK_API bool LoadCDSFromXMLFile(TClientDataSet *CDS, const QString &FileName);
// The records of an XML file (FileName, or one the user chooses) into CDS: a record whose "ID" the target has is
// updated, the others inserted (without "ID" fields: the current record is edited). A dataset bound to a provider
// sends the changes in one server transaction; refused changes show "Грешка при запис на данните!" and give False.
STEMWERK_API bool ImportFromXML(TClientDataSet *CDS, const QString &FileName, bool ShowMessage);

// The first sheet of a workbook as the records of CDS: the first row names the fields (texts), each further row is
// a record. 0, or -1 after an error box with the reason.
STEMWERK_API int FillCDSFromXLS(TClientDataSet *CDS, const QString &FileName);

// A string grid into a workbook (Info's name=value lines first, then HeaderRows bold header rows, then the rest)
// or a text file (Info's lines name TAB value, then each row's cells each followed by TAB), at a name the user
// chooses; "Данните са записани успешно !" or "Грешка при експортиране на данни".
STEMWERK_API void ExportStrGridToExcel(TComponent *Owner, TStringGrid *Grid, int HeaderRows, TStrings *Info);
STEMWERK_API void ExportStrGridToTXT(TComponent *Owner, TStringGrid *Grid, TStrings *Info);

// The grid's pages on the default printer (A4, in the orientation given): the title on every page, Info's lines as
// "name: value" under it, the rows with their cell dividers (columns three times their screen width in tenths of a
// millimetre), (height in tenths of a millimetre - 300) div 48 rows a page and "Страница n / N" at the foot. A
// printer that is missing or fails: logged and said in an error box.
STEMWERK_API void PrintStringGrid(TStringGrid *Grid, const QString &Title, TReportOrientation Orientation,
                                  TStrings *Info);
// The pages PrintStringGrid prints.
STEMWERK_API void BuildStringGridReport(TStringGrid *Grid, const QString &Title, TReportOrientation Orientation,
                                        TStrings *Info, TReportDocument &Doc);
