// The event order of the dataset layer: each case is (starting state, operation, expected trace).
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataSetEventsTestUnit {

namespace {

using Setup = void (*)(TClientDataSet &);
using Operation = void (*)(TClientDataSet &);

// The setup brings a fresh dataset into the starting state, then the trace is cleared and only the
// events of the operation are compared. A suffix in an expected entry names the new state or the
// field concerned.
struct EventCase {
    const char *name;
    Setup setup;
    Operation op;
    QStringList expected;
    TDataSetState endState;
};

// Leaves the dataset as it was created, on its first record. The case that calls Prior at the
// beginning depends on that.
void Browse(TClientDataSet &) {}
// A pending edit with a change in it. Moving away or inserting posts such an edit, while Close
// drops it.
void EditModified(TClientDataSet &ds)
{
    ds.Edit();
    ds.FieldByName("Name")->SetAsString("Нов");
}
// An edit in which nothing was assigned. Moving away cancels it instead of posting, so the two
// setups give different traces for the same Next.
void EditUnmodified(TClientDataSet &ds)
{
    ds.Edit();
}
void InsertModified(TClientDataSet &ds)
{
    ds.Insert();
    // Id is a required field, so without this value the cases that post the insert would fail.
    ds.FieldByName("Id")->SetAsInteger(10);
}
void InsertUnmodified(TClientDataSet &ds)
{
    ds.Insert();
}
// On the last record but not yet past it. A further Next can't move, so it raises BeforeScroll and
// nothing after it.
void AtLast(TClientDataSet &ds)
{
    ds.Last();
}
void Emptied(TClientDataSet &ds)
{
    ds.EmptyDataSet();
}

// Sources hear of the new state and data between the Before and After events, so an After handler
// runs when they are already up to date. These lists must stay above the case table, whose
// initializer joins them.
const QStringList kPost = {"BeforePost", "State:Browse", "DataChange", "AfterPost"};
const QStringList kCancel = {"BeforeCancel", "State:Browse", "DataChange", "AfterCancel"};
// An insert also moves the cursor to the new record, so the scroll events are woven into the
// insert events.
const QStringList kInsert = {"BeforeInsert", "BeforeScroll", "State:Insert",
                             "DataChange",   "AfterInsert",  "AfterScroll"};
const QStringList kScroll = {"BeforeScroll", "DataChange", "AfterScroll"};

// Where an operation has to finish a pending edit first, the expected trace is a sum such as kPost
// + kScroll: the post completes, AfterPost included, before the move begins.
const EventCase kCases[] = {
    {"InsertFromBrowse", Browse, [](TClientDataSet &ds) { ds.Insert(); }, kInsert, dsInsert},
    {"AppendFromBrowse", Browse, [](TClientDataSet &ds) { ds.Append(); }, kInsert, dsInsert},
    {"InsertPostsPendingEdit", EditModified, [](TClientDataSet &ds) { ds.Insert(); }, kPost + kInsert, dsInsert},
    {"AppendCancelsUnchangedInsert", InsertUnmodified, [](TClientDataSet &ds) { ds.Append(); }, kCancel + kInsert,
     dsInsert},
    {"EditFromBrowse",
     Browse,
     [](TClientDataSet &ds) { ds.Edit(); },
     {"BeforeEdit", "State:Edit", "DataChange", "AfterEdit"},
     dsEdit},
    {"EditWhileEditingDoesNothing", EditModified, [](TClientDataSet &ds) { ds.Edit(); }, {}, dsEdit},
    {"EditOfEmptyDataSetInserts", Emptied, [](TClientDataSet &ds) { ds.Edit(); }, kInsert, dsInsert},
    {"PostEdit", EditModified, [](TClientDataSet &ds) { ds.Post(); }, kPost, dsBrowse},
    {"PostInsert", InsertModified, [](TClientDataSet &ds) { ds.Post(); }, kPost, dsBrowse},
    {"CancelEdit", EditModified, [](TClientDataSet &ds) { ds.Cancel(); }, kCancel, dsBrowse},
    {"DeleteFromBrowse",
     Browse,
     [](TClientDataSet &ds) { ds.Delete(); },
     {"BeforeDelete", "BeforeScroll", "DataChange", "AfterDelete", "AfterScroll"},
     dsBrowse},
    {"DeleteOfInsertCancels", InsertModified, [](TClientDataSet &ds) { ds.Delete(); }, kCancel, dsBrowse},
    {"DeleteWhileEditing",
     EditModified,
     [](TClientDataSet &ds) { ds.Delete(); },
     {"BeforeDelete", "BeforeScroll", "State:Browse", "DataChange", "AfterDelete", "AfterScroll"},
     dsBrowse},
    {"Next", Browse, [](TClientDataSet &ds) { ds.Next(); }, kScroll, dsBrowse},
    {"NextPostsPendingEdit", EditModified, [](TClientDataSet &ds) { ds.Next(); }, kPost + kScroll, dsBrowse},
    {"NextCancelsUnchangedEdit", EditUnmodified, [](TClientDataSet &ds) { ds.Next(); }, kCancel + kScroll, dsBrowse},
    {"NextAtEofFiresBeforeScrollOnly", AtLast, [](TClientDataSet &ds) { ds.Next(); }, {"BeforeScroll"}, dsBrowse},
    {"PriorAtBofFiresBeforeScrollOnly", Browse, [](TClientDataSet &ds) { ds.Prior(); }, {"BeforeScroll"}, dsBrowse},
    {"First", AtLast, [](TClientDataSet &ds) { ds.First(); }, kScroll, dsBrowse},
    {"LastPostsPendingInsert", InsertModified, [](TClientDataSet &ds) { ds.Last(); }, kPost + kScroll, dsBrowse},
    {"Close",
     Browse,
     [](TClientDataSet &ds) { ds.Close(); },
     {"BeforeClose", "State:Inactive", "AfterClose"},
     dsInactive},
    {"CloseDropsPendingEdit",
     EditModified,
     [](TClientDataSet &ds) { ds.Close(); },
     {"BeforeClose", "State:Inactive", "AfterClose"},
     dsInactive},
    {"FieldAssignment",
     EditUnmodified,
     [](TClientDataSet &ds) { ds.FieldByName("Price")->SetAsFloat(2); },
     {"Validate:Price", "Change:Price", "DataChange:Price"},
     dsEdit},
    // A handler that sets another field: that field's change is complete (handler and sources) before the sources
    // hear of the first one.
    {"FieldAssignmentWhoseOnChangeSetsAnother",
     EditUnmodified,
     [](TClientDataSet &ds) {
         TField *price = ds.FieldByName("Price");
         // Keeps the recorder's handler, because the assignment below replaces it. Without the
         // call to it, "Change:Price" would be missing from the trace.
         const TFieldNotifyEvent traced = price->OnChange;
         // The old handler is captured by value, since this one stays on the field after the local
         // variable is gone.
         price->OnChange = TFieldNotifyEvent([traced, &ds](TField *f) {
             traced(f);
             ds.FieldByName("Name")->SetAsString("Свързано");
         });
         price->SetAsFloat(2);
     },
     {"Validate:Price", "Change:Price", "Validate:Name", "Change:Name", "DataChange:Name", "DataChange:Price"},
     dsEdit},
    {"LocateFound", Browse, [](TClientDataSet &ds) { ds.Locate("Id", 3); }, kScroll, dsBrowse},
    {"LocateNotFound", Browse, [](TClientDataSet &ds) { ds.Locate("Id", 99); }, {"BeforeScroll"}, dsBrowse},
};

class DataSetEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(DataSetEvents, Trace)
{
    const EventCase &c = GetParam();
    auto ds = MakeDataSet();
    // Attached before the setup, so the events of the setup are recorded too. That is why the
    // trace is cleared before the operation runs.
    TraceRecorder rec(ds.get());
    c.setup(*ds);
    rec.trace.clear();
    c.op(*ds);
    EXPECT_EQ(rec.trace, c.expected);
    EXPECT_EQ(ds->State(), c.endState);
}

INSTANTIATE_TEST_SUITE_P(Layer, DataSetEvents, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DataSetEvents, InsertNotifiesSourcesWhileNewRecordIsEmpty)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    QStringList seen;
    src.OnStateChange = TNotifyEvent([&](TObject *) {
        // Reads the field at the moment the source is told of the insert. AfterInsert hasn't run
        // yet, so Id must still be null and shows as 1.
        seen << QStringLiteral("%1 Id null=%2").arg(DataSetStateName(src.State())).arg(ds->FieldByName("Id")->IsNull());
    });
    ds->AfterInsert = TDataSetNotifyEvent([](TDataSet *d) { d->FieldByName("Id")->SetAsInteger(7); });
    ds->Insert();
    // A single entry: giving Id its value in AfterInsert does not change the state again.
    EXPECT_EQ(seen, QStringList{"dsInsert Id null=1"});
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 7);
}

TEST(DataSetEvents, OpenFromProviderThenScrollOnlyWhenNotEmpty)
{
    for (int rows : {0, 2}) {
        TDataPacket data;
        data.Fields = {TPacketField{"Id", TFieldType::ftInteger}};
        for (int i = 0; i < rows; ++i) data.Rows.append({Variant(i)});
        TClientDataSet ds;
        ds.SetProvider(std::make_shared<TMemoryDataProvider>(data));
        TraceRecorder rec(&ds);
        ds.Open();
        QStringList expected{"BeforeOpen", "State:Browse", "DataChange", "AfterOpen"};
        // An open on data raises AfterScroll without a BeforeScroll, as there was no earlier
        // record to leave. With no rows there is no record to arrive at, so it is left out.
        if (rows) expected << "AfterScroll";
        EXPECT_EQ(rec.trace, expected) << rows;
    }
}

TEST(DataSetEvents, RequiredFieldFailsThroughOnPostErrorWithDisplayName)
{
    struct Row {
        TDataAction action;
        bool expectAbort;
    };
    // The handler's choice decides what the caller gets: daFail passes on the database error,
    // daAbort turns it into EAbort.
    for (Row r : {Row{daFail, false}, Row{daAbort, true}}) {
        auto ds = MakeDataSet();
        ds->FieldByName("Id")->SetDisplayLabel("Код");
        TraceRecorder rec(ds.get());
        QString message;
        ds->OnPostError = TDataSetErrorEvent([&](TDataSet *, EDatabaseError &e, TDataAction &a) {
            message = e.Message();
            a = r.action;
        });
        ds->Insert();
        // Id is left without a value on purpose, so the post fails on the required field.
        ds->FieldByName("Name")->SetAsString("x");
        rec.trace.clear();
        bool aborted = false, failed = false;
        try {
            ds->Post();
        } catch (const EAbort &) {
            aborted = true;
        } catch (const EDatabaseError &) {
            failed = true;
        }
        // The message uses the display label and not the field name Id.
        EXPECT_EQ(message, "Field 'Код' must have a value");
        EXPECT_EQ(aborted, r.expectAbort);
        EXPECT_EQ(failed, !r.expectAbort);
        // The failure comes after BeforePost and before any state change, so sources hear nothing
        // and AfterPost does not run.
        EXPECT_EQ(rec.trace, QStringList{"BeforePost"});
        EXPECT_EQ(ds->State(), dsInsert);   // nothing half-posted
        EXPECT_EQ(ds->RecordCount(), 3);
        EXPECT_EQ(ds->ChangeCount(), 0);
    }
}

TEST(DataSetEvents, PostErrorRetryRunsTheOperationAgain)
{
    auto ds = MakeDataSet();
    int calls = 0;
    ds->OnPostError = TDataSetErrorEvent([&](TDataSet *d, EDatabaseError &, TDataAction &a) {
        ++calls;
        // The handler has to repair the record before asking for a retry, because the post runs
        // its checks again. One call in total shows that the second attempt passed.
        d->FieldByName("Id")->SetAsInteger(42);
        a = daRetry;
    });
    ds->Insert();
    ds->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 42);
}

TEST(DataSetEvents, OnValidateRefusalKeepsTheOldValueAndSkipsOnChange)
{
    auto ds = MakeDataSet();
    TField *price = ds->FieldByName("Price");
    int changes = 0;
    double seenNew = 0;
    price->OnValidate = TFieldNotifyEvent([&](TField *f) {
        // While validating, the field already reads as the proposed value, here -1. If the handler
        // throws, the field returns to the old one, 1.5.
        seenNew = f->AsFloat();
        if (f->AsFloat() < 0) throw EDatabaseError("negative");
    });
    price->OnChange = TFieldNotifyEvent([&](TField *) { ++changes; });
    ds->Edit();
    EXPECT_THROW(price->SetAsFloat(-1), EDatabaseError);
    EXPECT_EQ(seenNew, -1);
    EXPECT_EQ(price->AsFloat(), 1.5);
    EXPECT_EQ(changes, 0);
    price->SetAsFloat(4);
    price->SetAsFloat(4);   // every assignment runs OnChange, also an equal value
    EXPECT_EQ(changes, 2);
}

TEST(DataSetEvents, DisabledControlsSourcesHearNothingAndLastEnableSendsOneOfEach)
{
    auto ds = MakeDataSet();
    TraceRecorder rec(ds.get());
    ds->DisableControls();
    // The calls nest, so the first EnableControls below still leaves the sources cut off and only
    // the second one reaches them.
    ds->DisableControls();
    ds->Edit();
    ds->FieldByName("Name")->SetAsString("А");
    // The dataset is already editing, but its source still shows the state it had when the
    // controls were disabled.
    EXPECT_EQ(rec.Source().State(), dsBrowse);   // lags
    ds->Post();
    ds->Next();
    ds->Edit();
    ds->EnableControls();
    // The dataset's own events are raised as usual. Only the State and DataChange entries meant
    // for sources are absent.
    EXPECT_EQ(rec.trace,
              (QStringList{"BeforeEdit", "AfterEdit", "Validate:Name", "Change:Name", "BeforePost", "AfterPost",
                           "BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit"}));
    rec.trace.clear();
    ds->EnableControls();
    // Two edits, a post and a move shrink to one notice of each kind. The state is reported
    // because it is now dsEdit, where the source last knew dsBrowse.
    EXPECT_EQ(rec.trace, (QStringList{"State:Edit", "DataChange"}));
    EXPECT_EQ(rec.Source().State(), dsEdit);
    // Back in the same state: only the data change.
    ds->Cancel();
    rec.trace.clear();
    ds->DisableControls();
    ds->Next();
    ds->EnableControls();
    // The state is the same before and after, so only the data change is sent, and it comes at
    // EnableControls, after AfterScroll.
    EXPECT_EQ(rec.trace, (QStringList{"BeforeScroll", "AfterScroll", "DataChange"}));
}

TEST(DataSetEvents, PendingControlTextIsCommittedBeforeBeforePost)
{
    auto ds = MakeDataSet();
    TraceRecorder rec(ds.get());
    TFieldDataLink link;
    link.SetDataSource(&rec.Source());
    link.SetFieldName("Name");
    // Holds the text in the link without writing it to the field yet. The trace is cleared next,
    // so the write can be seen to happen inside Post.
    ASSERT_TRUE(link.SetEditText("Писано"));
    rec.trace.clear();
    ds->Post();
    // The text reaches the field, with validation and change events, before BeforePost is raised,
    // so a BeforePost handler sees what the user typed.
    EXPECT_EQ(rec.trace,
              (QStringList{"Validate:Name", "Change:Name", "DataChange:Name", "BeforePost", "State:Browse",
                           "DataChange", "AfterPost"}));
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Писано");
    EXPECT_FALSE(link.Modified());
}

}   // namespace
}
