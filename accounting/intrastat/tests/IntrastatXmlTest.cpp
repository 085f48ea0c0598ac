// The Intrastat files of the demo month (March 2024, two dispatches) compared byte for byte with the golden files
// written from the item and envelope tables, checked by xmllint against the element order of those tables, and the
// refusals of lines and headers unfit for a declaration.
#include "accounting/intrastat/IntrastatXml.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

// Builds two demo lines and a header in code, turns them into XML and compares the bytes with
// stored golden files, then hands the same bytes to the external xmllint program together with the
// schema. Further tests read lines out of an in-memory dataset, turn a month text into its first
// and last day, and spoil the demo data one way at a time to see which refusal comes back. The
// table-driven cases start from newly built demo data, so one case can't affect the next. The
// printer defined first makes a failed comparison show QString values as quoted UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace IntrastatXmlTestUnit {

using intrastat::TLine;

// The root comes from a build-time macro, so the tests find their data whatever the working
// directory is. For example "golden/items-empty.xml" becomes
// <root>/accounting/intrastat/tests/golden/items-empty.xml.
QString source(const char *rel)
{
    return QString::fromUtf8(CORVAN_SOURCE_DIR) + QStringLiteral("/accounting/intrastat/tests/") +
        QString::fromUtf8(rel);
}

QByteArray golden(const char *name)
{
    // Opened without the Text flag, so line endings reach the comparison untranslated. A file that
    // can't be opened fails the test here by name, and the empty array returned then fails the
    // caller's comparison too.
    QFile f(source("golden/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// xmllint's verdict on the bytes against the files' schema: empty when valid.
QString xmllint(const QByteArray &xml)
{
    // xmllint is given a path, so the bytes go through a scratch file. Truncate drops the tail of
    // a longer earlier document, and the file must be closed before the process starts so that all
    // the bytes are on disk.
    const QString path = TestScratchFolder(QStringLiteral("intrastat")) + QStringLiteral("check.xml");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), source("intrastat.xsd"), path});
    // False when the program can't start or runs longer than a minute, so a machine without
    // xmllint fails here instead of passing unchecked. Error output counts only together with a
    // non-zero exit code.
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

Variant s(const char *t)
{
    return Variant(QString::fromUtf8(t));
}

// The demo month's dispatches as the journal holds them.
QList<TLine> demoLines()
{
    // Row type 1 marks a dispatch; CheckLines is later called with the same number as the expected
    // flow.
    TLine a;
    a.RowNo = Variant(1);
    a.RowType = Variant(1);
    a.Item_Id = s("87032310");
    a.CountryOfOrigin = s("DE");
    a.Country_Code = s("RO");
    a.TransportNationality = s("BG");
    a.Weight = Variant(1250.5);
    a.Value_LCY = Variant(45000.0);
    a.StatValue_LCY = Variant(45600.25);
    a.Quantity_ExMeasure = Variant(1.0);
    a.StatProcedure = s("1");
    a.DealKind = s("11");
    a.TransportType = s("3");
    a.Region_Code = s("22");
    a.TermsOfDelivery = s("FCA");
    // Copied from the first line, so the row type, transport, region and procedure are shared and
    // just the differing fields are set below. The deal kinds "11" and "1" make both a two-digit
    // and a one-digit code part of the accepted data.
    TLine b = a;
    b.RowNo = Variant(2);
    b.Item_Id = s("40111000");
    b.CountryOfOrigin = s("FR");
    b.Country_Code = s("GR");
    b.Weight = Variant(320.0);
    b.Value_LCY = Variant(12800.4);
    b.StatValue_LCY = Variant(12950.0);
    b.Quantity_ExMeasure = Variant(40.0);
    b.DealKind = s("1");
    b.TermsOfDelivery = s("DAP");
    return {a, b};
}

intrastat::THeader demoHeader()
{
    intrastat::THeader h;
    h.CompBulstat = QStringLiteral("201234567");
    // The three index fields are zero-based choices from lists; -1 stands for no choice and is
    // refused by CheckHeader.
    h.EIKTypeIndex = 0;
    h.CompName = QStringLiteral("Демо Трейд ООД");
    h.CompAddress = QStringLiteral("бул. „Витоша“ 100");
    h.CompCity = QStringLiteral("София");
    h.CompPostCode = QStringLiteral("1000");
    h.CompPhone = QStringLiteral("02 980 1234");
    h.CompFaxNo = QStringLiteral("02 980 1235");
    h.EmployeeName = QStringLiteral("Мария Петрова");
    h.EmployeeAddress = QStringLiteral("ул. Шипка 5");
    h.EmployeeCity = QStringLiteral("София");
    h.EmployeePostCode = QStringLiteral("1504");
    h.EmployeePhone = QStringLiteral("02 980 1240");
    h.EmployeeMobile = QStringLiteral("0888 123 456");
    h.EmployeeEmail = QStringLiteral("m.petrova@demotrade.bg");
    h.DeclarationNo = QStringLiteral("8");
    h.AccPeriod = QStringLiteral("032024");
    h.FunctionIndex = 0;
    h.FlowIndex = 1;
    // The totals are ready-made text that agrees with demoLines: 1250.5 + 320 = 1570.5, 45000 +
    // 12800.4 = 57800.4 and 45600.25 + 12950 = 58550.25. Change a line's figures and these must be
    // changed by hand.
    h.TotalNetMass = QStringLiteral("1570.5");
    h.TotalAmount = QStringLiteral("57800.4");
    h.TotalStatisticValue = QStringLiteral("58550.25");
    h.LinesCount = QStringLiteral("2");
    return h;
}

TEST(IntrastatXmlTest, TheDemoMonthsFilesAreTheGoldenFilesAndPassTheSchema)
{
    const QByteArray items = intrastat::ItemsXml(demoLines());
    EXPECT_EQ(items, golden("items-032024.xml"));
    EXPECT_EQ(xmllint(items), QString());
    // The moment is passed in, not taken from the clock, so the bytes repeat from run to run. The
    // day, month, hour, minute and second all have one digit, which brings a lost leading zero to
    // light.
    const QByteArray envelope =
        intrastat::EnvelopeXml(demoHeader(), demoLines(), EncodeDate(2024, 4, 5) + EncodeTime(9, 7, 3, 0));
    EXPECT_EQ(envelope, golden("envelope-032024.xml"));
    EXPECT_EQ(xmllint(envelope), QString());
    // An empty journal: no item; the envelope keeps its header and totals.
    EXPECT_EQ(intrastat::ItemsXml({}), golden("items-empty.xml"));
    const QByteArray empty = intrastat::EnvelopeXml(demoHeader(), {}, EncodeDate(2024, 4, 5));
    EXPECT_FALSE(empty.contains("<Item>"));
    // The count stays 2 although no line was passed: it is copied from the header, not counted.
    // Matching through the closing Declaration tag also proves that nothing follows it there.
    EXPECT_TRUE(empty.contains("<totalNumberDetailedLines>2</totalNumberDetailedLines></Declaration>"));
    EXPECT_EQ(xmllint(empty), QString());
    // Text that XML must escape stays text.
    intrastat::THeader h = demoHeader();
    h.CompAddress = QStringLiteral("ул. „Роза“ & <Лале> 3");
    const QByteArray escaped = intrastat::EnvelopeXml(h, demoLines(), EncodeDate(2024, 4, 5));
    // Just the ampersand and the angle brackets change; the Bulgarian quotation marks and Cyrillic
    // letters stay as raw UTF-8.
    EXPECT_TRUE(escaped.contains("<streetNumber>ул. „Роза“ &amp; &lt;Лале&gt; 3</streetNumber>"));
    EXPECT_EQ(xmllint(escaped), QString());
}

TEST(IntrastatXmlTest, TheJournalsLinesAreReadInDatasetOrder)
{
    // Holds just some of the fields a line can carry, so that LinesOf is also seen to cope with a
    // dataset that lacks the others.
    TClientDataSet ds(nullptr);
    for (const char *f : {"RowNo", "RowType"}) ds.AddFieldDef(QString::fromLatin1(f), TFieldType::ftInteger, 0);
    for (const char *f : {"Item_Id", "DealKind", "Country_Code"})
        ds.AddFieldDef(QString::fromLatin1(f), TFieldType::ftWideString, 20);
    for (const char *f : {"Weight", "Value_LCY"}) ds.AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat, 0);
    ds.CreateDataSet();
    // Gives the rows 10, 87032311, 2.5 and 20, 87032312, 5. The row numbers differ from the record
    // positions, so reading a position in place of the field would be noticed.
    for (int i = 1; i <= 2; ++i) {
        ds.Append();
        ds.FieldByName(QStringLiteral("RowNo"))->SetAsInteger(i * 10);
        ds.FieldByName(QStringLiteral("Item_Id"))->SetAsString(QStringLiteral("8703231%1").arg(i));
        ds.FieldByName(QStringLiteral("Weight"))->SetAsFloat(i * 2.5);
        ds.Post();
    }
    const QList<TLine> lines = intrastat::LinesOf(&ds);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(intrastat::ValueText(lines[1].RowNo), "20");
    EXPECT_EQ(intrastat::ValueText(lines[1].Item_Id), "87032312");
    // A whole float is written without a decimal part: 2 * 2.5 gives "5", not "5.0".
    EXPECT_EQ(intrastat::ValueText(lines[1].Weight), "5");
    EXPECT_EQ(intrastat::ValueText(lines[0].Weight), "2.5");
    // The field exists but was never set, and its null value becomes empty text.
    EXPECT_EQ(intrastat::ValueText(lines[0].Value_LCY), "");
    EXPECT_TRUE(lines[0].StatProcedure.IsNull());   // no such field
}

TEST(IntrastatXmlTest, AReferencePeriodGivesItsFirstAndLastDay)
{
    // A null start marks a text that must be refused. February gives 29 days in 2024 and 28 in
    // 2023; months 13 and 00, a bare year, a period with a dot and an empty text are refused.
    const struct {
        const char *period, *start, *end;
    } cases[] = {
        {"032024", "20240301", "20240331"}, {"022024", "20240201", "20240229"}, {"022023", "20230201", "20230228"},
        {"122024", "20241201", "20241231"}, {"132024", nullptr, nullptr},       {"002024", nullptr, nullptr},
        {"2024", nullptr, nullptr},         {"03.2024", nullptr, nullptr},      {"", nullptr, nullptr}};
    for (const auto &c : cases) {
        QString start, end;
        EXPECT_EQ(intrastat::PeriodBounds(QString::fromLatin1(c.period), start, end), c.start != nullptr) << c.period;
        if (c.start) {
            EXPECT_EQ(start, QString::fromLatin1(c.start)) << c.period;
            EXPECT_EQ(end, QString::fromLatin1(c.end)) << c.period;
        }
    }
}

TEST(IntrastatXmlTest, LinesUnfitForADeclarationAreRefusedWithTheirRow)
{
    // The expected flow is 1 for dispatches, 0 for arrivals and -1 for a journal that isn't
    // filtered by flow. Even with -1 the lines must share one flow: when the second is turned into
    // an arrival, row 2 is named. The messages are beginnings, matched with startsWith, so the
    // wording after them may change.
    const struct {
        const char *what;
        void (*spoil)(QList<TLine> &);
        int rowType;
        const char *message;   // nullptr: fit
    } cases[] = {
        {"fit", [](QList<TLine> &) {}, 1, nullptr},
        {"fit, any flow", [](QList<TLine> &) {}, -1, nullptr},
        {"a code of seven digits", [](QList<TLine> &l) { l[1].Item_Id = s("4011100"); }, 1, "Ред 2: кодът по КН"},
        {"a code with letters", [](QList<TLine> &l) { l[0].Item_Id = s("8703231A"); }, 1, "Ред 1: кодът по КН"},
        {"three transaction codes", [](QList<TLine> &l) { l[0].DealKind = s("112"); }, 1, "Ред 1: видът на сделката"},
        {"no invoiced value", [](QList<TLine> &l) { l[1].Value_LCY = Variant::Null(); }, 1,
         "Ред 2: липсва фактурната стойност"},
        {"no net mass", [](QList<TLine> &l) { l[0].Weight = Variant::Null(); }, 1, "Ред 1: липсва нетното тегло"},
        {"an arrival among dispatches", [](QList<TLine> &l) { l[1].RowType = Variant(0); }, 1,
         "Ред 2: редът е от другия поток"},
        {"both flows in an unfiltered journal", [](QList<TLine> &l) { l[1].RowType = Variant(0); }, -1,
         "Ред 2: редът е от другия поток"},
        {"dispatches in the arrivals' journal", [](QList<TLine> &) {}, 0, "Ред 1: редът е от другия поток"},
        {"no flow", [](QList<TLine> &l) { l[0].RowType = Variant::Null(); }, -1, "Ред 1: потокът"},
    };
    for (const auto &c : cases) {
        // Built anew for each case because spoil changes the list in place.
        QList<TLine> lines = demoLines();
        c.spoil(lines);
        const QString message = intrastat::CheckLines(lines, c.rowType);
        if (!c.message)
            EXPECT_EQ(message, QString()) << c.what;
        else
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << c.what << ": " << message.toStdString();
    }
}

TEST(IntrastatXmlTest, AHeaderWithAChoiceOutsideItsListOrABadPeriodIsRefused)
{
    // The bad indexes lie on both sides of the lists: -1 below the start, 2 just past a list of
    // two, and 5 well past it.
    const struct {
        const char *what;
        void (*spoil)(intrastat::THeader &);
        const char *message;
    } cases[] = {
        {"fit", [](intrastat::THeader &) {}, nullptr},
        {"no EIK type", [](intrastat::THeader &h) { h.EIKTypeIndex = -1; }, "„Тип на ЕИК“"},
        {"a function past the list", [](intrastat::THeader &h) { h.FunctionIndex = 2; }, "„Тип на декларацията“"},
        {"a flow past the list", [](intrastat::THeader &h) { h.FlowIndex = 5; }, "„Поток“"},
        {"a month 13", [](intrastat::THeader &h) { h.AccPeriod = QStringLiteral("132024"); }, "Референтният период"},
    };
    for (const auto &c : cases) {
        intrastat::THeader h = demoHeader();
        c.spoil(h);
        // The numbers are the lengths of the lists of choices. The demo header's indexes 0, 0 and
        // 1 fit them.
        const QString message = intrastat::CheckHeader(h, 3, 2, 2);
        if (!c.message)
            EXPECT_EQ(message, QString()) << c.what;
        else
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << c.what << ": " << message.toStdString();
    }
}

}   // namespace IntrastatXmlTestUnit
