// The workbook reader: the first sheet of an .xlsx (a zip of XML parts, through minizip and Qt's stream reader) or
// of an .xls (through libfreexl); the first row names the columns, each further row is one row of data. Numbers
// and dates become texts in the import's format settings (SetFormatSetting), so that the import reads them back
// with the same settings.
#include "base/exchange/uImportUtils.h"

#include "base/exchange/ImportInternal.h"
#include "base/utils/WorkbookLimits.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>

#include <freexl.h>
#include <minizip/unzip.h>

#include <cmath>
#include <memory>

using namespace ImportInternal;

namespace {

// Uses the QString of an Exception directly; the what() of other standard exceptions is read as
// UTF-8.
QString messageOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Has to follow each read loop: QXmlStreamReader reports malformed input by making atEnd() true,
// so the loop just stops. Without this call a broken or cut-off part would pass for a complete but
// shorter one.
void checkXml(const QXmlStreamReader &x, const QString &part)
{
    if (x.hasError())
        throw Exception(QStringLiteral("частта %1 не е валиден XML (ред %2: %3)")
                            .arg(part)
                            .arg(x.lineNumber())
                            .arg(x.errorString()));
}

// True for a number format code that shows a date or a time (letters d, m, y, h, s outside quotes and brackets).
bool isDateFormatCode(const QString &code)
{
    // The two flags carry across characters. The code [Red]0.00 gives false because the d stands
    // inside brackets, and 0" days" gives false because of the quotes, while [h]:mm gives true
    // through the m after the bracket.
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        // A backslash makes the next character a literal, so both are skipped: 0\d is a number
        // format, not a date.
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) bracket = true;
        if (c == QLatin1Char(']')) bracket = false;
        if (bracket) continue;
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') || l == QLatin1Char('h') ||
            l == QLatin1Char('s'))
            return true;
    }
    return false;
}

// Built-in formats are referred to by id alone, without a numFmt element holding their code, so
// isDateFormatCode never sees them and the id itself must decide.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

QString numberText(double v, const TFormatSettings &fs)
{
    return FloatToStr(v, fs);
}

QString dateText(TDateTime dt, const TFormatSettings &fs)
{
    // The whole part of the value is the day and the fraction the time of day. 0.5 has no day and
    // becomes a time alone, 12:00:00; 45356.5 gets date and time. Exactly 0 goes to DateTimeToStr,
    // as it has no time part to show.
    const double d = double(dt);
    if (std::floor(d) == 0 && d != 0) return TimeToStr(dt, fs);
    return DateTimeToStr(dt, fs);
}

// An ISO date-time text ("2024-03-05", "2024-03-05T10:20:30", "10:20:30") in the import's settings.
QString isoDateText(const QString &iso, const TFormatSettings &fs)
{
    // Splits the text into a date part and a time part and adds up their values:
    // 2024-03-05T10:20:30 becomes the day number of 2024-03-05 plus the day fraction of 10:20:30.
    // Either part may stand alone, and FreeXL's form with a space instead of the T goes the same
    // way.
    QString s = iso;
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    double value = 0;
    for (const QString &p : parts) {
        if (p.contains(QLatin1Char('-'))) {
            // value(i) gives an empty text for a part that is not there, which toInt() turns into
            // 0. The day is cut to two characters, so a suffix such as the Z in 05Z does not spoil
            // the number.
            const QStringList d = p.split(QLatin1Char('-'));
            value += double(EncodeDate(quint16(d.value(0).toInt()), quint16(d.value(1).toInt()),
                                       quint16(d.value(2).left(2).toInt())));
        } else if (p.contains(QLatin1Char(':'))) {
            // 10:20 counts as 10:20:00, and seconds such as 30.250 are cut to 30: the milliseconds
            // passed are a constant 0.
            const QStringList t = p.split(QLatin1Char(':'));
            value += double(EncodeTime(quint16(t.value(0).toInt()), quint16(t.value(1).toInt()),
                                       quint16(t.value(2).left(2).toInt()), 0));
        }
    }
    // An empty or blank text is given back as it came, so an empty date cell does not turn into
    // the text of day 0.
    return parts.isEmpty() ? iso : dateText(TDateTime(value), fs);
}

// The rows of the first sheet of an .xlsx workbook.
void readXlsx(const QString &fileName, const TFormatSettings &fs, TImportRows &out)
{
    // Reads the parts in the order they depend on each other: the workbook gives the relation id
    // of the first sheet, the relations turn it into a part name, and shared strings and styles
    // must be complete before the sheet's cells can be turned into texts. Only when the whole
    // sheet has been read do the rows go to out.
    unzFile zip = unzOpen64(QFile::encodeName(fileName).constData());
    if (!zip) throw Exception(QStringLiteral("%1 не е работна книга (архивът не може да се отвори)").arg(fileName));
    // Closes the archive on each way out, including the many throws below.
    std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);
    // One variable serves all the parts of this workbook, rather than a fresh one for each call to
    // WorkbookLimits::zipPart.
    qint64 budget = 0;
    auto zipPart = [&](unzFile z, const QString &name) { return WorkbookLimits::zipPart(z, name, budget); };

    // The workbook: its first sheet's relation id and whether dates count from 1904.
    const QString bookPart = QStringLiteral("xl/workbook.xml");
    const QByteArray book = zipPart(zip, bookPart);
    if (book.isEmpty()) throw Exception(QStringLiteral("%1 не е работна книга (липсва %2)").arg(fileName, bookPart));
    QString rid;
    bool date1904 = false;
    {
        QXmlStreamReader x(book);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            // Both spellings of an XML boolean count as true; a missing attribute compares as
            // empty text and leaves the 1900 date system.
            if (x.name() == QLatin1String("workbookPr"))
                date1904 = x.attributes().value(QLatin1String("date1904")) == QLatin1String("1") ||
                    x.attributes().value(QLatin1String("date1904")) == QLatin1String("true");
            // The test on rid keeps the first sheet in document order. The attribute is found by
            // its local name, so the namespace prefix in r:id does not matter, and sheetId is not
            // mistaken for it.
            if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
            }
        }
        checkXml(x, bookPart);
    }
    if (rid.isEmpty()) throw Exception(QStringLiteral("%1 няма лист").arg(fileName));

    // Stays empty when the relations part is missing or has no entry with this id; the usual name
    // of the first sheet's part is then tried.
    QString target;
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (const QByteArray part = zipPart(zip, relsPart); !part.isEmpty()) {
        QXmlStreamReader x(part);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == rid)
                target = x.attributes().value(QLatin1String("Target")).toString();
        }
        checkXml(x, relsPart);
    }
    if (target.isEmpty()) target = QStringLiteral("worksheets/sheet1.xml");
    // Targets are relative to the xl folder unless they begin with a slash, and names inside the
    // zip have no leading slash. Thus worksheets/sheet1.xml and /xl/worksheets/sheet1.xml both
    // become xl/worksheets/sheet1.xml.
    if (target.startsWith(QLatin1Char('/')))
        target.remove(0, 1);
    else
        target.prepend(QStringLiteral("xl/"));

    // Shared strings: the text of every <t> of an <si> (rich text runs joined; phonetic runs left out).
    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // A workbook need not have this part. The list then stays empty, and a cell that still points
    // into it is refused further down.
    if (const QByteArray part = zipPart(zip, sharedPart); !part.isEmpty()) {
        QXmlStreamReader x(part);
        QString current;
        bool inPhonetic = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                // Each <si> starts with an empty text. readElementText() reads on to the closing
                // </t>, so two runs Ab and c end up as Abc.
                if (x.name() == QLatin1String("si"))
                    current.clear();
                else if (x.name() == QLatin1String("rPh"))
                    inPhonetic = true;
                else if (x.name() == QLatin1String("t") && !inPhonetic)
                    current += x.readElementText();
            } else if (x.isEndElement()) {
                // Appended even when empty: cells refer to a shared string by its position, so
                // leaving one out would shift all those after it.
                if (x.name() == QLatin1String("si"))
                    shared << current;
                else if (x.name() == QLatin1String("rPh"))
                    inPhonetic = false;
            }
        }
        checkXml(x, sharedPart);
    }

    // Styles: which cell formats show dates.
    QList<bool> dateStyles;
    const QString stylesPart = QStringLiteral("xl/styles.xml");
    if (const QByteArray part = zipPart(zip, stylesPart); !part.isEmpty()) {
        QXmlStreamReader x(part);
        // Filled from the numFmt elements, which the format places before cellXfs, so the set is
        // complete by the time the xf elements are looked up in it.
        QSet<int> dateFormats;
        // <xf> elements also occur under cellStyleXfs. A cell's s attribute counts only those in
        // cellXfs, so taking the others in would shift the indexes of dateStyles.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt") &&
                    isDateFormatCode(x.attributes().value(QLatin1String("formatCode")).toString()))
                    dateFormats.insert(x.attributes().value(QLatin1String("numFmtId")).toInt());
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (x.name() == QLatin1String("xf") && inCellXfs) {
                    // One entry per xf, date or not, so that the position in dateStyles equals the
                    // style number a cell carries.
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    dateStyles << (isBuiltInDateFormat(id) || dateFormats.contains(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        checkXml(x, stylesPart);
    }

    const QByteArray sheet = zipPart(zip, target);
    if (sheet.isEmpty()) throw Exception(QStringLiteral("%1: липсва листът %2").arg(fileName, target));
    QXmlStreamReader x(sheet);
    QList<QStringList> rows;
    QStringList cells;
    // Zero-based index of the current row. It starts at -1 so that a first row without a number
    // becomes row 0.
    qint64 rowIndex = -1;
    // The cells taken so far, the empty rows and cells before a named one counted: a sheet that names a far row or
    // column is refused before they are made.
    qint64 taken = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            // A negative result, as for a row without a usable number, means the row following the
            // previous one.
            const qint64 r = WorkbookLimits::rowOf(x.attributes().value(QLatin1String("r")));
            rowIndex = r >= 0 ? r : rowIndex + 1;
            // The row itself and the gap before it are weighed before anything is built. With 2
            // rows stored and rowIndex 4, that is 2 empty rows plus 1, so taken + 3 is checked.
            WorkbookLimits::checkCells(taken + qMax<qint64>(0, rowIndex - rows.size()) + 1);
            cells.clear();
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            // The same sum as at the row's start, now really added. qMax keeps it from going below
            // 1 when a row's number lies before rows already stored; such a row is appended after
            // them.
            taken += qMax<qint64>(0, rowIndex - rows.size()) + 1;
            while (rows.size() < rowIndex) rows << QStringList();
            rows << cells;
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            // Taken before the inner loop moves the reader on, because the reader's own attributes
            // belong to the current element only.
            const QXmlStreamAttributes a = x.attributes();
            qint64 refRow = -1, refCol = -1;
            if (a.hasAttribute(QLatin1String("r"))) WorkbookLimits::cellOf(a.value(QLatin1String("r")), refRow, refCol);
            // A cell without a reference follows the last one. One whose reference gives no column
            // keeps -1: it is read to its end but not stored.
            const qint64 col = a.hasAttribute(QLatin1String("r")) ? refCol : cells.size();
            // Only cells that lengthen the row count. With 2 cells present and col 5, that is 3
            // empty cells plus this one, so 4; a second cell for a column already filled adds
            // nothing.
            if (col >= cells.size()) {
                WorkbookLimits::checkCells(taken + col - cells.size() + 1);
                taken += col - cells.size() + 1;
            }
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s attribute reads as 0, which is the default style.
            const int style = a.value(QLatin1String("s")).toInt();
            QString value, inline_;
            // Consumes everything up to </c>, so the outer loop never meets the cell's children.
            // Formula text is passed over, and the <t> runs of an inline string are joined. The
            // atEnd() test ends the loop on a broken part, which checkXml reports afterwards.
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("t"))
                    inline_ += x.readElementText();
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                // For a shared string the value is an index, not text. A bad index stops the
                // import instead of giving an empty cell, which could pass for real data.
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size())
                    throw Exception(
                        QStringLiteral("%1: клетка сочи текст, който работната книга не съдържа").arg(fileName));
                text = shared.at(i);
            } else if (type == QLatin1String("inlineStr")) {
                text = inline_;
            } else if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("b")) {
                // Formula texts, error codes and booleans are kept as stored, so a true cell
                // arrives as 1.
                text = value;
            } else if (type == QLatin1String("d")) {
                text = isoDateText(value, fs);
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok)
                    text = value;
                else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style))
                    text = dateText(TDateTime(d + (date1904 ? 1462 : 0)), fs);
                else
                    text = numberText(d, fs);
            }
            // Pads skipped columns with empty texts so that a cell's position in the list stays
            // its column; a repeated column overwrites the earlier text.
            if (col >= 0) {
                while (cells.size() < col) cells << QString();
                if (cells.size() == col)
                    cells << text;
                else
                    cells[int(col)] = text;
            }
        }
    }
    checkXml(x, target);
    // Set only after checkXml has accepted the whole sheet, so a failed read leaves out without
    // rows.
    out.Rows = rows;
}

// The rows of the first sheet of an .xls workbook.
void readXls(const QString &fileName, const TFormatSettings &fs, TImportRows &out)
{
    // Runs before freexl gets to open the file, so a workbook refused here is never parsed.
    WorkbookLimits::checkXls(fileName);
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(fileName).constData(), &handle);
    // Takes the handle before the result is tested, so a handle that comes along with an error
    // code is closed too.
    std::unique_ptr<const void, void (*)(const void *)> closer(handle, [](const void *h) {
        if (h) freexl_close(h);
    });
    if (opened != FREEXL_OK)
        throw Exception(QStringLiteral("%1 не е работна книга (код %2)").arg(fileName).arg(opened));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        throw Exception(QStringLiteral("%1 няма лист").arg(fileName));
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK)
        throw Exception(QStringLiteral("%1: листът не може да бъде прочетен").arg(fileName));
    // Rows come out with colCount cells each, empty ones included, unlike the .xlsx rows, which
    // end at their last cell. One unreadable cell stops the whole read; the message counts rows
    // and columns from 1.
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                throw Exception(
                    QStringLiteral("%1: the cell %2:%3 cannot be read").arg(fileName).arg(r + 1).arg(c + 1));
            switch (v.type) {
            case FREEXL_CELL_INT:
                cells << QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cells << numberText(v.value.double_value, fs);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cells << QString::fromUtf8(v.value.text_value);
                break;
            // freexl delivers these cells as ISO-like text, not as numbers, hence the same
            // conversion as for .xlsx cells of type d.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells << isoDateText(QString::fromUtf8(v.value.text_value), fs);
                break;
            // Empty cells still take their place, or the cells after them would move to the wrong
            // column.
            default:
                cells << QString();
            }
        }
        out.Rows << cells;
    }
}

}   // namespace

// Failures in the body end in FileOpened false and a text in OpenError rather than an exception to
// the caller, so the caller has to look at these after construction. The rows are built in a local
// object and reach m_rows only when the reading has succeeded.
TImportXLS::TImportXLS(const QString &FileName, TImportFilter *ImpFilter) : TImportDS(FileName, ImpFilter)
{
    try {
        if (!ImpFilter) throw Exception(QStringLiteral("Няма дефиниция за импорт"));
        QFile probe(FileName);
        if (!probe.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("%1: %2").arg(FileName, probe.errorString()));
        // The first bytes choose the reader, not the file's extension: PK starts a zip, D0 CF 11
        // E0 the compound file that holds an .xls. A file too short for either falls through to
        // the refusal.
        const QByteArray magic = probe.read(8);
        probe.close();
        TFormatSettings fs;
        // Must come before the reading, since both readers turn numbers and dates into text with
        // fs.
        SetFormatSetting(ImpFilter, fs);
        TImportRows rows;
        try {
            if (magic.startsWith("PK"))
                readXlsx(FileName, fs, rows);
            else if (magic.startsWith("\xD0\xCF\x11\xE0"))
                readXls(FileName, fs, rows);
            else
                throw Exception(QStringLiteral("%1 не е работна книга").arg(FileName));
        } catch (const Exception &e) {
            // Every refusal names the file.
            if (e.Message().startsWith(FileName)) throw;
            // Messages from helpers know only the part or the limit, so the name is put in front;
            // those that already begin with it are passed on unchanged, or it would appear twice.
            throw Exception(QStringLiteral("%1: %2").arg(FileName, e.Message()));
        }
        // The first row names the columns; the widest row gives the number of columns.
        int width = 0;
        // Measured while the heading row is still among the rows. With 3 headings and a data row
        // of 5 cells FieldCount becomes 5, while Names keeps 3 entries.
        for (const QStringList &r : rows.Rows) width = qMax(width, int(r.size()));
        if (!rows.Rows.isEmpty()) {
            // Blank rows are removed only at the end of the sheet; one between data rows stays, so
            // the rows after it keep their distance from the heading.
            rows.Names = rows.Rows.takeFirst();
            while (!rows.Rows.isEmpty() && rows.Rows.last().join(QString()).trimmed().isEmpty()) rows.Rows.removeLast();
        }
        rows.FieldCount = width;
        *m_rows = std::move(rows);
        // Set, like m_rows, before RowsLoaded() is called.
        m_linesBefore = 1;   // the heading row
        RowsLoaded();
    } catch (const std::exception &e) {
        FileOpened = false;
        OpenError = messageOf(e);
        uImportUtils::ImportLogError(QStringLiteral("Не може да се установи връзка с MS Excel!") + kCRLF + OpenError,
                                     QStringLiteral("TImportXLS.Create"));
    }
}
