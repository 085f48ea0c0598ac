// The text reader (delimited or fixed-length lines) and the dataset reader the workbook and XML readers share:
// both turn rows into records of a master line and detail lines, with the lookups of their definitions.
#include "base/exchange/uImportUtils.h"

#include "base/exchange/ImportInternal.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QFile>

using namespace ImportInternal;

namespace {

// An Exception gives its text through Message(); the what() text of other exceptions is read as
// UTF-8.
QString messageOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A condition's source: a text holding "@" is a constant (without its first "@"); any other names a value of the
// row, which ValueOf gives.
template <class F> QString sourceValue(const QString &Source, F ValueOf)
{
    // For example "@5" gives the constant 5, while "5" is handed to ValueOf.
    const qsizetype at = Source.indexOf(QLatin1Char('@'));
    if (at >= 0) return QString(Source).remove(at, 1);
    return ValueOf(Source);
}

// Resolves the condition sources of a lookup to the values of the current row, so the result
// belongs to that row and must be built again for the next one. Blank conditions keep their
// source, since addCondition leaves them out.
template <class F> TLookup prepareLookup(const TDescrItem &Item, F ValueOf)
{
    TLookup l{Item, parseConds(Item.part(8))};
    for (TLookupCond &c : l.Conds)
        if (!c.Blank) c.Value = sourceValue(c.Value, ValueOf);
    return l;
}

// Fills ImpLine from one description list: ValueOf(item position, item) gives a value item's text, SourceOf(text)
// a condition source's. 0, or -1 when a lookup of kind "2" failed (SKIP_INVALID_ROWS "1": the line is put back
// as it came and the result is 0). An exception escapes to the caller (cells made before it stay).
template <class V, class S>
int fillLine(const QList<TDescrItem> &Items, TImportFilter *Filter, int RowNo, TImportLine &ImpLine, V ValueOf,
             S SourceOf)
{
    // A copy of the line as it came, so that the cells added below can be dropped together.
    const TImportLine entry = ImpLine;
    int result = 0;
    // The fallbacks are prepared at the first lookup item and reused for the rest of the list:
    // their conditions depend on the row, not on the item, and a list without lookups never parses
    // them.
    QList<TLookup> defaults;
    bool defaultsReady = false;
    for (int i = 0; i < Items.size(); ++i) {
        const TDescrItem &item = Items[i];
        const QString kind = item.part(0);
        if (kind == QLatin1String("1") || kind == QLatin1String("4")) {
            const QString v = ValueOf(i, item);
            const QString def = item.part(4);
            // With neither a value nor a default no cell is made, so the field is absent from the
            // line rather than present and empty. With an empty value and the default "0" the cell
            // holds "0".
            if (v.isEmpty() && def.isEmpty()) continue;
            TImportCell cell;
            cell.FldName = item.part(2);
            cell.FldData = v.isEmpty() ? def : v;
            cell.IsUnique = item.part(1) == QLatin1String("1");
            cell.Merge = kind == QLatin1String("4");
            ImpLine.append(cell);
        } else if (kind == QLatin1String("2") || kind == QLatin1String("3")) {
            if (!defaultsReady) {
                for (const TDescrItem &d : parseDescrList(Filter->DefSelector)) defaults << prepareLookup(d, SourceOf);
                defaultsReady = true;
            }
            // The item's part 4 picks its fallback from the defaults by a position counted from 1,
            // so their order must stay that of DefSelector.
            const bool found = execLookup(prepareLookup(item, SourceOf), Filter, ImpLine, RowNo, defaults);
            // A failed lookup of kind "3" does not fail the line. After a failure of kind "2" the
            // loop still goes on, so the later items add their cells and report their own
            // failures.
            if (!found && kind == QLatin1String("2")) result = -1;
        }
    }
    // Putting the line back also removes the cells of items that succeeded. A caller then sees a
    // result of 0 with nothing added, which is why ReadRecord tests its detail line for being
    // empty.
    if (result == -1 && option(Filter, QStringLiteral("SKIP_INVALID_ROWS")) == QLatin1String("1")) {
        ImpLine = entry;
        result = 0;
    }
    return result;
}

// Separators other than white space count as content: ";;;" is not blank, while a line of tabs
// alone is.
bool isBlank(const QString &Line)
{
    return Line.trimmed().isEmpty();
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Text files

TImportTxt::TImportTxt(const QString &FileName, TImportFilter *ImpFilter)
    : TImportBase(FileName, ImpFilter), slFile(new TStringList)
{
    FileEof = false;
    try {
        if (!ImpFilter) throw Exception(QStringLiteral("no import definition"));
        QFile f(FileName);
        if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("%1: %2").arg(FileName, f.errorString()));
        const QByteArray bytes = f.readAll();
        // readAll returns what it got even when reading breaks off, so the error state is asked
        // separately; otherwise a partly read file would pass as a whole one.
        if (f.error() != QFileDevice::NoError) throw Exception(QStringLiteral("%1: %2").arg(FileName, f.errorString()));
        // A byte-order mark says the Unicode encoding; a file without one is UTF-8 when its bytes are valid UTF-8
        // (plain ASCII included), else in the users' ANSI code page (Windows-1251).
        slFile->SetText(DecodeText(bytes, DetectTextEncoding(bytes)));
        FileOpened = true;
        LastImportLine.clear();

        const QString sep = option(ImpFilter, QStringLiteral("TXTFILE_SEP"));
        // The named separators are recognised in any letter case. Any other text is itself the
        // separator, several characters included, and an empty option leaves the line as one
        // single column.
        const QString upper = sep.toUpper();
        if (upper == QLatin1String("TAB"))
            SetDelimiter(dtTab, QString());
        else if (upper == QLatin1String("SEMICOLON"))
            SetDelimiter(dtSemiColon, QString());
        else if (upper == QLatin1String("FIXEDLEN"))
            SetDelimiter(dtFixedLen, QString());
        else if (upper == QLatin1String("COMMA"))
            SetDelimiter(dtComma, QString());
        else
            SetDelimiter(dtChar, sep);
        // FIRST_ROW counts from 1 and CurrentRow from 0: a FIRST_ROW of 3 starts at index 2, and 0
        // or a negative number starts at the first line.
        CurrentRow = qMax(0, optionInt(ImpFilter, QStringLiteral("FIRST_ROW"), 1) - 1);
        // The index after the last line to read. Of 100 lines with SkipLastRows 2 it is 98, so the
        // lines at 98 and 99 are left out by isEof and GetRecordCount alike.
        m_endRow = qMax(0, slFile->Count() - qMax(0, SkipLastRows));
    } catch (const std::exception &e) {
        // The exception does not leave the constructor; the text is kept so that ReadRecord can
        // say why the file is not open.
        OpenError = messageOf(e);
        uImportUtils::ImportLogError(OpenError, QStringLiteral("TImportTxt.Create"));
    }
}

TImportTxt::~TImportTxt()
{
    delete slFile;
    FileOpened = false;
}

// Symb counts for dtChar alone. Fixed-length lines have no symbol, because GetValueAtPos cuts them
// by the positions in the field descriptions.
void TImportTxt::SetDelimiter(TDelimiter Value, const QString &Symb)
{
    Delimiter = Value;
    switch (Value) {
    case dtTab:
        DelimiterSymb = QStringLiteral("\t");
        break;
    case dtComma:
        DelimiterSymb = QStringLiteral(",");
        break;
    case dtFixedLen:
        DelimiterSymb.clear();
        break;
    case dtSemiColon:
        DelimiterSymb = QStringLiteral(";");
        break;
    case dtChar:
        DelimiterSymb = Symb;
        break;
    }
}

// Counts the records in a pass of its own over the loaded lines. It uses a local row and local key
// values, so CurrentRow and slNewDocFldValues, on which ReadRecord depends, stay as they are.
int TImportTxt::GetRecordCount()
{
    if (!FileOpened) return 0;
    // The lines are grouped into documents as ReadRecord groups them, by the columns of NEW_DOCSEP alone.
    QStringList stored(slNewDocFldValues->Count());
    // Compares and stores in one go, so it has to see the lines once each and in file order. All
    // key columns are visited even after a difference is found, because each must store its value.
    // An empty value does not start a record but is stored too, so the line after it does.
    auto isNew = [&](const QString &line) {
        bool result = false;
        for (int i = 0; i < slNewDocFldValues->Count(); ++i) {
            const QString v = GetValueAtPos(line, StrToIntDef(slNewDocFldValues->Names(i).trimmed(), -1));
            if (stored[i].isEmpty() || (!v.isEmpty() && v != stored[i])) result = true;
            stored[i] = v;
        }
        return result;
    };
    const bool details = ImportFilter && ImportFilter->DetailFieldsDescr->Count() > 0;
    int count = 0;
    // Starts from FIRST_ROW and not from CurrentRow, so the count is the same however far reading
    // has come.
    int row = qMax(0, optionInt(ImportFilter, QStringLiteral("FIRST_ROW"), 1) - 1);
    bool held = false;
    QString line;
    while (true) {
        if (!held) {
            while (row < m_endRow && isBlank(slFile->Strings(row))) ++row;
            if (row >= m_endRow) break;
            line = slFile->Strings(row++);
        }
        held = false;
        ++count;
        // The answer is not needed here, as this line begins a record anyway; the call stores its
        // keys for comparing the lines that follow.
        isNew(line);
        // Without detail fields a record is one line that is not blank.
        if (!details || row >= m_endRow) continue;
        line = slFile->Strings(row++);
        bool taken = false;
        while (!isNew(line)) {
            taken = true;
            if (row >= m_endRow) break;
            line = slFile->Strings(row++);
            taken = false;
        }
        // A line that ended the group belongs to the next record and is kept for the next turn.
        // With keys A, A, B the second A is taken, B ends the first record and is held, and the
        // count comes to 2.
        held = !taken && !isBlank(line);
    }
    return count;
}

// The number, from 1, of the line that began the record last read, not of the line the reader has
// reached.
int TImportTxt::RecordLine() const
{
    return m_recordLine;
}

// Gives the line with its number from 1, then moves on. There is no bounds test here, so callers
// ask isEof() first.
QString TImportTxt::nextLine(int &LineNo)
{
    LineNo = CurrentRow + 1;
    return slFile->Strings(CurrentRow++);
}

// Passes the line's number to FillImportLine through m_fillLineNo and keeps the number of the
// first line that failed; 0 stands for none, and ReadRecord resets it for each record it reads.
int TImportTxt::fillFrom(const QString &Line, int LineNo, TStringList *FieldsDescr, TImportLine &ImpLine)
{
    m_fillLineNo = LineNo;
    const int result = FillImportLine(Line, FieldsDescr, ImpLine);
    if (result != 0 && m_failLine == 0) m_failLine = LineNo;
    return result;
}

// Shows the current line without moving past it. The limit is the whole file and not m_endRow, so
// skipped last lines can be seen here too.
void TImportTxt::ReadLnEx(QString &Line)
{
    Line = CurrentRow >= 0 && CurrentRow < slFile->Count() ? slFile->Strings(CurrentRow) : QString();
}

bool TImportTxt::isEof() const
{
    return CurrentRow >= m_endRow;
}

// Looks ahead without moving CurrentRow.
bool TImportTxt::onlyBlankLinesLeft() const
{
    for (int i = CurrentRow; i < m_endRow; ++i)
        if (!isBlank(slFile->Strings(i))) return false;
    return true;
}

// Gives the text of a column numbered from 1, or an empty text when the line has no such column.
// Delimited values are not trimmed.
QString TImportTxt::GetValueAtPos(const QString &Line, int Pos)
{
    if (Delimiter == dtFixedLen) {
        // The column's description (master list first) gives its positions "from-to".
        for (TStringList *list : {ImportFilter->MasterFieldsDescr, ImportFilter->DetailFieldsDescr}) {
            for (int i = 0; i < list->Count(); ++i) {
                const TDescrItem item = parseDescrItem(list->Strings(i));
                if (StrToIntDef(item.Number.trimmed(), -1) != Pos) continue;
                const QString range = item.part(3);
                const qsizetype dash = range.indexOf(QLatin1Char('-'));
                const int from = StrToIntDef(dash >= 0 ? range.left(dash) : range, 0);
                const int to = StrToIntDef(dash >= 0 ? range.mid(dash + 1) : QString(), 0);
                // The length is the difference of the two positions, so the second one is not
                // included: "5-9" gives four characters.
                return Copy(Line, from, to - from);
            }
        }
        return QString();
    }
    if (Pos <= 0) return QString();
    // Without a separator the whole line is column 1.
    if (DelimiterSymb.isEmpty()) return Pos == 1 ? Line : QString();
    // The fields of the last line are kept, since one line is asked for many columns. The pointers
    // are compared first because copies of a QString share their data, which spares comparing the
    // text; m_splitLine holds on to its data, so the address cannot pass to another text
    // meanwhile.
    if (Line.constData() != m_splitLine.constData() || Line != m_splitLine) {
        m_splitLine = Line;
        m_splitFields = Line.split(DelimiterSymb);
    }
    return m_splitFields.value(Pos - 1);
}

// Tells whether the line begins a new record and stores its keys as the ones to compare with next,
// so calling it changes the state. One differing key column is enough. On an exception the columns
// handled until then decide the answer.
bool TImportTxt::IsNewMasterLine(const QString &Line)
{
    bool result = false;
    try {
        for (int i = 0; i < slNewDocFldValues->Count(); ++i) {
            const QString name = slNewDocFldValues->Names(i);
            const QString v = GetValueAtPos(Line, StrToInt(name.trimmed()));
            const QString stored = slNewDocFldValues->ValueFromIndex(i);
            if (stored.isEmpty() || (!v.isEmpty() && v != stored)) result = true;
            // The entry keeps its "column=value" form, since the column number is read back from
            // its name on the next call.
            slNewDocFldValues->Put(i, name + QLatin1Char('=') + v);
        }
    } catch (const std::exception &e) {
        uImportUtils::ImportLogError(messageOf(e), QStringLiteral("TImportTxt.IsNewMasterLine"));
    }
    return result;
}

int TImportTxt::FillImportLine(const QString &Line, TStringList *FieldsDescr, TImportLine &ImpLine)
{
    // The line's number (from 1) for the lookups' reports, which name the row before the one given.
    const int lineNo = m_fillLineNo > 0 ? m_fillLineNo : CurrentRow;
    try {
        return fillLine(
            parseDescrList(FieldsDescr), ImportFilter, lineNo + 1, ImpLine,
            [&](int, const TDescrItem &item) {
                // A column number that is not a number raises an exception, which fails the line
                // in the handler below.
                const int n = StrToInt(item.Number.trimmed());
                const QString v = GetValueAtPos(Line, n);
                // A delimited line that ends before a described column without a default is short: its value is
                // empty, and the record carries a note naming the line and the column for the messages about it.
                if (v.isEmpty() && item.part(4).isEmpty() && RecordNote.isEmpty() && Delimiter != dtFixedLen &&
                    !DelimiterSymb.isEmpty()) {
                    const qsizetype columns = Line.split(DelimiterSymb).size();
                    // For "a;b" there are two columns, so a described column 4 is missing, while
                    // an empty column 2 in "a;" is present and gets no note.
                    if (n > columns) {
                        // The caption is taken from the line just above the first data line: a
                        // FIRST_ROW of 2 gives index 0, and a FIRST_ROW of 1 gives -1, meaning no
                        // heading.
                        const int heading = optionInt(ImportFilter, QStringLiteral("FIRST_ROW"), 1) - 2;
                        const QString caption = heading >= 0 && heading < slFile->Count()
                            ? slFile->Strings(heading).split(DelimiterSymb).value(n - 1).trimmed()
                            : QString();
                        RecordNote =
                            QStringLiteral("Ред %1 от файла има %2 колони: липсва колона %3%4.")
                                .arg(lineNo)
                                .arg(columns)
                                .arg(n)
                                .arg(caption.isEmpty() ? QString() : QStringLiteral(" \u201E%1\u201C").arg(caption));
                    }
                }
                return v;
            },
            [&](const QString &source) {
                const int n = StrToInt(source.trimmed());
                // A source column of 0 or less binds an empty value to the condition instead of
                // failing the line.
                return n <= 0 ? QString() : GetValueAtPos(Line, n);
            });
    } catch (const std::exception &e) {
        // The first reason is kept, to match the first failing line that fillFrom remembers.
        if (m_failReason.isEmpty()) m_failReason = messageOf(e);
        uImportUtils::ImportLogError(messageOf(e), QStringLiteral("TImportTxt.FillImportLine"));
        return -1;
    }
}

// Reads one master line and, when detail fields are described, the detail lines up to the next
// change of keys. The result -1 stands both for a failure and for the end of the data; at the end
// EndOfImportData is set and ErrMsg is left untouched. DetailSet is not cleared here, so the
// caller should pass it empty.
int TImportTxt::ReadRecord(TImportLine &MasterLine, TImportSet &DetailSet, QString &ErrMsg)
{
    if (!FileOpened) {
        // No line was read: the message says why the file is not open, without a row.
        ErrMsg = text("err_FileNotOpened") + (OpenError.isEmpty() ? QString() : kCRLF + OpenError);
        uImportUtils::ImportLogError(ErrMsg, QStringLiteral("TImportTxt.ReadRecord"));
        return -1;
    }
    m_failLine = 0;
    m_failReason.clear();
    RecordNote.clear();
    try {
        QString line;
        int lineNo = 0;
        // The line that ended the previous record begins this one. Blank lines are never held, so
        // an empty text means that no line is waiting.
        if (!LastImportLine.isEmpty()) {
            line = LastImportLine;
            lineNo = m_lastImportLineNo;
            LastImportLine.clear();
        } else {
            do {
                if (isEof()) {
                    EndOfImportData = true;
                    return -1;
                }
                line = nextLine(lineNo);
            } while (isBlank(line));
        }
        m_recordLine = lineNo;
        bool failed = fillFrom(line, lineNo, ImportFilter->MasterFieldsDescr, MasterLine) != 0;
        // Called for its effect: the keys of the record's first line must be stored before the
        // next line is compared with them, even when filling has failed.
        IsNewMasterLine(line);
        if (ImportFilter->DetailFieldsDescr->Count() > 0) {
            if (!failed) {
                TImportLine detail;
                // The first line serves twice: its columns fill the master line and also the first
                // detail line.
                failed = fillFrom(line, lineNo, ImportFilter->DetailFieldsDescr, detail) != 0;
                if (!detail.isEmpty()) DetailSet = TImportSet{detail};
            }
            if (!isEof()) {
                line = nextLine(lineNo);
                bool taken = false;
                // Finding the end of a record takes reading one line too many. If the first line
                // gave no detail cells the loop is not entered, and the line just read goes to the
                // next record.
                while (!IsNewMasterLine(line) && !DetailSet.isEmpty()) {
                    TImportLine detail;
                    // After a failure the record's remaining lines are still read but no longer
                    // filled, so the next call starts at the next record and not in the middle of
                    // this one.
                    if (!failed) failed = fillFrom(line, lineNo, ImportFilter->DetailFieldsDescr, detail) != 0;
                    if (!detail.isEmpty()) DetailSet.append(detail);
                    taken = true;
                    if (isEof()) break;
                    line = nextLine(lineNo);
                    taken = false;
                }
                // Here taken is false when the last line read was not used, as with the B of the
                // keys A, A, B; it is held for the next call unless it is blank.
                if (!taken && !isBlank(line)) {
                    LastImportLine = line;
                    m_lastImportLineNo = lineNo;
                }
            }
        }
        // Lines that hold nothing after the record end the data now, so that no call is left that can only answer
        // "no record".
        FileEof = isEof() || onlyBlankLinesLeft();
        // A held line is still a record to come, so the data has not ended even when the file has.
        EndOfImportData = FileEof && LastImportLine.isEmpty();
        // The failure is raised after the held line and the end flags are settled, so the caller
        // can go on to the next record. The text of an exception comes before the note about a
        // short line.
        if (failed) {
            const QString reason = m_failReason.isEmpty() ? RecordNote : m_failReason;
            throw Exception(text("err_FillImportLine") + (reason.isEmpty() ? QString() : kCRLF + reason));
        }
        return 0;
    } catch (const std::exception &e) {
        // Names the line that failed, or the record's first line when no line was marked as
        // failed.
        ErrMsg = rowMessage(m_failLine > 0 ? m_failLine : m_recordLine, messageOf(e));
        uImportUtils::ImportLogError(ErrMsg, QStringLiteral("TImportTxt.ReadRecord"));
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Datasets

TImportDS::TImportDS(const QString &FileName, TImportFilter *ImpFilter)
    : TImportBase(FileName, ImpFilter), RowValues(new TStringList), m_rows(std::make_unique<TImportRows>())
{
    try {
        if (!ImpFilter) throw Exception(QStringLiteral("no import definition"));
        // One entry per described field, the master fields first and the detail fields after them.
        // ReadRowValues and FillImportLine address the entries by this position, so the order must
        // be the same in all three.
        for (TStringList *list : {ImpFilter->MasterFieldsDescr, ImpFilter->DetailFieldsDescr})
            for (int i = 0; i < list->Count(); ++i)
                RowValues->Add(parseDescrItem(list->Strings(i)).Number + QLatin1Char('='));
    } catch (const std::exception &e) {
        TELException(messageOf(e), QStringLiteral("TImportDS.Create"));
    }
}

TImportDS::~TImportDS()
{
    delete RowValues;
}

// To be called once m_rows is filled: until FileOpened is set, ReadRecord refuses to read. Without
// rows to read the data is at its end at once.
void TImportDS::RowsLoaded()
{
    m_pos = 0;
    CurrentRow = 1;
    FileOpened = true;
    EndOfImportData = atEnd();
}

int TImportDS::GetRecordCount()
{
    if (!FileOpened || !ImportFilter) return 0;
    const int end = int(m_rows->Rows.size()) - qMax(0, SkipLastRows);
    // Without detail fields each row is a record. With detail fields but no key columns nothing
    // separates the rows, so they form one record, or none when there are no rows.
    if (ImportFilter->DetailFieldsDescr->Count() == 0 || slNewDocFldValues->Count() == 0)
        return ImportFilter->DetailFieldsDescr->Count() == 0 ? qMax(0, end) : (end > 0 ? 1 : 0);
    // The rows are grouped into documents as ReadRecord groups them, by the columns of NEW_DOCSEP alone (an empty
    // key leaves the stored one).
    QStringList stored(slNewDocFldValues->Count());
    int count = 0;
    for (int r = 0; r < end; ++r) {
        bool isNew = false;
        for (int i = 0; i < slNewDocFldValues->Count(); ++i) {
            // A key name that is not a number means column 1, and a column of 0 or less ends the
            // list of keys, as in IsNewMasterLine.
            const int column = StrToIntDef(slNewDocFldValues->Names(i).trimmed(), 1);
            if (column <= 0) break;
            const QString v = column <= m_rows->FieldCount ? m_rows->Rows.at(r).value(column - 1).trimmed() : QString();
            if (stored[i].isEmpty() || (!v.isEmpty() && v != stored[i])) isNew = true;
            // With keys "7", empty, "7", "8" the empty one leaves 7 stored, so the third row
            // continues the record and the count is 2.
            if (!v.isEmpty()) stored[i] = v;
        }
        if (isNew || r == 0) ++count;
    }
    return count;
}

bool TImportDS::atEnd() const
{
    // Of 10 rows with SkipLastRows 2 the end is at position 8.
    return m_pos >= int(m_rows->Rows.size()) - qMax(0, SkipLastRows);
}

int TImportDS::RecordLine() const
{
    // Turns the row's index into a line of the file: index 4 with one line before the rows gives
    // 6.
    return m_recordStart + 1 + m_linesBefore;
}

int TImportDS::recNo() const
{
    // Counts from 1 and stays on the last row once the position has passed it; without rows it
    // gives 0.
    return qMin(m_pos, int(m_rows->Rows.size()) - 1) + 1;
}

// Loads the row at m_pos into RowValues. With Advance false the position stays, so ReadRecord can
// look at a row's keys before deciding whether the row belongs to the record.
void TImportDS::ReadRowValues(bool Advance)
{
    try {
        // Remembers which row the values came from, because m_pos may move on before
        // FillImportLine reports its line.
        m_valuesRow = m_pos;
        const QStringList row = m_pos < m_rows->Rows.size() ? m_rows->Rows.at(m_pos) : QStringList();
        int entry = 0;
        for (TStringList *list : {ImportFilter->MasterFieldsDescr, ImportFilter->DetailFieldsDescr}) {
            for (int i = 0; i < list->Count(); ++i, ++entry) {
                const TDescrItem item = parseDescrItem(list->Strings(i));
                // A field whose number is not a column of the data takes its default from the
                // description. An empty cell of an existing column stays empty here, and fillLine
                // applies the default later.
                const int column = StrToIntDef(item.Number.trimmed(), 0);
                const QString v =
                    column >= 1 && column <= m_rows->FieldCount ? row.value(column - 1).trimmed() : item.part(4);
                RowValues->Put(entry, item.Number + QLatin1Char('=') + v);
            }
        }
        if (Advance) {
            ++m_pos;
            ++CurrentRow;
            EndOfImportData = atEnd();
        }
    } catch (const std::exception &e) {
        uImportUtils::ImportLogError(messageOf(e), QStringLiteral("TImportDS.ReadRowValues"));
    }
}

// Compares the loaded row, so ReadRowValues has to come first. It also stores the keys; an empty
// key neither starts a record nor replaces the stored value.
bool TImportDS::IsNewMasterLine()
{
    bool result = false;
    try {
        for (int i = 0; i < slNewDocFldValues->Count(); ++i) {
            const QString name = slNewDocFldValues->Names(i);
            if (StrToIntDef(name.trimmed(), 1) <= 0) break;
            const QString v = RowValues->Values(name);
            const QString stored = slNewDocFldValues->ValueFromIndex(i);
            if (stored.isEmpty() || (!v.isEmpty() && v != stored)) result = true;
            if (!v.isEmpty()) slNewDocFldValues->Put(i, name + QLatin1Char('=') + v);
        }
    } catch (const std::exception &e) {
        uImportUtils::ImportLogError(messageOf(e), QStringLiteral("TImportDS.IsNewMasterLine"));
    }
    return result;
}

// Offset is the position of the list's first field in RowValues: 0 for the master fields, the
// number of master fields for the details. Value items are found by position, condition sources by
// their column name.
int TImportDS::FillImportLine(TStringList *FieldsDescr, int Offset, TImportLine &ImpLine)
{
    try {
        return fillLine(
            // The row's line of the file (from 1) for the lookups' reports, which name the row before the one given.
            parseDescrList(FieldsDescr), ImportFilter, m_valuesRow + 1 + m_linesBefore + 1, ImpLine,
            [&](int i, const TDescrItem &) { return RowValues->ValueFromIndex(Offset + i); },
            [&](const QString &source) { return RowValues->Values(source); });
    } catch (const std::exception &e) {
        uImportUtils::ImportLogError(messageOf(e), QStringLiteral("TImportDS.FillImportLine"));
        return -1;
    }
}

int TImportDS::ReadRecord(TImportLine &MasterLine, TImportSet &DetailSet, QString &ErrMsg)
{
    if (!FileOpened) {
        // No row was read: the message says why the file is not open, without a row.
        ErrMsg = text("err_FileNotOpened") + (OpenError.isEmpty() ? QString() : kCRLF + OpenError);
        uImportUtils::ImportLogError(ErrMsg, QStringLiteral("TImportDS.ReadRecord"));
        return -1;
    }
    try {
        if (atEnd()) {
            EndOfImportData = true;
            return -1;
        }
        // Must be taken before ReadRowValues moves the position, since RecordLine reports the
        // record's first row from it.
        m_recordStart = m_pos;
        TStringList *master = ImportFilter->MasterFieldsDescr;
        TStringList *details = ImportFilter->DetailFieldsDescr;
        ReadRowValues(true);
        bool failed = FillImportLine(master, 0, MasterLine) != 0;
        // Stores the keys of the record's first row; the answer does not matter here.
        IsNewMasterLine();
        if (details->Count() > 0) {
            if (!failed) {
                TImportLine detail;
                failed = FillImportLine(details, master->Count(), detail) != 0;
                if (!detail.isEmpty()) DetailSet = TImportSet{detail};
            }
            // When the first row gave no detail cells, the rows after it stay unread and the next
            // call begins at them.
            if (!EndOfImportData && !DetailSet.isEmpty()) {
                ReadRowValues(false);
                // With keys 7, 7, 8 the second row is added, then 8 is loaded and ends the loop
                // with m_pos still on it, so the next call reads that row again as a master line.
                // The end is tested as well, because the row loaded there may be one of the
                // skipped last rows.
                while (!IsNewMasterLine() && !EndOfImportData) {
                    TImportLine detail;
                    if (!failed) failed = FillImportLine(details, master->Count(), detail) != 0;
                    if (!detail.isEmpty()) DetailSet.append(detail);
                    ++m_pos;
                    ReadRowValues(false);
                    EndOfImportData = atEnd();
                }
            }
        }
        // Raised after the record's rows have been passed, so the next call does not meet them
        // again.
        if (failed) throw Exception(text("err_FillImportLine"));
        return 0;
    } catch (const std::exception &e) {
        ErrMsg = rowMessage(RecordLine(), messageOf(e));
        uImportUtils::ImportLogError(ErrMsg, QStringLiteral("TImportDS.ReadRecord"));
        return -1;
    }
}
