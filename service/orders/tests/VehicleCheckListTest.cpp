// The vehicle check list's XML (service/orders/VehicleCheckList.h): the golden text of a filled sheet, every cell
// kept as its Windows-1251 bytes (a character the code page lacks is a "?", and the rest of the sheet is kept), an
// empty sheet as twelve "A===" cells, the reader by position whatever the elements' names, and a broken text read up
// to its fault.
#include "service/orders/VehicleCheckList.h"

#include "platform/ui/Grids.h"

#include <gtest/gtest.h>

namespace VehicleCheckListTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Written apart from the code (Python: base64 of the cp1251 bytes, "A===" for an empty cell).
const char *const kGolden =
    "<Document><Row><Col>MC41</Col><Col>MCw0NQ==</Col><Col>A===</Col><Col>A===</Col></Row><Row><Col>MTIw</Col>"
    "<Col>7uo=</Col><Col>A===</Col><Col>A===</Col></Row><Row><Col>yOfvLiA/</Col><Col>A===</Col><Col>A===</Col>"
    "<Col>MQ==</Col></Row></Document>";

}   // namespace

TEST(VehicleCheckList, AFilledSheetIsItsGoldenXmlAndReadsBack)
{
    const QList<QStringList> values{{s("0.5"), s("0,45"), QString(), QString()},
                                    {s("120"), s("ок"), QString(), QString()},
                                    {s("Изп. 中"), QString(), QString(), s("1")}};
    EXPECT_EQ(VehicleCheckList::XmlOf(values), QString::fromLatin1(kGolden));
    QList<QStringList> back;
    QString why;
    ASSERT_TRUE(VehicleCheckList::ValuesOf(QString::fromLatin1(kGolden), back, &why)) << why.toStdString();
    // The character Windows-1251 lacks came back as "?"; every other cell as typed.
    QList<QStringList> expected = values;
    expected[2][0] = s("Изп. ?");
    EXPECT_EQ(back, expected);
}

TEST(VehicleCheckList, AnEmptySheetIsTwelveEmptyCellsAndAnEmptyTextReadsAsEmpty)
{
    const QString xml = VehicleCheckList::XmlOf({});
    EXPECT_EQ(xml.count(QStringLiteral("<Col>A===</Col>")), 12);
    EXPECT_EQ(xml.count(QStringLiteral("<Row>")), 3);
    QList<QStringList> back;
    EXPECT_TRUE(VehicleCheckList::ValuesOf(xml, back));
    EXPECT_EQ(back, QList<QStringList>(3, QStringList(4, QString())));
    EXPECT_TRUE(VehicleCheckList::ValuesOf(QString(), back));
    EXPECT_EQ(back, QList<QStringList>(3, QStringList(4, QString())));
}

TEST(VehicleCheckList, TheReaderGoesByPositionAndKeepsWhatItReadBeforeAFault)
{
    // Other names, a declaration and white space: the same cells.
    QList<QStringList> back;
    ASSERT_TRUE(VehicleCheckList::ValuesOf(
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<Sheet>\n <R><C>MC41</C><C>MTIw</C></R>\n <R><C>MQ==</C></R>\n</Sheet>"),
        back));
    EXPECT_EQ(back[0], QStringList({s("0.5"), s("120"), QString(), QString()}));
    EXPECT_EQ(back[1], QStringList({s("1"), QString(), QString(), QString()}));
    // A cell that is no Base64 of whole groups stops the reading: the cells before it stay.
    QString why;
    EXPECT_FALSE(VehicleCheckList::ValuesOf(
        QStringLiteral("<Document><Row><Col>MC41</Col><Col>MC4</Col><Col>MQ==</Col></Row></Document>"), back, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(back[0].value(0), s("0.5"));
    EXPECT_EQ(back[0].value(2), QString());
    // Text that is no XML.
    EXPECT_FALSE(VehicleCheckList::ValuesOf(QStringLiteral("<Document><Row>"), back, &why));
}

TEST(VehicleCheckList, TheGridHasItsFixedTextsAndItsValuesGoToCheckData)
{
    TStringGrid grid(nullptr);
    ASSERT_TRUE(VehicleCheckList::LoadGrid(&grid, QString::fromLatin1(kGolden)));
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Input"));
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("CO[%vol]"));
    EXPECT_EQ(grid.Cells(4, 5), QStringLiteral(">1Hz"));
    EXPECT_EQ(grid.Cells(1, 2), s("0.5"));
    EXPECT_EQ(grid.Cells(2, 3), s("ок"));
    EXPECT_EQ(grid.Cells(4, 4), s("1"));
    EXPECT_EQ(VehicleCheckList::GridXml(&grid), QString::fromLatin1(kGolden));
    // Loaded again from an empty text: the value cells are emptied, the fixed texts stay.
    ASSERT_TRUE(VehicleCheckList::LoadGrid(&grid, QString()));
    EXPECT_EQ(grid.Cells(1, 2), QString());
    EXPECT_EQ(grid.Cells(0, 6), QStringLiteral("Secondary"));
    EXPECT_EQ(VehicleCheckList::GridXml(&grid).count(QStringLiteral("A===")), 12);
}

}   // namespace VehicleCheckListTestUnit
