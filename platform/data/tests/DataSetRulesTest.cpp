// The event order of the dataset layer with a data-aware control attached, with controls disabled, and when an
// operation fails. Each case is (starting state, operation, expected trace, end state, expected error); a case
// that fails must leave the dataset as it found it: same state, records, change log, position and values.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataSetRulesTestUnit {

namespace {

// Holds one case's dataset, recorder and control link. The recorder is built from ds.get(), so ds
// must be declared before rec. Members are destroyed in reverse order, so the link goes first,
// then the recorder with its data source, then the dataset.
struct Ctx {
    Ctx() : ds(MakeDataSet()), rec(std::make_unique<TraceRecorder>(ds.get()))
    {
        link.SetDataSource(&rec->Source());
        link.SetFieldName(QStringLiteral("Name"));
    }
    TField *F(const char *name) const { return ds->FieldByName(QString::fromLatin1(name)); }
    // Lets a handler installed by a setup step write to the recorder's own trace. Such a handler
    // replaces the recorder's in the slot, so its entry has to be added by hand to appear in the
    // right order.
    void Note(const char *what) const { rec->trace << QString::fromLatin1(what); }

    std::unique_ptr<TClientDataSet> ds;
    std::unique_ptr<TraceRecorder> rec;
    TFieldDataLink link;   // a control showing Name (destroyed before the data source)
    TBookmark mark;
};

// What a failed operation must not change.
struct Snapshot {
    TDataSetState state;
    int recNo;
    bool modified;
    int changeCount;
    QStringList rows;      // every row of the view, read without moving
    QStringList current;   // the active record's values (the edit buffer while editing)
    QString filter;
    // Compares values taken at two moments. Text still pending in the control is not part of it.
    bool operator==(const Snapshot &o) const
    {
        return state == o.state && recNo == o.recNo && modified == o.modified && changeCount == o.changeCount &&
            rows == o.rows && current == o.current && filter == o.filter;
    }
};

// Reads the rows through the display calls instead of walking the cursor, since Next or First
// would fire scroll events and post or cancel a pending edit, changing the very state being
// captured.
Snapshot Take(TClientDataSet &ds)
{
    // Filled by position, so the order here must match the order of the fields in Snapshot. The
    // two empty lists are rows and current, filled below.
    Snapshot s{ds.State(), ds.RecNo(), ds.Modified(), ds.ChangeCount(), {}, {}, ds.Filter()};
    for (int r = 0; r < ds.DisplayRecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.FieldCount(); ++c) cells << VarToStr(ds.DisplayValue(r, c));
        s.rows << cells.join(u'|');
    }
    // Goes through the fields, so while a record is edited or inserted this captures values that
    // have not been posted.
    for (TField *f : ds.Fields()) s.current << f->AsString();
    return s;
}

// googletest finds this by argument lookup and uses it to print both sides when the snapshots
// differ.
std::ostream &operator<<(std::ostream &os, const Snapshot &s)
{
    return os << DataSetStateName(s.state).toStdString() << " recNo=" << s.recNo << " modified=" << s.modified
              << " changes=" << s.changeCount << " rows=[" << s.rows.join(u';').toStdString() << "] current=["
              << s.current.join(u'|').toStdString() << "] filter=" << s.filter.toStdString();
}

using Step = void (*)(Ctx &);

// One row of the table. Both steps are plain function pointers, so the lambdas in the table cannot
// capture; whatever setup leaves for op, such as a bookmark, must travel in Ctx.
struct RuleCase {
    const char *name;
    Step setup;
    Step op;
    // Only what op itself causes, because the trace is cleared after setup.
    QStringList expected;
    // Checked for failing cases as well as for successful ones.
    TDataSetState endState;
    const char *error = nullptr;   // part of the expected error message; nullptr: the operation succeeds
};

// Starting states.
void Browse(Ctx &) {}
// Record 3 of 3, which gives Prior somewhere to go and makes Delete remove the end of the view.
void AtLast(Ctx &c)
{
    c.ds->Last();
}
// No records but still open: First runs its scroll events here, Insert works and Delete is
// refused.
void Emptied(Ctx &c)
{
    c.ds->EmptyDataSet();
}
// In edit mode with nothing assigned. A later Insert therefore cancels this edit, where
// EditModified would lead to a post.
void Editing(Ctx &c)
{
    c.ds->Edit();
}
// The assignment is what makes the pending edit worth keeping: Locate and Refresh post it before
// doing their own work.
void EditModified(Ctx &c)
{
    c.ds->Edit();
    c.F("Name")->SetAsString("Нов");
}
// An insert with no value assigned. Next and Delete both end it with a cancel, and Delete then
// removes no stored record.
void InsertUnmodified(Ctx &c)
{
    c.ds->Insert();
}
// A changed insert with the required Id filled in, so Cancel has real values to throw away.
void InsertModified(Ctx &c)
{
    c.ds->Insert();
    c.F("Id")->SetAsInteger(10);
}
// Id is required and stays blank, so Post must fail. Name is assigned so that the failed post has
// a value to preserve.
void InsertWithoutId(Ctx &c)
{
    c.ds->Insert();
    c.F("Name")->SetAsString("Без код");
}
void ReadOnly(Ctx &c)
{
    c.ds->SetReadOnly(true);
}
// The text waits in the link and the dataset is already in edit mode, but the field keeps its old
// value until a commit. A failed ASSERT in a helper returns from the helper only, not from the
// test that called it.
void Typed(Ctx &c)
{
    ASSERT_TRUE(c.link.SetEditText("Писано"));
}
// The link is pointed at Price first. SetEditText accepts text that is no number, since conversion
// happens only at the commit, here inside Post.
void TypedBadPrice(Ctx &c)
{
    c.link.SetFieldName("Price");
    ASSERT_TRUE(c.link.SetEditText("1,5x"));
}
void Disabled(Ctx &c)
{
    c.ds->DisableControls();
}
void DisabledEditing(Ctx &c)
{
    c.ds->DisableControls();
    c.ds->Edit();
}
void DisabledEditModified(Ctx &c)
{
    c.ds->DisableControls();
    EditModified(c);
}
// Disabling nests: after two calls, one EnableControls leaves a level of one and the data source
// stays silent.
void DisabledTwiceEditing(Ctx &c)
{
    c.ds->DisableControls();
    c.ds->DisableControls();
    c.ds->Edit();
}
// The position changes while the state stays dsBrowse, so enabling has only a data change to
// report.
void DisabledThenNext(Ctx &c)
{
    c.ds->DisableControls();
    c.ds->Next();
}
// The state goes Browse, Edit, Browse while controls are disabled. It is the same at both ends, so
// enabling sends no state entry.
void DisabledEditPosted(Ctx &c)
{
    DisabledEditModified(c);
    c.ds->Post();
}
// The dataset is inactive when controls come back, and the source then reports the state without a
// data change.
void DisabledThenClosed(Ctx &c)
{
    c.ds->DisableControls();
    c.ds->Close();
}
// Replaces the recorder's OnValidate on Price, so it notes its own entry before it may throw. With
// -1 the trace ends at Validate:Price: the exception stops the assignment before OnChange and the
// data source are reached.
void RefusingValidate(Ctx &c)
{
    c.ds->Edit();
    c.F("Price")->OnValidate = TFieldNotifyEvent([&c](TField *f) {
        c.Note("Validate:Price");
        if (f->AsFloat() < 0) throw EDatabaseError(QStringLiteral("Price may not be negative"));
    });
}
// Marks record 2 and then deletes it. The dataset stays in browse mode on another record, and the
// bookmark in Ctx no longer leads anywhere.
void BookmarkOfDeleted(Ctx &c)
{
    c.ds->Next();
    c.mark = c.ds->GetBookmark();
    c.ds->Delete();
}
// The action is a template argument, not a parameter, so that every instance is still a plain
// function that fits Step.
template <TDataAction action> void InsertWithoutIdAndPostError(Ctx &c)
{
    InsertWithoutId(c);
    c.ds->OnPostError = TDataSetErrorEvent([&c](TDataSet *ds, EDatabaseError &, TDataAction &a) {
        c.Note("PostError");
        // The action is an output: Post reads it after the handler returns and fails, aborts or
        // tries again.
        a = action;
        // A retry needs the cause removed, or the next attempt would meet the same blank Id. This
        // assignment fires its own field events, which is why Validate:Id, Change:Id and
        // DataChange:Id stand between PostError and State:Browse.
        if (action == daRetry) ds->FieldByName("Id")->SetAsInteger(20);
    });
}

// These lists must be defined before kRules: initialization within one source file runs from top
// to bottom, and the table joins them with + while it is being built.
const QStringList kPost = {"BeforePost", "State:Browse", "DataChange", "AfterPost"};
// Holds no scroll entries, even when the cancelled record was an insert.
const QStringList kCancel = {"BeforeCancel", "State:Browse", "DataChange", "AfterCancel"};
// The scroll pair overlaps the insert pair without nesting in it: BeforeScroll follows
// BeforeInsert, but AfterInsert comes before AfterScroll.
const QStringList kInsert = {"BeforeInsert", "BeforeScroll", "State:Insert",
                             "DataChange",   "AfterInsert",  "AfterScroll"};
const QStringList kScroll = {"BeforeScroll", "DataChange", "AfterScroll"};
// No state entry, because the dataset is in browse mode before and after the delete.
const QStringList kDelete = {"BeforeDelete", "BeforeScroll", "DataChange", "AfterDelete", "AfterScroll"};
const QStringList kCommitName = {"Validate:Name", "Change:Name", "DataChange:Name"};

// Expected traces are joined in the order things must happen. Post after Typed, for example, gives
// kCommitName + kPost, 3 + 4 = 7 entries from Validate:Name to AfterPost. BeforeEdit and
// State:Edit are not among them, since typing had already started the edit during setup.
const RuleCase kRules[] = {
    // Text typed in a control is committed (OnValidate, OnChange) before anything else happens to the record.
    {"PostCommitsControlTextFirst", Typed, [](Ctx &c) { c.ds->Post(); }, kCommitName + kPost, dsBrowse},
    {"NextCommitsControlTextAndPosts", Typed, [](Ctx &c) { c.ds->Next(); }, kCommitName + kPost + kScroll, dsBrowse},
    {"InsertCommitsControlTextAndPosts", Typed, [](Ctx &c) { c.ds->Insert(); }, kCommitName + kPost + kInsert,
     dsInsert},
    {"LeavingTheControlCommitsItsText", Typed, [](Ctx &c) { c.link.UpdateRecord(); }, kCommitName, dsEdit},
    {"CancelDropsControlText", Typed, [](Ctx &c) { c.ds->Cancel(); }, kCancel, dsBrowse},

    // Controls disabled: dataset and field events run, data sources hear nothing until the last EnableControls.
    {"DisabledEdit", Disabled, [](Ctx &c) { c.ds->Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
    {"DisabledInsert",
     Disabled,
     [](Ctx &c) { c.ds->Insert(); },
     {"BeforeInsert", "BeforeScroll", "AfterInsert", "AfterScroll"},
     dsInsert},
    {"DisabledAssignment",
     DisabledEditing,
     [](Ctx &c) { c.F("Name")->SetAsString("А"); },
     {"Validate:Name", "Change:Name"},
     dsEdit},
    {"DisabledPost", DisabledEditModified, [](Ctx &c) { c.ds->Post(); }, {"BeforePost", "AfterPost"}, dsBrowse},
    {"DisabledDelete",
     Disabled,
     [](Ctx &c) { c.ds->Delete(); },
     {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
     dsBrowse},
    {"EnableAfterStateChangeSendsStateThenData",
     DisabledEditing,
     [](Ctx &c) { c.ds->EnableControls(); },
     {"State:Edit", "DataChange"},
     dsEdit},
    {"EnableAfterScrollSendsOneDataChange",
     DisabledThenNext,
     [](Ctx &c) { c.ds->EnableControls(); },
     {"DataChange"},
     dsBrowse},
    {"EnableBackInTheSameStateSendsOnlyData",
     DisabledEditPosted,
     [](Ctx &c) { c.ds->EnableControls(); },
     {"DataChange"},
     dsBrowse},
    {"EnableStillNestedSendsNothing", DisabledTwiceEditing, [](Ctx &c) { c.ds->EnableControls(); }, {}, dsEdit},
    {"EnableAfterCloseSendsOnlyTheState",
     DisabledThenClosed,
     [](Ctx &c) { c.ds->EnableControls(); },
     {"State:Inactive"},
     dsInactive},

    // Post errors go through OnPostError; its Action decides.
    {"PostRequiredBlank",
     InsertWithoutId,
     [](Ctx &c) { c.ds->Post(); },
     {"BeforePost"},
     dsInsert,
     "Field 'Id' must have a value"},
    {"PostErrorFail",
     InsertWithoutIdAndPostError<daFail>,
     [](Ctx &c) { c.ds->Post(); },
     {"BeforePost", "PostError"},
     dsInsert,
     "Field 'Id' must have a value"},
    {"PostErrorAbort",
     InsertWithoutIdAndPostError<daAbort>,
     [](Ctx &c) { c.ds->Post(); },
     {"BeforePost", "PostError"},
     dsInsert,
     "Operation aborted"},
    {"PostErrorRetry", InsertWithoutIdAndPostError<daRetry>, [](Ctx &c) { c.ds->Post(); },
     QStringList{"BeforePost", "PostError", "Validate:Id", "Change:Id", "DataChange:Id"} +
         QStringList{"State:Browse", "DataChange", "AfterPost"},
     dsBrowse},

    // Operations refused: no event, nothing changed.
    {"PostInBrowse", Browse, [](Ctx &c) { c.ds->Post(); }, {}, dsBrowse, "is not in edit or insert mode"},
    {"EditReadOnlyDataSet", ReadOnly, [](Ctx &c) { c.ds->Edit(); }, {}, dsBrowse, "read-only dataset"},
    {"InsertReadOnlyDataSet", ReadOnly, [](Ctx &c) { c.ds->Insert(); }, {}, dsBrowse, "read-only dataset"},
    {"DeleteReadOnlyDataSet", ReadOnly, [](Ctx &c) { c.ds->Delete(); }, {}, dsBrowse, "read-only dataset"},
    {"DeleteOfEmptyDataSet", Emptied, [](Ctx &c) { c.ds->Delete(); }, {}, dsBrowse, "empty dataset"},
    {"WriteInBrowse", Browse, [](Ctx &c) { c.F("Price")->SetAsFloat(3); }, {}, dsBrowse, "Cannot modify field 'Price'"},
    {"ValueThatDoesNotConvert",
     Editing,
     [](Ctx &c) { c.F("Price")->SetAsString("1,5x"); },
     {},
     dsEdit,
     "'1,5x' is not a valid floating point value for field 'Price'"},
    {"OnValidateRefuses",
     RefusingValidate,
     [](Ctx &c) { c.F("Price")->SetAsFloat(-1); },
     {"Validate:Price"},
     dsEdit,
     "Price may not be negative"},
    {"ControlTextThatDoesNotConvertFailsThePost",
     TypedBadPrice,
     [](Ctx &c) { c.ds->Post(); },
     {},
     dsEdit,
     "for field 'Price'"},
    {"BookmarkOfDeletedRecord",
     BookmarkOfDeleted,
     [](Ctx &c) { c.ds->GotoBookmark(c.mark); },
     {},
     dsBrowse,
     "names a record that was deleted"},
    {"LocateWithTooFewValues", Browse, [](Ctx &c) { c.ds->Locate("Id;Name", Variant(1)); }, {}, dsBrowse, "'Id;Name'"},
    {"LocateValueThatDoesNotConvert",
     Browse,
     [](Ctx &c) { c.ds->Locate("Id", Variant("abc")); },
     {},
     dsBrowse,
     "for field 'Id'"},
    {"FilterThatDoesNotParse", Browse, [](Ctx &c) { c.ds->SetFilter("Id = (1"); }, {}, dsBrowse, "at position"},

    // Locate: exact and case-sensitive unless the options say otherwise; a pending edit is posted first.
    {"LocateIsCaseSensitive",
     Browse,
     [](Ctx &c) { c.ds->Locate("Name", Variant("име 2")); },
     {"BeforeScroll"},
     dsBrowse},
    {"LocateIsExact", Browse, [](Ctx &c) { c.ds->Locate("Name", Variant("Име")); }, {"BeforeScroll"}, dsBrowse},
    {"LocateCaseInsensitiveOption", Browse, [](Ctx &c) { c.ds->Locate("Name", Variant("име 2"), loCaseInsensitive); },
     kScroll, dsBrowse},
    {"LocatePartialKeyOption", AtLast, [](Ctx &c) { c.ds->Locate("Name", Variant("Име"), loPartialKey); }, kScroll,
     dsBrowse},
    {"LocateTwoFields", Browse,
     [](Ctx &c) {
         // The values pair up by position with the names in "Id;Name": 2 for Id and the text for
         // Name. A single value for two names is an error, as LocateWithTooFewValues shows.
         c.ds->Locate("Id;Name", VarArrayOf({Variant(2), Variant(QStringLiteral("Име 2"))}));
     },
     kScroll, dsBrowse},
    {"LocatePostsPendingEdit", EditModified, [](Ctx &c) { c.ds->Locate("Id", Variant(3)); }, kPost + kScroll, dsBrowse},

    // Navigation, delete and cancel.
    {"PriorFromLast", AtLast, [](Ctx &c) { c.ds->Prior(); }, kScroll, dsBrowse},
    {"MoveByTwo", Browse, [](Ctx &c) { c.ds->MoveBy(2); }, kScroll, dsBrowse},
    {"SetRecNo", Browse, [](Ctx &c) { c.ds->SetRecNo(3); }, kScroll, dsBrowse},
    {"SetRecNoOfTheCurrentRecord", Browse, [](Ctx &c) { c.ds->SetRecNo(1); }, {}, dsBrowse},
    {"FirstOfEmptyDataSet", Emptied, [](Ctx &c) { c.ds->First(); }, kScroll, dsBrowse},
    {"NextCancelsUnchangedInsert", InsertUnmodified, [](Ctx &c) { c.ds->Next(); }, kCancel + kScroll, dsBrowse},
    {"InsertCancelsUnchangedEdit", Editing, [](Ctx &c) { c.ds->Insert(); }, kCancel + kInsert, dsInsert},
    {"InsertIntoEmptyDataSet", Emptied, [](Ctx &c) { c.ds->Insert(); }, kInsert, dsInsert},
    {"AssignmentWhileInserting",
     InsertUnmodified,
     [](Ctx &c) { c.F("Id")->SetAsInteger(5); },
     {"Validate:Id", "Change:Id", "DataChange:Id"},
     dsInsert},
    {"DeleteLastRecord", AtLast, [](Ctx &c) { c.ds->Delete(); }, kDelete, dsBrowse},
    {"DeleteOfUnchangedInsert", InsertUnmodified, [](Ctx &c) { c.ds->Delete(); }, kCancel, dsBrowse},
    {"CancelInsert", InsertModified, [](Ctx &c) { c.ds->Cancel(); }, kCancel, dsBrowse},
    {"CancelInBrowse", Browse, [](Ctx &c) { c.ds->Cancel(); }, {}, dsBrowse},
    {"RefreshSendsOneDataChange", Browse, [](Ctx &c) { c.ds->Refresh(); }, {"DataChange"}, dsBrowse},
    {"RefreshPostsPendingEdit", EditModified, [](Ctx &c) { c.ds->Refresh(); }, kPost + QStringList{"DataChange"},
     dsBrowse},
};

// googletest calls this to print the parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataSetRules : public ::testing::TestWithParam<RuleCase> {};

// Runs one row of the table on a fresh Ctx, so no case depends on another and their order is free.
TEST_P(DataSetRules, Trace)
{
    const RuleCase &rc = GetParam();
    Ctx c;
    rc.setup(c);
    // Taken after setup, so a failing case is measured against its own starting state and not
    // against a new dataset.
    const Snapshot before = Take(*c.ds);
    // Drops the events that setup caused.
    c.rec->trace.clear();
    QString error;
    try {
        // The base Exception is caught so that the aborted post is handled here along with
        // database errors. An exception of an unrelated type passes through and googletest reports
        // the test as failed.
        rc.op(c);
    } catch (const Exception &e) {
        error = e.Message();
    }
    // The whole list is compared, so a missing, repeated or misplaced event fails the case. This
    // comes before the second snapshot, which leaves the trace holding op's events alone.
    EXPECT_EQ(c.rec->trace, rc.expected);
    EXPECT_EQ(c.ds->State(), rc.endState);
    if (rc.error) {
        // Only part of the message has to match, which leaves the wording around it free to
        // change.
        EXPECT_TRUE(error.contains(QString::fromUtf8(rc.error))) << "error: " << error.toStdString();
        EXPECT_EQ(Take(*c.ds), before);   // nothing half done
    } else {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

// The case name becomes part of the test name, as in Layer/DataSetRules.Trace/PostInBrowse. Names
// must therefore be unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layer, DataSetRules, ::testing::ValuesIn(kRules),
                         [](const auto &info) { return std::string(info.param.name); });

// After a failed operation the dataset goes on normally: the change log holds exactly what was posted.
TEST(DataSetRules, WorkGoesOnAfterAFailure)
{
    Ctx c;
    c.ds->Insert();
    c.F("Name")->SetAsString("Нов");
    // Id is blank. The insert stays open with Name kept, so supplying Id is enough for the next
    // Post.
    EXPECT_THROW(c.ds->Post(), EDatabaseError);
    c.F("Id")->SetAsInteger(4);
    c.ds->Post();
    // Post leaves the new record current, so this edits record 4.
    c.ds->Edit();
    // The failed conversion does not end the edit, and the next assignment needs no second Edit.
    EXPECT_THROW(c.F("Price")->SetAsString("x"), EDatabaseError);
    c.F("Price")->SetAsFloat(9);
    c.ds->Post();
    // The insert and the later edit of the same record fold into one entry, still marked Inserted
    // and carrying the final values. The three starting records are not counted, as their log was
    // merged.
    EXPECT_EQ(c.ds->ChangeCount(), 1);
    const TChangePacket p = c.ds->DeltaPacket();
    ASSERT_EQ(p.Records.size(), 1);
    EXPECT_EQ(p.Records[0].Change, TChangeRecord::Inserted);
    // NewValues follows the order of the field definitions: 0 is Id, 2 is Price.
    EXPECT_EQ(VarToStr(p.Records[0].NewValues[0]), "4");
    EXPECT_EQ(VarToStr(p.Records[0].NewValues[2]), "9");
}

}   // namespace
}
