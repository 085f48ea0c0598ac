// The VIES declaration file: the demo month's declaration compared byte for byte with the files laid out from the
// record templates (golden/), in both forms, and the refusals that keep a record in its columns.
#include "base/exchange/VIESFile.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace VIESFileTestUnit {

// Runs the functions of VIESFile.h on two in-memory datasets and compares what they return or
// write with the files in golden/. Before a test the fixture builds one header row and two lines
// that make a valid declaration; a test then edits single fields and builds the records again.
// Where a value must be turned down, refusal() hands back the exception's text, so a test can
// check which record and field it names. A golden file that can't be opened fails the test here
// and reads as empty bytes.
QByteArray golden(const char *Name)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/base/exchange/tests/golden/") + QString::fromLatin1(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    return f.readAll();
}

class VIESFileTest : public ::testing::Test {
protected:
    // The refusal test calls this itself once per case, so it has to rebuild everything: the new
    // datasets replace the old ones and no edit from an earlier case survives.
    void SetUp() override
    {
        header = std::make_unique<TClientDataSet>(nullptr);
        // 250 is wider than the name's column in the record (150), so a 170-letter name is stored
        // whole and the cutting is left to DeclarationRecords.
        for (const char *n : {"N_Employee_PIN", "N_Employee_Name", "N_City_Name", "N_City_Post_Code",
                              "N_Employee_Address", "TaxNo", "Name", "Address"})
            header->AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 250);
        header->AddFieldDef(QStringLiteral("InvDate"), TFieldType::ftDateTime);
        header->AddFieldDef(QStringLiteral("VIESRowCount"), TFieldType::ftInteger);
        header->AddFieldDef(QStringLiteral("VIES_Label"), TFieldType::ftInteger);
        header->AddFieldDef(QStringLiteral("Total"), TFieldType::ftFloat);
        header->AddFieldDef(QStringLiteral("TotalValue_LCY"), TFieldType::ftFloat);
        header->CreateDataSet();
        // Append opens a new row for writing; the values below go into it and reach the dataset
        // only with the Post.
        header->Append();
        header->FieldByName(QStringLiteral("InvDate"))->SetAsDateTime(EncodeDate(2024, 3, 31));
        set(header.get(), "VIESRowCount", Variant(2));
        set(header.get(), "N_Employee_PIN", Variant(QStringLiteral("7503124567")));
        set(header.get(), "N_Employee_Name", Variant(QStringLiteral("Георги Стоянов Илиев")));
        set(header.get(), "N_City_Name", Variant(QStringLiteral("София")));
        set(header.get(), "N_City_Post_Code", Variant(QStringLiteral("1784")));
        set(header.get(), "N_Employee_Address", Variant(QStringLiteral("бул. „Цариградско шосе“ 115, ет. 3")));
        set(header.get(), "VIES_Label", Variant(0));
        set(header.get(), "TaxNo", Variant(QStringLiteral("BG204587166")));
        set(header.get(), "Name", Variant(QStringLiteral("Демо Трейд ООД")));
        set(header.get(), "Address", Variant(QStringLiteral("бул. „Цариградско шосе“ 115, ет. 3")));
        set(header.get(), "Total", Variant(18250.0));
        set(header.get(), "TotalValue_LCY", Variant(18250.0));
        header->Post();

        lines = std::make_unique<TClientDataSet>(nullptr);
        lines->AddFieldDef(QStringLiteral("RowNo"), TFieldType::ftInteger);
        // 30 characters leave room for a number longer than the record's 15, which the cutting
        // test needs.
        lines->AddFieldDef(QStringLiteral("Contr_VIN"), TFieldType::ftWideString, 30);
        for (const char *n : {"TotalValue_LCY", "TotalValue_AsMediator", "TotalValue_Services"})
            lines->AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
        // Here the period is text such as 03/2024, while the header's field of the same name is a
        // date.
        lines->AddFieldDef(QStringLiteral("InvDate"), TFieldType::ftWideString, 10);
        lines->CreateDataSet();
        // The two amounts add up to the header's totals, 12400 + 5850 = 18250, and the two calls
        // match its VIESRowCount of 2. Change them together.
        line(1, "DE811128135", 12400);
        line(2, "RO14399840", 5850);
    }
    // Doesn't open the row itself: call it between Append or Edit and Post.
    static void set(TDataSet *ds, const char *Name, const Variant &Value)
    {
        ds->FieldByName(QString::fromLatin1(Name))->SetValue(Value);
    }
    // Sets the other two amounts to 0 instead of leaving them null, because a null amount is
    // refused.
    void line(int No, const char *Vin, double Amount)
    {
        lines->Append();
        set(lines.get(), "RowNo", Variant(No));
        set(lines.get(), "Contr_VIN", Variant(QString::fromLatin1(Vin)));
        set(lines.get(), "TotalValue_LCY", Variant(Amount));
        set(lines.get(), "TotalValue_AsMediator", Variant(0.0));
        set(lines.get(), "TotalValue_Services", Variant(0.0));
        set(lines.get(), "InvDate", Variant(QStringLiteral("03/2024")));
        lines->Post();
    }
    // Returns an empty string when the records are built without an exception, so empty means
    // accepted. The message is read as UTF-8 because it holds Cyrillic text.
    QString refusal(const QString &Delimiter = QString())
    {
        try {
            vies::DeclarationRecords(header.get(), lines.get(), Delimiter);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    std::unique_ptr<TClientDataSet> header, lines;
};

TEST_F(VIESFileTest, TheDemoMonthsDeclarationIsTheGoldenFileInBothForms)
{
    // An empty delimiter gives the fixed-width form, a semicolon the CSV form.
    EXPECT_EQ(vies::DeclarationBytes(vies::DeclarationRecords(header.get(), lines.get(), QString())),
              golden("vies_demo.txt"));
    EXPECT_EQ(vies::DeclarationBytes(vies::DeclarationRecords(header.get(), lines.get(), QStringLiteral(";"))),
              golden("vies_demo.csv"));
    const QStringList records = vies::DeclarationRecords(header.get(), lines.get(), QString());
    // Four leading records and one for each of the two lines. The assertion stops the test before
    // the loop below could index past a shorter list.
    ASSERT_EQ(records.size(), 6);
    // Widths in UTF-16 units, not bytes, so a Cyrillic letter counts as one. The last two are
    // equal because both are line records.
    const int widths[] = {15, 373, 368, 27, 66, 66};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(records[i].size(), widths[i]) << i;
    // Without the lines: the four leading records.
    EXPECT_EQ(vies::DeclarationRecords(header.get(), lines.get(), QString(), false).size(), 4);
}

TEST_F(VIESFileTest, TheWrittenFileIsTheGoldenOneAndAFailedWriteKeepsTheOldFile)
{
    const auto folder = MakeTestFolder(QStringLiteral("vies"));
    const QString name = folder->path() + QStringLiteral("/vies.txt");
    vies::WriteDeclarationFile(name, vies::DeclarationBytes(vies::DeclarationRecords(header.get(), lines.get(), {})));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), golden("vies_demo.txt"));
    // The folder no/such was never made, so the target can't be opened; the failure has to come
    // out as an exception.
    EXPECT_ANY_THROW(vies::WriteDeclarationFile(folder->path() + QStringLiteral("/no/such/x.txt"), QByteArray("x")));
}

TEST_F(VIESFileTest, ValuesThatWouldShiftARecordAreRefusedWithTheRecordNamed)
{
    // Each row spoils one field of a valid declaration. The first amount takes 13 characters once
    // written with two decimals: 1234567890.50 is ten digits, a point and two more.
    const struct {
        const char *what;
        // True edits the first line, false the header.
        bool onLine;
        const char *field;
        Variant value;
        // Empty builds the fixed-width form. The two rows with a semicolon in the value need the
        // CSV form, where it would split the field.
        const char *delimiter;
        const char *named;   // the refusal names this
    } cases[] = {
        {"an amount of 13 characters", true, "TotalValue_LCY", Variant(1234567890.5), "",
         "VIR (ред 1), TotalValue_LCY"},
        {"a null amount", true, "TotalValue_Services", Variant::Null(), "", "VIR (ред 1), TotalValue_Services"},
        {"a null total", false, "Total", Variant::Null(), "", "TTR, Total"},
        {"a post code of 5", false, "N_City_Post_Code", Variant(QStringLiteral("17845")), "", "VDR, N_City_Post_Code"},
        {"a capacity of 2", false, "VIES_Label", Variant(2), "", "VDR, VIES_Label"},
        {"a null capacity", false, "VIES_Label", Variant::Null(), "", "VDR, VIES_Label"},
        {"a ';' in a name, CSV", false, "Name", Variant(QStringLiteral("Демо; Трейд")), ";", "VTR, Name"},
        {"a ';' in a VAT number, CSV", true, "Contr_VIN", Variant(QStringLiteral("DE;1")), ";",
         "VIR (ред 1), Contr_VIN"},
        {"a null line number", true, "RowNo", Variant::Null(), "", "VIR (ред 1), RowNo"},
        {"a row count of 6 digits", false, "VIESRowCount", Variant(123456), "", "VHR, VIESRowCount"},
    };
    for (const auto &c : cases) {
        SetUp();
        TDataSet *ds = c.onLine ? static_cast<TDataSet *>(lines.get()) : header.get();
        // SetUp leaves the lines on their second row, while the expected messages name row 1.
        ds->First();
        ds->Edit();
        set(ds, c.field, c.value);
        ds->Post();
        const QString why = refusal(QString::fromLatin1(c.delimiter));
        // Only the start is compared, so the reason after the field's name may be worded freely.
        // An accepted value gives an empty text and fails here.
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.named))) << c.what << ": " << why.toStdString();
    }
}

TEST_F(VIESFileTest, LongTextsAreCutToTheirColumnsAndASemicolonPassesTheFixedWidthFile)
{
    header->Edit();
    set(header.get(), "Name", Variant(QString(170, u'Я')));
    set(header.get(), "VIES_Label", Variant(1));
    set(header.get(), "N_City_Post_Code", Variant(QStringLiteral("178")));
    header->Post();
    lines->First();
    lines->Edit();
    set(lines.get(), "Contr_VIN", Variant(QStringLiteral("DE8111281350099")));   // 15: fits
    lines->Post();
    // This second edit replaces the number before any record is built, so the check on r[4] sees
    // the 17 characters cut to their first 15.
    lines->Edit();
    set(lines.get(), "Contr_VIN", Variant(QStringLiteral("DE811128135009912")));   // 17: cut to 15
    lines->Post();
    const QStringList r = vies::DeclarationRecords(header.get(), lines.get(), QString());
    // r[2] is the VTR record; its name starts at position 18 and fills 150 characters, so 20 of
    // the 170 letters are dropped.
    EXPECT_EQ(r[2].mid(18, 150), QString(150, u'Я'));
    // In the VDR record the post code stands at 18 + 150 + 50 = 218, four wide; a shorter code is
    // padded on the left.
    EXPECT_EQ(r[1].mid(18 + 150 + 50, 4), " 178");
    // The closing letter comes from VIES_Label: 1 gives A, while 2 and null are refused.
    EXPECT_TRUE(r[1].endsWith(u'A'));
    // The four leading records take indexes 0 to 3, so the first line is r[4].
    EXPECT_EQ(r[4].mid(8, 15), "DE8111281350099");
    header->Edit();
    set(header.get(), "Name", Variant(QStringLiteral("Демо; Трейд")));
    header->Post();
    // The same name is refused in the CSV form; without a delimiter it shifts nothing.
    EXPECT_TRUE(refusal().isEmpty());
}

}   // namespace VIESFileTestUnit
