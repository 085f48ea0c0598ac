// The column layout of the VAT ledger files and their writer, as tables of cases: the alignment and the amounts'
// form, a missing field, the refusals that keep a line in its columns (with the record named), and the layout's
// XML read back as it was stored.
#include "accounting/vat/VatLedgerExport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <gtest/gtest.h>

namespace VatLedgerExportTestUnit {

// Feeds the writer from a small in-memory dataset. Each test passes its own column lists, as field
// name, width and alignment text, and compares either the bytes written or the message of the
// exception.
class VatLedgerExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddFieldDef(QStringLiteral("DocumentNo"), TFieldType::ftWideString, 40);
        ds.AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat);
        ds.AddFieldDef(QStringLiteral("Line_No"), TFieldType::ftInteger);
        ds.CreateDataSet();
        // In the file the amounts become -5.00, five characters, and 1234.50, seven, so a width of
        // 6 takes the first record and refuses the second.
        row("0000000001", Variant(-5.0), 1);
        row("0000000002", Variant(1234.5), 2);
    }
    // Amount is a Variant so that a test can also store a null. The cursor is left on the new
    // record, yet the expected files begin with the first one: the writer does not depend on where
    // the cursor stands.
    void row(const char *No, const Variant &Amount, int Line)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QString::fromLatin1(No));
        ds.FieldByName(QStringLiteral("Amount"))->SetValue(Amount);
        ds.FieldByName(QStringLiteral("Line_No"))->SetAsInteger(Line);
        ds.Post();
    }
    // Returns the exception's text, or an empty string when nothing was refused, which then fails
    // the caller's startsWith check.
    QString refusal(const QList<vat::TLedgerColumn> &Columns)
    {
        try {
            vat::LedgerFileBytes(&ds, Columns, QStringLiteral("Ляво"));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    TClientDataSet ds;
};

TEST_F(VatLedgerExportTest, ColumnsArePaddedToTheirWidthOnTheirSide)
{
    // Columns follow each other without a separator. In the first case -5.00 is padded on the left
    // to 8 and the line number 1 on the right to 3, giving "   -5.00" and "1  " joined. The third
    // case also shows that "amount" finds the field Amount.
    const struct {
        QList<vat::TLedgerColumn> columns;
        const char *file;
    } cases[] = {
        {{{"Amount", "8", "Дясно"}, {"Line_No", "3", "Ляво"}}, "   -5.001  \r\n 1234.502  \r\n"},
        {{{"Amount", "8", ""}}, "   -5.00\r\n 1234.50\r\n"},   // no alignment: right
        {{{"amount", "9", "Ляво"}, {"NoSuchField", "4", "Ляво"}}, "-5.00    \r\n1234.50  \r\n"},   // missing: nothing
        {{}, "\r\n\r\n"},                                                       // no column: empty lines
        {{{"DocumentNo", "12", "ляво"}}, "  0000000001\r\n  0000000002\r\n"},   // another text: right
    };
    for (const auto &c : cases)
        EXPECT_EQ(vat::LedgerFileBytes(&ds, c.columns, QStringLiteral("Ляво")), QByteArray(c.file)) << c.file;
}

TEST_F(VatLedgerExportTest, WhatWouldShiftTheLineIsRefusedWithTheRecordNamed)
{
    EXPECT_TRUE(refusal({{"Amount", "6", "Ляво"}}).startsWith(QStringLiteral("ред 2, поле Amount")));
    // A width that is not a number is refused at the first record.
    EXPECT_TRUE(refusal({{"Amount", "x", "Ляво"}}).startsWith(QStringLiteral("ред 1, поле Amount")));
    // The ten-character number is refused in nine places, not cut short.
    EXPECT_TRUE(refusal({{"DocumentNo", "9", "Ляво"}}).startsWith(QStringLiteral("ред 1, поле DocumentNo")));
    // The first two amounts fit a width of 10, so the refusal of record 3 comes from its null
    // amount.
    row("0000000003", Variant::Null(), 3);
    EXPECT_TRUE(refusal({{"Amount", "10", "Ляво"}}).startsWith(QStringLiteral("ред 3, поле Amount")));
    ds.Last();
    ds.Edit();
    ds.FieldByName(QStringLiteral("Amount"))->SetAsFloat(1);
    // This text has only five characters for ten places, so it is refused for its characters and
    // not for its length.
    ds.FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QStringLiteral("№ 3 ✓"));
    ds.Post();
    EXPECT_TRUE(refusal({{"DocumentNo", "10", "Ляво"}}).startsWith(QStringLiteral("ред 3, поле DocumentNo")));
}

TEST_F(VatLedgerExportTest, TheLayoutIsReadBackAsItWasStored)
{
    const QList<vat::TLedgerColumn> sales{{"TaxPeriod", "6", "Ляво"}, {"TotalBase", "15", "Дясно"}};
    const QList<vat::TLedgerColumn> purchases{{"DocumentNo", "20", "Ляво"}};
    const QString xml = vat::LayoutXml(sales, purchases);
    EXPECT_TRUE(
        xml.startsWith(QStringLiteral("<VATLedgerExport><DsIndex><LedgerRow><FieldName>TaxPeriod</FieldName>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<FieldType>1</FieldType>")));
    // Index 0 reads the sales group and 1 the purchases, the order in which LayoutXml takes them.
    EXPECT_EQ(vat::LayoutColumns(xml, 0), sales);
    EXPECT_EQ(vat::LayoutColumns(xml, 1), purchases);
    // Purchases only: the first group stays, empty.
    const QString only = vat::LayoutXml({}, purchases);
    // Groups are told apart by position alone; without the empty first one the purchases would be
    // read back as sales.
    EXPECT_TRUE(only.startsWith(QStringLiteral("<VATLedgerExport><DsIndex/><DsIndex>")));
    EXPECT_TRUE(vat::LayoutColumns(only, 0).isEmpty());
    // Two empty lists give an empty text, and an empty text reads back as no columns, while XML
    // that is cut off throws.
    EXPECT_TRUE(vat::LayoutXml({}, {}).isEmpty());
    EXPECT_TRUE(vat::LayoutColumns(QString(), 1).isEmpty());
    EXPECT_ANY_THROW(vat::LayoutColumns(QStringLiteral("<VATLedgerExport><DsIndex>"), 0));
}

}   // namespace VatLedgerExportTestUnit
