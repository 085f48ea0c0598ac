// The allocation lines of a check read from tab-separated files the test writes: the header skipped, quotes,
// short and long lines, UTF-8 (with and without its mark) and Windows-1251, line ends, and the refused lines that
// leave nothing taken.
#include "inventory/warehousecheck/AllocationImport.h"

#include "platform/rtl/CodePages.h"

#include <gtest/gtest.h>

namespace AllocationImportTestUnit {

// Literals here hold UTF-8 bytes, so they are decoded explicitly; Cyrillic expectations then
// compare as text.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Flattens a result to one string, a row per line: line number, colon, then the values split by
// bars, as in "1:A-1|1". No lines give an empty string, which is what the header-only case
// expects.
QString joined(const AllocationImport::TResult &r)
{
    QStringList out;
    for (const auto &l : r.lines) out << QString::number(l.lineNo) + u':' + l.values.join(u'|');
    return out.join(u'\n');
}

TEST(AllocationImportTest, LinesAreReadByColumn)
{
    struct TCase {
        const char *what;
        QByteArray bytes;
        const char *lines;
    };
    // Kept as bytes, so each case appends raw UTF-8 and the byte-order mark can go in front.
    const QByteArray header = "Артикул\tКоличество\tВид\tДокумент\tКонтрагент\tОбект\tКоментар\n";
    const QList<TCase> cases = {
        {"only the header", header, ""},
        {"a whole line", header + "A-1001\t5\t0\tSD-1\tФирма ООД\t2\tбележка\n",
         "1:A-1001|5|0|SD-1|Фирма ООД|2|бележка"},
        {"five columns", header + "A-1001\t2,5\t3\tPD-1\tДоставчик\n", "1:A-1001|2.5|3|PD-1|Доставчик"},
        {"columns past the seventh ignored", header + "A-1\t1\t0\tD\tK\t2\tC\tX\tY\n", "1:A-1|1|0|D|K|2|C"},
        {"quoted columns lose their quotes, doubled quotes inside stand for one",
         header + "\"A-2001\"\t\"3\"\t0\t\"№ \"\"5\"\"\"\t\"Фирма; с, запетая\"\t2\t\" с интервал \"\n",
         "1:A-2001|3|0|№ \"5\"|Фирма; с, запетая|2| с интервал "},
        {"blanks do not separate columns", header + "A 1\t1\t0\tDOC 1\n", "1:A 1|1|0|DOC 1"},
        {"Windows line ends and empty lines; the line numbers count them", QByteArray("h\r\nA-1\t1\r\n\r\nA-2\t2\r\n"),
         "1:A-1|1\n3:A-2|2"},
        {"the UTF-8 byte-order mark", QByteArray("\xEF\xBB\xBF") + header + "Б-1\t1\n", "1:Б-1|1"},
        {"Windows-1251", StringToWin1251(u("Заглавие\nБ-1\t4\t5\tТР-1\tСклад Пловдив\t2\tчаст\n")),
         "1:Б-1|4|5|ТР-1|Склад Пловдив|2|част"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const AllocationImport::TResult r = AllocationImport::Parse(c.bytes);
        // -1 means no line was refused; on failure the parser's own message is printed.
        EXPECT_EQ(r.failedLine, -1) << r.error.toStdString();
        EXPECT_EQ(joined(r), u(c.lines));
    }
}

TEST(AllocationImportTest, ARefusedLineIsNamedAndNothingIsTaken)
{
    struct TCase {
        QByteArray bytes;
        int line;
        const char *why;
    };
    // 1e400 is beyond the range of a double, and nan and -inf are refused with the same message as
    // plain text.
    const QList<TCase> cases = {
        {"h\nA-1\t1\t0\nA-2\tмного\t0\n", 2, "не е число"},
        {"h\nA-1\tnan\t0\n", 1, "не е число"},
        {"h\nA-1\t1\t0\nA-2\t-inf\t0\n", 2, "не е число"},
        {"h\nA-1\t1e400\t0\n", 1, "не е число"},
        {"h\nA-1\t1\t6\n", 1, "от 0 до 5"},
        {"h\nA-1\t1\tx\n", 1, "от 0 до 5"},
        {"h\nA-1\t1\n\t4\t0\n", 2, "няма артикул"},
    };
    for (const TCase &c : cases) {
        const AllocationImport::TResult r = AllocationImport::Parse(c.bytes);
        EXPECT_EQ(r.failedLine, c.line) << c.bytes.constData();
        EXPECT_TRUE(r.lines.isEmpty());
        // Only a fragment is matched, so the rest of the message may change freely.
        EXPECT_TRUE(r.error.contains(u(c.why))) << r.error.toStdString();
    }
}

}   // namespace AllocationImportTestUnit
