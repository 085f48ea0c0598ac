// The report result's page for the demo month compared byte for byte with the golden pages written from the page's
// rules (header lines, one column per visible field, the flags' tags with underline outermost, escaped texts,
// Windows-1251 with CR LF and character references for what the code page lacks), and parsed back with Python's
// HTML parser.
#include "accounting/reports/ReportHtml.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QStringConverter>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as quoted UTF-8 text when a comparison fails. It stands in the
// global namespace, where QString lives, because GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <memory>

namespace ReportHtmlTestUnit {

// Reads a golden page as raw bytes: no text mode, so the CR LF pairs reach the comparison
// unchanged. A page that can't be opened fails the test by name and yields an empty array, after
// which the caller's comparison still runs.
QByteArray golden(const char *name)
{
    QFile f(QString::fromUtf8(CORVAN_SOURCE_DIR) + QStringLiteral("/accounting/reports/tests/golden/") +
            QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Builds the result's dataset in memory, with or without its rows. The three flag fields are
// hidden, so they may show up in the page as tags but not as columns.
std::unique_ptr<TClientDataSet> resultRows(bool withRows)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr);
    ds->AddFieldDef(QStringLiteral("Line_No"), TFieldType::ftInteger, 0);
    ds->AddFieldDef(QStringLiteral("Description"), TFieldType::ftWideString, 100);
    ds->AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat, 0);
    for (const char *f : {"Bold", "Italic", "Underline"})
        ds->AddFieldDef(QString::fromLatin1(f), TFieldType::ftInteger, 0);
    ds->CreateDataSet();
    ds->FieldByName(QStringLiteral("Line_No"))->SetDisplayLabel(QStringLiteral("Ред"));
    ds->FieldByName(QStringLiteral("Description"))->SetDisplayLabel(QStringLiteral("Описание"));
    ds->FieldByName(QStringLiteral("Amount"))->SetDisplayLabel(QStringLiteral("Сума"));
    ds->FieldByName(QStringLiteral("Amount"))->SetDisplayFormat(QStringLiteral("0.00"));
    for (const char *f : {"Bold", "Italic", "Underline"}) ds->FieldByName(QString::fromLatin1(f))->SetVisible(false);
    if (!withRows) return ds;
    const struct {
        int line;
        const char *text;
        double amount;
        int b, i, u;
    } rows[] = {{100, "Приходи от продажби", 45000, 1, 0, 0},
                {200, "Разходи за материали & услуги <ДМА>", 12800.4, 0, 1, 0},
                {300, "Печалба", 32199.6, 1, 1, 1},
                {400, "Доставка Łódź", 0, 0, 0, 0}};
    // Fields()[0] to [5] follow the order of the AddFieldDef calls above. Between them the rows
    // cover bold alone, italic alone, all three flags, no flag, the characters that need escaping,
    // letters outside Windows-1251 and a zero amount.
    for (const auto &r : rows) {
        ds->Append();
        ds->Fields()[0]->SetAsInteger(r.line);
        ds->Fields()[1]->SetAsString(QString::fromUtf8(r.text));
        ds->Fields()[2]->SetAsFloat(r.amount);
        ds->Fields()[3]->SetAsInteger(r.b);
        ds->Fields()[4]->SetAsInteger(r.i);
        ds->Fields()[5]->SetAsInteger(r.u);
        ds->Post();
    }
    return ds;
}

// The report's name carries an ampersand and angle brackets, so that the header lines are tested
// for escaping too; only the object differs between the cases.
reports::THtmlHeader header(const char *object)
{
    return {QStringLiteral("Демо Трейд ООД"), QString::fromUtf8(object), QStringLiteral("ОПР & <ДМА>"),
            QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024")};
}

// The table as a browser reads it: per row, the cells as "tags:text" (the tags around the text, outermost first).
QString parsed(const QByteArray &page)
{
    // A folder of its own per call: the cases run at once in separate processes.
    const auto folder = MakeTestFolder(QStringLiteral("reporthtml"));
    const QString path = folder->path() + QStringLiteral("/Report.html");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(page);
    // Closed before Python starts, so that the whole page is on the disk when the script reads it.
    f.close();
    QProcess p;
    // The script forgets the tags at each td or th and collects those that follow, so a cell with
    // u, i and b around 300 becomes uib:300. The parser turns character references back into
    // characters, which is why the expected texts hold a plain ampersand and Ł.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, html.parser\n"
                            "class P(html.parser.HTMLParser):\n"
                            "    def __init__(s):\n"
                            "        super().__init__(); s.rows = []; s.cell = None; s.tags = []\n"
                            "    def handle_starttag(s, t, a):\n"
                            "        if t == 'tr': s.rows.append([])\n"
                            "        elif t in ('td', 'th'): s.cell = ''; s.tags = []\n"
                            "        elif s.cell is not None: s.tags.append(t)\n"
                            "    def handle_endtag(s, t):\n"
                            "        if t in ('td', 'th'):\n"
                            "            s.rows[-1].append(''.join(s.tags) + ':' + s.cell); s.cell = None\n"
                            "    def handle_data(s, d):\n"
                            "        if s.cell is not None: s.cell += d\n"
                            "p = P()\n"
                            "p.feed(open(sys.argv[1], encoding='cp1251', newline='').read())\n"
                            "print('\\n'.join('|'.join(r) for r in p.rows))\n"),
             path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Trimming drops the line break that print adds after the last row.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The byte comparison pins the exact page, and the parse shows that a reader gets the same cells
// back, for example 12800.4 as 12800.40 under the display format 0.00.
TEST(ReportHtmlTest, TheDemoMonthsResultIsTheGoldenPageAndReadsBackCellByCell)
{
    auto rows = resultRows(true);
    const QByteArray page = reports::ReportHtml(rows.get(), header(""));
    EXPECT_EQ(page, golden("report-032024.html"));
    EXPECT_EQ(parsed(page),
              QStringLiteral(":Ред|:Описание|:Сума\n"
                             "b:100|b:Приходи от продажби|b:45000.00\n"
                             "i:200|i:Разходи за материали & услуги <ДМА>|i:12800.40\n"
                             "uib:300|uib:Печалба|uib:32199.60\n"
                             ":400|:Доставка Łódź|:0.00"));
    // Writing the page has to leave the dataset on its first record.
    EXPECT_EQ(rows->RecNo(), 1);
}

TEST(ReportHtmlTest, AnEmptyResultKeepsItsHeaderAndTitleRowAndABlankObjectWritesNoLine)
{
    auto rows = resultRows(false);
    EXPECT_EQ(reports::ReportHtml(rows.get(), header("Склад \"Север\"")), golden("report-object-empty.html"));
    // Three spaces stand for an object left blank: the line that names the object must be gone,
    // not written empty.
    const QByteArray blank = reports::ReportHtml(rows.get(), header("   "));
    EXPECT_FALSE(QStringDecoder("windows-1251").decode(blank).operator QString().contains(QStringLiteral("Обект")));
    EXPECT_EQ(parsed(blank), QStringLiteral(":Ред|:Описание|:Сума"));
}

// An ampersand is escaped whatever follows it, so a text that already looks escaped gains a second
// amp;, while the ampersands brought in by escaping angle brackets and quotes are not escaped
// again.
TEST(ReportHtmlTest, TextsAreEscapedOnce)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"a & b", "a &amp; b"},
                 {"<script>", "&lt;script&gt;"},
                 {"\"x\"", "&quot;x&quot;"},
                 {"&amp;", "&amp;amp;"},
                 {"Сметка 411", "Сметка 411"}};
    for (const auto &c : cases)
        EXPECT_EQ(reports::HtmlEscaped(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}   // namespace ReportHtmlTestUnit
