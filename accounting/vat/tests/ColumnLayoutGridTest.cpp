// The column-layout grid on its own: the layout text read into lists by each column's FieldType and written back
// with a DsIndex per list; a grid's rows from the columns (a field the list lacks dropped, a field without a caption
// shown and kept by its name) and its columns from the rows (up to the first row without a caption, two fields of
// one caption giving two columns); the drop-downs' items; rows moved and deleted.
#include "accounting/vat/ColumnLayoutGrids.h"

#include <gtest/gtest.h>

#include <memory>

namespace ColumnLayoutGridTestUnit {

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using Cols = QList<vat::TLedgerColumn>;

TEST(ColumnLayoutText, IsReadByFieldTypeAndWrittenWithADsIndexPerList)
{
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\"?><VATLedgerExport><DsIndex>"
                       "<LedgerRow><FieldName>A</FieldName><FieldSize>5</FieldSize><FieldPosition>Ляво</FieldPosition>"
                       "<FieldType>1</FieldType></LedgerRow>"
                       "<LedgerRow><FieldName>B</FieldName><FieldSize>2</FieldSize><FieldPosition></FieldPosition>"
                       "<FieldType>0</FieldType></LedgerRow></DsIndex><DsIndex>"
                       "<LedgerRow><FieldName>C</FieldName><FieldSize>x</FieldSize><FieldPosition>Дясно</FieldPosition>"
                       "<FieldType>3</FieldType></LedgerRow>"
                       "<LedgerRow><FieldName>D</FieldName><FieldSize>7</FieldSize><FieldPosition>Дясно</FieldPosition>"
                       "<FieldType>7</FieldType></LedgerRow></DsIndex></VATLedgerExport>");
    const QList<Cols> lists = layout::ReadByType(xml, 4);
    ASSERT_EQ(lists.size(), 4);
    EXPECT_EQ(lists[0], (Cols{{"B", "2", ""}}));
    EXPECT_EQ(lists[1], (Cols{{"A", "5", "Ляво"}}));
    EXPECT_TRUE(lists[2].isEmpty());
    EXPECT_EQ(lists[3], (Cols{{"C", "x", "Дясно"}}));   // FieldType 7 has no list: dropped
    // Written back and read again: the same lists, each in its own DsIndex.
    const QString written = layout::Write(lists);
    EXPECT_EQ(written.count(QStringLiteral("<DsIndex>")) + written.count(QStringLiteral("<DsIndex/>")), 4);
    EXPECT_EQ(layout::ReadByType(written, 4), lists);
    EXPECT_EQ(vat::LayoutColumns(written, 1), lists[1]);
    EXPECT_EQ(layout::Write({{}, {}}), QString());
    EXPECT_EQ(layout::Write({{}, {{"A", "1", "Ляво"}}}), vat::LayoutXml({}, {{"A", "1", "Ляво"}}));
    EXPECT_TRUE(layout::ReadByType(QString(), 2).value(1).isEmpty());
    EXPECT_ANY_THROW(layout::ReadByType(QStringLiteral("<VATLedgerExport><DsIndex>"), 2));
}

class ColumnLayoutGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<TColumnLayoutGrid>(nullptr);
        grid->Setup({QStringLiteral("Поле"), QStringLiteral("Размер"), QStringLiteral("Позициониране")}, 150);
        grid->SetFields({{QStringLiteral("DocumentNo"), QStringLiteral("Номер"), false},
                         {QStringLiteral("DocDate"), QStringLiteral("Дата"), false},
                         {QStringLiteral("DocumentDate"), QStringLiteral("Дата"), false},
                         {QStringLiteral("Hidden"), QString(), true}});
        grid->SetPositions({QStringLiteral("Ляво"), QStringLiteral("Дясно")});
        grid->OnChanged = TNotifyEvent([this](TObject *) { ++changes; });
    }
    QStringList captions() const
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r) out << grid->Cells(0, r);
        return out;
    }
    std::unique_ptr<TColumnLayoutGrid> grid;
    int changes = 0;
};

TEST_F(ColumnLayoutGridTest, RowsComeFromTheColumnsAndColumnsFromTheRows)
{
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ColWidths(0), 150);
    EXPECT_EQ(grid->Cells(1, 0), "Размер");
    grid->LoadColumns({{"DocumentNo", "10", "Ляво"}, {"Gone", "3", "Ляво"}, {"Hidden", "4", "Дясно"}});
    EXPECT_EQ(captions(), (QStringList{"Номер", "Hidden"}));
    EXPECT_EQ(grid->Rows(1), (QStringList{"Номер", "10", "Ляво"}));
    // A field without a caption is shown by its name and kept by it.
    EXPECT_EQ(grid->Columns(), (Cols{{"DocumentNo", "10", "Ляво"}, {"Hidden", "4", "Дясно"}}));
    // Two fields of one caption: two columns; the rows after the first empty caption are not read.
    ASSERT_TRUE(grid->EnterCellText(0, 2, QStringLiteral("Дата")));
    grid->AppendRow();
    grid->AppendRow();
    grid->SetRows(4, {QStringLiteral("Номер"), QStringLiteral("1"), QStringLiteral("Ляво")});
    EXPECT_EQ(grid->Columns(),
              (Cols{{"DocumentNo", "10", "Ляво"}, {"DocDate", "4", "Дясно"}, {"DocumentDate", "4", "Дясно"}}));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(grid->ItemsOf(0), (QStringList{"Номер", "Дата", "Дата", ""}));
    EXPECT_EQ(grid->ItemsOf(2), (QStringList{"Ляво", "Дясно"}));
    EXPECT_TRUE(grid->ItemsOf(1).isEmpty());
    // A width is typed freely; a drop-down cell takes only its items.
    EXPECT_TRUE(grid->EnterCellText(1, 1, QStringLiteral("abc")));
    EXPECT_FALSE(grid->EnterCellText(2, 1, QStringLiteral("Центрирано")));
    EXPECT_FALSE(grid->EnterCellText(0, 1, QStringLiteral("DocumentNo")));
    EXPECT_EQ(grid->Rows(1), (QStringList{"Номер", "abc", "Ляво"}));
}

TEST_F(ColumnLayoutGridTest, RowsAreMovedAndDeletedAndTheLastIsEmptied)
{
    grid->LoadColumns({{"DocumentNo", "10", "Ляво"}, {"DocDate", "8", "Дясно"}});
    const struct {
        const char *step;
        int row;
        QStringList rows;
        int current;
    } cases[] = {
        {"up from the first", 1, {"Номер", "Дата"}, 1},
        {"down", 1, {"Дата", "Номер"}, 2},
        {"down from the last", 2, {"Дата", "Номер"}, 2},
        {"up", 2, {"Номер", "Дата"}, 1},
        {"delete", 1, {"Дата"}, 1},
        {"delete", 1, {""}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        grid->SelectCell(0, c.row);
        const QString step = QString::fromLatin1(c.step);
        if (step.startsWith(QLatin1String("up")))
            grid->MoveCurrentRow(-1);
        else if (step.startsWith(QLatin1String("down")))
            grid->MoveCurrentRow(1);
        else
            grid->DeleteCurrentRow();
        EXPECT_EQ(captions(), c.rows);
        EXPECT_EQ(grid->Row(), c.current);
    }
    EXPECT_TRUE(grid->Columns().isEmpty());
}

}   // namespace ColumnLayoutGridTestUnit
