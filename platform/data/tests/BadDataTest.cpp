// Content that does not make a dataset (SetData) or a packet row that does not fit the fields (fetching): a clear
// error naming the row and the field, and the dataset keeps what it held.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BadDataTestUnit {

namespace {

QList<TPacketField> Fields()
{
    return {TPacketField{"Id", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 30}};
}

// Leaving originals out gives Null, which is how the case of a modified row without original
// values is built.
Variant Row(int status, const Variant &values, const Variant &originals = Variant::Null())
{
    return VarArrayOf({Variant(status), values, originals});
}

Variant Values(const Variant &id, const QString &name)
{
    return VarArrayOf({id, Variant(name)});
}

// A content in the format Data() gives: a format name, the field list and rows of (status, values, originals).
Variant Content(const TVariantArray &rows, const Variant &fields = PacketFieldsToVariant(Fields()))
{
    return VarArrayOf({Variant(QStringLiteral("CorvanData1")), fields, VarArrayOf(rows)});
}

// Flattens what a user of the dataset would see into text, one "id=name" entry per displayed row
// and a last entry with the change count and current record, so one comparison catches a changed
// value, a lost row, a lost change or a moved cursor.
QStringList Held(TClientDataSet &ds)
{
    QStringList r;
    for (int row = 0; row < ds.DisplayRecordCount(); ++row)
        r << VarToStr(ds.DisplayValue(row, 0)) + "=" + VarToStr(ds.DisplayValue(row, 1));
    r << QStringLiteral("changes=%1 recNo=%2").arg(ds.ChangeCount()).arg(ds.RecNo());
    return r;
}

// The fragment only has to occur somewhere in the error message; the name labels a failed check,
// since all cases run through the same loop.
struct BadContent {
    const char *name;
    Variant content;
    const char *fragment;
};

TEST(BadData, SetDataRefusesContentThatIsNoDataSetAndKeepsTheOldOne)
{
    // Put ahead of a bad row in several cases, so that the bad one must be reported as row 2,
    // counted from 1.
    const Variant good = Row(usUnmodified, Values(Variant(1), "едно"));
    const BadContent cases[] = {
        {"NotAnArray", Variant(QStringLiteral("junk")), "unknown format"},
        {"OtherFormat", VarArrayOf({Variant(QStringLiteral("Other")), PacketFieldsToVariant(Fields()), VarArrayOf({})}),
         "unknown format"},
        {"RowsNotAnArray",
         VarArrayOf({Variant(QStringLiteral("CorvanData1")), PacketFieldsToVariant(Fields()), Variant(3)}), "no rows"},
        {"RowWithTooFewValues", Content({good, Row(usUnmodified, VarArrayOf({Variant(2)}))}),
         "row 2 has a wrong number of values"},
        {"UnknownStatus", Content({Row(7, Values(Variant(1), "x"))}), "row 1 has status 7"},
        {"ValueOfTheWrongType", Content({good, Row(usUnmodified, Values(Variant(QStringLiteral("две")), "две"))}),
         "row 2: 'две' is not a valid integer value for field 'Id'"},
        {"ModifiedWithoutOriginals", Content({Row(usModified, Values(Variant(1), "x"))}),
         "modified row 1 has no original values"},
        {"BadOriginals", Content({Row(usModified, Values(Variant(1), "x"), Values(Variant(QStringLiteral("?")), "y"))}),
         "row 1: '?' is not a valid integer value for field 'Id'"},
        {"FieldWithoutName", Content({good}, PacketFieldsToVariant({TPacketField{"", TFieldType::ftInteger}})),
         "entry 1 has no name"},
    };
    for (const BadContent &c : cases) {
        // Each case starts from a fresh dataset, so what one bad content leaves behind cannot
        // affect the next.
        TClientDataSet ds;
        ds.SetName("cdsHeld");
        // The second row is a modified one, showing "нов" over the original "стар", so there is a
        // change log to lose.
        ds.SetData(Content({good, Row(usModified, Values(Variant(2), "нов"), Values(Variant(2), "стар"))}));
        // Away from the first record, a cursor reset would show in recNo. It also leaves the
        // modified record current for the check after CancelUpdates.
        ds.Last();
        const QStringList before = Held(ds);
        try {
            ds.SetData(c.content);
            // Records the failure without leaving the test, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.fragment)))
                << c.name << ": " << e.Message().toStdString();
        }
        EXPECT_TRUE(ds.Active()) << c.name;
        EXPECT_EQ(Held(ds), before) << c.name;
        ds.CancelUpdates();   // the change log came through whole
        EXPECT_EQ(ds.FieldByName("Name")->AsString(), "стар") << c.name;
    }
}

TEST(BadData, PacketRowThatDoesNotFitNamesRowAndFieldAndLeavesTheFetchedRecords)
{
    TDataPacket p;
    p.Fields = Fields();
    for (int i = 1; i <= 4; ++i) p.Rows.append({Variant(i), Variant(QStringLiteral("Ред %1").arg(i))});
    p.Rows.append({Variant(5), Variant(QStringLiteral("Ред 5"))});
    // With packets of four rows, Open takes 1 to 4 and the next fetch takes the last two. This row
    // is the sixth of the provider but row 2 of its packet, the number the message must give. The
    // valid row 5 before it shows whether a packet is taken in part.
    p.Rows.append({Variant(QStringLiteral("шест")), Variant(QStringLiteral("Ред 6"))});
    TClientDataSet ds;
    ds.SetProvider(std::make_shared<TMemoryDataProvider>(p));
    ds.SetPacketRecords(4);
    ds.SetAggregatesActive(true);
    // The sum is kept over the fetched records, so it would give away a row that was added and not
    // taken back.
    TAggregate *sum = ds.Aggregates().Add();
    sum->SetExpression("SUM(Id)");
    sum->SetActive(true);
    ds.Open();
    const QStringList before = Held(ds);
    try {
        ds.GetNextPacket();
        // Ends the test at once, unlike ADD_FAILURE above.
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Data packet row 2: 'шест' is not a valid integer value for field 'Id'");
    }
    EXPECT_EQ(Held(ds), before);   // no part of the bad packet stays
    // 1 + 2 + 3 + 4 = 10; had row 5 been kept, the sum would be 15.
    EXPECT_EQ(sum->Value().ToInt(), 10);
}

}   // namespace
}
