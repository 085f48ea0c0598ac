// uImportUtils: importing data files into screens.
//
// - An import definition (a row of the server table S_DataPort) is a text of sections that says which column of
//   a file fills which field of a screen's master and line datasets, which values are looked up on the server, and
//   the import's options; TImportFilter holds one parsed definition.
// - The readers turn a file into records, one document each: a master line of cells and a set of line cells.
//   TImportTxt reads delimited or fixed-length text, TImportXLS the first sheet of a workbook (.xlsx or .xls),
//   TImportXML an XML file through the definition's mapping of XML elements to rows and fields.
// - A lookup item of a definition reads a table or a numbered query of the server under a filter made from the
//   row's values (ExecImportSelector).
// - The unit keeps its own daily import log (the same files as the shared utilities' one), opened and closed by
//   the callers around one import.
// The screens' import loop (TfBase::ImportData) drives the readers; the dialogs and the entry points are in
// uImportWizard.h and uImportEntry.h, the progress window in uImportProgress.h.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseImport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TStringList;
struct TFormatSettings;

// The import log of this unit: "ImportLog/<yyyymmdd>.LOG" (errors) and "ImportLog/Info_<yyyymmdd>.LOG" (records)
// under the user's settings folder. 0 written (or that file not open), 254 writing failed, 255 never opened.
namespace uImportUtils {
STEMWERK_API void ImportInitLog();
STEMWERK_API void ImportCloseLog();
STEMWERK_API int ImportLogError(const QString &Msg, const QString &PrcName);
STEMWERK_API int ImportInfoLog(const QString &Text, int Kind, int ErrorCode);
}   // namespace uImportUtils

// Where a failed lookup is reported while an import runs: the progress window installs its server-message log
// (code, text) when it is created and removes it when it is freed. Without one a failed lookup is silent.
using TImportMessageSink = std::function<void(int OpCode, const QString &Msg)>;
STEMWERK_API void SetImportMessageSink(TImportMessageSink Sink);
STEMWERK_API bool HasImportMessageSink();

// One parsed import definition. The caller creates one per import and frees it afterwards; readers keep a
// reference and never free it.
class STEMWERK_API TImportFilter {
public:
    explicit TImportFilter(int inFormId);
    ~TImportFilter();
    TImportFilter(const TImportFilter &) = delete;
    TImportFilter &operator=(const TImportFilter &) = delete;

    // Parses a definition text into the lists; a second call appends. Failures go to the import log.
    void LoadImportParams(const QString &sImpFilter);

    TStringList *MasterFieldsDescr;   // CDSMASTER items
    TStringList *DetailFieldsDescr;   // CDSDETAIL items
    TStringList *SecOptions;          // OPTIONS items, name=value
    TStringList *LinkFieldsDescr;     // LINK_FIELDS_DESCR items, name=field,field,...
    TStringList *DefSelector;         // DEFAULT_SELECTOR items
    bool ParamsLoaded = false;
    int FormId = 0;
    QString DpSchema;   // the XML mapping of the definition (S_DataPort.DPSchema)
};

// Appends the "##"-separated items of one section text to List (trimmed, empty ones dropped); Index >= 0 takes
// only that "|"-separated part of an item that has enough parts.
STEMWERK_API void GetFldsDescrAsStrList(const QString &Text, TStringList &List, int Index);

// Column separators of text files.
enum TDelimiter { dtTab, dtComma, dtFixedLen, dtSemiColon, dtChar };

// A reader of one file. ReadRecord appends the master cells to MasterLine and replaces DetailSet when the record
// has lines; 0 a record, -1 none: ErrMsg "Ред No: <row>\r\n<text>", or, with EndOfImportData set and ErrMsg left
// alone, no record was left to read (a loop that tests EndOfImportData before each call does not meet it after a
// record: the record that leaves only empty lines or trailing rows behind ends the data itself). Construction
// never raises: a source that cannot be read is logged and leaves FileOpened false, and every ReadRecord then
// fails with "Файлът не е отворен!" without ending the data. docs/import.md has the details.
class STEMWERK_API TImportBase {
public:
    TImportBase(const QString &FileName, TImportFilter *ImpFilter);
    virtual ~TImportBase();
    virtual int ReadRecord(TImportLine &MasterLine, TImportSet &DetailSet, QString &ErrMsg);
    // The documents the file holds, as ReadRecord will deliver them (counted without the lookups).
    virtual int GetRecordCount();
    // The line of the file (from 1) the record read last began on: the line of a text file, the row of a sheet,
    // the row element of an XML file. Messages name a record by it.
    virtual int RecordLine() const;

    QString ImportFileName;
    QString OpenError;    // why the source was not opened (FileOpened false)
    QString RecordNote;   // what is odd about the record read last (a line short of a described column), or empty
    TImportFilter *ImportFilter;
    bool EndOfImportData = false;
    bool FileOpened = false;
    TStringList *slNewDocFldValues;
    int ImportAction = 0;
    int SkipLastRows = 0;
    int CurrentRow = 0;
};

// Delimited or fixed-length text; the whole file is held in memory.
class STEMWERK_API TImportTxt : public TImportBase {
public:
    TImportTxt(const QString &FileName, TImportFilter *ImpFilter);
    ~TImportTxt() override;
    int ReadRecord(TImportLine &MasterLine, TImportSet &DetailSet, QString &ErrMsg) override;
    int GetRecordCount() override;
    int RecordLine() const override;
    void ReadLnEx(QString &Line);
    // Implementation state (private in spirit; tests read it).
    TStringList *slFile;
    TDelimiter Delimiter = dtChar;
    QString DelimiterSymb;
    QString LastImportLine;
    bool FileEof = false;

protected:
    void SetDelimiter(TDelimiter Value, const QString &Symb);
    QString GetValueAtPos(const QString &Line, int Pos);
    bool isEof() const;
    bool IsNewMasterLine(const QString &Line);
    int FillImportLine(const QString &Line, TStringList *FieldsDescr, TImportLine &ImpLine);

private:
    bool onlyBlankLinesLeft() const;
    // The line that was read, and its line number (from 1).
    QString nextLine(int &LineNo);
    // Fills as FillImportLine does from the line with that number; the first failure's line and reason are kept.
    int fillFrom(const QString &Line, int LineNo, TStringList *FieldsDescr, TImportLine &ImpLine);
    int m_endRow = 0;   // the lines past it are the trailing rows SKIP_LAST_ROWS leaves out
    int m_fillLineNo = 0;
    int m_recordLine = 0;
    int m_lastImportLineNo = 0;
    int m_failLine = 0;
    QString m_failReason;
    QString m_splitLine;
    QStringList m_splitFields;
};

class TImportRows;   // the rows a dataset reader holds (implementation)

// The rows of a table read into memory; column N of a description is the N-th column.
class STEMWERK_API TImportDS : public TImportBase {
public:
    TImportDS(const QString &FileName, TImportFilter *ImpFilter);
    ~TImportDS() override;
    int ReadRecord(TImportLine &MasterLine, TImportSet &DetailSet, QString &ErrMsg) override;
    int GetRecordCount() override;
    int RecordLine() const override;
    TStringList *RowValues;

protected:
    void ReadRowValues(bool Advance);
    bool IsNewMasterLine();
    // Offset: the position of the list's first entry in RowValues (0 for the master list, after it the detail's).
    int FillImportLine(TStringList *FieldsDescr, int Offset, TImportLine &ImpLine);
    // The rows are read: the reader is open at its first row; without rows the data has ended already.
    void RowsLoaded();
    int recNo() const;
    bool atEnd() const;

    std::unique_ptr<TImportRows> m_rows;
    int m_pos = 0;           // the current row
    int m_valuesRow = 0;     // the row RowValues hold
    int m_recordStart = 0;   // the row the record read last began on
    int m_linesBefore = 0;   // the file's lines before the first row (a sheet's heading row)
};

// The first sheet of a workbook (.xlsx or .xls); its first row names the columns. Given the file's name (the
// import loop's connection-string texts are not needed here).
class STEMWERK_API TImportXLS : public TImportDS {
public:
    TImportXLS(const QString &FileName, TImportFilter *ImpFilter);
};

// An XML file read through the definition's DpSchema mapping of elements to rows and fields.
class STEMWERK_API TImportXML : public TImportDS {
public:
    TImportXML(const QString &FileName, TImportFilter *ImpFilter);
};

// The reader for a file by its extension (".TXT", ".XLS", ".XLSX", ".XML", without regard to case); nullptr
// for any other.
STEMWERK_API std::unique_ptr<TImportBase> CreateImportReader(const QString &FileName, TImportFilter *ImpFilter);

// Lookups.
STEMWERK_API bool ExecImportSelector(const QString &Description, TImportFilter *ImpFilter, TImportLine &Line, int RowNo,
                                     const QString &DefaultList);
STEMWERK_API void AddAdvFilter(Variant &Filter, const QString &Text, const QString &S1 = QString(),
                               const QString &S2 = QString(), void *CDS = nullptr);

// The format settings cell texts are read with (DATE_FORMAT, DATE_SEPARATOR, DECIMAL_SEPARATOR).
STEMWERK_API void SetFormatSetting(TImportFilter *ImpFilter, TFormatSettings &FormatSettings);
// The unique cells' values joined by Separator (names a record in logs and messages).
STEMWERK_API QString GetImportRecInfo(const TImportLine &Line, const QString &Separator);
