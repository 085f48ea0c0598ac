// The credit register's files of the demo month: the four registers written with the demo layout, compared byte
// for byte with the golden files written from the register writer's rules, packed into their archives and read back
// with Python's zipfile; the layout XML round trip; the refusals of a value longer than its column, a Null amount
// and a character outside the code page, each naming the record.
#include "accounting/creditreg/CCRExport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace beside QString. Moved into the test namespace below it would no longer be found, and a
// failed comparison would not print the text in readable form.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <memory>

namespace CCRExportTestUnit {

// A golden file that cannot be opened fails the test without stopping it: readAll() then gives an
// empty array, so the comparison that follows fails as well.
QByteArray golden(const QString &name)
{
    QFile f(QString::fromUtf8(CORVAN_SOURCE_DIR) + QStringLiteral("/accounting/creditreg/tests/golden/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// A register's dataset: fields by "name:type" (s text, f float, d date, i integer), rows of values in that order.
std::unique_ptr<TClientDataSet> registerOf(const QStringList &fields, const QList<QList<Variant>> &rows)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr);
    for (const QString &f : fields) {
        const QString name = f.section(u':', 0, 0);
        // Every entry needs a colon and a type letter. Without them section() gives an empty
        // string and at(0) reads past its end.
        const QChar type = f.section(u':', 1, 1).at(0);
        // Text fields are 60 characters wide, more than any demo column. The 45-character name of
        // the refusal test therefore fits the field whole and can only fail at the 30-character
        // column.
        ds->AddFieldDef(name,
                        type == u'f'       ? TFieldType::ftFloat
                            : type == u'd' ? TFieldType::ftDateTime
                            : type == u'i' ? TFieldType::ftInteger
                                           : TFieldType::ftWideString,
                        type == u's' ? 60 : 0);
    }
    ds->CreateDataSet();
    for (const QList<Variant> &r : rows) {
        ds->Append();
        // Values go to fields by position, so a row must list them in the order of the field names
        // and may not be longer than that list.
        for (int i = 0; i < r.size(); ++i) ds->Fields()[i]->SetValue(r[i]);
        ds->Post();
    }
    return ds;
}

// The literals hold Cyrillic text, so they are decoded as UTF-8; Latin-1 would turn each letter
// into two wrong characters.
Variant s(const char *t)
{
    return Variant(QString::fromUtf8(t));
}
Variant d(int y, int m, int day)
{
    return Variant(EncodeDate(y, m, day));
}

const QString kLeft = QStringLiteral("Ляво"), kRight = QStringLiteral("Дясно");

// The demo layout: the columns of each register.
QList<ccr::TColumn> demoLayout()
{
    // The last argument lands in FieldType, which here holds the number of the register the column
    // belongs to, 0 to 3, and not a data type.
    auto c = [](const char *f, int size, bool left, int reg) {
        return ccr::TColumn{QString::fromLatin1(f), size, left, reg};
    };
    // CRED_NO stands in three registers and BORR_BULSTAT in two, so only the register number tells
    // such columns apart. NO_SUCH_FIELD is in none of the demo datasets: the golden file of the
    // last register thereby fixes what is written for a column whose field is missing.
    return {c("BORR_BULSTAT", 13, true, 0), c("BORR_NAME", 30, true, 0),     c("BORR_TYPE", 2, false, 0),
            c("BORR_DATE", 8, false, 0),    c("CRED_NO", 12, true, 1),       c("BORR_BULSTAT", 13, true, 1),
            c("CRED_AMNT", 12, false, 1),   c("CRED_CURR", 3, true, 1),      c("CRED_INTR", 6, false, 1),
            c("CRED_TERM", 8, false, 1),    c("CRED_DATE", 8, false, 1),     c("CRED_NO", 12, true, 2),
            c("CUCR_PRINC", 12, false, 2),  c("CUCR_OVERDUE", 10, false, 2), c("CUCR_INTR", 6, false, 2),
            c("CUCR_DATE", 8, false, 2),    c("CRED_NO", 12, true, 3),       c("CREV_PRINC", 12, false, 3),
            c("CREV_REASON", 20, true, 3),  c("NO_SUCH_FIELD", 5, true, 3),  c("CREV_DATE", 8, false, 3)};
}

// Picks one register's columns and keeps their relative order, the same selection the setup screen
// makes before it calls RegisterText.
QList<ccr::TColumn> columnsOf(const QList<ccr::TColumn> &all, int reg)
{
    QList<ccr::TColumn> out;
    for (const ccr::TColumn &c : all)
        if (c.FieldType == reg) out << c;
    return out;
}

// The demo month's registers as the server holds them.
std::unique_ptr<TClientDataSet> demoRegister(int reg)
{
    // The refusal test edits the last row of the first three registers and expects messages with
    // its values, 8001011234 or Л-2024-0018, so a change to those rows must be carried over there.
    // The overdue amount 0.0 is deliberate data too: a zero is written, while a Null in the same
    // field is refused.
    switch (reg) {
    case ccr::rBORR:
        return registerOf(
            {"Id:s", "BORR_BULSTAT:s", "BORR_NAME:s", "BORR_TYPE:i", "BORR_DATE:d", "SentToCCR:i"},
            {{s("Б-1"), s("131234567"), s("Лизинг Клиент ЕООД"), Variant(1), d(2024, 3, 31), Variant(0)},
             {s("Б-2"), s("8001011234"), s("Иван Иванов Петров"), Variant(2), d(2024, 3, 31), Variant(0)}});
    case ccr::rCRED:
        return registerOf({"Id:s", "CRED_NO:s", "BORR_BULSTAT:s", "CRED_AMNT:f", "CRED_CURR:s", "CRED_INTR:f",
                           "CRED_TERM:d", "CRED_DATE:d"},
                          {{s("К-1"), s("Л-2024-0017"), s("131234567"), Variant(58400.5), s("BGN"), Variant(7.5),
                            d(2029, 3, 31), d(2024, 3, 31)},
                           {s("К-2"), s("Л-2024-0018"), s("8001011234"), Variant(1234.56), s("EUR"), Variant(6.25),
                            d(2027, 3, 5), d(2024, 3, 31)}});
    case ccr::rCUCR:
        return registerOf(
            {"Id:s", "CRED_NO:s", "CUCR_PRINC:f", "CUCR_OVERDUE:f", "CUCR_INTR:f", "CUCR_DATE:d"},
            {{s("М-1"), s("Л-2024-0017"), Variant(56210.49), Variant(0.0), Variant(7.5), d(2024, 3, 31)},
             {s("М-2"), s("Л-2024-0018"), Variant(1180.5), Variant(54.2), Variant(6.25), d(2024, 3, 31)}});
    default:
        return registerOf({"Id:s", "CRED_NO:s", "CREV_PRINC:f", "CREV_REASON:s", "CREV_DATE:d"},
                          {{s("Р-1"), s("Л-2024-0017"), Variant(56110.49), s("Корекция вноска"), d(2024, 3, 31)}});
    }
}

// name<TAB>base64 of the contents per entry, as Python's zipfile reads the archive.
QList<std::pair<QString, QByteArray>> unzip(const QString &archive)
{
    QProcess p;
    // testzip() checks the checksum of each entry, and a failed assert ends Python with a non-zero
    // exit code, which the check below reports. Base64 keeps each entry on one line and carries
    // bytes that are not valid UTF-8 through the text output unharmed.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, base64\n"
                            "z = zipfile.ZipFile(sys.argv[1])\n"
                            "assert z.testzip() is None\n"
                            "for i in z.infolist():\n"
                            "    print(i.filename + '\\t' + base64.b64encode(z.read(i)).decode())\n"),
             archive});
    // This is also false when python3 cannot be started, so a machine without it fails the test
    // instead of passing with an empty list.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<std::pair<QString, QByteArray>> out;
    // A line of X.txt, a tab and QUJD becomes the pair X.txt and ABC.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        out.append({line.section(u'\t', 0, 0), QByteArray::fromBase64(line.section(u'\t', 1).toLatin1())});
    return out;
}

// Each case runs the same chain as the export: FileStem, RegisterText, WriteAndPack. The text is
// compared once before packing and once after unpacking, so a failure shows whether the writer or
// the archive is at fault.
TEST(CCRExportTest, TheDemoMonthsRegistersAreTheGoldenFilesInArchivesOfTheirOwn)
{
    auto dir = MakeTestFolder(QStringLiteral("ccr"));
    ASSERT_TRUE(dir->isValid());
    const QString folder = dir->path() + u'/';
    const struct {
        int reg;
        TDateTime date;
        bool corrective;
        int counter;
        const char *stem;
    } cases[] = {
        {ccr::rBORR, EncodeDate(2024, 3, 31), false, 0, "BORR_12345_24033100_W1251"},
        {ccr::rCRED, EncodeDate(2024, 3, 31), false, 0, "CRED_12345_24033100_W1251"},
        {ccr::rCUCR, EncodeDate(2024, 3, 31), false, 0, "CUCR_12345_24033100_W1251"},
        {ccr::rCREV, EncodeDate(2024, 3, 31), true, 3, "CREV_12345_24033100_03_W1251"},
    };
    const QList<ccr::TColumn> layout = demoLayout();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stem);
        // 31 March 2024 appears in the name as 240331. The counter shows only in the corrective
        // case, where 3 becomes _03; the other three names have no such part.
        const QString stem = ccr::FileStem(c.reg, QStringLiteral("12345"), c.date, c.corrective, c.counter);
        EXPECT_EQ(stem, QString::fromLatin1(c.stem));
        auto ds = demoRegister(c.reg);
        const QByteArray text = ccr::RegisterText(ds.get(), columnsOf(layout, c.reg));
        EXPECT_EQ(text, golden(stem + QStringLiteral(".txt")));
        const QString zip = ccr::WriteAndPack(folder, stem, text);
        EXPECT_EQ(zip, folder + stem + QStringLiteral(".zip"));
        EXPECT_FALSE(QFile::exists(folder + stem + QStringLiteral(".txt")));   // only the archive remains
        const auto entries = unzip(zip);
        // Fatal on purpose, since the next two lines index the first entry.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].first, stem + QStringLiteral(".txt"));
        EXPECT_EQ(entries[0].second, golden(stem + QStringLiteral(".txt")));
    }
    // Exported again the same day: the archive is replaced, not given a second entry of the same name.
    auto borr = demoRegister(ccr::rBORR);
    const QString again = ccr::WriteAndPack(folder, QString::fromLatin1(cases[0].stem),
                                            ccr::RegisterText(borr.get(), columnsOf(layout, 0)));
    EXPECT_EQ(unzip(again).size(), 1);
    // Four cases give four archives. A text file left behind, or a repeated export stored under a
    // new name, would raise the count.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

// Writes the 21 demo columns as XML, reads them back and compares them one by one, so a lost,
// swapped or altered column shows up with its index.
TEST(CCRExportTest, TheLayoutXmlKeepsTheColumnsOfEachRegisterInOrder)
{
    const QList<ccr::TColumn> layout = demoLayout();
    const QString xml = ccr::LayoutXml(layout, kLeft, kRight);
    EXPECT_TRUE(xml.contains(QStringLiteral("<VATLedgerExport><DsIndex><LedgerRow><FieldName>BORR_BULSTAT</FieldName>"
                                            "<FieldSize>13</FieldSize><FieldPosition>Ляво</FieldPosition>"
                                            "<FieldType>0</FieldType></LedgerRow>")))
        << xml.toStdString();
    // One DsIndex block per register, not per column: the demo layout covers four registers.
    EXPECT_EQ(xml.count(QStringLiteral("<DsIndex>")), 4);
    // Only the word for left is passed in, so a column written with the right-hand word has to
    // come back with Left false.
    const QList<ccr::TColumn> back = ccr::ReadLayoutXml(xml, kLeft);
    // Stops here on a different count, because the loop indexes both lists with the same number.
    ASSERT_EQ(back.size(), layout.size());
    for (int i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].FieldName, layout[i].FieldName) << i;
        EXPECT_EQ(back[i].FieldSize, layout[i].FieldSize) << i;
        EXPECT_EQ(back[i].Left, layout[i].Left) << i;
        EXPECT_EQ(back[i].FieldType, layout[i].FieldType) << i;
    }
    // A layout without columns gives an empty string and not an empty XML frame; XML that breaks
    // off gives an empty list and not an exception.
    EXPECT_EQ(ccr::LayoutXml({}, kLeft, kRight), QString());
    EXPECT_TRUE(ccr::ReadLayoutXml(QStringLiteral("<VATLedgerExport><DsIndex><LedgerRow>"), kLeft).isEmpty());
    // A row of no register, or without a field, is dropped.
    EXPECT_EQ(ccr::ReadLayoutXml(QStringLiteral("<VATLedgerExport><DsIndex><LedgerRow><FieldName>X</FieldName>"
                                                "<FieldType>7</FieldType></LedgerRow><LedgerRow><FieldName/>"
                                                "<FieldType>1</FieldType></LedgerRow></DsIndex></VATLedgerExport>"),
                                 kLeft)
                  .size(),
              0);
}

// Each case puts one bad value into a register that is otherwise accepted, so the refusal can only
// come from that value. The name has 45 characters for a column of 30, the amount 13 digits for
// 12. The name with Ł has 15 characters and would fit, which leaves the character itself as the
// reason.
TEST(CCRExportTest, ARecordThatWouldShiftOrLoseItsColumnsIsRefusedByName)
{
    const struct {
        const char *what;
        int reg;
        const char *field;
        Variant value;
        const char *message;
    } cases[] = {
        {"a name longer than its column", ccr::rBORR, "BORR_NAME", s("Лизинг Клиент Голямо Търговско Дружество ЕООД"),
         "Кредитополучател „Лизинг Клиент Голямо Търговско Дружество ЕООД, 8001011234“: стойността"},
        {"an amount longer than its column", ccr::rCRED, "CRED_AMNT", Variant(1234567890123.0),
         "Договор „Л-2024-0018“: стойността"},
        {"a Null amount", ccr::rCUCR, "CUCR_OVERDUE", Variant::Null(),
         "Договор „Л-2024-0018“: липсва сума в поле CUCR_OVERDUE"},
        {"a character outside the code page", ccr::rBORR, "BORR_NAME", s("Łukasz Kowalski"),
         "Кредитополучател „Łukasz Kowalski, 8001011234“: знак извън кодовата таблица"},
    };
    for (const auto &c : cases) {
        auto ds = demoRegister(c.reg);
        // The second row is the one changed, so the message has to name the record at fault and
        // not simply the first one.
        ds->Last();
        ds->Edit();
        ds->FieldByName(QString::fromLatin1(c.field))->SetValue(c.value);
        ds->Post();
        try {
            ccr::RegisterText(ds.get(), columnsOf(demoLayout(), c.reg));
            // Reached only when RegisterText accepted the value; without this line a missing
            // refusal would pass unnoticed.
            ADD_FAILURE() << c.what << ": written";
        } catch (const Exception &e) {
            // Only the start of the message is compared, so the wording after the record and the
            // reason may change freely.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
    // A register with no records writes nothing; a closed one too.
    auto empty = registerOf({"Id:s", "BORR_NAME:s"}, {});
    EXPECT_TRUE(ccr::RegisterText(empty.get(), columnsOf(demoLayout(), 0)).isEmpty());
    EXPECT_TRUE(ccr::RegisterText(nullptr, columnsOf(demoLayout(), 0)).isEmpty());
}

TEST(CCRExportTest, AmountsAreWholeButTheInterestsAndDatesAreDays)
{
    auto ds = registerOf({"CRED_INTR:f", "CUCR_INTR:f", "CRED_AMNT:f", "CRED_DATE:d", "N:i"},
                         {{Variant(7.5), Variant(0.125), Variant(1234.56), d(2024, 2, 29), Variant(42)},
                          {Variant(-0.5), Variant(10.0), Variant(-2.5), d(2024, 12, 31), Variant(-3)}});
    // The field name decides the decimals: both interest fields get two, CRED_AMNT none. Halves
    // round away from zero, so 0.125 gives 0.13 and -2.5 gives -3, where rounding to even would
    // give 0.12 and -2. Both values are exact in binary, so they are true halves.
    const char *expected[2][5] = {{"7.50", "0.13", "1235", "20240229", "42"},
                                  {"-0.50", "10.00", "-3", "20241231", "-3"}};
    int r = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++r)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ccr::FieldText(ds->Fields()[i]), QString::fromLatin1(expected[r][i])) << r << " " << i;
}

}   // namespace CCRExportTestUnit
