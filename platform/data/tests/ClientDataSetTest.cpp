/*
 * Runs client datasets against an in-memory provider and checks what the change log holds, how
 * packets are fetched, and how cursors, bookmarks and clones behave. Changes are posted to the
 * dataset first and gathered in its log, which is then read as a delta, cancelled, merged or sent
 * to the provider by ApplyUpdates. Several tests alter the provider's rows directly, so that the
 * dataset and its source disagree before an apply or a refresh. Where an operation must fail, the
 * tests also check that position, record count or log is left as it was.
 */
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClientDataSetTestUnit {

namespace {

// Builds rows numbered from 1, so Packet(3) holds (1, "Ред 1"), (2, "Ред 2") and (3, "Ред 3"). Id
// therefore equals the record number until a test reorders, inserts or deletes, and provider row
// index n holds Id n + 1.
TDataPacket Packet(int rows)
{
    TDataPacket p;
    TPacketField id{"Id", TFieldType::ftInteger};
    // Id is the only field marked as key here, and the delta test reads the flag back from the
    // variant form.
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    p.Fields = {id, TPacketField{"Name", TFieldType::ftWideString, 30}};
    for (int i = 1; i <= rows; ++i) p.Rows.append({Variant(i), Variant(QStringLiteral("Ред %1").arg(i))});
    p.AllFetched = true;
    return p;
}

// One run of operations on a freshly opened three-row dataset, with the cursor on record 1, and
// the log it must leave. The kinds are compared in delta order, so a case fixes the sequence as
// well as the number of entries.
struct LogCase {
    const char *name;
    void (*ops)(TClientDataSet &);
    int changeCount;
    QList<TChangeRecord::Kind> kinds;
};

const LogCase kLog[] = {
    {"EditMakesModified",
     [](TClientDataSet &d) {
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
     },
     1,
     {TChangeRecord::Modified}},
    {"TwoEditsOneRecord",
     [](TClientDataSet &d) {
         // The second post finds the record already logged and folds into that entry, so two edits
         // still count as one change.
         for (const char *t : {"x", "y"}) {
             d.Edit();
             d.FieldByName("Name")->SetAsString(t);
             d.Post();
         }
     },
     1,
     {TChangeRecord::Modified}},
    {"InsertThenModifyStaysInsert",
     [](TClientDataSet &d) {
         d.Append();
         d.FieldByName("Id")->SetAsInteger(9);
         d.Post();
         // The provider has not seen this record yet, so a later edit must leave the entry an
         // insert. As a modification it would refer to a row the provider doesn't have.
         d.Edit();
         d.FieldByName("Name")->SetAsString("z");
         d.Post();
     },
     1,
     {TChangeRecord::Inserted}},
    {"InsertThenDeleteLeavesNothing",
     [](TClientDataSet &d) {
         d.Append();
         d.FieldByName("Id")->SetAsInteger(9);
         d.Post();
         // Insert and delete cancel out: the provider never had Id 9, so there is nothing to tell
         // it and the count returns to 0.
         d.Delete();
     },
     0,
     {}},
    {"DeleteOfUnsavedInsertLeavesNothing",
     [](TClientDataSet &d) {
         d.Append();
         d.FieldByName("Id")->SetAsInteger(9);
         // There is no Post before this Delete, so the record is dropped while still being
         // inserted and never reaches the log.
         d.Delete();
     },
     0,
     {}},
    {"EditThenDeleteIsDelete",
     [](TClientDataSet &d) {
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
         // The Modified entry turns into a Deleted one instead of gaining a second entry, so the
         // count stays at 1.
         d.Delete();
     },
     1,
     {TChangeRecord::Deleted}},
    {"CancelledEditLogsNothing",
     [](TClientDataSet &d) {
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Cancel();
     },
     0,
     {}},
    {"OrderOfFirstChange",
     [](TClientDataSet &d) {
         // The last record is changed first on purpose. By position the edit of record 1 would
         // lead the delta, but the expected list starts with the delete, so the order is that of
         // the changes.
         d.Last();
         d.Delete();
         d.First();
         d.Edit();
         d.FieldByName("Name")->SetAsString("x");
         d.Post();
         d.Append();
         d.FieldByName("Id")->SetAsInteger(9);
         d.Post();
     },
     3,
     {TChangeRecord::Deleted, TChangeRecord::Modified, TChangeRecord::Inserted}},
};

TEST(ChangeLog, Rules)
{
    for (const LogCase &c : kLog) {
        // A new dataset and provider for each case, so no log entry carries over from the one
        // before.
        TClientDataSet ds;
        ds.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(3)));
        ds.Open();
        c.ops(ds);
        EXPECT_EQ(ds.ChangeCount(), c.changeCount) << c.name;
        const TChangePacket p = ds.DeltaPacket();
        QList<TChangeRecord::Kind> kinds;
        for (const TChangeRecord &r : p.Records) kinds.append(r.Change);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST(ChangeLog, DeltaHoldsOriginalsAndOnlyChangedNewValues)
{
    TClientDataSet ds;
    ds.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(2)));
    ds.Open();
    ds.Edit();
    // Null is a real new value here, while a field that was not touched stays Empty in NewValues.
    // Mixing up the two would either lose the clearing of a field or send Null for fields nobody
    // changed.
    ds.FieldByName("Name")->Clear();
    ds.Post();
    const TChangeRecord r = ds.DeltaPacket().Records.value(0);
    EXPECT_EQ(r.OldValues[0].ToInt(), 1);
    EXPECT_EQ(r.OldValues[1].ToString(), "Ред 1");
    EXPECT_TRUE(r.NewValues[0].IsEmpty());   // unchanged
    EXPECT_TRUE(r.NewValues[1].IsNull());    // changed to Null
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    // The variant form reads back to the same packet.
    const TChangePacket back = ChangePacketFromVariant(ds.Delta());
    ASSERT_EQ(back.Records.size(), 1);
    EXPECT_TRUE(back.Records[0].NewValues[1].IsNull());
    // The field flags travel with the delta, so whoever reads the variant form can still tell
    // which field is the key.
    EXPECT_EQ(back.Fields[0].ProviderFlags & pfInKey, pfInKey);
}

TEST(ChangeLog, CancelUpdatesRestoresEverything)
{
    TClientDataSet ds;
    ds.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(3)));
    ds.Open();
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("x");
    ds.Post();
    ds.Next();
    // The cursor is on record 2 after Next. With the edit of record 1 and the appended Id 7, all
    // three kinds of change are pending when CancelUpdates runs.
    ds.Delete();
    ds.Append();
    ds.FieldByName("Id")->SetAsInteger(7);
    ds.Post();
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName("Name")->AsString();
    // The edited name is back, the deleted record has returned to its old place between its
    // neighbours, and the insert is gone.
    EXPECT_EQ(names, (QStringList{"Ред 1", "Ред 2", "Ред 3"}));
}

// Every case surrounds the second record with two other changes, an edit of record 1 and an
// appended Id 7. RevertRecord must leave exactly those two in the log, whatever was done to the
// record between them.
TEST(ChangeLog, RevertRecordUndoesOnlyTheCurrentRecordsChange)
{
    struct TCase {
        const char *name;
        void (*current)(TClientDataSet &);   // the change of the record reverted (the second)
        QStringList names;                   // the records afterwards
    };
    const TCase cases[] = {
        {"modified",
         [](TClientDataSet &d) {
             d.Edit();
             d.FieldByName("Name")->SetAsString("y");
             d.Post();
         },
         {"x", "Ред 2", "Ред 3", "нов"}},
        {"inserted",
         [](TClientDataSet &d) {
             // Insert places Id 8 before record 2, so the new record becomes the second one.
             // Reverting it removes it altogether.
             d.Insert();
             d.FieldByName("Id")->SetAsInteger(8);
             d.Post();
         },
         {"x", "Ред 2", "Ред 3", "нов"}},
        {"unchanged", [](TClientDataSet &) {}, {"x", "Ред 2", "Ред 3", "нов"}},
    };
    for (const TCase &c : cases) {
        TClientDataSet ds;
        ds.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(3)));
        ds.Open();
        ds.Edit();
        ds.FieldByName("Name")->SetAsString("x");
        ds.Post();
        ds.Last();
        ds.Append();
        ds.FieldByName("Id")->SetAsInteger(7);
        ds.FieldByName("Name")->SetAsString("нов");
        ds.Post();
        // First and Next put the cursor on Id 2, away from both changes that have to survive.
        ds.First();
        ds.Next();
        c.current(ds);
        ds.RevertRecord();
        EXPECT_EQ(ds.ChangeCount(), 2) << c.name;
        // After an insert is reverted its record no longer exists, so the cursor must have come to
        // rest on a neighbour that has no change of its own.
        EXPECT_EQ(ds.UpdateStatus(), usUnmodified) << c.name;
        QStringList names;
        for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName("Name")->AsString();
        EXPECT_EQ(names, c.names) << c.name;
        QList<TChangeRecord::Kind> kinds;
        for (const TChangeRecord &r : ds.DeltaPacket().Records) kinds.append(r.Change);
        EXPECT_EQ(kinds, (QList<TChangeRecord::Kind>{TChangeRecord::Modified, TChangeRecord::Inserted})) << c.name;
    }
}

TEST(ChangeLog, ApplyUpdatesMergesOnlyWhenTheProviderAcceptedAll)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(3));
    // Declared before the dataset that gets its address, so it is destroyed after it.
    TMemoryRemoteServer broker;
    broker.Register("prvItems", provider);
    TClientDataSet ds;
    ds.SetRemoteServer(&broker);
    ds.SetProviderName("prvItems");
    ds.Open();
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("Ново");
    ds.Post();
    // The result is the number of refused changes. With 0 the log is merged, and the provider's
    // first row already holds the new name.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(provider->Data().Rows[0][1].ToString(), "Ново");

    // Someone else removed record 2: the provider refuses, the log stays.
    provider->Data().Rows.removeAt(1);
    ds.Next();
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("Б");
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(ds.LastApplyResult().Errors.size(), 1);
}

// Three changes are logged in the order insert, edit, delete, and the edit in the middle is the
// one refused. The delete logged after it must still be applied, and both accepted changes must
// leave the log.
TEST(ChangeLog, ApplyUpdatesThatKeptSomeRecordsLeavesOnlyTheRefusedOnesLogged)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(4));
    TClientDataSet ds;
    ds.SetProvider(provider);
    ds.Open();
    ds.Append();
    ds.FieldByName("Id")->SetAsInteger(10);
    ds.FieldByName("Name")->SetAsString("Нов");
    ds.Post();
    ASSERT_TRUE(ds.Locate("Id", 2));
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("Б");
    ds.Post();
    ASSERT_TRUE(ds.Locate("Id", 4));
    ds.Delete();
    const auto row2 = provider->Data().Rows.takeAt(1);   // someone else removed record 2

    EXPECT_EQ(ds.ApplyUpdates(-1), 1);   // the insert and the delete are kept by the provider
    // Four rows, less the one taken away, plus the insert of Id 10, less the deleted Id 4, makes
    // 3.
    EXPECT_EQ(provider->Data().Rows.size(), 3);
    EXPECT_EQ(ds.ChangeCount(), 1);
    const TChangePacket left = ds.DeltaPacket();
    ASSERT_EQ(left.Records.size(), 1);
    EXPECT_EQ(left.Records[0].Change, TChangeRecord::Modified);
    // The remaining entry still carries the original key, which the second try needs to find the
    // row.
    EXPECT_EQ(left.Records[0].OldValues[0].ToInt(), 2);
    EXPECT_EQ(ds.RecordCount(), 4);   // 1, 2, 3, 10

    provider->Data().Rows.insert(1, row2);   // record 2 is back: the second try sends only the refused change
    EXPECT_EQ(ds.ApplyUpdates(-1), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
    QStringList rows;
    for (const auto &r : provider->Data().Rows) rows << r[0].ToString() + "=" + r[1].ToString();
    // Id 10 appears once and Id 4 stays away, so the second apply did not repeat the changes
    // accepted the first time.
    EXPECT_EQ(rows, (QStringList{"1=Ред 1", "2=Б", "3=Ред 3", "10=Нов"}));
}

TEST(ChangeLog, DataCarriesTheLogToAnotherDataSet)
{
    TClientDataSet a;
    a.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(3)));
    a.Open();
    a.Edit();
    a.FieldByName("Name")->SetAsString("промяна");
    a.Post();
    a.Last();
    a.Delete();
    TClientDataSet b;
    // This dataset has no provider, so records, fields and log all come from the variant.
    b.SetData(a.Data());
    EXPECT_TRUE(b.Active());
    EXPECT_EQ(b.RecordCount(), 2);
    EXPECT_EQ(b.ChangeCount(), 2);
    // The original value comes out of the carried log, since the record itself already holds the
    // edited name.
    EXPECT_EQ(b.FieldByName("Name")->OldValue().ToString(), "Ред 1");
    b.CancelUpdates();
    // The deleted record comes back, which is possible only because the log brought its contents
    // along: 2 visible records become 3.
    EXPECT_EQ(b.RecordCount(), 3);
    EXPECT_THROW(b.SetData(Variant("junk")), EDatabaseError);
    EXPECT_TRUE(b.Active());   // bad data changes nothing
    EXPECT_EQ(b.RecordCount(), 3);
}

TEST(Fetching, PacketsOnDemandAndFetchAll)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(10));
    TIncClientDataSet ds;
    ds.SetProvider(provider);
    ds.SetPacketSize(4);
    ds.SetPacketFields("Id");
    int before = 0, after = 0;
    ds.BeforeGetRecords = TRemoteEvent([&](TObject *, Variant &) { ++before; });
    ds.AfterGetRecords = TRemoteEvent([&](TObject *, Variant &) { ++after; });
    ds.Open();
    EXPECT_EQ(provider->LastPacketFields(), QStringList{"Id"});
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_FALSE(ds.AllFetched());
    // From record 1 this asks for record 5 while only 4 are loaded. One more packet is enough,
    // giving 8 records rather than all 10.
    ds.MoveBy(4);   // past the packet: the next one arrives
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_EQ(ds.FieldByName("Id")->AsInteger(), 5);
    ds.SetPacketRecords(0);   // 0 stops fetching
    // With fetching stopped the move ends at the last loaded record and sets Eof, although the
    // provider still has two rows.
    ds.MoveBy(10);
    EXPECT_EQ(ds.RecordCount(), 8);
    EXPECT_TRUE(ds.Eof());
    // An explicit call fetches even while automatic fetching is stopped. It returns the number of
    // rows that came, 10 - 8 = 2.
    EXPECT_EQ(ds.GetNextPacket(), 2);
    EXPECT_TRUE(ds.AllFetched());
    // The three requests are the open, the scroll past record 4 and the explicit call. The move
    // made with fetching stopped raised neither event.
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    ds.Close();
    ds.ResetIncrementalFetch();
    ds.SetPacketRecords(4);
    ds.Open();
    ds.Last();   // fetches the rest
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_TRUE(ds.AllFetched());
}

TEST(Fetching, RefreshKeepsThePositionFetchingPacketsUpToIt)
{
    // Record 7 falls differently for each size. With packets of 3 it takes three packets, 9 rows,
    // to reach it, with 7 it is the very last row loaded, and with 20 or -1 everything is there
    // from the start.
    for (int packet : {-1, 3, 4, 7, 20}) {
        SCOPED_TRACE(packet);
        auto provider = std::make_shared<TMemoryDataProvider>(Packet(10));
        TClientDataSet ds;
        ds.SetProvider(provider);
        ds.SetPacketRecords(packet);
        ds.Open();
        ds.MoveBy(6);
        ASSERT_EQ(ds.FieldByName("Id")->AsInteger(), 7);
        const int fetched = ds.RecordCount();
        // Changed only on the provider's side, so the new text can appear in the dataset only if
        // Refresh really reads the rows again.
        provider->Data().Rows[6][1] = Variant(QStringLiteral("променен"));
        ds.Refresh();
        EXPECT_EQ(ds.RecNo(), 7);
        EXPECT_EQ(ds.FieldByName("Name")->AsString(), "променен");
        EXPECT_EQ(ds.RecordCount(), fetched);   // no more than scrolling there had fetched
        EXPECT_FALSE(ds.Eof());
    }
}

// Packets arriving in an indexed, filtered dataset take their places as if all rows had come at once: same order
// (ties in arrival order), same aggregates, and the cursor stays on its record.
TEST(Fetching, PacketsMergeIntoIndexFilterAndAggregates)
{
    TDataPacket data;
    data.Fields = {TPacketField{"Id", TFieldType::ftInteger}, TPacketField{"Group", TFieldType::ftInteger},
                   TPacketField{"Amount", TFieldType::ftFloat}};
    // The formulas scatter the values so that arrival order differs from index order and the
    // filter has work to do. Row 1 gets group 2 and amount 13.25, row 2 gets group 4 and amount
    // 1.25, which the filter drops. Two hundred rows in seven groups give many ties.
    for (int i = 1; i <= 200; ++i)
        data.Rows.append({Variant(i), Variant((i * 37) % 7), Variant(double((i * 53) % 101) / 4)});
    data.AllFetched = true;
    // Index, filter and aggregates are set before the open, so they apply to every packet
    // including the first. The same setup serves both datasets, leaving the packet size as the
    // only difference.
    auto open = [&](int packet, TClientDataSet &ds) {
        ds.SetProvider(std::make_shared<TMemoryDataProvider>(data));
        ds.SetPacketRecords(packet);
        ds.SetIndexFieldNames("Group");
        ds.SetFilter("Amount > 5");
        ds.SetFiltered(true);
        ds.SetAggregatesActive(true);
        for (const char *e : {"SUM(Amount)", "MAX(Id)", "COUNT(*)"}) {
            TAggregate *a = ds.Aggregates().Add();
            a->SetAggregateName(QString::fromLatin1(e));
            a->SetExpression(QString::fromLatin1(e));
            a->SetActive(true);
        }
        ds.Open();
    };
    TClientDataSet all, packets;
    open(-1, all);
    open(16, packets);
    packets.MoveBy(3);
    const int current = packets.FieldByName("Id")->AsInteger();
    // Reading the sum now makes it exist before the remaining packets arrive, so each of them has
    // to be added to it. The other two aggregates are first read after the last packet.
    packets.Aggregates()[0]->Value();   // maintained from here on
    // Runs until a request brings no more rows.
    while (packets.GetNextPacket() > 0) {}
    EXPECT_EQ(packets.FieldByName("Id")->AsInteger(), current);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VarToStr(packets.Aggregates()[i]->Value()), VarToStr(all.Aggregates()[i]->Value()));
    QList<int> a, b;
    for (all.First(); !all.Eof(); all.Next()) a << all.FieldByName("Id")->AsInteger();
    for (packets.First(); !packets.Eof(); packets.Next()) b << packets.FieldByName("Id")->AsInteger();
    // Ids are compared rather than groups, so that a wrong order among rows of the same group
    // shows up too.
    EXPECT_EQ(b, a);
    // Guards against an empty success: two datasets that lost all their rows would also compare
    // equal.
    EXPECT_GT(a.size(), 100);
}

TEST(Fetching, LocateFetchesTheRestWhenNotFound)
{
    TClientDataSet ds;
    ds.SetProvider(std::make_shared<TMemoryDataProvider>(Packet(10)));
    ds.SetPacketRecords(3);
    ds.Open();
    // Only Ids 1 to 3 are loaded at this point, so the search has to go on fetching before it can
    // answer.
    EXPECT_TRUE(ds.Locate("Id", 9));
    EXPECT_EQ(ds.RecNo(), 9);
}

// Two good rows come before a bad one, so the failure strikes when part of the packet may already
// be stored. The open must then undo everything, including the fields built from the packet.
TEST(Fetching, BadPacketRowsLeaveNothingBehind)
{
    TDataPacket p = Packet(2);
    p.Rows.append({Variant("not a number"), Variant("x")});
    TClientDataSet ds;
    ds.SetProvider(std::make_shared<TMemoryDataProvider>(p));
    try {
        ds.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("field 'Id'"));
    }
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Fields().isEmpty());
}

TEST(Fetching, MissingProviderIsAClearError)
{
    TClientDataSet ds;
    EXPECT_THROW(ds.Open(), EDatabaseError);
    TMemoryRemoteServer broker;
    ds.SetRemoteServer(&broker);
    ds.SetProviderName("none");
    // A server is set this time, but no provider is registered under that name. The dataset must
    // stay closed here as well.
    EXPECT_THROW(ds.Open(), Exception);
    EXPECT_FALSE(ds.Active());
}

TEST(Bookmarks, SurviveReorderingAndFailClearlyForDeletedRecords)
{
    auto ds = MakeDataSet(5);
    ds->Locate("Id", 3);
    const TBookmark b = ds->GetBookmark();
    ds->SetIndexFieldNames("Price");
    ds->First();
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 3);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(b));
    // Taken after the delete, which moved the cursor itself, so the later comparison measures the
    // failed jump alone.
    const int recNo = ds->RecNo();
    try {
        ds->GotoBookmark(b);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("deleted"));
    }
    EXPECT_EQ(ds->RecNo(), recNo);
    EXPECT_EQ(ds->ChangeCount(), 1);
}

// A record's storage place is reused after it is gone for good (no change log, unsaved insert deleted, log merged,
// data refreshed): a bookmark of the old record must not lead to the record stored there now.
struct GoneCase {
    const char *name;
    // Called with the cursor on Id 3, the third record. It must make that record vanish without
    // leaving a log entry that still keeps it.
    void (*removeThird)(TClientDataSet &ds, TMemoryDataProvider &provider);
};

const GoneCase kGone[] = {
    {"DeletedWithoutLog",
     [](TClientDataSet &d, TMemoryDataProvider &) {
         d.SetLogChanges(false);
         d.Delete();
     }},
    {"DeletedThenMerged",
     [](TClientDataSet &d, TMemoryDataProvider &) {
         d.Delete();
         // Until the merge the log still holds the deleted record. Merging drops the entry, and
         // only then is the place free.
         d.MergeChangeLog();
     }},
    {"DeletedThenApplied",
     [](TClientDataSet &d, TMemoryDataProvider &) {
         d.Delete();
         EXPECT_EQ(d.ApplyUpdates(0), 0);
     }},
    {"GoneAfterRefresh",
     [](TClientDataSet &d, TMemoryDataProvider &p) {
         // Index 2 is Id 3. The dataset deletes nothing itself here and learns of the loss by
         // refreshing.
         p.Data().Rows.removeAt(2);
         d.Refresh();
     }},
};

class BookmarkOfGoneRecord : public ::testing::TestWithParam<GoneCase> {};

// A bookmark has to identify the record and not merely the place where it is stored. Otherwise the
// jump would succeed and land silently on Id 70 or 71.
TEST_P(BookmarkOfGoneRecord, IsInvalidAfterItsPlaceIsReused)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(5));
    TClientDataSet ds;
    ds.SetProvider(provider);
    ds.Open();
    ASSERT_TRUE(ds.Locate("Id", 3));
    const TBookmark b = ds.GetBookmark();
    GetParam().removeThird(ds, *provider);
    for (int id : {70, 71}) {   // new records take the freed places
        ds.Append();
        ds.FieldByName("Id")->SetAsInteger(id);
        ds.Post();
    }
    ds.First();
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), EDatabaseError);
    EXPECT_EQ(ds.RecNo(), 1);   // the failed jump leaves the cursor alone
    const TBookmark here = ds.GetBookmark();
    ds.Last();
    ds.GotoBookmark(here);   // live bookmarks keep working
    EXPECT_EQ(ds.RecNo(), 1);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Bookmarks, BookmarkOfGoneRecord, ::testing::ValuesIn(kGone),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Bookmarks, UnsavedInsertDeletedThenAnotherInsert)
{
    auto ds = MakeDataSet(2);
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(10);
    ds->Post();
    const TBookmark b = ds->GetBookmark();
    ds->Delete();   // an unsaved insert leaves nothing behind, its place is free
    ds->Append();
    ds->FieldByName("Id")->SetAsInteger(11);
    ds->Post();
    EXPECT_FALSE(ds->BookmarkValid(b));
    EXPECT_THROW(ds->GotoBookmark(b), EDatabaseError);
}

TEST(CloneCursor, EditOfARecordTheOriginalRefreshedAwayFailsToPost)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(3));
    TClientDataSet ds;
    ds.SetProvider(provider);
    ds.Open();
    TClientDataSet clone;
    clone.CloneCursor(&ds, false);
    clone.Last();
    clone.Edit();
    clone.FieldByName("Name")->SetAsString("чужд");
    provider->Data().Rows.removeAt(2);
    // One row goes and another comes, so the row count stays at 3 and gives no hint that the
    // record being edited has been replaced.
    provider->Data().Rows.append({Variant(8), Variant(QStringLiteral("Ред 8"))});
    ds.Refresh();   // the clone's record is gone; its place may hold record 8 now
    // If this post went through, the text typed for record 3 could end up in record 8. The names
    // read below show that it did not.
    EXPECT_THROW(clone.Post(), EDatabaseError);
    clone.Cancel();
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName("Name")->AsString();
    EXPECT_EQ(names, (QStringList{"Ред 1", "Ред 2", "Ред 8"}));
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(Fetching, RefreshSendsThePacketFieldsOfTheOpen)
{
    auto provider = std::make_shared<TMemoryDataProvider>(Packet(3));
    TIncClientDataSet ds;
    ds.SetProvider(provider);
    ds.SetPacketFields("Id, Name");
    ds.Open();
    TField *name = ds.FieldByName("Name");
    ds.Refresh();
    // The open and the refresh each count as one open at the provider, so the field list checked
    // next is the one the refresh sent.
    EXPECT_EQ(provider->OpenCount(), 2);
    EXPECT_EQ(provider->LastPacketFields(), (QStringList{"Id", "Name"}));
    // Code that holds a field pointer across a refresh depends on this.
    EXPECT_EQ(ds.FieldByName("Name"), name);   // same layout: the fields stay
}

TEST(Navigation, EofBofAndRecNo)
{
    auto ds = MakeDataSet(3);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) ++n;
    EXPECT_EQ(n, 3);
    // Running into Eof leaves the cursor on the last record, not behind it.
    EXPECT_EQ(ds->RecNo(), 3);
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    // The result is the distance really moved. Prior had gone to record 2, so only one of the five
    // steps back is possible.
    EXPECT_EQ(ds->MoveBy(-5), -1);
    EXPECT_TRUE(ds->Bof());
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    auto empty = MakeDataSet(0);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Eof() && empty->Bof());
    EXPECT_EQ(empty->RecNo(), -1);
}

TEST(Navigation, InsertGoesBeforeTheCurrentRecord)
{
    auto ds = MakeDataSet(3);
    ds->SetRecNo(2);
    ds->Insert();
    ds->FieldByName("Id")->SetAsInteger(10);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    QList<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids << ds->FieldByName("Id")->AsInteger();
    // The new record took number 2 and pushed the old record 2 to third place.
    EXPECT_EQ(ids, (QList<int>{1, 10, 2, 3}));
}

TEST(Locate, ExactCaseSensitiveUnlessOptionsSay)
{
    auto ds = MakeDataSet(3);
    struct Row {
        const char *value;
        TLocateOptions options;
        int expectId;   // 0: not found
    };
    const Row rows[] = {{"Име 2", 0, 2}, {"име 2", 0, 0},          {"име 2", loCaseInsensitive, 2},
                        {"Име", 0, 0},   {"Име", loPartialKey, 1}, {"ИМЕ 3", loCaseInsensitive | loPartialKey, 3}};
    // The same table runs with and without an index on the searched field, since the index must
    // not change the answer, least of all for case and partial matches.
    for (bool indexed : {false, true}) {
        ds->SetIndexFieldNames(indexed ? "Name" : "");
        for (const Row &r : rows) {
            // Starting from record 1 each time makes the check after a failed search meaningful:
            // the cursor must still be there.
            ds->First();
            const bool found = ds->Locate("Name", QString::fromUtf8(r.value), r.options);
            EXPECT_EQ(found, r.expectId != 0) << r.value << " indexed=" << indexed;
            if (found)
                EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), r.expectId) << r.value;
            else
                EXPECT_EQ(ds->RecNo(), 1);
        }
    }
    EXPECT_TRUE(ds->Locate("Id;Name", VarArrayOf({Variant(3), Variant("Име 3")})));
    // Two key fields need an array of two values. A single value is an error, not a search that
    // finds nothing, and so is text that can't become an integer key.
    EXPECT_THROW(ds->Locate("Id;Name", Variant(3)), EDatabaseError);
    EXPECT_THROW(ds->Locate("Id", Variant("x")), EDatabaseError);
    EXPECT_EQ(ds->Lookup("Id", 2, "Name").ToString(), "Име 2");
    EXPECT_TRUE(ds->Lookup("Id", 99, "Name").IsNull());
}

TEST(KeySearch, SetKeyGotoKeyAndFindKey)
{
    auto ds = MakeDataSet(4);
    EXPECT_THROW(ds->SetKey(), EDatabaseError);   // no index
    ds->SetIndexFieldNames("Id");
    ds->SetKey();
    EXPECT_EQ(ds->State(), dsSetKey);
    // In the dsSetKey state this writes the search key and not the record. GotoKey then looks the
    // key up and returns to browsing.
    ds->FieldByName("Id")->SetAsInteger(3);
    EXPECT_TRUE(ds->GotoKey());
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Име 3");
    EXPECT_FALSE(ds->FindKey({Variant(42)}));
    // A key that isn't found leaves the cursor where the previous search put it.
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_TRUE(ds->FindKey({Variant(1)}));
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST(CloneCursor, SharesRecordsWithItsOwnPositionAndFilter)
{
    auto ds = MakeDataSet(4);
    ds->Locate("Id", 2);
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), false, false);
    EXPECT_EQ(clone.FieldByName("Id")->AsInteger(), 2);
    clone.SetFilter("Id > 2");
    clone.SetFiltered(true);
    // The filter hides Ids 1 and 2 from the clone only, while the original goes on seeing all four
    // records.
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(ds->RecordCount(), 4);
    clone.Edit();
    clone.FieldByName("Name")->SetAsString("от клонинга");
    clone.Post();
    ds->Locate("Id", 3);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "от клонинга");
    // The clone's post is counted by the original, so both cursors work on one log.
    EXPECT_EQ(ds->ChangeCount(), 1);
    // A bookmark of one cursor is good in the other.
    clone.GotoBookmark(ds->GetBookmark());
    EXPECT_EQ(clone.FieldByName("Id")->AsInteger(), 3);
    ds->Delete();
    // The original deleted Id 3, which leaves the clone only Id 4 behind its filter.
    EXPECT_EQ(clone.RecordCount(), 1);
    TClientDataSet reset;
    reset.CloneCursor(&clone, true);
    EXPECT_FALSE(reset.Filtered());
    // This clone starts without the filter of its source and sees Ids 1, 2 and 4, placed on the
    // first.
    EXPECT_EQ(reset.RecordCount(), 3);
    EXPECT_EQ(reset.RecNo(), 1);
}

// An edit posts the record as the edit saw it: a change another cursor posted to the same record meanwhile is
// written over, in the fields the edit left alone too; an edit nothing else interrupted keeps the fields it did not
// write.
TEST(CloneCursor, AnEditPostsTheRecordAsItSawItOverAnotherCursorsPost)
{
    auto ds = MakeDataSet(3);
    ds->Locate("Id", 2);
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), false, false);
    ASSERT_EQ(clone.FieldByName("Id")->AsInteger(), 2);

    // This edit begins before the clone's and is posted after it. The order matters, because the
    // record as seen here predates the clone's changes.
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(7.25);
    clone.Edit();
    clone.FieldByName("Name")->SetAsString("от клонинга");
    clone.FieldByName("Made")->SetAsFloat(45000.5);
    clone.Post();
    // The edit still reads what it began with.
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Име 2");
    EXPECT_TRUE(ds->FieldByName("Made")->IsNull());
    ds->Post();
    // The clone's name and date are gone although this edit wrote only the price, since the post
    // puts back all the fields it began with.
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Име 2");
    EXPECT_TRUE(ds->FieldByName("Made")->IsNull());
    EXPECT_EQ(ds->FieldByName("Price")->AsFloat(), 7.25);
    clone.Locate("Id", 2);
    EXPECT_EQ(clone.FieldByName("Name")->AsString(), "Име 2");
    EXPECT_TRUE(clone.FieldByName("Made")->IsNull());

    // Without another change in between, the fields the edit did not write stay as they are.
    ds->Edit();
    ds->FieldByName("Made")->SetAsFloat(45001);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Име 2");
    EXPECT_EQ(ds->FieldByName("Price")->AsFloat(), 7.25);
    EXPECT_EQ(ds->FieldByName("Made")->AsFloat(), 45001);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    // The change log keeps the record as it was before both edits.
    EXPECT_EQ(ds->ChangeCount(), 1);
    // The price before both edits, not the 7.25 left by the first. The second post joined the
    // existing entry and kept its originals.
    EXPECT_EQ(ds->FieldByName("Price")->OldValue().ToDouble(), 3.0);
    EXPECT_TRUE(ds->FieldByName("Made")->OldValue().IsNull());
}

TEST(ReadOnly, DataSetRefusesChanges)
{
    auto ds = MakeDataSet(2);
    ds->SetReadOnly(true);
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    EXPECT_THROW(ds->Append(), EDatabaseError);
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    // The refusal comes before any state change, so no half-started edit has to be cancelled.
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 2);
}

}   // namespace
}
