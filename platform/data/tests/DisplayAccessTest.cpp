// Display access: reading rows other than the current one without moving the cursor.
#include "DataTestUtil.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DisplayAccessTestUnit {

namespace {

// Id, Code (text), Price (float): the codes are out of Id order so an index on Code reorders the rows.
std::unique_ptr<TClientDataSet> MakeCodes()
{
    // Sorted by Code the Ids read 4, 2, 6, 1, 5, 3, so a test that ignored the index would not
    // pass by accident.
    static const struct {
        int id;
        const char *code;
    } rows[] = {{1, "D"}, {2, "B"}, {3, "F"}, {4, "A"}, {5, "E"}, {6, "C"}};
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName("cdsCodes");
    ds->AddFieldDef("Id", TFieldType::ftInteger);
    ds->AddFieldDef("Code", TFieldType::ftWideString, 10);
    ds->AddFieldDef("Price", TFieldType::ftFloat);
    ds->CreateDataSet();
    for (const auto &r : rows) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(r.id);
        ds->FieldByName("Code")->SetAsString(QString::fromLatin1(r.code));
        ds->FieldByName("Price")->SetAsFloat(r.id * 1.5);
        ds->Post();
    }
    // Makes the six rows count as unmodified, which the update status test relies on.
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

// Counts everything a move of the cursor would fire.
struct MoveWatch {
    // Any scroll event or source notification raises the same counter, so a single comparison with
    // 0 proves that nothing fired.
    explicit MoveWatch(TClientDataSet *ds) : src(ds)
    {
        ds->BeforeScroll = TDataSetNotifyEvent([this](TDataSet *) { ++events; });
        ds->AfterScroll = TDataSetNotifyEvent([this](TDataSet *) { ++events; });
        src.OnDataChange = TDataChangeEvent([this](TObject *, TField *) { ++events; });
        src.OnStateChange = TNotifyEvent([this](TObject *) { ++events; });
    }
    TDataSource src;
    int events = 0;
};

// An empty filter or index stands for none; with both empty the rows come in the order they were
// added.
struct ViewCase {
    const char *name;
    const char *filter;
    const char *index;
    QList<int> ids;   // expected Id per row
};

class DisplayView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(DisplayView, RowsFollowFilterAndIndexWithoutMovingTheCursor)
{
    const ViewCase &c = GetParam();
    auto ds = MakeCodes();
    ds->SetIndexFieldNames(QString::fromLatin1(c.index));
    if (*c.filter) {
        ds->SetFilter(QString::fromLatin1(c.filter));
        ds->SetFiltered(true);
    }
    // Puts the cursor on the second row of the view, away from the edge, so that a read which
    // moved it would be noticed.
    ds->First();
    ds->Next();
    const int recNo = ds->RecNo();
    const int currentId = ds->FieldByName("Id")->AsInteger();
    TField *code = ds->FieldByName("Code");
    TField *price = ds->FieldByName("Price");
    price->SetDisplayFormat("0.00");
    // The handler reads another field of the row being shown.
    code->OnGetText = TFieldGetTextEvent([](TField *f, QString &text, bool) {
        text = f->AsString() + "-" + f->DataSet()->FieldByName("Id")->AsString();
    });
    MoveWatch watch(ds.get());

    ASSERT_EQ(ds->DisplayRecordCount(), c.ids.size());
    // Display rows count from 0 and RecNo from 1: record 2 is row 1.
    EXPECT_EQ(ds->DisplayCurrentRow(), recNo - 1);
    for (int row = 0; row < c.ids.size(); ++row) {
        const int id = c.ids[row];
        // DisplayValue takes the field's index, while DisplayText takes the field itself.
        EXPECT_EQ(ds->DisplayValue(row, ds->FieldByName("Id")->Index()).ToInt(), id) << row;
        const QString text = ds->DisplayText(row, code);
        EXPECT_TRUE(text.endsWith(QStringLiteral("-%1").arg(id))) << text.toStdString();
        // Id 3 has the price 4.5, formatted by the same mask on both sides.
        EXPECT_EQ(ds->DisplayText(row, price), FormatFloat("0.00", id * 1.5));
        // Read before Locate moves the cursor to the same record, so the two bookmarks are
        // obtained in different ways. SetRecNo then returns the cursor, and the next row is again
        // read from elsewhere.
        const TBookmark shown = ds->DisplayBookmark(row);
        ASSERT_TRUE(ds->Locate("Id", id));
        EXPECT_EQ(shown, ds->GetBookmark()) << row;
        ds->SetRecNo(recNo);
    }
    // The Locate and SetRecNo calls above fired events of their own. Counting starts again here so
    // that the next loop measures display reads alone.
    watch.events = 0;
    for (int row = 0; row < c.ids.size(); ++row) ds->DisplayText(row, code);
    EXPECT_EQ(watch.events, 0);
    EXPECT_EQ(ds->RecNo(), recNo);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), currentId);   // reads after the display go to the cursor again
    // Rows run from 0 to count - 1, so the count itself is already out of range. Negative rows and
    // a field index equal to FieldCount are refused too.
    EXPECT_THROW(ds->DisplayText(int(c.ids.size()), code), EDatabaseError);
    EXPECT_THROW(ds->DisplayValue(-1, 0), EDatabaseError);
    EXPECT_THROW(ds->DisplayValue(0, ds->FieldCount()), EDatabaseError);
}

// The filter "Id > 2" leaves Ids 3, 4, 5 and 6, which the index on Code turns into 4, 6, 5, 3 (A,
// C, E, F).
INSTANTIATE_TEST_SUITE_P(Views, DisplayView,
                         ::testing::Values(ViewCase{"Natural", "", "", {1, 2, 3, 4, 5, 6}},
                                           ViewCase{"ByCode", "", "Code", {4, 2, 6, 1, 5, 3}},
                                           ViewCase{"FilteredByCode", "Id > 2", "Code", {4, 6, 5, 3}},
                                           ViewCase{"Filtered", "Code <> 'A'", "", {1, 2, 3, 5, 6}}),
                         [](const ::testing::TestParamInfo<ViewCase> &i) { return std::string(i.param.name); });

TEST(DisplayAccess, EditedRowShowsPendingValuesAndOtherRowsTheStoredOnes)
{
    auto ds = MakeCodes();
    // Record 3 is display row 2, stored with the code F.
    ds->SetRecNo(3);
    ds->Edit();
    ds->FieldByName("Code")->SetAsString("Z");
    TField *code = ds->FieldByName("Code");
    EXPECT_EQ(ds->DisplayCurrentRow(), 2);
    EXPECT_EQ(ds->DisplayText(2, code), "Z");
    EXPECT_EQ(ds->DisplayText(1, code), "B");
    // Editing does not change the record's identity, so its bookmark can be read while the edit is
    // pending.
    EXPECT_EQ(ds->DisplayBookmark(2), ds->GetBookmark());
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(code->AsString(), "Z");   // the edit buffer is still what the fields read
    ds->Post();
    EXPECT_EQ(ds->DisplayText(2, code), "Z");
}

TEST(DisplayAccess, RecordBeingInsertedIsARowAtItsPlace)
{
    // Insert takes the place of the current record: at record 3 the new row is 2, at record 1 it
    // is 0. Append goes after the six existing rows, to row 6, wherever the cursor was.
    struct Case {
        bool append;
        int at;    // RecNo before the insert
        int row;   // row of the new record
    } cases[] = {{false, 3, 2}, {false, 1, 0}, {true, 3, 6}};
    for (const Case &c : cases) {
        auto ds = MakeCodes();
        ds->SetRecNo(c.at);
        c.append ? ds->Append() : ds->Insert();
        ds->FieldByName("Code")->SetAsString("NEW");
        TField *code = ds->FieldByName("Code");
        ASSERT_EQ(ds->DisplayRecordCount(), 7);
        ASSERT_EQ(ds->DisplayCurrentRow(), c.row);
        QStringList shown;
        for (int row = 0; row < 7; ++row) shown << ds->DisplayText(row, code);
        QStringList expected{"D", "B", "F", "A", "E", "C"};
        // For row 2 the expected view is D, B, NEW, F, A, E, C: the rows below move down by one.
        expected.insert(c.row, "NEW");
        EXPECT_EQ(shown, expected) << c.row;
        // A record that has not been posted has no bookmark yet.
        EXPECT_TRUE(ds->DisplayBookmark(c.row).IsEmpty());
        ds->Cancel();
        EXPECT_EQ(ds->DisplayRecordCount(), 6);
    }
}

TEST(DisplayAccess, ClosedDataSetHasNoRows)
{
    auto ds = MakeCodes();
    TField *code = ds->FieldByName("Code");
    EXPECT_THROW(ds->DisplayText(0, nullptr), EDatabaseError);
    // A field with the same name from another dataset is refused, so the field must belong to the
    // dataset being shown.
    auto other = MakeCodes();
    EXPECT_THROW(ds->DisplayText(0, other->FieldByName("Code")), EDatabaseError);
    (void)code;
    ds->Close();
    // Closing gives a count of 0 and a current row of -1, so a loop over the rows does nothing,
    // but a direct read still throws.
    EXPECT_EQ(ds->DisplayRecordCount(), 0);
    EXPECT_EQ(ds->DisplayCurrentRow(), -1);
    EXPECT_THROW(ds->DisplayValue(0, 0), EDatabaseError);
}

TEST(DisplayAccess, OldValueOfARowIsItsValueBeforeTheLoggedChange)
{
    auto ds = MakeCodes();
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("Code")->SetAsString("X");
    ds->Post();
    // Moves the cursor to record 1, so the values read below can only come from the scope's row.
    ds->First();
    TField *code = ds->FieldByName("Code");
    // While the scope lives, field reads go to row 1, the record changed from B to X. Fields need
    // no special call for it, and OldValue follows the same row.
    TDataSet::TDisplayRowScope scope(ds.get(), 1);
    EXPECT_EQ(code->AsString(), "X");
    EXPECT_EQ(code->OldValue().ToString(), "B");
}

TEST(DisplayAccess, UpdateStatusOfARowIsItsOwn)
{
    auto ds = MakeCodes();
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("Code")->SetAsString("X");
    ds->Post();
    ds->Append();
    ds->FieldByName("Code")->SetAsString("N");
    ds->Post();
    ds->First();   // current row unmodified; a grid colours other rows by their own status
    const int n = ds->DisplayRecordCount();
    QList<TUpdateStatus> seen;
    for (int row = 0; row < n; ++row) {
        // Created anew for each row and ended with the iteration, so only one row is redirected at
        // a time.
        TDataSet::TDisplayRowScope scope(ds.get(), row);
        seen << ds->UpdateStatus();
    }
    ASSERT_EQ(n, 7);
    EXPECT_EQ(seen,
              (QList<TUpdateStatus>{usUnmodified, usModified, usUnmodified, usUnmodified, usUnmodified, usUnmodified,
                                    usInserted}));
    // With the scopes gone, the status is that of the cursor's record again.
    EXPECT_EQ(ds->UpdateStatus(), usUnmodified);
    // The new record takes row 0 and pushes the others down, so the modified record moves from row
    // 1 to row 2, where the last check looks for it.
    ds->Insert();   // the row of the record being inserted answers for the insert
    {
        TDataSet::TDisplayRowScope scope(ds.get(), ds->DisplayCurrentRow());
        EXPECT_EQ(ds->UpdateStatus(), usInserted);
    }
    TDataSet::TDisplayRowScope scope(ds.get(), 2);
    EXPECT_EQ(ds->UpdateStatus(), usModified);
}

}   // namespace
}
