/*
 * Exports a small dataset to workbooks and text files on disk and compares what was written with
 * the expected cells or bytes. The fixture builds the master dataset, describes one field as a
 * list, and can add two detail datasets that a callback refills for the master's current record.
 * Workbooks are read back by a separate Python process that prints JSON, while text files are
 * compared as raw bytes. An expected message is registered before the export call that shows it,
 * since the box appears during that call. Labels, formats and values changed within a test stay in
 * force for its later exports, so the order of steps matters.
 */
#include "base/utils/uCorvanUtilsExport.h"

#include "base/exchange/uImportProgress.h"

#include "base/forms/Base.h"
#include "base/forms/BaseTypes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DatasetExportTestUnit {

// The workbook as an independent reader sees it: sheet names, then per row the cells (null, numbers, texts,
// Booleans, dates as ISO texts) and the number format of every date cell.
const char *const kReader = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
out = {"sheets": wb.sheetnames, "rows": [], "formats": []}
for row in wb.worksheets[0].iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime):
            out["formats"].append(c.number_format)
            v = v.isoformat()
        elif isinstance(v, datetime.time):
            out["formats"].append(c.number_format)
            v = v.isoformat()
        cells.append(v)
    out["rows"].append(cells)
print(json.dumps(out, ensure_ascii=False))
)";

// Runs the script as a child process and parses the JSON it prints. The failures recorded here do
// not stop the caller: when the reader fails, the parse gives an empty object and the caller's own
// comparisons fail as well.
QJsonObject readWorkbook(const QString &path)
{
    // The system's interpreter, which has the packaged reader.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess p;
    // The arguments go as a list without a shell, so spaces in the path need no quoting. After
    // "-c" and the script, the path is what Python sees as sys.argv[1].
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
    // Waits up to one minute. The exit code and the output are read only afterwards, since they
    // are complete only once the process has ended.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Row 0 is the header, so the first exported record is row 1. The index must lie within the rows
// read, which is why some tests assert the row count before they come here.
QJsonArray row(const QJsonObject &book, int r)
{
    return book[QStringLiteral("rows")].toArray()[r].toArray();
}

// A file that cannot be opened gives the same empty array as an empty file, so comparing with a
// non-empty expectation detects both.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goods with a field of every kind the export types; "Вид" is a list field (Стока, Услуга, Пакет).
class DatasetExport : public UiTest {
public:
    // Stands for the handler an application attaches to reload details when the master moves. It
    // is public because a test class derived from the fixture may not form a pointer to a
    // protected member through the name DatasetExport.
    void ReloadDetails(TObject *) { ++detailCalls, fillDetails(); }

protected:
    void SetUp() override
    {
        UiTest::SetUp();
        dir = MakeTestFolder(QStringLiteral("export"));
        ASSERT_TRUE(dir->isValid());
        struct Def {
            const char *name, *label;
            TFieldType type;
            int size;
        };
        // The order here is the order of the dataset's fields. append() fills fields by position
        // and allColumns lists the labels in the same order, so a new field has to be added in all
        // of these places.
        const Def defs[] = {
            {"ID", "Номер", TFieldType::ftInteger, 0},       {"NAME", "Име", TFieldType::ftWideString, 40},
            {"KIND", "Вид", TFieldType::ftInteger, 0},       {"AMOUNT", "Сума", TFieldType::ftFloat, 0},
            {"PRICE", "Цена", TFieldType::ftCurrency, 0},    {"DAY", "Дата", TFieldType::ftDate, 0},
            {"MOMENT", "Момент", TFieldType::ftDateTime, 0}, {"ACTIVE", "Активен", TFieldType::ftBoolean, 0},
            {"BIG", "Голямо", TFieldType::ftLargeint, 0},    {"NOTE", "Бележка", TFieldType::ftWideMemo, 0},
        };
        for (const Def &d : defs) ds.AddFieldDef(QString::fromUtf8(d.name), d.type, d.size);
        ds.CreateDataSet();
        // Labels can be set only now, because the field objects are looked up in the created
        // dataset. The exports below choose columns by these labels, not by the field names.
        for (const Def &d : defs)
            ds.FieldByName(QString::fromUtf8(d.name))->SetDisplayLabel(QString::fromUtf8(d.label));
        ds.FieldByName(QStringLiteral("DAY"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
        // In this format "nn" means minutes. The workbook has its own notation, where the same
        // format is expected as "hh:mm:ss".
        ds.FieldByName(QStringLiteral("MOMENT"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
        // The list field's description row 2: element 2 marks the list, element 15 holds its texts.
        TVariantArray rows;
        // Three description rows are built but only the last is filled. Rows 0 and 1 hold 16 empty
        // texts and exist so that the list's description sits at index 2.
        for (int r = 0; r < 3; ++r) {
            TVariantArray d(16, Variant(QString()));
            if (r == 2) {
                d[2] = Variant(QStringLiteral("1"));
                d[15] = Variant(QStringLiteral("Стока,Услуга,Пакет"));
            }
            rows.append(VarArrayOf(d));
        }
        TCDSOptions master;
        master.CDS = &ds;
        master.vFieldsDescr = VarArrayOf(rows);
        options.append(master);
        // Ties the field to description row 2. Without this tag nothing in the fixture would link
        // the numbers in KIND to the three texts.
        ds.FieldByName(QStringLiteral("KIND"))->SetTag(DecodeFieldIndexToTag(2, 0));
    }
    void TearDown() override { UiTest::TearDown(); }

    // Three records chosen for their edges: one with every field filled, one with nothing but its
    // ID, and one with zero, negative and false values, a midnight moment and a text of 40000
    // characters. The last one appended stays current, so a test that cares about the position has
    // to move first.
    void addGoods()
    {
        append({Variant(1), Variant(QStringLiteral("Ябълка, \"червена\"")), Variant(1), Variant(12.5), Variant(3.25),
                Variant(EncodeDate(2024, 2, 29)), Variant(EncodeDateTime(2024, 3, 1, 13, 45, 10, 0)), Variant(true),
                Variant(qint64(9000000000)), Variant(QStringLiteral("бележка"))});
        append({Variant(2), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
                Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
        append({Variant(3), Variant(QStringLiteral("Круша")), Variant(0), Variant(-0.125), Variant(0.0),
                Variant(EncodeDate(1999, 12, 31)), Variant(EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)), Variant(false),
                Variant(qint64(-7)), Variant(QString(40000, u'я'))});
    }
    // Values are matched to fields by position. A shorter list leaves the remaining fields unset,
    // while a longer one would index past the last field.
    void append(const QList<Variant> &values)
    {
        ds.Append();
        for (int i = 0; i < values.size(); ++i) ds.Fields()[i]->SetValue(values[i]);
        ds.Post();
    }
    QString path(const QString &name) const { return dir->path() + u'/' + name; }
    // Hidden files are included so that a temporary file left behind under a dotted name also
    // shows up in the comparison. Folders are not listed.
    QStringList folderFiles() const { return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden); }

    // Two details keyed on the master's ID: lines[0] rows of the first, lines[1] of the second.
    void makeDetails()
    {
        for (TClientDataSet *d : {&lines1, &lines2}) {
            d->AddFieldDef(QStringLiteral("LINE"), TFieldType::ftInteger);
            d->AddFieldDef(QStringLiteral("TEXT"), TFieldType::ftWideString, 6);
            d->CreateDataSet();
            d->FieldByName(QStringLiteral("LINE"))->SetDisplayLabel(QStringLiteral("Ред"));
            d->FieldByName(QStringLiteral("TEXT"))->SetDisplayLabel(QStringLiteral("Текст"));
        }
        // Gives the two details different tags before they join the options list. There they
        // follow the master, so the first detail is item 1 and the second is item 2.
        lines1.SetTag(1);
        lines2.SetTag(2);
        TCDSOptions o1, o2;
        o1.CDS = &lines1;
        o2.CDS = &lines2;
        options.append(o1);
        options.append(o2);
        // Gives the details rows for whichever master record is current at this moment. It calls
        // the filler directly, so detailCalls stays at zero until an export runs the callback.
        fillDetails();
    }
    void fillDetails()
    {
        // Reads the master's current record, so the master must already stand on the wanted row
        // when this is called.
        const int id = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
        // The columns are indexed by ID. Master 1 has 2 and 5 detail rows, master 2 has 0 and 1,
        // master 3 has 1 and 0. Together they cover both details filled, the first empty and the
        // second empty.
        const int counts[2][4] = {{0, 2, 0, 1}, {0, 5, 1, 0}};   // per detail, per master ID
        int k = 0;
        for (TClientDataSet *d : {&lines1, &lines2}) {
            // The same two datasets are reused for each master record. Without emptying them the
            // rows of earlier masters would pile up.
            d->EmptyDataSet();
            // The ID is clamped to 0..3 so that it cannot index outside the table: an ID of 100
            // would use the counts of master 3. Line numbers restart at 1 each time, so master 3
            // has a "д1.1" just as master 1 does.
            for (int n = 1; n <= counts[k][qBound(0, id, 3)]; ++n) {
                d->Append();
                d->FieldByName(QStringLiteral("LINE"))->SetAsInteger(n);
                d->FieldByName(QStringLiteral("TEXT"))->SetAsString(QStringLiteral("д%1.%2").arg(k + 1).arg(n));
                d->Post();
            }
            ++k;
        }
    }

    std::unique_ptr<QTemporaryDir> dir;
    TClientDataSet ds, lines1, lines2;
    // Holds the addresses of the datasets above. Being declared after them, it is destroyed before
    // them.
    TCDSOptionsList options;
    int detailCalls = 0;
    const QString allColumns = QStringLiteral("Номер,Име,Вид,Сума,Цена,Дата,Момент,Активен,Голямо,Бележка");
};

// The widest check of cell types: numbers, texts, dates and Booleans must arrive as such, not as
// formatted text. The final argument true asks for the list texts instead of the stored numbers.
TEST_F(DatasetExport, WorkbookHoldsTypedCellsOfEveryFieldKind)
{
    addGoods();
    ds.First();
    ds.Next();   // the export comes back to the record it started on
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ExportToXLSX(&ds, nullptr, allColumns, {}, path(QStringLiteral("goods.xlsx")), QStringLiteral("SheetName"), {},
                 &options, true);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("goods.xlsx")});
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("goods.xlsx"))).permissions() & QFileDevice::ReadOther)
        << "not left with the temporary file's owner-only permissions";

    const QJsonObject book = readWorkbook(path(QStringLiteral("goods.xlsx")));
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("SheetName")});
    // Three records and the header. This is an assertion that ends the test, because the rows are
    // indexed right below.
    ASSERT_EQ(book[QStringLiteral("rows")].toArray().size(), 4);
    EXPECT_EQ(row(book, 0), QJsonArray::fromStringList(allColumns.split(u',')));
    // List values count from zero, so the stored 1 gives the second text, "Услуга". The large
    // integer is written as a double since it does not fit in 32 bits, and a double holds it
    // exactly.
    const QJsonArray first{1,
                           QStringLiteral("Ябълка, \"червена\""),
                           QStringLiteral("Услуга"),
                           12.5,
                           3.25,
                           QStringLiteral("2024-02-29T00:00:00"),
                           QStringLiteral("2024-03-01T13:45:10"),
                           true,
                           9000000000.0,
                           QStringLiteral("бележка")};
    EXPECT_EQ(row(book, 1), first);
    // The braces make an array of one element, the number 2. The loop adds nine nulls for the
    // other fields: a null must be an empty cell, not a zero, a false or an empty text.
    QJsonArray nulls{2};
    for (int i = 1; i < 10; ++i) nulls.append(QJsonValue::Null);
    EXPECT_EQ(row(book, 2), nulls);
    const QJsonArray third = row(book, 3);
    // The stored zero is a real value that picks the first text. It must not be mistaken for a
    // null.
    EXPECT_EQ(third[2], QJsonValue(QStringLiteral("Стока")));
    EXPECT_EQ(third[3], QJsonValue(-0.125));
    EXPECT_EQ(third[5], QJsonValue(QStringLiteral("1999-12-31T00:00:00")));
    EXPECT_EQ(third[7], QJsonValue(false));
    EXPECT_EQ(third[8], QJsonValue(-7));
    EXPECT_EQ(third[9], QJsonValue(QString(32767, u'я'))) << "a text longer than a cell holds is cut at its limit";
    // The reader collects formats row by row, so these are date and moment of record 1, then of
    // record 3. Record 2 adds none because its date cells are empty. The midnight moment in record
    // 3 still carries the format with the time.
    EXPECT_EQ(book[QStringLiteral("formats")].toArray(),
              (QJsonArray{QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:mm:ss"),
                          QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:mm:ss")}));
}

TEST_F(DatasetExport, WorkbookColumnsFollowTheLabelListAndListFieldsStayNumbersWithoutComboTexts)
{
    addGoods();
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    // "Няма" matches no field; "Вид" twice gives its column twice; "." in a label becomes "_".
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetDisplayLabel(QStringLiteral(" Сума в лв. "));
    // The reader opens the file itself and hands over the stream, so the .xls extension does not
    // stop it from loading the workbook. The final false keeps the list field as its stored
    // number, where true gives its text.
    ExportToXLS(&ds, nullptr, QStringLiteral("Вид,Няма, Сума в лв. ,Вид"), {}, path(QStringLiteral("old.xls")),
                QStringLiteral("Лист"), {}, &options, false);
    const QJsonObject book = readWorkbook(path(QStringLiteral("old.xls")));
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Лист")});
    // Three columns come from four requested labels. The header text is trimmed although the label
    // had to be requested with its spaces.
    EXPECT_EQ(row(book, 0), (QJsonArray{QStringLiteral("Вид"), QStringLiteral("Сума в лв_"), QStringLiteral("Вид")}));
    EXPECT_EQ(row(book, 1), (QJsonArray{1, 12.5, 1}));
    EXPECT_EQ(row(book, 2), (QJsonArray{QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}));
    EXPECT_EQ(row(book, 3), (QJsonArray{0, -0.125, 0}));
}

// The dataset is open but has no records. A workbook is still written, unlike the text export,
// which refuses an empty dataset.
TEST_F(DatasetExport, EmptyDatasetGivesTheHeaderRowOnly)
{
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ExportToXLSX(&ds, nullptr, QStringLiteral("Номер,Име"), {}, path(QStringLiteral("empty.xlsx")),
                 QStringLiteral("SheetName"), {}, &options, true);
    const QJsonObject book = readWorkbook(path(QStringLiteral("empty.xlsx")));
    EXPECT_EQ(book[QStringLiteral("rows")].toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("Номер"), QStringLiteral("Име")}}));
}

TEST_F(DatasetExport, MasterRowsRepeatForEachDetailRecordAndStandAloneForAnEmptyDetail)
{
    addGoods();
    makeDetails();
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    // The column lists match the details by position: "Текст" belongs to the first detail,
    // "Ред,Текст" to the second. The callback refills both details as the export moves through the
    // master.
    ExportToXLSX(&ds, &options, QStringLiteral("Номер"), {QStringLiteral("Текст"), QStringLiteral("Ред,Текст")},
                 path(QStringLiteral("md.xlsx")), QStringLiteral("SheetName"),
                 TNotifyEvent(this, &DatasetExport::ReloadDetails), &options, false);
    // Once for each of the three master records.
    EXPECT_EQ(detailCalls, 3);
    const QJsonObject book = readWorkbook(path(QStringLiteral("md.xlsx")));
    const QJsonValue n = QJsonValue::Null;
    // The details are written one below the other, never on the same row. Master 1 gives 2 + 5
    // rows, and masters 2 and 3 give one detail row and one lone row each, so 11 rows follow the
    // header. The number at the end of a detail header keeps the two "Текст" columns apart.
    const QJsonArray expected{QJsonArray{QStringLiteral("Номер"), QStringLiteral("_Текст1"), QStringLiteral("_Ред2"),
                                         QStringLiteral("_Текст2")},
                              // master 1: two rows of the first detail, then five of the second
                              QJsonArray{1, QStringLiteral("д1.1"), n, n}, QJsonArray{1, QStringLiteral("д1.2"), n, n},
                              QJsonArray{1, n, 1, QStringLiteral("д2.1")}, QJsonArray{1, n, 2, QStringLiteral("д2.2")},
                              QJsonArray{1, n, 3, QStringLiteral("д2.3")}, QJsonArray{1, n, 4, QStringLiteral("д2.4")},
                              QJsonArray{1, n, 5, QStringLiteral("д2.5")},
                              // master 2: the first detail is empty, so a row of the master alone follows the second's
                              QJsonArray{2, n, 1, QStringLiteral("д2.1")}, QJsonArray{2, n, n, n},
                              // master 3: the second detail is empty
                              QJsonArray{3, QStringLiteral("д1.1"), n, n}, QJsonArray{3, n, n, n}};
    EXPECT_EQ(book[QStringLiteral("rows")].toArray(), expected);
}

TEST_F(DatasetExport, UnwritableTargetGivesAClearMessageAndLeavesNoFile)
{
    addGoods();
    // An ordinary file stands where the path needs a folder. Creating anything beneath it fails
    // whatever rights the user running the test has.
    QFile blocker(path(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = path(QStringLiteral("notafolder/goods.xlsx"));
    TLogSpy log;
    ui.ExpectMessage(mrOk, QStringLiteral("notafolder/goods.xlsx"));
    ExportToXLSX(&ds, nullptr, allColumns, {}, target, QStringLiteral("SheetName"), {}, &options, true);
    ui.ExpectMessage(mrOk, QStringLiteral("missing/goods.txt"));
    // True is expected although nothing could be written: the failure is told by the message and
    // the log. False is what the closed and the empty dataset give in a later test.
    EXPECT_TRUE(ExportToTXT(path(QStringLiteral("missing/goods.txt")), &ds, nullptr, allColumns, {}, &options, true,
                            dtTab, {}, 2, true, 2, {}));
    // Only the blocking file remains, so neither failed export left a target or a temporary file.
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("notafolder")});
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("notafolder/goods.xlsx"))) << log.lines[0].toStdString();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox)[0].Box.DlgType, mtError);
}

// Square brackets are not allowed in a sheet name. The refusal has to come before the existing
// file is touched, so its bytes must be the same afterwards and no second file may appear.
TEST_F(DatasetExport, RefusedSheetNameKeepsTheOldFileWhole)
{
    addGoods();
    const QString target = path(QStringLiteral("kept.xlsx"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closing flushes the text to disk, so that the export meets a complete old file.
    old.close();
    TLogSpy log;
    ui.ExpectMessage(mrOk, QStringLiteral("a[b]"));
    ExportToXLSX(&ds, nullptr, allColumns, {}, target, QStringLiteral("a[b]"), {}, &options, true);
    EXPECT_EQ(readFile(target), QByteArray("old contents"));
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("kept.xlsx")});
}

TEST_F(DatasetExport, ListValueBeyondTheListEndsTheExportKeepingTheRowsBefore)
{
    addGoods();
    // The list has three texts, for the values 0 to 2, so 7 points beyond its end. The next record
    // is valid again and shows whether the export goes on after the error.
    append({Variant(4), Variant(QStringLiteral("Слива")), Variant(7), Variant::Null(), Variant::Null(), Variant::Null(),
            Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
    append({Variant(5), Variant(QStringLiteral("Дюля")), Variant(0), Variant::Null(), Variant::Null(), Variant::Null(),
            Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
    TLogSpy log;
    ui.ExpectMessage(mrOk, QStringLiteral("грешка"));
    ExportToXLSX(&ds, nullptr, QStringLiteral("Номер,Вид"), {}, path(QStringLiteral("bad.xlsx")),
                 QStringLiteral("SheetName"), {}, &options, true);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Вид"))) << "names the column: " << log.lines[0].toStdString();
    const QJsonObject book = readWorkbook(path(QStringLiteral("bad.xlsx")));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The header and records 1 to 4. Record 5 is absent, so the export ended at the bad value
    // instead of skipping it.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3].toArray(), (QJsonArray{3, QStringLiteral("Стока")}));
    EXPECT_EQ(rows[4].toArray(), (QJsonArray{4, QJsonValue::Null})) << "the row of the bad value stops at its cell";
}

// ---------------------------------------------------------------------------------------------------------------
// Text forms

TEST_F(DatasetExport, TextFormsReadBackByteForByte)
{
    addGoods();
    // Moves to the middle record, ID 2. An export that stayed at the end or went back to the start
    // would be noticed by the position check in the loop.
    ds.Last();
    ds.Prior();
    const QString cols = QStringLiteral("Номер,Име,Вид,Сума,Дата");
    // The expected bytes are spelled out by hand, so the check does not lean on the conversion it
    // is testing.
    const QByteArray apple1251 = QByteArray("\xDF\xE1\xFA\xEB\xEA\xE0, \"\xF7\xE5\xF0\xE2\xE5\xED\xE0\"");
    const QByteArray appleUtf8 = QStringLiteral("Ябълка, \"червена\"").toUtf8();
    const QByteArray kind1251 = QByteArray("\xD3\xF1\xEB\xF3\xE3\xE0");   // Услуга
    // As the cases use it, encoding 0 is Windows-1251, 1 the DOS code page and 2 UTF-8. Halves
    // round away from zero: with no decimals 12.5 becomes 13, and with two -0.125 becomes -0.13.
    // With no decimals -0.125 becomes 0, without a minus sign. The record of nulls still has its
    // four separators for five columns.
    struct Case {
        const char *name;
        TDelimiter delimiter;
        QString delimiterText;
        int decimals;
        bool header;
        int encoding;
        QByteArray expected;
    } cases[] = {
        {"tab, header, UTF-8",
         dtTab,
         {},
         2,
         true,
         2,
         QStringLiteral("Номер\tИме\tВид\tСума\tДата\r\n").toUtf8() + "1\t" + appleUtf8 + "\t" +
             QStringLiteral("Услуга").toUtf8() + "\t12.50\t29.02.2024\r\n" + "2\t\t\t\t\r\n" + "3\t" +
             QStringLiteral("Круша\tСтока").toUtf8() + "\t-0.13\t31.12.1999\r\n"},
        {"comma, no header, Windows-1251, no decimals",
         dtComma,
         {},
         0,
         false,
         0,
         "1," + apple1251 + "," + kind1251 +
             ",13,29.02.2024\r\n2,,,,\r\n3,\xCA\xF0\xF3\xF8\xE0,\xD1\xF2\xEE\xEA\xE0,0,31.12.1999\r\n"},
        {"semicolon, DOS code page",
         dtSemiColon,
         {},
         1,
         false,
         1,
         QByteArray(
             "1;\x9F\xA1\xBA\xAB\xAA\xA0, \"\xB7\xA5\xB0\xA2\xA5\xAD\xA0\";\x93\xB1\xAB\xB3\xA3\xA0;12.5;29.02.2024\r\n"
             "2;;;;\r\n3;\x8A\xB0\xB3\xB8\xA0;\x91\xB2\xAE\xAA\xA0;-0.1;31.12.1999\r\n")},
        {"own separator", dtChar, QStringLiteral("||"), 3, false, 2,
         "1||" + appleUtf8 + "||" + QStringLiteral("Услуга").toUtf8() + "||12.500||29.02.2024\r\n2||||||||\r\n3||" +
             QStringLiteral("Круша||Стока").toUtf8() + "||-0.125||31.12.1999\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same name, so each one after the first also replaces an existing
        // file.
        const QString target = path(QStringLiteral("out.txt"));
        ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
        EXPECT_TRUE(ExportToTXT(target, &ds, nullptr, cols, {}, &options, true, c.delimiter, c.delimiterText,
                                c.decimals, c.header, c.encoding, {}));
        EXPECT_EQ(readFile(target), c.expected) << readFile(target).toHex(' ').toStdString();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 2) << "back on the record it stood on";
    }
}

TEST_F(DatasetExport, FixedWidthPadsNumbersAndDatesInFrontAndTextsBehind)
{
    addGoods();
    // A label of one character makes this the narrowest column possible, which the last part of
    // the test needs in order to overflow it.
    ds.FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("№"));
    // The format sets the width only. The digits come from the decimals argument, so the values
    // below have two decimals and not three.
    ds.FieldByName(QStringLiteral("AMOUNT"))->SetDisplayFormat(QStringLiteral("#,##0.000"));
    ds.FieldByName(QStringLiteral("BIG"))->SetDisplayLabel(QStringLiteral("Г"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    const QString target = path(QStringLiteral("fixed.txt"));
    // Widths: № 1 (its label), Име 40 (its size), Сума 9 (its format), Дата 19, Голямо 20 (a field without a size:
    // the longest text of its type).
    ASSERT_TRUE(ExportToTXT(target, &ds, nullptr, QStringLiteral("№,Име,Сума,Дата,Г"), {}, &options, false, dtFixedLen,
                            {}, 2, true, 2, {}));
    // Builds one expected line. Padding is counted in characters and the conversion to UTF-8
    // follows, since Cyrillic letters take two bytes each and would upset the widths. The large
    // integer is padded behind, like a text.
    const auto line = [](const QString &id, const QString &name, const QString &amount, const QString &day,
                         const QString &big) {
        return (id + name.leftJustified(40) + amount.rightJustified(9) + day.rightJustified(19) + big.leftJustified(20))
                   .toUtf8() +
            "\r\n";
    };
    // Headers are padded behind even over number columns. The labels for the amount and the date
    // are therefore passed at their full widths of 9 and 19, which rightJustified leaves as they
    // are.
    EXPECT_EQ(readFile(target),
              line(QStringLiteral("№"), QStringLiteral("Име"), QStringLiteral("Сума     "),
                   QStringLiteral("Дата               "), QStringLiteral("Г")) +
                  line(QStringLiteral("1"), QStringLiteral("Ябълка, \"червена\""), QStringLiteral("12.50"),
                       QStringLiteral("29.02.2024"), QStringLiteral("9000000000")) +
                  line(QStringLiteral("2"), {}, {}, {}, {}) +
                  line(QStringLiteral("3"), QStringLiteral("Круша"), QStringLiteral("-0.13"),
                       QStringLiteral("31.12.1999"), QStringLiteral("-7")));
    // A three-digit number in a wider column.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(100);
    ds.Post();
    ds.FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("Номер"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ASSERT_TRUE(ExportToTXT(target, &ds, nullptr, QStringLiteral("Номер"), {}, &options, false, dtFixedLen, {}, 2,
                            false, 2, {}));
    // The column is now five wide, the length of its label: two blanks, three digits and the line
    // end make seven bytes.
    EXPECT_EQ(readFile(target).left(7), QByteArray("  100\r\n"));
    // A value wider than its field's width (100 under "№") widens its column in every line: nothing runs into the
    // next column.
    ds.FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("№"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ASSERT_TRUE(ExportToTXT(target, &ds, nullptr, QStringLiteral("№,Сума"), {}, &options, false, dtFixedLen, {}, 2,
                            false, 2, {}));
    // Splitting at the line feed leaves the carriage return at the end of each line, hence the \r
    // in the expected texts.
    const QList<QByteArray> lines = readFile(target).split('\n');
    ASSERT_GE(lines.size(), 3);
    // The first column grew from 1 to 3 and the amount keeps its 9 characters, so "100" is
    // followed by four blanks and "12.50". The next line pads its "2" to the same three places.
    EXPECT_EQ(lines[0], QByteArray("100    12.50\r"));
    EXPECT_EQ(lines[1], QByteArray("  2         \r"));
}

// Here the details stand side by side, unlike in the workbook. A master takes as many lines as its
// longer detail: 5 for master 1, where the first detail runs out after two, and 1 each for masters
// 2 and 3.
TEST_F(DatasetExport, TextLinesFollowTheDetailWithTheMostRecords)
{
    addGoods();
    makeDetails();
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    const QString target = path(QStringLiteral("md.txt"));
    ASSERT_TRUE(ExportToTXT(target, &ds, &options, QStringLiteral("Номер"),
                            {QStringLiteral("Текст"), QStringLiteral("Ред,Текст")}, &options, false, dtSemiColon, {}, 2,
                            true, 2, TNotifyEvent(this, &DatasetExport::ReloadDetails)));
    EXPECT_EQ(detailCalls, 3);
    // The detail labels appear unchanged, so "Текст" occurs twice in the header. Cells of an
    // exhausted detail are empty but keep their separators.
    const QByteArray expected =
        QStringLiteral("Номер;Текст;Ред;Текст\r\n"
                       "1;д1.1;1;д2.1\r\n1;д1.2;2;д2.2\r\n1;;3;д2.3\r\n1;;4;д2.4\r\n1;;5;д2.5\r\n"
                       "2;;1;д2.1\r\n"
                       "3;д1.1;;\r\n")
            .toUtf8();
    EXPECT_EQ(readFile(target), expected);
}

TEST_F(DatasetExport, CharactersTheCodePageLacksAreNamedWithTheirLines)
{
    append({Variant(1), Variant(QStringLiteral("Müller 中")), Variant(1), Variant(1.0), Variant(1.0),
            Variant(EncodeDate(2024, 2, 29)), Variant(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)), Variant(true),
            Variant(qint64(1)), Variant(QString())});
    // The euro and numero signs do exist in Windows-1251, so this record must pass without loss
    // between two that lose characters.
    append({Variant(2), Variant(QStringLiteral("Ябълка € №")), Variant(1), Variant(2.0), Variant(1.0),
            Variant(EncodeDate(2024, 2, 29)), Variant(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)), Variant(true),
            Variant(qint64(1)), Variant(QString())});
    // The emoji takes two UTF-16 units but must become a single question mark. The "ü" was already
    // lost in record 1, so the message must not name it again.
    append({Variant(3), Variant(QStringLiteral("😀 ü")), Variant(1), Variant(3.0), Variant(1.0),
            Variant(EncodeDate(2024, 2, 29)), Variant(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)), Variant(true),
            Variant(qint64(1)), Variant(QString())});
    const QString cols = QStringLiteral("Номер,Име");
    struct Case {
        const char *name;
        int encoding;
        QByteArray expected;
        const char *message;   // a part of the message shown
    } cases[] = {
        {"Windows-1251", 0, "1\tM?ller ?\r\n2\t\xDF\xE1\xFA\xEB\xEA\xE0 \x88 \xB9\r\n3\t? ?\r\n",
         "Знаците „ü中😀“ липсват в кодовата таблица"},
        {"DOS code page", 1, "1\tM?ller ?\r\n2\t\x9F\xA1\xBA\xAB\xAA\xA0 \xC8 \xF9\r\n3\t? ?\r\n",
         "(2 ред(а), първият: 1)"},
        {"UTF-8 writes them all", 2, QStringLiteral("1\tMüller 中\r\n2\tЯбълка € №\r\n3\t😀 ü\r\n").toUtf8(), "успешно"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("lost.txt"));
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        // Replaced characters do not make the export fail: it returns true, writes the file and
        // reports the loss in its message.
        EXPECT_TRUE(ExportToTXT(target, &ds, nullptr, cols, {}, &options, true, dtTab, {}, 2, false, c.encoding, {}));
        EXPECT_EQ(readFile(target), c.expected) << readFile(target).toHex(' ').toStdString();
    }
}

TEST_F(DatasetExport, ClosedOrEmptyDatasetWritesNoTextFile)
{
    const QString target = path(QStringLiteral("none.txt"));
    // The dataset is open but empty here, and closed in the second call. Both must return false
    // before any file is created, and no message is registered for either.
    EXPECT_FALSE(ExportToTXT(target, &ds, nullptr, allColumns, {}, &options, true, dtTab, {}, 2, true, 2, {}));
    ds.Close();
    EXPECT_FALSE(ExportToTXT(target, &ds, nullptr, allColumns, {}, &options, true, dtTab, {}, 2, true, 2, {}));
    EXPECT_TRUE(folderFiles().isEmpty());
}

// Code 192 moves down by 64 to 128, while 128 moves up by 64 to 192. The codes 180 to 183 are
// exceptions that land on control codes. Values up to 127 and those beyond one byte stay as they
// are.
TEST(BDSTrans, MovesTheAnsiUpperHalfToTheDosCodePage)
{
    struct Case {
        ushort in, out;
    } cases[] = {{192, 128}, {255, 191}, {223, 159}, {180, 12},  {181, 15},  {182, 18},      {183, 27},
                 {128, 192}, {179, 243}, {184, 248}, {191, 255}, {127, 127}, {0x410, 0x410}, {'A', 'A'}};
    for (const Case &c : cases) {
        EXPECT_EQ(BDSTrans(QString(QChar(c.in)), true), QString(QChar(c.out))) << c.in;
        // With false the call must hand the text back untouched.
        EXPECT_EQ(BDSTrans(QString(QChar(c.in)), false), QString(QChar(c.in))) << c.in;
    }
    // Starts from real Unicode letters: "А" is 192 in Windows-1251 and becomes 0x80, "я" is 255
    // and becomes 0xBF.
    EXPECT_EQ(StringToBDS(QStringLiteral("Ая z")), QByteArray("\x80\xBF z"));
}

TEST_F(DatasetExport, ALongExportShowsItsProgressAndTheUserMayStopItLeavingTheOldFile)
{
    for (int i = 1; i <= 2000; ++i)
        append({Variant(i), Variant(QStringLiteral("Стока %1").arg(i)), Variant(0), Variant(i / 4.0), Variant(1.0),
                Variant::Null(), Variant::Null(), Variant(true), Variant(qint64(i)), Variant::Null()});
    const struct {
        const char *file;
        bool workbook;
    } cases[] = {{"long.txt", false}, {"long.xlsx", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = path(QString::fromLatin1(c.file));
        {
            // The inner block ends the file object's life, which closes the file and writes its
            // contents before the export starts.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Wraps the two exports so that the same steps can be run twice for each, first cancelled
        // and then to the end.
        auto run = [&] {
            if (c.workbook)
                ExportToXLSX(&ds, nullptr, QStringLiteral("Номер,Име"), {}, target, QStringLiteral("Data"), {},
                             &options, false);
            else
                ExportToTXT(target, &ds, nullptr, QStringLiteral("Номер,Име"), {}, &options, false, dtTab, QString(), 2,
                            true, 2, {});
        };
        // The window shows the file and the records to write; its cancel button stops the export.
        bool seen = false;
        // The export does not return until it is done, so the check is queued beforehand and runs
        // while the progress window is open. A failed assertion leaves just this lambda, before
        // seen is set, and the check after the run then fails too.
        Application()->Queue([&] {
            ASSERT_NE(fImportProgress, nullptr);
            EXPECT_TRUE(fImportProgress->Visible());
            EXPECT_TRUE(fImportProgress->pblIsExport);
            // Zero shows that the queued call runs before any record has been counted, so the
            // cancel comes at the very start.
            EXPECT_EQ(fImportProgress->BarText(), QStringLiteral("0 / 2000"));
            EXPECT_TRUE(fImportProgress->lbFileName->Caption().contains(QString::fromLatin1(c.file)));
            fImportProgress->btnCancel->Click();
            seen = true;
        });
        ui.ExpectMessage(mrOk, QStringLiteral("Експортът е прекратен от потребителя. Файлът не е записан."));
        run();
        EXPECT_TRUE(seen);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(fImportProgress, nullptr);   // the window is gone
        EXPECT_EQ(readFile(target), QByteArray("old"));
        // The second case finds the text file of the first still in the folder, hence two. A
        // larger number would mean that the cancelled export left a temporary file.
        EXPECT_EQ(folderFiles().size(), c.workbook ? 2 : 1);

        // Not stopped, the window counts every record and goes; the file is replaced.
        int counted = 0;
        // Separates three outcomes: 1 if the window was open, -1 if the call ran without a window,
        // and 0 if it never ran.
        Application()->Queue([&] { counted = fImportProgress ? 1 : -1; });
        ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
        run();
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(fImportProgress, nullptr);
        EXPECT_NE(readFile(target), QByteArray("old"));
    }
}

}   // namespace DatasetExportTestUnit
