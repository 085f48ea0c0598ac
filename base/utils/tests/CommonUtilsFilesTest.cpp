// The general export and import files: text lines of a master alone and joined with its detail, the sheet read
// back by an independent reader, a client dataset's XML form and a workbook's first sheet read back into a dataset,
// an import that updates and inserts by id, and a string grid's text and workbook files.
#include "base/utils/CommonUtilsFiles.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPages.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Grids.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/UiFixture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace CommonUtilsFilesTestUnit {

namespace {
// The first sheet as an independent reader sees it: its name, and per row the cells as texts ("" for none) with
// a "*" after a bold cell.
QJsonObject readSheet(const QString &path)
{
    // The script hands the workbook to openpyxl as an open file and not as a path, because
    // openpyxl refuses a path ending in .xls whatever the file contains. A bold cell without a
    // value gives just the star.
    const char *reader = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
ws = wb.worksheets[0]
rows = [[("" if c.value is None else str(c.value)) + ("*" if c.font is not None and c.font.b else "") for c in row]
        for row in ws.iter_rows()]
print(json.dumps({"sheet": ws.title, "rows": rows}, ensure_ascii=False))
)";
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(reader), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Cuts empty cells from the end of each row, since the reader returns rows at the full width of
// the sheet. The row Балкан, 8 and two empty cells becomes Балкан, 8; an empty cell before a
// filled one stays.
QList<QStringList> rowsOf(const QJsonObject &sheet)
{
    QList<QStringList> out;
    for (const QJsonValue &row : sheet[QStringLiteral("rows")].toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray()) cells << c.toString();
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        out << cells;
    }
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a master of three orders and a detail dataset that shows only the lines of the current
// order. Moving in orders runs fillLines through AfterScroll, which is how an export that walks
// the master finds the matching lines in the detail.
class CommonUtilsFilesTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = MakeTestFolder(QStringLiteral("common-files"));
        dir = folder->path() + QLatin1Char('/');
        // Orders: number, customer, amount; lines: order, item, quantity.
        orders = new TClientDataSet(nullptr);
        orders->AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
        orders->AddFieldDef(QStringLiteral("Customer"), TFieldType::ftWideString, 12);
        orders->AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat);
        orders->CreateDataSet();
        // Order 8 gets no lines below, so that the joined exports meet a master without detail.
        for (const auto &[id, customer, amount] :
             {std::tuple{7, "Тракия", 12.5}, std::tuple{8, "Балкан", 3.0}, std::tuple{9, "Дунав", 100.25}}) {
            orders->Append();
            orders->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            orders->FieldByName(QStringLiteral("Customer"))->SetAsString(QString::fromUtf8(customer));
            orders->FieldByName(QStringLiteral("Amount"))->SetAsFloat(amount);
            orders->Post();
        }
        label(orders, "ID", "Номер");
        label(orders, "Customer", "Клиент");
        label(orders, "Amount", "Сума");
        lines = new TClientDataSet(nullptr);
        lines->AddFieldDef(QStringLiteral("Order_Id"), TFieldType::ftInteger);
        lines->AddFieldDef(QStringLiteral("Item"), TFieldType::ftWideString, 10);
        // Stays without values, but its label is the same as that of the orders' Customer, which
        // lets the workbook test check how equal headings are told apart.
        lines->AddFieldDef(QStringLiteral("Customer"), TFieldType::ftWideString, 10);
        lines->CreateDataSet();
        label(lines, "Order_Id", "Поръчка");
        label(lines, "Item", "Артикул");
        label(lines, "Customer", "Клиент");
        allLines = {{7, "Гуми"}, {7, "Масло"}, {9, "Филтър"}};
        // The event is set only now that lines exists and has its fields; fillLines would
        // otherwise run on a null dataset while the orders are appended.
        orders->AfterScroll = TDataSetNotifyEvent(this, &CommonUtilsFilesTest::fillLines);
        orders->First();
        fillLines(orders);
    }
    void TearDown() override
    {
        // The event is taken off before anything is deleted, because a scroll while orders is
        // being destroyed would otherwise write into lines, already gone by then.
        orders->AfterScroll = TDataSetNotifyEvent();
        delete lines;
        delete orders;
        UiTest::TearDown();
    }
    // The exports are told their columns by display label and not by field name, so the labels set
    // here are the keys the tests ask with.
    static void label(TDataSet *ds, const char *field, const char *text)
    {
        ds->FieldByName(QString::fromLatin1(field))->SetDisplayLabel(QString::fromUtf8(text));
    }
    // The lines of the current order, as a screen's details follow their master.
    void fillLines(TDataSet *)
    {
        // Rebuilds the detail from allLines. For order 7 this leaves Гуми and Масло, for order 9
        // Филтър, and for order 8 an empty dataset.
        lines->EmptyDataSet();
        const int id = orders->FieldByName(QStringLiteral("ID"))->AsInteger();
        for (const auto &[order, item] : allLines)
            if (order == id) {
                lines->Append();
                lines->FieldByName(QStringLiteral("Order_Id"))->SetAsInteger(order);
                lines->FieldByName(QStringLiteral("Item"))->SetAsString(QString::fromUtf8(item));
                lines->Post();
            }
        lines->First();
    }
    std::unique_ptr<QTemporaryDir> folder;
    QString dir;
    TClientDataSet *orders = nullptr, *lines = nullptr;
    QList<std::pair<int, const char *>> allLines;
};
}   // namespace

// The three cases cover the master alone, the join with an own separator and the join without a
// heading. Joined, the master's values repeat for each line, so order 7 gives two rows, and order
// 8, which has no lines, gives none. The joined heading is followed by an empty line, the heading
// of the master alone is not. Amounts are written with two decimals, 3.0 as 3.00.
TEST_F(CommonUtilsFilesTest, TextLinesFollowTheDelimiterTheHeaderAndTheDetailJoin)
{
    struct TCase {
        const char *name;
        bool detail;
        TDelimiter delimiter;
        QString custom;
        bool header, dos;
        QString expected;
    };
    for (const TCase &c : {
             TCase{"tab, master only", false, dtTab, "", true, false,
                   "Номер\tКлиент\tСума\r\n7\tТракия\t12.50\r\n8\tБалкан\t3.00\r\n9\tДунав\t100.25\r\n"},
             TCase{"own separator, joined", true, dtChar, " | ", true, false,
                   "Номер | Клиент | Артикул\r\n\r\n7 | Тракия | Гуми\r\n7 | Тракия | Масло\r\n9 | Дунав | Филтър\r\n"},
             TCase{"semicolon without header", true, dtSemiColon, "", false, false,
                   "7;Тракия;Гуми\r\n7;Тракия;Масло\r\n9;Дунав;Филтър\r\n"},
         }) {
        SCOPED_TRACE(c.name);
        const QString file = dir + QStringLiteral("orders.txt");
        const QString masterLabels =
            c.detail ? QStringLiteral("Номер,Клиент") : QStringLiteral("Сума,Номер,Клиент");   // field order wins
        EXPECT_TRUE(CommonExportToTXT(file, orders, c.detail ? lines : nullptr, masterLabels, QStringLiteral("Артикул"),
                                      c.delimiter, c.custom, 2, c.header, c.dos));
        // Compares raw bytes, so the Windows-1251 letters and the line ends are checked along with
        // the text.
        EXPECT_EQ(fileBytes(file), StringToWin1251(c.expected));
    }
}

// ID is 5 wide, so 7 becomes four blanks and the digit. Customer is 12 wide, so the six letters of
// Тракия are followed by six blanks.
TEST_F(CommonUtilsFilesTest, FixedWidthPadsNumbersLeftAndTextsRightAndDosConvertsTheLetters)
{
    const QString file = dir + QStringLiteral("fixed.txt");
    ASSERT_EQ(GetColSize(orders->FieldByName(QStringLiteral("ID"))), 5);
    EXPECT_TRUE(CommonExportToTXT(file, orders, nullptr, QStringLiteral("Номер,Клиент"), QString(), dtFixedLen,
                                  QString(), 2, false, true));
    const QByteArray bytes = fileBytes(file);
    const QList<QByteArray> got = bytes.split('\n');
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got[0], "    7" + StringToBDS(QStringLiteral("Тракия      ")) + "\r");
    EXPECT_EQ(uchar(got[0][5]), 146) << "Т in the DOS code page";
}

// A dataset that is closed and one that is open without records are both tried with the same file
// name, and the file must be absent after each.
TEST_F(CommonUtilsFilesTest, AClosedOrEmptyMasterGivesFalseAndNoFile)
{
    const QString file = dir + QStringLiteral("none.txt");
    orders->Close();
    EXPECT_FALSE(
        CommonExportToTXT(file, orders, nullptr, QStringLiteral("Номер"), QString(), dtTab, QString(), 2, true, false));
    EXPECT_FALSE(QFileInfo::exists(file));
    TClientDataSet empty(nullptr);
    empty.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    empty.CreateDataSet();
    // The label is set so that the column asked for exists and the missing records are the reason
    // left for the false.
    empty.FieldByName(QStringLiteral("ID"))->SetDisplayLabel(QStringLiteral("Номер"));
    EXPECT_FALSE(
        CommonExportToTXT(file, &empty, nullptr, QStringLiteral("Номер"), QString(), dtTab, QString(), 2, true, false));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Exports orders and lines to a workbook, reads it with the independent reader and then with the
// import. Unlike in the text joins, an order without lines keeps its row. The master columns
// follow the order of the labels asked for, Клиент before Номер, not that of the fields. The
// detail's Клиент gets a prefix, which keeps the names distinct when the headings become field
// names on reading back.
TEST_F(CommonUtilsFilesTest, TheSheetHasTextColumnsAndARowForEveryOrderAndLineAndReadsBackIntoADataset)
{
    const QString file = dir + QStringLiteral("orders.xls");
    int progress = 0;
    struct TCounter {
        int *n;
        void step(TObject *) { ++*n; }
    } counter{&progress};
    CommonExportToXLS(orders, lines, QStringLiteral("Клиент,Номер"), QStringLiteral("Артикул,Клиент"), file,
                      QStringLiteral("Поръчки"), TNotifyEvent(&counter, &TCounter::step));
    // One step per order, not one per row written: three orders, four rows below the heading.
    EXPECT_EQ(progress, 3);
    const QJsonObject sheet = readSheet(file);
    EXPECT_EQ(sheet[QStringLiteral("sheet")].toString(), "Поръчки");
    const QList<QStringList> expected{{"Клиент", "Номер", "Артикул", "Детайли_Клиент"},
                                      {"Тракия", "7", "Гуми"},
                                      {"Тракия", "7", "Масло"},
                                      {"Балкан", "8"},
                                      {"Дунав", "9", "Филтър"}};
    EXPECT_EQ(rowsOf(sheet), expected);

    TClientDataSet back(nullptr);
    ASSERT_EQ(FillCDSFromXLS(&back, file), 0);
    ASSERT_EQ(back.RecordCount(), 4);
    QStringList names;
    for (TField *f : back.Fields()) names << f->FieldName();
    EXPECT_EQ(names, expected[0]);
    // Row 0 of expected is the heading, so the records start at 1. The loop relies on the import
    // leaving the dataset on its first record.
    for (int r = 1; r <= 4; ++r, back.Next()) {
        QStringList cells;
        for (TField *f : back.Fields()) cells << f->AsString();
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        EXPECT_EQ(cells, expected[r]) << "row " << r;
    }
    // A file that is no workbook: the reason in an error box and -1.
    QFile junk(dir + QStringLiteral("junk.xlsx"));
    // The content begins with PK like a real zip, so the extension and the first two bytes look
    // right and only what follows shows that it is none.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("PK this is no zip");
    junk.close();
    ui.ExpectMessage(mrOk, QStringLiteral("junk.xlsx"));
    EXPECT_EQ(FillCDSFromXLS(&back, junk.fileName()), -1);
}

// A workbook made to take the memory of whoever opens it is refused with the bound it passed, before the memory is
// taken, as the import's reader refuses it.
TEST_F(CommonUtilsFilesTest, AWorkbookNamingMoreThanASheetHoldsIsRefusedWithItsReason)
{
    // The kind tells the script which workbook to make, and the reason is the part of the message
    // that must appear. An xlsx sheet ends at column XFD, the 16384th, and at row 1048576, so XFE2
    // and row 1048577 are each one step past the edge.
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
        const QString path = dir + QString::fromLatin1(c.kind) + QString::fromLatin1(c.ext);
        QProcess p;
        p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                      : QStringLiteral("python3"),
                {QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/hostile_workbook.py"), QString::fromLatin1(c.kind),
                 path});
        // Stops the test here, because without a finished workbook the import would fail for
        // another reason and say nothing about the bounds.
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        TClientDataSet back(nullptr);
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.reason));
        EXPECT_EQ(FillCDSFromXLS(&back, path), -1) << c.kind;
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.kind;
        EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).last().Box.Text.startsWith(path)) << c.kind;
    }
}

// The first part saves goods and loads it into a dataset without fields, comparing type, null
// state and text of each value. The second imports the same file into a dataset that shares one id
// with it. The last offers a file with another root element, which must be turned down without a
// change in the number of records.
TEST_F(CommonUtilsFilesTest, TheXmlFormKeepsEveryKindOfValueAndAnImportUpdatesByIdAndInsertsTheRest)
{
    TClientDataSet goods(nullptr);
    goods.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    goods.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 30);
    goods.AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    goods.AddFieldDef(QStringLiteral("Since"), TFieldType::ftDateTime);
    goods.AddFieldDef(QStringLiteral("Active"), TFieldType::ftBoolean);
    goods.CreateDataSet();
    auto add = [](TClientDataSet &ds, int id, const QString &name, const Variant &price) {
        ds.Append();
        ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        ds.FieldByName(QStringLiteral("Name"))->SetAsString(name);
        ds.FieldByName(QStringLiteral("Price"))->SetValue(price);
        // The target dataset of the import has neither Since nor Active, so the same helper fills
        // them only where they exist.
        if (ds.FindField(QStringLiteral("Since"))) {
            ds.FieldByName(QStringLiteral("Since"))->SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 7, 0));
            ds.FieldByName(QStringLiteral("Active"))->SetAsBoolean(id % 2 == 1);
        }
        ds.Post();
    };
    // The name holds quotes, angle brackets and an ampersand, characters that have a meaning of
    // their own in XML.
    add(goods, 1, QStringLiteral("Гуми \"зимни\" <4 бр.> & джанти"), Variant(0.1 + 0.2));
    add(goods, 2, QStringLiteral("Масло"), Variant::Null());
    add(goods, 3, QStringLiteral("Филтър"), Variant(-7.25));
    const QString file = dir + QStringLiteral("goods.xml");
    ASSERT_TRUE(SaveCDSToXMLFile(&goods, file));
    TClientDataSet back(nullptr);
    ASSERT_TRUE(LoadCDSFromXMLFile(&back, file));
    ASSERT_EQ(back.RecordCount(), 3);
    ASSERT_EQ(back.FieldCount(), goods.FieldCount());
    goods.First();
    back.First();
    // Both datasets move together, so the records have to come back in the order they were saved.
    while (!goods.Eof()) {
        for (TField *f : goods.Fields()) {
            TField *g = back.FieldByName(f->FieldName());
            EXPECT_EQ(g->DataType(), f->DataType());
            // A Null and an empty value can have the same text, so the null state is compared on
            // its own.
            EXPECT_EQ(g->IsNull(), f->IsNull()) << f->FieldName().toStdString();
            EXPECT_EQ(g->AsString(), f->AsString()) << f->FieldName().toStdString();
        }
        EXPECT_DOUBLE_EQ(back.FieldByName(QStringLiteral("Price"))->AsFloat(),
                         goods.FieldByName(QStringLiteral("Price"))->AsFloat());
        goods.Next();
        back.Next();
    }

    // The target has ids 2 and 5: 2 is updated, 1 and 3 are inserted, 5 stays.
    TClientDataSet target(nullptr);
    // Since and Active are missing here although the file has them, so the import also has to cope
    // with columns the target lacks.
    target.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    target.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 30);
    target.AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    target.CreateDataSet();
    add(target, 2, QStringLiteral("старо"), Variant(1.0));
    add(target, 5, QStringLiteral("друго"), Variant(5.0));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ASSERT_TRUE(ImportFromXML(&target, file, true));
    QStringList got;
    // Sorted by ID so that the comparison does not depend on where the import puts the new
    // records.
    target.SetIndexFieldNames(QStringLiteral("ID"));
    target.First();
    while (!target.Eof()) {
        got << target.FieldByName(QStringLiteral("ID"))->AsString() + "=" +
                target.FieldByName(QStringLiteral("Name"))->AsString();
        target.Next();
    }
    EXPECT_EQ(got, (QStringList{"1=Гуми \"зимни\" <4 бр.> & джанти", "2=Масло", "3=Филтър", "5=друго"}));
    EXPECT_TRUE(target.Locate(QStringLiteral("ID"), Variant(2)));
    EXPECT_TRUE(target.FieldByName(QStringLiteral("Price"))->IsNull()) << "the file's Null replaces the old price";

    // A file that is not the XML form: nothing changes.
    QFile bad(dir + QStringLiteral("bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<other/>");
    bad.close();
    const int count = target.RecordCount();
    EXPECT_FALSE(ImportFromXML(&target, bad.fileName(), true));
    EXPECT_EQ(target.RecordCount(), count);
}

// In the text file each grid cell is followed by a tab, the last one too, while an info line is
// split at its = into two columns without a closing tab. In the workbook the two heading rows are
// bold in every cell, so the empty cells of the second come back as stars and are not cut.
TEST_F(CommonUtilsFilesTest, AStringGridGoesToATextFileAndToAWorkbookWithItsInfoAndHeaderRows)
{
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetRows(0, {"Склад", "Артикул", "Количество"});
    grid.SetRows(1, {"", "", "бр."});
    grid.SetRows(2, {"Централен", "Гуми", "4"});
    grid.SetRows(3, {"Варна", "Масло", "12"});
    TStringList info;
    info.Add(QStringLiteral("Период=01.01.2024 - 31.01.2024"));
    const QString txt = dir + QStringLiteral("grid.txt");
    // The answers are queued for both dialogs of the export, the choice of the file and the
    // success message.
    ui.ExpectSaveFile(txt);
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ExportStrGridToTXT(nullptr, &grid, &info);
    EXPECT_EQ(fileBytes(txt),
              StringToWin1251(QStringLiteral("Период\t01.01.2024 - 31.01.2024\r\n"
                                             "Склад\tАртикул\tКоличество\t\r\n"
                                             "\t\tбр.\t\r\n"
                                             "Централен\tГуми\t4\t\r\n"
                                             "Варна\tМасло\t12\t\r\n")));

    const QString xlsx = dir + QStringLiteral("grid.xls");
    ui.ExpectSaveFile(xlsx);
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    ExportStrGridToExcel(nullptr, &grid, 2, &info);
    EXPECT_EQ(rowsOf(readSheet(xlsx)),
              (QList<QStringList>{{"Период", "01.01.2024 - 31.01.2024"},
                                  {"Склад*", "Артикул*", "Количество*"},
                                  {"*", "*", "бр.*"},
                                  {"Централен", "Гуми", "4"},
                                  {"Варна", "Масло", "12"}}));
    // A folder that cannot be written: the message and no file.
    ui.ExpectSaveFile(QStringLiteral("/proc/grid.xls"));
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при експортиране"));
    ExportStrGridToExcel(nullptr, &grid, 2, &info);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/grid.xls")));
}

}   // namespace CommonUtilsFilesTestUnit

namespace CommonUtilsFilesTestUnit {

// The expected rows per page are the page height in tenths of a millimetre less 300, divided by
// 48. Portrait gives 2670 / 48 = 55 and so pages of 55, 55 and 10 rows; landscape gives 1800 / 48
// = 37 and so three pages of 37 and one of 9. Title, info line and page number are expected on
// each page.
TEST_F(CommonUtilsFilesTest, APrintedGridHas55RowsOnAnA4PortraitPageAndItsPageNumbersAtTheFoot)
{
    TStringGrid grid(nullptr);
    grid.SetColCount(2);
    grid.SetRowCount(120);
    grid.SetColWidths(0, 64);
    grid.SetColWidths(1, 120);
    // The first column holds R and the row number, which gives the row filter below a text that
    // title, info line and second column do not match.
    for (int r = 0; r < 120; ++r) grid.SetRows(r, {QStringLiteral("R%1").arg(r), QStringLiteral("ред %1").arg(r)});
    TStringList info;
    info.Add(QStringLiteral("Склад=Централен"));
    struct TCase {
        TReportOrientation orientation;
        int perPage;
        double width, height;
    };
    for (const TCase &c :
         {TCase{poPortrait, (2970 - 300) / 48, 210, 297}, TCase{poLandscape, (2100 - 300) / 48, 297, 210}}) {
        SCOPED_TRACE(c.perPage);
        TReportDocument doc;
        BuildStringGridReport(&grid, QStringLiteral("Наличности"), c.orientation, &info, doc);
        const int pages = (120 + c.perPage - 1) / c.perPage;
        ASSERT_EQ(int(doc.Pages.size()), pages);
        int firstRow = 0;
        for (int p = 0; p < pages; ++p) {
            const TReportPage &page = doc.Pages[p];
            // The page size is kept in inches; 25.4 turns it into millimetres.
            EXPECT_NEAR(page.Width * 25.4, c.width, 0.01);
            EXPECT_NEAR(page.Height * 25.4, c.height, 0.01);
            QStringList texts;
            for (const TPageItem &item : page.Items)
                if (item.Kind == TPageItemKind::Text) texts << item.Text;
            EXPECT_TRUE(texts.contains("Наличности"));
            EXPECT_TRUE(texts.contains("Склад: Централен"));
            EXPECT_TRUE(texts.contains(QStringLiteral("Страница %1 / %2").arg(p + 1).arg(pages)));
            const QStringList rowTexts = texts.filter(QRegularExpression(QStringLiteral("^R\\d+$")));
            const int expected = qMin(c.perPage, 120 - firstRow);
            ASSERT_EQ(rowTexts.size(), expected);
            EXPECT_EQ(rowTexts.first(), QStringLiteral("R%1").arg(firstRow));
            // Carries the first row number over to the next page, so that a row lost or repeated
            // at a page break shows.
            firstRow += expected;
        }
    }
    EXPECT_EQ((2970 - 300) / 48, 55);
    // Without a printer (the headless service knows none): the reason in an error box, nothing printed.
    ui.ExpectMessage(mrOk);
    PrintStringGrid(&grid, QStringLiteral("Наличности"), poPortrait, &info);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).last().Box.DlgType, mtError);
}

}   // namespace CommonUtilsFilesTestUnit
