// The import definition: its sections and items, the options the loop reads (format settings, the record's name),
// the reader chosen by a file's extension, and this unit's own import log.
#include "base/exchange/uImportUtils.h"

#include "ImportFixture.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/Clock.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace ImportDefinitionTestUnit {

namespace {

QStringList items(const TStringList *List)
{
    return List->ToStringList();
}

class ImportDefinition : public ImportFolderTest {};

TEST_F(ImportDefinition, SectionsAreFoundWithoutRegardToCaseAndSplitIntoTrimmedItems)
{
    // Packs many cases into one text: words before the first marker, markers in different case,
    // blank items between "##", a line break inside an item, and a section that shows up in none
    // of the lists checked.
    const QString text =
        QStringLiteral("noise before [options]TXTFILE_SEP=TAB##FIRST_ROW=2## ####[##OPTIONS]\r\n"
                       "[CDSMASTER]1=1|1|Code##2=1|0|Na\r\nme##[##CdsMaster]\r\n"
                       "[CDSDETAIL]3=1|0|Qty[##CDSDETAIL]"
                       "[LINK_FIELDS_DESCR]src=Id,Name##trg=Contragent_Id,Contragent_Name[##LINK_FIELDS_DESCR]"
                       "[DEFAULT_SELECTOR]9=2|0|||src;trg|0|N_Contragent|Code#=#8#@K-0001[##DEFAULT_SELECTOR]"
                       "[UNKNOWN]x=1[##UNKNOWN]");
    TImportFilter f(411);
    EXPECT_FALSE(f.ParamsLoaded);
    f.LoadImportParams(text);
    EXPECT_TRUE(f.ParamsLoaded);
    EXPECT_EQ(f.FormId, 411);
    EXPECT_EQ(items(f.SecOptions), QStringList({"TXTFILE_SEP=TAB", "FIRST_ROW=2"}));
    // The line break inside an item became one blank.
    EXPECT_EQ(items(f.MasterFieldsDescr), QStringList({"1=1|1|Code", "2=1|0|Na me"}));
    EXPECT_EQ(items(f.DetailFieldsDescr), QStringList({"3=1|0|Qty"}));
    EXPECT_EQ(items(f.LinkFieldsDescr), QStringList({"src=Id,Name", "trg=Contragent_Id,Contragent_Name"}));
    // Only the double "##" separates items: the single # signs in "Code#=#8#@K-0001" stay part of
    // the value.
    EXPECT_EQ(items(f.DefSelector), QStringList({"9=2|0|||src;trg|0|N_Contragent|Code#=#8#@K-0001"}));

    // A second text appends to every list.
    f.LoadImportParams(text);
    EXPECT_EQ(f.MasterFieldsDescr->Count(), 4);
    EXPECT_EQ(f.SecOptions->Count(), 4);
}

TEST_F(ImportDefinition, SectionWithoutClosingMarkerIsAbsentAndOptionsWithBlanksAroundTheSignAreNotFound)
{
    TImportFilter f(1);
    // CDSMASTER is opened but never closed, so its item is not taken. The first row option has a
    // blank in its name, so the lookup passes it by and finds the 3 of "first_row".
    f.LoadImportParams(QStringLiteral("[OPTIONS]FIRST_ROW = 2##first_row=3[##OPTIONS][CDSMASTER]1=1|0|Code"));
    EXPECT_EQ(f.MasterFieldsDescr->Count(), 0);
    // Names compare without regard to case; "FIRST_ROW " (with its blank) is another name.
    EXPECT_EQ(f.SecOptions->Values(QStringLiteral("FIRST_ROW")), QStringLiteral("3"));
    EXPECT_TRUE(f.ParamsLoaded);
}

TEST_F(ImportDefinition, SplittingASectionTakesWholeItemsOrOnePart)
{
    // Index -1 asks for whole items; 0 and up asks for one part of each item, counted from 0. With
    // index 1, "a|b|c##d|e" gives b and e.
    const struct {
        const char *text;
        int index;
        QStringList expected;
    } cases[] = {
        {"a|b|c## d|e ##", -1, {"a|b|c", "d|e"}},
        {"a|b|c##d|e", 1, {"b", "e"}},
        {"a|b|c##d", 2, {"c", "d"}},    // an item with fewer parts than the index comes whole
        {"a|b|c##d|e", 2, {"c", ""}},   // as many parts as the index: the part after the last, empty
        {"a|b|c##d", 0, {"a", "d"}},
        {"  ##  ####", -1, {}},
        {"", -1, {}},
    };
    for (const auto &c : cases) {
        TStringList list;
        // A line already in the list shows that the split appends and leaves earlier lines alone.
        list.Add(QStringLiteral("kept"));
        GetFldsDescrAsStrList(QString::fromUtf8(c.text), list, c.index);
        EXPECT_EQ(list.ToStringList(), QStringList{"kept"} + c.expected) << c.text << " " << c.index;
    }
}

TEST_F(ImportDefinition, FormatSettingsTakeTheDefinitionsDateAndNumberOptions)
{
    TFormatSettings fs;
    // Preset to nonsense, so the check below proves that a filter without options overwrites it
    // with the program-wide format.
    fs.ShortDateFormat = QStringLiteral("garbage");
    SetFormatSetting(filter(QString()).get(), fs);
    EXPECT_EQ(fs.ShortDateFormat, FormatSettings.ShortDateFormat);
    EXPECT_EQ(fs.DecimalSeparator, FormatSettings.DecimalSeparator);
    EXPECT_EQ(fs.DateSeparator, FormatSettings.DateSeparator);

    // Each separator option carries two characters, and the checks below expect the first: "/-"
    // gives a slash and ",." a comma.
    SetFormatSetting(filter(definition(QStringLiteral("DATE_FORMAT=yyyy/mm/dd##DATE_SEPARATOR=/-##"
                                                      "DECIMAL_SEPARATOR=,."),
                                       QString()))
                         .get(),
                     fs);
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
    TDateTime d;
    // The settings are put to use as well: 2024/03/05 must come out as 5 March, with day and month
    // not exchanged, and 12,5 must be read with the comma as decimal sign.
    EXPECT_TRUE(TryStrToDate(QStringLiteral("2024/03/05"), d, fs));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), d), QStringLiteral("05.03.2024"));
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("12,5"), fs), 12.5);
}

TEST_F(ImportDefinition, RecordInfoJoinsTheKeyCellsInOrder)
{
    auto cell = [](const char *name, const Variant &v, bool key) {
        TImportCell c;
        c.FldName = QString::fromLatin1(name);
        c.FldData = v;
        c.IsUnique = key;
        return c;
    };
    // Cells that are no key are left out, so D-1, n and 7 give "D-1 7". A null key still takes its
    // place, so the last name starts with the separator: " z".
    const struct {
        TImportLine line;
        const char *expected;
    } cases[] = {
        {{}, ""},
        {{cell("A", Variant(QStringLiteral("x")), false)}, ""},
        {{cell("A", Variant(QStringLiteral("D-1")), true), cell("B", Variant(QStringLiteral("n")), false),
          cell("C", Variant(7), true)},
         "D-1 7"},
        {{cell("A", Variant::Null(), true), cell("C", Variant(QStringLiteral("z")), true)}, " z"},
    };
    for (const auto &c : cases) EXPECT_EQ(GetImportRecInfo(c.line, QStringLiteral(" ")), QString::fromUtf8(c.expected));
    EXPECT_EQ(GetImportRecInfo(cases[2].line, QStringLiteral("|")), QStringLiteral("D-1|7"));
}

TEST_F(ImportDefinition, TheReaderFollowsTheExtensionWithoutRegardToCase)
{
    auto f = filter(QString());
    // An empty kind stands for no reader. Only the last extension counts, so h.txt.bak gets none
    // although .txt is in its name.
    const struct {
        const char *name;
        const char *kind;
    } cases[] = {{"a.txt", "txt"}, {"b.TXT", "txt"}, {"c.xls", "xls"}, {"d.XlsX", "xls"},
                 {"e.xml", "xml"}, {"f.csv", ""},    {"g", ""},        {"h.txt.bak", ""}};
    for (const auto &c : cases) {
        const auto reader = CreateImportReader(file(QString::fromLatin1(c.name)), f.get());
        // The null test comes first, and the "?" at the end makes a reader of some other class
        // fail the comparison instead of passing for no reader.
        const QString kind = !reader                   ? QString()
            : dynamic_cast<TImportTxt *>(reader.get()) ? QStringLiteral("txt")
            : dynamic_cast<TImportXLS *>(reader.get()) ? QStringLiteral("xls")
            : dynamic_cast<TImportXML *>(reader.get()) ? QStringLiteral("xml")
                                                       : QStringLiteral("?");
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.name;
        // None of the files exists: the reader is there, not opened.
        if (reader) EXPECT_FALSE(reader->FileOpened) << c.name;
    }
}

TEST_F(ImportDefinition, CommonConstructionReadsTheRecordOptions)
{
    // A list with a gap, a number, and a text that is no number: "1;;3" must become "1=" and "3="
    // with the empty part dropped, and the "x" of SKIP_LAST_ROWS must count as 0.
    auto f = filter(definition(QStringLiteral("NEW_DOCSEP=1;;3##IMPORT_ACTION=2##SKIP_LAST_ROWS=x"), QString()));
    TImportBase reader(file(QStringLiteral("none.txt")), f.get());
    EXPECT_EQ(reader.slNewDocFldValues->ToStringList(), QStringList({"1=", "3="}));
    EXPECT_EQ(reader.ImportAction, 2);
    EXPECT_EQ(reader.SkipLastRows, 0);
    EXPECT_FALSE(reader.EndOfImportData);
    EXPECT_FALSE(reader.FileOpened);
    TImportLine m;
    TImportSet d;
    // Preset so that the check after the call proves ReadRecord clears the text.
    QString err = QStringLiteral("old");
    EXPECT_EQ(reader.ReadRecord(m, d, err), 0);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(reader.GetRecordCount(), 0);
}

// ---- the unit's import log ----

QString readAnsi(const QString &path)
{
    // A file that cannot be opened gives an empty string, so a missing log fails the comparison
    // with the expected text.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
}

TEST_F(ImportDefinition, LogAnswersAndEntries)
{
    // Closed first, so the next two calls meet no open log; 255 is the answer then, and again at
    // the end of the test.
    uImportUtils::ImportCloseLog();
    EXPECT_EQ(uImportUtils::ImportLogError(QStringLiteral("m"), QStringLiteral("P")), 255);
    EXPECT_EQ(uImportUtils::ImportInfoLog(QStringLiteral("t"), 0, 0), 255);

    // The clock is fixed before the log is opened, because the day goes into the file names
    // (20261213) and the time into the error entry (09:05:07).
    TFixedClock clock(EncodeDateTime(2026, 12, 13, 9, 5, 7, 0));
    uImportUtils::ImportInitLog();
    const QString dir = root + QStringLiteral("docs/Corvan/ImportLog/");
    EXPECT_EQ(uImportUtils::ImportLogError(QStringLiteral("Грешен ред"), QStringLiteral("TImportTxt.ReadRecord")), 0);
    // The kind chooses the wording: 0 for processing a record, 1 for skipping it, while 7 gets the
    // general text. Code 0 is success; 3 and -1 both count as failure.
    const struct {
        int kind, code;
        const char *line;
    } infos[] = {{0, 0, "Обработка на запис: r -> Успешна"},
                 {0, 3, "Обработка на запис: r -> Неуспешна"},
                 {1, 0, "Пропускане на запис r -> Успешна"},
                 {7, -1, "Операция r -> Неуспешна"}};
    QString expected;
    for (const auto &i : infos) {
        EXPECT_EQ(uImportUtils::ImportInfoLog(QStringLiteral("r"), i.kind, i.code), 0);
        expected += QString::fromUtf8(i.line) + QStringLiteral("\r\n");
    }
    // Read while the log is still open, so entries must reach the disk as they are made. Info and
    // error entries go to two separate files.
    EXPECT_EQ(readAnsi(dir + QStringLiteral("Info_20261213.LOG")), expected);
    EXPECT_EQ(readAnsi(dir + QStringLiteral("20261213.LOG")),
              QStringLiteral("[09:05:07 Процедура: TImportTxt.ReadRecord]\r\n[Грешка]: Грешен ред\r\n\r\n"));
    // The shared utilities' set is a separate one: closed, it does not close this one.
    EXPECT_EQ(ImportLogError(QStringLiteral("m"), QStringLiteral("P")), -1);
    EXPECT_EQ(uImportUtils::ImportInfoLog(QStringLiteral("s"), 2, 0), 0);
    uImportUtils::ImportCloseLog();
    EXPECT_EQ(uImportUtils::ImportInfoLog(QStringLiteral("t"), 0, 0), 255);
}

TEST_F(ImportDefinition, LogOfASecondImportOfTheDayAppendsAndEmptyFilesGo)
{
    uImportUtils::ImportCloseLog();
    TFixedClock clock(EncodeDateTime(2026, 12, 13, 9, 0, 0, 0));
    const QString dir = root + QStringLiteral("docs/Corvan/ImportLog/");
    uImportUtils::ImportInitLog();
    uImportUtils::ImportCloseLog();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("20261213.LOG")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("Info_20261213.LOG")));

    uImportUtils::ImportInitLog();
    uImportUtils::ImportInfoLog(QStringLiteral("r1"), 0, 0);
    uImportUtils::ImportCloseLog();
    // Later on the same day, so the file name stays the same and the second opening must append.
    clock.Set(EncodeDateTime(2026, 12, 13, 15, 30, 0, 0));
    uImportUtils::ImportInitLog();
    // The shared set writes the same file; both lines stay.
    ImportInitLog();
    ImportInfoLog(QStringLiteral("shared"), 1, 0);
    ImportCloseLog();
    uImportUtils::ImportInfoLog(QStringLiteral("r2"), 1, 0);
    uImportUtils::ImportCloseLog();
    // The opening before r1 found no file and left no time stamp. The two stamps come from the two
    // openings at 15:30, this unit's and then the shared one, which both found text already there.
    // The entries follow in the order they were made.
    EXPECT_EQ(readAnsi(dir + QStringLiteral("Info_20261213.LOG")),
              QStringLiteral("Обработка на запис: r1 -> Успешна\r\n13.12.2026 15:30:00\r\n13.12.2026 15:30:00\r\n"
                             "Пропускане на запис shared -> Успешна\r\nПропускане на запис r2 -> Успешна\r\n"));
    uImportUtils::ImportCloseLog();   // closing twice is harmless
    uImportUtils::ImportInitLog();    // for the fixture's own close
}

TEST_F(ImportDefinition, LogInAFolderThatCannotBeMadeDropsEntries)
{
    uImportUtils::ImportCloseLog();
    // The folder gives way to a plain file of the same name, so it cannot be created when the log
    // opens.
    QDir(root + QStringLiteral("docs/Corvan/ImportLog")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("docs/Corvan"));
    QFile blocker(root + QStringLiteral("docs/Corvan/ImportLog"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("a file where the folder belongs");
    blocker.close();
    uImportUtils::ImportInitLog();
    // The answer is 0, as for a written entry; 255 is the answer of a closed log, so a caller
    // cannot tell from it that the entry was dropped.
    EXPECT_EQ(uImportUtils::ImportLogError(QStringLiteral("m"), QStringLiteral("P")), 0);
    EXPECT_EQ(uImportUtils::ImportInfoLog(QStringLiteral("t"), 0, 0), 0);
}

TEST_F(ImportDefinition, MessageSinkIsInstalledAndRemoved)
{
    EXPECT_FALSE(HasImportMessageSink());
    QStringList got;
    // The sink holds got by reference, so it must be removed before the test ends and got is gone.
    SetImportMessageSink([&](int code, const QString &m) { got << QStringLiteral("%1 %2").arg(code).arg(m); });
    EXPECT_TRUE(HasImportMessageSink());
    SetImportMessageSink(nullptr);
    EXPECT_FALSE(HasImportMessageSink());
    // Installing and removing a sink must not send a message by themselves.
    EXPECT_TRUE(got.isEmpty());
}

}   // namespace

}   // namespace ImportDefinitionTestUnit
