// The workbook reader over files made by the packaged writers (openpyxl for .xlsx, xlwt for .xls): the first row
// names the columns, numbers and dates come in the import's format settings, documents of several rows, the
// trailing rows, fewer columns than items, empty sheets, and files that are no workbook or are cut short.
#include "base/exchange/uImportUtils.h"

#include "ImportFixture.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <gtest/gtest.h>

namespace ImportWorkbookTestUnit {

namespace {

// Writes the rows (a JSON list of lists; a text "date:yyyy-mm-dd" is a date cell) to the first sheet, as .xlsx or
// as .xls by the name's extension.
const char kWriter[] = R"(
import sys, json, datetime
path, rows = sys.argv[1], json.loads(sys.argv[2])
def value(v):
    if isinstance(v, str) and v.startswith('date:'):
        return datetime.datetime.strptime(v[5:], '%Y-%m-%d')
    return v
if path.lower().endswith('.xlsx'):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in rows:
        ws.append([value(v) for v in r])
    wb.create_sheet('Second').append(['not', 'read'])
    wb.save(path)
else:
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('First')
    dates = xlwt.easyxf(num_format_str='DD.MM.YYYY')
    for i, r in enumerate(rows):
        for j, v in enumerate(r):
            v = value(v)
            if v is None:
                continue
            if isinstance(v, datetime.datetime):
                ws.write(i, j, v, dates)
            else:
                ws.write(i, j, v)
    wb.add_sheet('Second').write(0, 0, 'not read')
    wb.save(path)
)";

// Each TEST_P below runs twice, with ".xlsx" and with ".xls" as its parameter, and expects the
// same answers from both formats. As in the text tests, the filter and the reader stay in members,
// with the filter declared first so that it outlives the reader given its pointer.
class ImportWorkbook : public ImportFolderTest, public ::testing::WithParamInterface<const char *> {
protected:
    // Makes a workbook by running the script above, which gets the path as its first argument and
    // the rows as compact JSON as its second. The parameter added to the name decides which writer
    // the script takes. A JSON null becomes None, which leaves the cell empty.
    QString book(const QString &Name, const QJsonArray &Rows)
    {
        const QString path = file(Name + QString::fromLatin1(GetParam()));
        python(kWriter, {path, QString::fromUtf8(QJsonDocument(Rows).toJson(QJsonDocument::Compact))});
        return path;
    }
    std::vector<TReadAnswer> read(const QString &Path, const QString &Definition)
    {
        def = filter(Definition);
        reader = std::make_unique<TImportXLS>(Path, def.get());
        // The import log is added to the message, as it holds the reason why a workbook did not
        // open.
        EXPECT_TRUE(reader->FileOpened) << importErrors().toStdString();
        return readAll(*reader);
    }
    // A failed read appears as its code, such as "rc-1", and keeps its place among the records.
    static QStringList masters(const std::vector<TReadAnswer> &Answers)
    {
        QStringList out;
        for (const TReadAnswer &a : Answers) out << (a.rc == 0 ? a.master : QStringLiteral("rc%1").arg(a.rc));
        return out;
    }
    std::unique_ptr<TImportFilter> def;
    std::unique_ptr<TImportXLS> reader;
};

// A heading, four item rows in two documents, and a totals row with empty cells. The rows also
// hold a fraction (12.5), whole numbers, dates and an item with blanks around it, " Винт ", for
// the checks on how cells become text.
QJsonArray sale()
{
    return QJsonArray{
        QJsonArray{"Документ", "Клиент", "Артикул", "Количество", "Дата"},
        QJsonArray{"D1", "K-0001", "Болт М8", 2, "date:2024-03-05"},
        QJsonArray{"D1", "K-0001", "Шайба", 12.5, "date:2024-03-05"},
        QJsonArray{"D2", "K-0002", "Гайка", 1, "date:2024-12-31"},
        QJsonArray{"D2", "K-0002", " Винт ", 4, "date:2024-12-31"},
        QJsonArray{"Общо", QJsonValue(), QJsonValue(), 19.5, QJsonValue()},
    };
}

TEST_P(ImportWorkbook, RowsAfterTheHeaderAreRecordsWithNumbersAndDatesInTheImportsSettings)
{
    const QString path = book(QStringLiteral("sale"), sale());
    // With these settings 12.5 becomes "12,5", while 2 stays "2" without decimals, and the date
    // cells come as yyyy-mm-dd. " Винт " loses its blanks, which the text reader would keep. The
    // empty cells of the totals row are left out of its text, and column 2 does not appear, as no
    // item asks for it.
    const auto answers = read(path,
                              definition(QStringLiteral("DATE_FORMAT=yyyy-mm-dd##DECIMAL_SEPARATOR=,"),
                                         QStringLiteral("1=1|1|DocNo##3=1|0|Item##4=1|0|Qty##5=1|0|Date")));
    // The heading is not counted, the totals row is.
    EXPECT_EQ(reader->GetRecordCount(), 5);
    EXPECT_EQ(masters(answers),
              QStringList({"*DocNo=D1; Item=Болт М8; Qty=2; Date=2024-03-05",
                           "*DocNo=D1; Item=Шайба; Qty=12,5; Date=2024-03-05",
                           "*DocNo=D2; Item=Гайка; Qty=1; Date=2024-12-31",
                           "*DocNo=D2; Item=Винт; Qty=4; Date=2024-12-31", "*DocNo=Общо; Qty=19,5"}));
    EXPECT_TRUE(answers.back().end);
    EXPECT_FALSE(answers.front().end);
    // CurrentRow counts records from 1.
    EXPECT_EQ(answers.front().row, 2);
}

TEST_P(ImportWorkbook, DocumentsOfSeveralRowsAndTheTrailingRowsLeftOut)
{
    // One workbook serves all the cases; only the options and the detail part change from case to
    // case.
    const QString path = book(QStringLiteral("docs"), sale());
    // With NEW_DOCSEP=1 and no trailing rows left out, the totals row is a document of its own,
    // since "Общо" differs from "D2"; it has no item, so nothing follows the colon. Leaving out 2
    // rows drops the totals and also "Винт", which shortens the second document. Leaving out 5
    // takes every record.
    const struct {
        const char *options;
        bool details;
        QStringList expected;   // masters, or "master: items" per record
    } cases[] = {
        {"SKIP_LAST_ROWS=1", false, {"*DocNo=D1", "*DocNo=D1", "*DocNo=D2", "*DocNo=D2"}},
        {"SKIP_LAST_ROWS=1##NEW_DOCSEP=1", true, {"*DocNo=D1: Болт М8,Шайба", "*DocNo=D2: Гайка,Винт"}},
        {"NEW_DOCSEP=1", true, {"*DocNo=D1: Болт М8,Шайба", "*DocNo=D2: Гайка,Винт", "*DocNo=Общо: "}},
        {"SKIP_LAST_ROWS=2##NEW_DOCSEP=1", true, {"*DocNo=D1: Болт М8,Шайба", "*DocNo=D2: Гайка"}},
        {"SKIP_LAST_ROWS=5", false, {}},
    };
    for (const auto &c : cases) {
        const auto answers = read(path,
                                  definition(QString::fromUtf8(c.options), QStringLiteral("1=1|1|DocNo"),
                                             c.details ? QStringLiteral("3=1|0|Item") : QString()));
        QStringList got;
        for (const auto &a : answers) {
            if (a.rc != 0) continue;
            QStringList items;
            // "Item=" is five characters long, and what follows is the item's name.
            for (const QString &l : a.lines) items << l.mid(5);
            got << (c.details ? a.master + QStringLiteral(": ") + items.join(QLatin1Char(',')) : a.master);
        }
        EXPECT_EQ(got, c.expected) << c.options;
        // back() must not be called on an empty vector, and the case that leaves out all five rows
        // may give no answer.
        if (!answers.empty()) EXPECT_TRUE(answers.back().end) << c.options;
    }
}

TEST_P(ImportWorkbook, ItemsBeyondTheSheetsColumnsReadTheirDefaults)
{
    const QString path = book(QStringLiteral("narrow"),
                              QJsonArray{QJsonArray{"Код", "Име"}, QJsonArray{"A1", "Първи"}, QJsonArray{"A2", ""}});
    // The sheet has two columns, so City and Zip lie beyond it: City takes its default and Zip,
    // having none, is left out. Column 2 is named by two items, and both are filled: Name, and
    // Note with the "+" of kind 4. In the second row that cell is empty, so Name takes "без име"
    // and Note disappears.
    const auto answers = read(path,
                              definition(QString(),
                                         QStringLiteral("1=1|1|Code##2=1|0|Name||без име##"
                                                        "3=1|0|City||София##4=1|0|Zip##2=4|0|Note")));
    EXPECT_EQ(masters(answers),
              QStringList({"*Code=A1; Name=Първи; City=София; +Note=Първи", "*Code=A2; Name=без име; City=София"}));
}

TEST_P(ImportWorkbook, AnEmptySheetHoldsNoRecord)
{
    // First a sheet with no row at all, then one with only a heading. The size in the file name
    // keeps the two workbooks apart.
    for (const QJsonArray &rows : {QJsonArray{}, QJsonArray{QJsonArray{"Код", "Име"}}}) {
        const QString path = book(QStringLiteral("empty%1").arg(rows.size()), rows);
        def = filter(definition(QString(), QStringLiteral("1=1|1|Code||x")));
        TImportXLS r(path, def.get());
        EXPECT_TRUE(r.FileOpened) << importErrors().toStdString();
        EXPECT_EQ(r.GetRecordCount(), 0);
        // True before anything is read, so a caller that looks at the flag first makes no call in
        // vain.
        EXPECT_TRUE(r.EndOfImportData);
        TImportLine m;
        TImportSet d;
        QString err;
        EXPECT_EQ(r.ReadRecord(m, d, err), -1);
        // The item has the default "x", yet the line stays empty: defaults complete a row that
        // exists and do not make one up. The empty message below tells this from a workbook that
        // could not be opened.
        EXPECT_TRUE(m.isEmpty());
        EXPECT_TRUE(err.isEmpty());
    }
}

TEST_P(ImportWorkbook, AFailingRowNamesItsRecordNumber)
{
    // A lookup without a connection fails: the row is invalid.
    const QString path = book(QStringLiteral("lookup"), sale());
    // Of the five records SKIP_LAST_ROWS=4 leaves one, so the single answer is the failing row.
    // The names a and b in the lookup are tied to Id and Customer_Id by the last argument.
    const auto answers =
        read(path,
             definition(QStringLiteral("SKIP_LAST_ROWS=4"), QStringLiteral("1=1|1|DocNo##9=2|0|||a;b|0|T|X#=#8#2"),
                        QString(), QStringLiteral("a=Id##b=Customer_Id")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].rc, -1);
    // The row is the sheet's row (the heading is row 1).
    EXPECT_EQ(answers[0].err, QStringLiteral("Ред No: 2\r\nГрешка при извличане на данни."));
    EXPECT_TRUE(importErrors().contains(QStringLiteral("Процедура: TImportDS.ReadRecord]")));
}

TEST_P(ImportWorkbook, AFileThatIsNoWorkbookOrIsCutShortIsNotOpened)
{
    const QString good = book(QStringLiteral("whole"), sale());
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Plain text and an empty file were never workbooks; the other two are damaged copies of a
    // good one. An .xlsx is a ZIP archive with its directory at the end, which "half" cuts off,
    // and "headless" lacks the first 16 bytes, where both formats have their signature.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text", QByteArray("Документ;Клиент\r\nD1;K-0001\r\n")},
        {"empty", QByteArray()},
        {"half", bytes.left(bytes.size() / 2)},
        {"headless", bytes.mid(16)},
    };
    for (const auto &c : cases) {
        // Each case starts with an empty log. All four expect the same message, so an entry left
        // by the case before would satisfy the check below. The log is closed before its folder is
        // removed and opened again before the reader is made, which writes to it.
        uImportUtils::ImportCloseLog();
        QDir(root + QStringLiteral("docs/Corvan/ImportLog")).removeRecursively();
        uImportUtils::ImportInitLog();
        def = filter(definition(QString(), QStringLiteral("1=1|1|DocNo")));
        TImportXLS r(write(QString::fromLatin1(c.name) + QString::fromLatin1(GetParam()), c.bytes), def.get());
        EXPECT_FALSE(r.FileOpened) << c.name;
        EXPECT_EQ(r.GetRecordCount(), 0);
        TImportLine m;
        TImportSet d;
        QString err;
        EXPECT_EQ(r.ReadRecord(m, d, err), -1);
        EXPECT_TRUE(err.startsWith(QStringLiteral("Файлът не е отворен!\r\n"))) << err.toStdString();
        // This differs from an empty sheet, where the flag is true: here nothing is known about
        // the data, so its end is not reported.
        EXPECT_FALSE(r.EndOfImportData);
        const QString log = importErrors();
        EXPECT_TRUE(log.contains(QStringLiteral("Процедура: TImportXLS.Create]\r\n[Грешка]: Не може да се установи "
                                                "връзка с MS Excel!\r\n")))
            << c.name << log.toStdString();
    }
}

// Workbooks made to take the memory of whoever opens them: a few kilobytes that name the sheet's last cell, more
// cells than a sheet may hold, a part that inflates past its bound, an .xls whose sheets declare more cells than
// the bound. Each is refused at once, with the bound it passed in the import log.

TEST_F(ImportFolderTest, AWorkbookNamingMoreThanASheetHoldsIsRefusedBeforeItsMemoryIsTaken)
{
    // The first two cases lie one step past the limits of an .xlsx sheet, whose last column is XFD
    // and last row 1048576. The others pass bounds on the number of cells or on the unpacked size.
    // The extension belongs to the case, so this test is not run per format.
    const struct {
        const char *kind;
        const char *ext;
        const char *reason;
    } cases[] = {
        {"farcell", ".xlsx", "клетката XFE2 е извън листа"},
        {"farrow", ".xlsx", "ред 1048577 е извън листа"},
        {"manycells", ".xlsx", "листът назовава повече от 4000000 клетки"},
        {"inflating", ".xlsx", "става по-голяма от 32 MB при разархивиране"},
        {"dimensions", ".xls", "листовете назовават повече от 4000000 клетки"},
    };
    for (const auto &c : cases) {
        const QString path = file(QString::fromLatin1(c.kind) + QString::fromLatin1(c.ext));
        // Without script text the first argument is the path of a script file in the source tree;
        // the kind and the target path follow as its own arguments.
        python(nullptr,
               {QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/hostile_workbook.py"), QString::fromLatin1(c.kind),
                path});
        // Confirms that the file itself stays under 200 KB, so it is refused for what it declares
        // or unpacks to and not for its size on disk.
        EXPECT_LT(QFileInfo(path).size(), 200 * 1024) << c.kind;
        uImportUtils::ImportCloseLog();
        QDir(root + QStringLiteral("docs/Corvan/ImportLog")).removeRecursively();
        uImportUtils::ImportInitLog();
        auto def = filter(definition(QString(), QStringLiteral("1=1|1|Code")));
        TImportXLS r(path, def.get());
        EXPECT_FALSE(r.FileOpened) << c.kind;
        // The same reason has to reach three places: OpenError, which begins with the file's path,
        // the import log, and the message of a later ReadRecord. A caller that overlooks
        // FileOpened still learns from the read why the workbook was refused.
        EXPECT_TRUE(r.OpenError.contains(QString::fromUtf8(c.reason))) << c.kind << ": " << r.OpenError.toStdString();
        EXPECT_TRUE(r.OpenError.startsWith(path)) << r.OpenError.toStdString();
        EXPECT_TRUE(importErrors().contains(QString::fromUtf8(c.reason))) << c.kind;
        TImportLine m;
        TImportSet d;
        QString err;
        EXPECT_EQ(r.ReadRecord(m, d, err), -1);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << err.toStdString();
    }
}

// The suffix of a test name may hold only letters, digits and underscores, so the dot is skipped:
// ".xlsx" gives "xlsx".
INSTANTIATE_TEST_SUITE_P(Formats, ImportWorkbook, ::testing::Values(".xlsx", ".xls"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param + 1); });

}   // namespace

}   // namespace ImportWorkbookTestUnit
