// The text reader: separators and fixed-length columns, documents made of several lines (NEW_DOCSEP), the first
// and the trailing rows (FIRST_ROW, SKIP_LAST_ROWS, empty lines), short lines and defaults, code pages, and what a
// failing line, a failing lookup and a missing file answer.
#include "base/exchange/uImportUtils.h"

#include "ImportFixture.h"

#include <gtest/gtest.h>

namespace ImportTextTestUnit {

namespace {

// Fixture of the tests below. read() leaves the filter and the reader in the members, so a test
// can look at the reader's state after the last record. The reader is given the filter's raw
// pointer; def is declared before reader, so at the end of a test the reader is destroyed first.
class ImportText : public ImportFolderTest {
protected:
    // Writes the lines to in.txt, opens that file with a reader built for the definition and
    // returns what readAll collects. A second call in the same test replaces both members, so
    // reader then belongs to the latest call. A file that does not open is reported by an EXPECT,
    // which does not stop the reading.
    std::vector<TReadAnswer> read(const QStringList &Lines, const QString &Definition, int Max = 50)
    {
        def = filter(Definition);
        reader = std::make_unique<TImportTxt>(writeAnsi(QStringLiteral("in.txt"), Lines), def.get());
        EXPECT_TRUE(reader->FileOpened);
        return readAll(*reader, Max);
    }
    // One text per answer, so a whole file can be compared in one check. A failed read gives its
    // code, for example "rc-1", and so shows at its place in the list.
    static QStringList masters(const std::vector<TReadAnswer> &Answers)
    {
        QStringList out;
        for (const TReadAnswer &a : Answers) out << (a.rc == 0 ? a.master : QStringLiteral("rc%1").arg(a.rc));
        return out;
    }
    std::unique_ptr<TImportFilter> def;
    std::unique_ptr<TImportTxt> reader;
};

// Items are separated by "##", each written as column=kind|key|name|positions|default. A key of 1
// shows as a star before the name in the answers, so this pair reads "*DocNo=...; Customer=...".
// Positions are for fixed-length files, and the default stands in for a missing or empty cell;
// both may be left out.
const QString kMaster = QStringLiteral("1=1|1|DocNo##2=1|0|Customer");
// Columns 3 and 4 of the same file line fill a detail line, while columns 1 and 2 above fill the
// master. Without a detail part each file line is a record of its own; with one, lines are
// gathered into documents.
const QString kDetail = QStringLiteral("3=1|1|Item##4=1|0|Qty");

// Each case is a single line read into up to three columns. Quotes and blanks are data: the first
// case keeps the quotes around B and the spaces around C. A separator may be longer than one
// character: "~~" cuts a~~b~c~~d into three cells and leaves the single "~" inside the second. An
// empty cell, as in a;;c, is left out of the answer's text.
TEST_F(ImportText, SeparatorsSplitTheLineWithoutQuotesOrTrimming)
{
    const struct {
        const char *option;
        const char *line;
        const char *expected;
    } cases[] = {
        {"TXTFILE_SEP=TAB", "A 1\t\"B\"\t C ", "*F1=A 1; F2=\"B\"; F3= C "},
        {"TXTFILE_SEP=tab", "a\tb", "*F1=a; F2=b"},
        {"TXTFILE_SEP=COMMA", "a,b,c", "*F1=a; F2=b; F3=c"},
        {"TXTFILE_SEP=SemiColon", "a;;c", "*F1=a; F3=c"},
        {"TXTFILE_SEP=~~", "a~~b~c~~d", "*F1=a; F2=b~c; F3=d"},
        {"", "a;b,c\td", "*F1=a;b,c\td"},   // no separator: the whole line is column 1
    };
    for (const auto &c : cases) {
        const auto answers =
            read({QString::fromUtf8(c.line)},
                 definition(QString::fromUtf8(c.option), QStringLiteral("1=1|1|F1##2=1|0|F2##3=1|0|F3")));
        ASSERT_EQ(answers.size(), 1u) << c.option;
        EXPECT_EQ(answers[0].rc, 0);
        EXPECT_EQ(answers[0].master, QString::fromUtf8(c.expected)) << c.option;
        // The end is announced together with the last record, not by a further read that finds
        // nothing.
        EXPECT_TRUE(answers[0].end);
    }
}

TEST_F(ImportText, DelimiterStateFollowsTheOption)
{
    // An empty DelimiterSymb does not tell how lines are cut: FIXEDLEN and a missing option both
    // leave it empty and differ only in the kind. In turn, dtChar covers both a symbol given as it
    // is, here "|", and no separator at all.
    const struct {
        const char *option;
        TDelimiter kind;
        const char *symbol;
    } cases[] = {{"TXTFILE_SEP=TAB", dtTab, "\t"},         {"TXTFILE_SEP=COMMA", dtComma, ","},
                 {"TXTFILE_SEP=FIXEDLEN", dtFixedLen, ""}, {"TXTFILE_SEP=SEMICOLON", dtSemiColon, ";"},
                 {"TXTFILE_SEP=|", dtChar, "|"},           {"", dtChar, ""}};
    for (const auto &c : cases) {
        // The answers are dropped: the call is made for the reader it leaves behind, whose state
        // is checked next.
        read({QStringLiteral("x")}, definition(QString::fromUtf8(c.option), QStringLiteral("1=1|0|F")));
        EXPECT_EQ(reader->Delimiter, c.kind) << c.option;
        EXPECT_EQ(reader->DelimiterSymb, QString::fromUtf8(c.symbol)) << c.option;
    }
}

// Only column 1 is compared here (NEW_DOCSEP=1). The third and fourth lines share the customer
// K-0002 but go from D2 to D3, so they belong to different documents, and the five lines fall into
// groups of 2, 1 and 2. A document is known to be over only when the first line of the next has
// been seen, so that line must be kept for the following call or item C would be lost.
TEST_F(ImportText, LinesWithTheSameKeysMakeOneDocumentAndAChangedKeyStartsTheNext)
{
    const auto answers = read({QStringLiteral("D1\tK-0001\tA\t2"), QStringLiteral("D1\tK-0001\tB\t3"),
                               QStringLiteral("D2\tK-0002\tC\t1"), QStringLiteral("D3\tK-0002\tD\t4"),
                               QStringLiteral("D3\tK-0002\tE\t5")},
                              definition(QStringLiteral("TXTFILE_SEP=TAB##NEW_DOCSEP=1"), kMaster, kDetail));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].master, QStringLiteral("*DocNo=D1; Customer=K-0001"));
    EXPECT_EQ(answers[0].lines, QStringList({"*Item=A; Qty=2", "*Item=B; Qty=3"}));
    EXPECT_FALSE(answers[0].end);
    // The line that started the next document was held back for it.
    EXPECT_EQ(reader->LastImportLine, QString());
    EXPECT_EQ(answers[1].master, QStringLiteral("*DocNo=D2; Customer=K-0002"));
    EXPECT_EQ(answers[1].lines, QStringList({"*Item=C; Qty=1"}));
    EXPECT_EQ(answers[2].master, QStringLiteral("*DocNo=D3; Customer=K-0002"));
    EXPECT_EQ(answers[2].lines, QStringList({"*Item=D; Qty=4", "*Item=E; Qty=5"}));
    // The last document is closed by the end of the file and not by a changed key, so it carries
    // the end flag.
    EXPECT_TRUE(answers[2].end);
    for (const auto &a : answers) EXPECT_EQ(a.rc, 0);
}

TEST_F(ImportText, TwoKeyColumnsAndAnEmptyKeyEndTheDocumentAfterIt)
{
    // Without NEW_DOCSEP the whole file is one document; with two columns a change in either starts one; an empty
    // key column lets its line join the document and makes the next line start a new one.
    const QStringList lines = {QStringLiteral("D1;K1;A;1"), QStringLiteral("D1;K2;B;2"), QStringLiteral("D1;;C;3"),
                               QStringLiteral("D1;K2;D;4")};
    // In the first two cases nothing splits the file: no key is named, or column 1 is D1 on all
    // four lines. With "1;2" column 2 decides: K1 to K2 starts a document at B, the empty key lets
    // C join B, and D starts a new document although its K2 equals the key of B.
    const struct {
        const char *options;
        QStringList documents;
    } cases[] = {
        {"TXTFILE_SEP=SEMICOLON", {"A,B,C,D"}},
        {"TXTFILE_SEP=SEMICOLON##NEW_DOCSEP=1", {"A,B,C,D"}},
        {"TXTFILE_SEP=SEMICOLON##NEW_DOCSEP=1;2", {"A", "B,C", "D"}},
    };
    for (const auto &c : cases) {
        const auto answers = read(lines, definition(QString::fromUtf8(c.options), kMaster, kDetail));
        QStringList docs;
        for (const auto &a : answers) {
            QStringList items;
            // Takes the item out of the detail text: "*Item=A; Qty=1" cut at "=" gives "A; Qty" as
            // its second part, and the piece before ";" is "A".
            for (const QString &l : a.lines) items << l.section(QLatin1Char('='), 1, 1).section(QLatin1Char(';'), 0, 0);
            docs << items.join(QLatin1Char(','));
        }
        EXPECT_EQ(docs, c.documents) << c.options;
        EXPECT_TRUE(answers.back().end);
        // The progress counts documents, as they are read.
        EXPECT_EQ(reader->GetRecordCount(), int(c.documents.size())) << c.options;
    }
}

TEST_F(ImportText, FirstRowSkipsTheHeaderAndAFailingLineNamesItsRow)
{
    // Item number "x" is no column: filling the line fails.
    const auto answers =
        read({QStringLiteral("Code,Name"), QStringLiteral("c1,n1"), QStringLiteral("c2,n2")},
             definition(QStringLiteral("TXTFILE_SEP=COMMA##FIRST_ROW=2"), QStringLiteral("1=1|1|Code##x=1|0|Name")));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].rc, -1);
    // The row is the file's line, counted from 1 (the heading is line 1), and the reason comes with it.
    EXPECT_TRUE(answers[0].err.startsWith(QStringLiteral("Ред No: 2\r\nГрешка при извличане на данни.\r\n")))
        << answers[0].err.toStdString();
    EXPECT_TRUE(answers[1].err.startsWith(QStringLiteral("Ред No: 3\r\nГрешка при извличане на данни.\r\n")))
        << answers[1].err.toStdString();
    EXPECT_TRUE(answers[1].end);
    // A failing line is logged at two levels: FillImportLine, where the cells are filled, and
    // ReadRecord, which adds the row number.
    const QString log = importErrors();
    EXPECT_TRUE(log.contains(QStringLiteral("Процедура: TImportTxt.FillImportLine]"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Процедура: TImportTxt.ReadRecord]\r\n[Грешка]: Ред No: 2")));

    // The same lines and options with a real column number for Name. Both records now come
    // through, so the failures above are due to the item "x" and not to the skipped heading.
    const auto ok =
        read({QStringLiteral("Code,Name"), QStringLiteral("c1,n1"), QStringLiteral("c2,n2")},
             definition(QStringLiteral("TXTFILE_SEP=COMMA##FIRST_ROW=2"), QStringLiteral("1=1|1|Code##2=1|0|Name")));
    EXPECT_EQ(masters(ok), QStringList({"*Code=c1; Name=n1", "*Code=c2; Name=n2"}));
    EXPECT_EQ(reader->GetRecordCount(), 2);   // the records, the heading not counted
}

TEST_F(ImportText, AShortRowIsReadWithANoteNamingItsLineAndTheMissingColumnsCaption)
{
    // City alone has a default, so its absence is filled in silently, while a missing Name or
    // Limit has to be noted.
    const QString master = QStringLiteral("1=1|1|Code##2=1|0|Name##3=1|0|City||София##4=1|0|Limit");
    const struct {
        const char *options;
        QStringList lines;
        const char *cells;   // of the second record
        const char *note;
    } cases[] = {
        // The heading names the column; the third column has a default and may be missing.
        {"TXTFILE_SEP=SEMICOLON##FIRST_ROW=2",
         {"Код;Име;Град;Лимит", "K1;Първи;Варна;10", "K2;Втори"},
         "*Code=K2; Name=Втори; City=София",
         "Ред 3 от файла има 2 колони: липсва колона 4 „Лимит“."},
        {"TXTFILE_SEP=SEMICOLON",
         {"K1;Първи;Варна;10", "K2"},
         "*Code=K2; City=София",
         "Ред 2 от файла има 1 колони: липсва колона 2."},
        {"TXTFILE_SEP=SEMICOLON",
         {"K1;Първи;Варна;10", "K2;Втори;;7"},
         "*Code=K2; Name=Втори; City=София; Limit=7",
         ""},
    };
    for (const auto &c : cases) {
        const auto answers = read(c.lines, definition(QString::fromUtf8(c.options), master));
        ASSERT_EQ(answers.size(), 2u) << c.options;
        // A short row is still a good record; the shortfall goes into RecordNote and does not
        // change the return code.
        EXPECT_EQ(answers[1].rc, 0);
        EXPECT_EQ(answers[1].master, QString::fromUtf8(c.cells));
        // RecordNote describes the record read last, which is why the short row stands second, and
        // last, in each case.
        EXPECT_EQ(reader->RecordNote, QString::fromUtf8(c.note));
    }
}

TEST_F(ImportText, EmptyLinesAreSkippedAndTrailingOnesEndTheDataWithTheLastRecord)
{
    // The gaps lie before, between and after the records, and the line of three blanks counts as
    // empty too. For "b" to carry the end flag the reader has to look past the two trailing empty
    // lines; otherwise a third, failed answer would follow.
    const auto answers = read(
        {QString(), QStringLiteral("a"), QString(), QStringLiteral("   "), QStringLiteral("b"), QString(), QString()},
        definition(QString(), QStringLiteral("1=1|1|F")));
    EXPECT_EQ(masters(answers), QStringList({"*F=a", "*F=b"}));
    EXPECT_FALSE(answers[0].end);
    EXPECT_TRUE(answers[1].end);

    // A file of nothing but empty lines: the first call finds no record and ends the data, without a message.
    const auto none = read({QString(), QString()}, definition(QString(), QStringLiteral("1=1|1|F")));
    ASSERT_EQ(none.size(), 1u);
    // The code is the same as for a failed read. The empty message together with the end flag is
    // what tells a file without records from an error.
    EXPECT_EQ(none[0].rc, -1);
    EXPECT_TRUE(none[0].err.isEmpty());
    EXPECT_TRUE(none[0].end);
}

TEST_F(ImportText, SkipLastRowsLeavesOutExactlyTheTrailingRows)
{
    // The last line stands for a totals row. Leaving out 1 row gives the records A to D, leaving
    // out 2 gives A to C, and with FIRST_ROW=2 as well A goes too, leaving B, C and D. Leaving out
    // 9 of the 5 rows gives no record and is no error in the options.
    const QStringList five = {QStringLiteral("D1;A"), QStringLiteral("D1;B"), QStringLiteral("D2;C"),
                              QStringLiteral("D2;D"), QStringLiteral("Total;4")};
    const struct {
        const char *options;
        bool details;
        QStringList expected;   // masters, or the items of each document
    } cases[] = {
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=1", false, {"*Doc=D1", "*Doc=D1", "*Doc=D2", "*Doc=D2"}},
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=2", false, {"*Doc=D1", "*Doc=D1", "*Doc=D2"}},
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=1##FIRST_ROW=2", false, {"*Doc=D1", "*Doc=D2", "*Doc=D2"}},
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=9", false, {}},
        // A document running into the trailing rows stops before them.
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=1##NEW_DOCSEP=1", true, {"A,B", "C,D"}},
        {"TXTFILE_SEP=SEMICOLON##SKIP_LAST_ROWS=1", true, {"A,B,C,D"}},
    };
    for (const auto &c : cases) {
        const auto answers = read(five,
                                  definition(QString::fromUtf8(c.options), QStringLiteral("1=1|1|Doc"),
                                             c.details ? QStringLiteral("2=1|0|Item") : QString()));
        QStringList got;
        for (const auto &a : answers) {
            // When every row is left out, the answer that ends the data holds no record, so it
            // must not enter the comparison.
            if (a.rc != 0) continue;
            QStringList items;
            // Drops the five characters of "Item=". This fits because Item is not a key here; a
            // key would have a star in front and need six.
            for (const QString &l : a.lines) items << l.mid(5);
            got << (c.details ? items.join(QLatin1Char(',')) : a.master);
        }
        EXPECT_EQ(got, c.expected) << c.options;
        // Checked for the case without records too, so at least one answer must come back even
        // there.
        EXPECT_TRUE(answers.back().end) << c.options;
    }
}

TEST_F(ImportText, MissingColumnsTakeTheirDefaultsAndMergeItemsAreMarked)
{
    const auto answers = read({QStringLiteral("a\tb"), QStringLiteral("\tq\t\tw")},
                              definition(QStringLiteral("TXTFILE_SEP=TAB"),
                                         QStringLiteral("1=1|1|A|||##2=4|0|B##3=1|0|C||def##4=1|0|D##5=7|0|E##"
                                                        "0=1|0|Zero||z")));
    EXPECT_EQ(masters(answers), QStringList({"*A=a; +B=b; C=def; Zero=z", "+B=q; C=def; D=w; Zero=z"}));
}

TEST_F(ImportText, FixedLengthColumnsCutTheirPositions)
{
    // Positions "from-to": the value is the (to - from) characters from position from.
    const QString master = QStringLiteral("1=1|1|Code|1-5##2=1|0|Name|5-15##3=1|0|Rest|15-99||");
    // The ranges may overlap: Qty lies inside Rest, so on the third line "12" appears in both.
    const QString detail = QStringLiteral("4=1|0|Qty|20-23|0");
    const auto answers =
        read({QStringLiteral("AB12Иван Петров X"), QStringLiteral("AB13"), QStringLiteral("AB14Мария     Y    12")},
             definition(QStringLiteral("TXTFILE_SEP=FIXEDLEN##NEW_DOCSEP=1"), master, detail));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].master, QStringLiteral("*Code=AB12; Name=Иван Петро; Rest=в X"));
    EXPECT_EQ(answers[0].lines, QStringList({"Qty=0"}));
    EXPECT_EQ(answers[1].master, QStringLiteral("*Code=AB13"));   // shorter than the name's start: empty
    EXPECT_EQ(answers[2].master, QStringLiteral("*Code=AB14; Name=Мария     ; Rest=Y    12"));
    EXPECT_EQ(answers[2].lines, QStringList({"Qty=12"}));
}

TEST_F(ImportText, AMarkSelectsItsUnicodeValidUtf8IsUtf8AndEverythingElseIsWindows1251)
{
    const QString text = QStringLiteral("Иван;Петров\r\nМария;Ёлка");
    const QByteArray utf8 = text.toUtf8();
    QByteArray utf16;
    utf16.append("\xFF\xFE", 2);
    // UTF-16 with the low byte first, as the mark FF FE says: "И" (U+0418) is written as 18 04.
    for (QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // In the mixed case the first line is UTF-8 and the second Windows-1251. The file is judged as
    // a whole, so the first line is expected as its UTF-8 bytes look when read as Windows-1251.
    // The line break and ";" are ASCII and the same in both, so the cells are still cut at the
    // right places.
    const struct {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"ansi", StringToWin1251(text), text},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + utf8, text},
        {"utf16", utf16, text},
        // Valid UTF-8 without a mark is UTF-8; bytes that are no UTF-8 are Windows-1251, also where one of
        // their lines would pass as UTF-8 alone.
        {"utf8", utf8, text},
        {"mixed", utf8.left(utf8.indexOf("\r\n") + 2) + StringToWin1251(QStringLiteral("Мария;Ёлка")),
         Win1251ToString(utf8.left(utf8.indexOf("\r\n") + 2)) + QStringLiteral("Мария;Ёлка")},
    };
    for (const auto &c : cases) {
        // read() is not used here, because it takes lines of text and chooses the encoding itself;
        // these cases need their exact bytes in the file.
        def = filter(definition(QStringLiteral("TXTFILE_SEP=SEMICOLON"), QStringLiteral("1=1|1|F##2=1|0|G")));
        TImportTxt r(write(QString::fromLatin1(c.name) + QStringLiteral(".txt"), c.bytes), def.get());
        ASSERT_TRUE(r.FileOpened) << c.name;
        const auto answers = readAll(r);
        QStringList got;
        for (const auto &a : answers) got << a.master;
        const QStringList lines = c.expected.split(QStringLiteral("\r\n"));
        QStringList expected;
        for (const QString &l : lines)
            expected << QStringLiteral("*F=%1; G=%2")
                            .arg(l.section(QLatin1Char(';'), 0, 0), l.section(QLatin1Char(';'), 1, 1));
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(ImportText, LinesEndedByAnyLineBreakAndReadLnExDoesNotMove)
{
    def = filter(definition(QString(), QStringLiteral("1=1|1|F")));
    // One file with all three line breaks. The break after "d" ends that line and does not open an
    // empty fifth one.
    TImportTxt r(write(QStringLiteral("breaks.txt"), "a\rb\nc\r\nd\r\n"), def.get());
    EXPECT_EQ(r.slFile->ToStringList(), QStringList({"a", "b", "c", "d"}));
    QString line;
    // ReadLnEx only shows the coming line: after two calls CurrentRow is still 0, so a later read
    // would start with "a".
    r.ReadLnEx(line);
    EXPECT_EQ(line, QStringLiteral("a"));
    r.ReadLnEx(line);
    EXPECT_EQ(r.CurrentRow, 0);
    EXPECT_EQ(r.GetRecordCount(), 4);   // four records, one a line
}

TEST_F(ImportText, AMissingFileIsLoggedAndEveryReadFailsWithoutEndingTheData)
{
    def = filter(definition(QString(), QStringLiteral("1=1|1|F")));
    // file() only gives the path here, nothing is written. The constructor does not throw; the
    // failure is seen in FileOpened.
    TImportTxt r(file(QStringLiteral("missing.txt")), def.get());
    EXPECT_FALSE(r.FileOpened);
    EXPECT_EQ(r.GetRecordCount(), 0);
    // Two rounds show that the failure lasts. As EndOfImportData stays false, a caller must look
    // at FileOpened or the return code; a loop waiting for the end alone would not stop.
    for (int i = 0; i < 2; ++i) {
        TImportLine m;
        TImportSet d;
        QString err;
        EXPECT_EQ(r.ReadRecord(m, d, err), -1);
        // No line was read: the reason, without a row.
        EXPECT_TRUE(err.startsWith(QStringLiteral("Файлът не е отворен!\r\n"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("missing.txt"))) << err.toStdString();
        EXPECT_FALSE(r.EndOfImportData);
    }
    EXPECT_TRUE(importErrors().contains(QStringLiteral("Процедура: TImportTxt.Create]")));
}

TEST_F(ImportText, FailedLookupsWithoutAServerFailTheRowUnlessIgnoredOrSkipped)
{
    // No connection here: every lookup fails. Kind "2" makes the row invalid, kind "3" is ignored, and with
    // SKIP_INVALID_ROWS the row comes without the cells of its failing list.
    const QString links = QStringLiteral("src=Id##trg=Contragent_Id");
    // The two lookups differ only in their kind, 2 or 3, so a different outcome can come only from
    // that. Their "src;trg" are the names that links ties to Id and Contragent_Id.
    const QString lookup2 = QStringLiteral("9=2|0|||src;trg|0|N_Contragent|Code#=#8#1");
    const QString lookup3 = QStringLiteral("9=3|0|||src;trg|0|N_Contragent|Code#=#8#1");
    const struct {
        const char *options;
        QString master;
        int rc;
        const char *cells;
    } cases[] = {
        {"TXTFILE_SEP=TAB", QStringLiteral("1=1|1|Code##") + lookup2, -1, ""},
        {"TXTFILE_SEP=TAB", QStringLiteral("1=1|1|Code##") + lookup3, 0, "*Code=K-0001"},
        {"TXTFILE_SEP=TAB##SKIP_INVALID_ROWS=1", QStringLiteral("1=1|1|Code##") + lookup2, 0, ""},
    };
    for (const auto &c : cases) {
        const auto answers =
            read({QStringLiteral("K-0001\tx")}, definition(QString::fromUtf8(c.options), c.master, QString(), links));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].rc, c.rc) << c.options;
        // The cells count only for a row that was read: the empty text of the first case is never
        // compared, while in the last one it says that even Code is gone.
        if (c.rc == 0) EXPECT_EQ(answers[0].master, QString::fromUtf8(c.cells)) << c.options;
    }
}

}   // namespace

}   // namespace ImportTextTestUnit
