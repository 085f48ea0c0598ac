// Selection mode without a server: a chooser fills the template its opener asked for and hands it to its owner,
// and a screen receives chosen records into its controls, its master or a detail dataset. The choosers of the
// demo contragent list against the real server are tested in nomenclatures/contragents/tests.
#include "base/forms/Base.h"
#include "base/forms/SelectorControls.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/Print.h"
#include "testkit/ScreenServices.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseSelectionTestUnit {

namespace {
// A screen with a master (Code, Name), a detail of lines (entry 1) shown in a grid, an edit box and a look-up
// editor placed in the lines' grid.
class TfSelectionProbe : public TfBase {
public:
    using TfBase::TfBase;
    // What reached the screen as the receiver of a hand-over.
    QList<TSelectionList> Received;
    // Runs parallel to Received: entry i is the WithoutClose flag of hand-over i, so the two lists
    // are cleared together before a new case.
    QList<bool> ReceivedWithoutClose;
    bool ProcessSelectedRecords(const TSelectionList &Records, const TShowOption &Options, bool WithoutClose) override
    {
        // With Recording off, the receiver of TfBase runs and the test sees its real effect on
        // datasets and controls. With it on, the screen notes what it was handed and reports
        // success, and none of its own data changes.
        if (!Recording) return TfBase::ProcessSelectedRecords(Records, Options, WithoutClose);
        Received << Records;
        ReceivedWithoutClose << WithoutClose;
        return true;
    }
    using TfBase::ProcessSelectedRecords;
    // Off by default, so a test that wants to play the owner has to turn it on before the chooser
    // runs.
    bool Recording = false;
};
// The fixture finds cdsDetail, grdDetail, edCodes and seItem by these names and casts the result
// without a check, so a name changed here has to change there too.
static const TScreenDeclaration SelectionProbeDecl(typeid(TfSelectionProbe), R"~(
object cdsDetail: TIncClientDataSet
object dsDetail: TDataSource DataSet=cdsDetail
object grdDetail: TwwDBGrid DataSource=dsDetail
object edCodes: TEdit
object seItem: TSelectorEdit in grdDetail
)~");

// Builds one entry of a selection line. Without a value it is a template entry that a chooser has
// yet to fill, with a value it is a finished answer. The index picks the receiving dataset: 0 is
// the master, 1 the detail.
TFieldSet fieldSet(const char *name, const Variant &value = Variant(), int cdsIndex = 0)
{
    TFieldSet fs;
    fs.FieldName = QString::fromLatin1(name);
    fs.FieldValue = value;
    fs.CDSIndex = cdsIndex;
    return fs;
}

// Gives a test one screen without an owner, with both datasets open and empty, and gathers the log
// lines so that a test can demand that nothing was logged.
class BaseSelectionTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The hook captures this fixture, so TearDown has to take it out before the fixture is
        // destroyed.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        screen = make(nullptr);
    }
    void TearDown() override
    {
        // The screen goes before the hook does, so whatever it logs while being freed still lands
        // in the list and not in the real log.
        if (screen) FreeComponentNow(screen);
        SetWriteToLogHook(nullptr);
        UiTest::TearDown();
    }
    static TfSelectionProbe *make(TComponent *owner)
    {
        auto *s = new TfSelectionProbe(owner);
        // Construct() is a step of its own because the declaration is registered under the final
        // type, which the object does not have yet while the TfBase constructor runs. cdsDetail
        // can be found only afterwards.
        s->Construct();
        TRecFormRights &r = s->pblFormRights;
        // No server grants rights in these tests, so the rights that the record operations ask for
        // are given by hand.
        r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = true;
        // Master and detail get the same two fields, so rows() and add() work on either. The cast
        // brings both elements to the common type the list needs.
        for (TClientDataSet *ds : std::initializer_list<TClientDataSet *>{
                 s->cdsMaster, static_cast<TClientDataSet *>(s->FindComponent("cdsDetail"))}) {
            ds->AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
            ds->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 60);
            ds->CreateDataSet();
        }
        return s;
    }
    TClientDataSet *detail() const { return static_cast<TClientDataSet *>(screen->FindComponent("cdsDetail")); }
    TwwDBGrid *grid() const { return static_cast<TwwDBGrid *>(screen->FindComponent("grdDetail")); }
    // Reads the dataset from its first record to the end and leaves the cursor there, so a caller
    // that needs the current record has to look at it first.
    static QStringList rows(TDataSet *ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("Code")->AsString() + " " + ds->FieldByName("Name")->AsString();
        return out;
    }
    static void add(TDataSet *ds, const char *code, const char *name)
    {
        // The record is posted at once, which leaves the dataset browsing and the new record
        // current.
        ds->Append();
        ds->FieldByName("Code")->SetAsString(QString::fromUtf8(code));
        ds->FieldByName("Name")->SetAsString(QString::fromUtf8(name));
        ds->Post();
    }

    TfSelectionProbe *screen = nullptr;
    QStringList logged;
};
}   // namespace

TEST_F(BaseSelectionTest, ChosenRecordsLandInTheMasterOrInTheLinesByTheOptionsAndTheFocus)
{
    // Both lines keep dataset index 0 and name no control, so they are meant for the master.
    const TSelectionList two = {{fieldSet("Code", Variant("K-1")), fieldSet("Name", Variant("Тракия"))},
                                {fieldSet("Code", Variant("K-2")), fieldSet("Name", Variant("Балкан"))}};
    struct Case {
        const char *What;
        TShowOption Options;
        bool WithoutClose;
        bool Existing;   // the master holds a record on which the first line may land
        QStringList Master;
        // The state in which the hand-over itself leaves the master, before the test posts
        // anything.
        TDataSetState State;
    };
    for (const Case &c : {
             Case{"each record a posted new master record",
                  {so_SelectMulty},
                  false,
                  false,
                  {"K-1 Тракия", "K-2 Балкан"},
                  dsBrowse},
             Case{"select without close posts too", {so_SelectSingle}, true, false, {"K-1 Тракия"}, dsBrowse},
             Case{"a single choice edits the current record and leaves it unposted",
                  {so_SelectSingle},
                  false,
                  true,
                  {"K-1 Тракия"},
                  dsEdit},
             Case{"a new record for a single new choice stays in insert",
                  {so_SelectNew},
                  false,
                  false,
                  {"K-1 Тракия"},
                  dsInsert},
         }) {
        SCOPED_TRACE(c.What);
        TClientDataSet *m = screen->cdsMaster;
        // A record still open from an earlier case is dropped first, so that each case starts from
        // an empty, browsing master.
        if (m->State() != dsBrowse) m->Cancel();
        m->EmptyDataSet();
        // The choice has to overwrite this record: one row K-1 afterwards proves an edit, while an
        // append would leave K-9 beside it.
        if (c.Existing) add(m, "K-9", "Стар");
        TSelectionList records = two;
        // The single and the new choice get the line K-1 alone, the multiple choice keeps both.
        if (c.Options.Contains(so_SelectSingle) || c.Options.Contains(so_SelectNew)) records.removeLast();
        EXPECT_TRUE(screen->ProcessSelectedRecords(records, c.Options, c.WithoutClose));
        EXPECT_EQ(m->State(), c.State);
        // Posting comes after the state check, which it would otherwise spoil, and makes the open
        // record readable as a row.
        if (m->State() != dsBrowse) m->Post();
        EXPECT_EQ(rows(m), c.Master);
        // A change flag left set, or controls left disabled, would carry over into whatever the
        // user does next on the screen.
        EXPECT_FALSE(screen->pblInFieldChange);
        EXPECT_FALSE(m->ControlsDisabled());
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(BaseSelectionTest, LinesForADetailAppendOneRowEachWhileItsGridHasTheFocus)
{
    add(screen->cdsMaster, "M-1", "Документ");
    add(detail(), "L-0", "Първи ред");
    // The detail's grid has to be the active control before the hand-over, since the focus takes
    // part in deciding where the lines go.
    screen->SetActiveControl(grid());
    ASSERT_EQ(screen->ActiveControl(), grid());
    TSelectionList records;
    for (const char *code : {"A-1", "A-2", "A-3"}) {
        TFieldSet fs = fieldSet("Code", Variant(QString::fromLatin1(code)), 1);
        // A line for the detail names its target field as well as the dataset index 1.
        fs.cdsField = detail()->FieldByName("Code");
        records << TRecordLine{fs};
    }
    EXPECT_TRUE(screen->ProcessSelectedRecords(records, {so_SelectMulty}, false));
    // The row L-0 from before and the three lines make 4, so nothing was overwritten.
    EXPECT_EQ(detail()->RecordCount(), 4);
    EXPECT_EQ(detail()->State(), dsBrowse);
    QStringList codes;
    for (detail()->First(); !detail()->Eof(); detail()->Next()) codes << detail()->FieldByName("Code")->AsString();
    // Sorted, because the test settles which rows arrive and not at which place they are inserted.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"A-1", "A-2", "A-3", "L-0"}));
    EXPECT_EQ(rows(screen->cdsMaster), QStringList{"M-1 Документ"});
}

TEST_F(BaseSelectionTest, AControlTakesTheValuesOfEveryRecordJoinedAndALookUpEditorGivesTheFocusToItsGrid)
{
    auto *codes = static_cast<TEdit *>(screen->FindComponent("edCodes"));
    auto *lookup = static_cast<TSelectorEdit *>(screen->FindComponent("seItem"));
    ASSERT_NE(lookup, nullptr);
    // The focus check further down rests on this parent: the editor sits inside the grid, and the
    // grid is where the focus has to end.
    ASSERT_EQ(lookup->Parent(), grid());
    TSelectionList records;
    for (const char *code : {"K-1", "K-2", "K-3"}) {
        TFieldSet fs = fieldSet("Code", Variant(QString::fromLatin1(code)));
        // An entry that names a control is written into that control as text, not into a dataset.
        fs.cdsControl = codes;
        records << TRecordLine{fs};
    }
    screen->Show();
    screen->SetActiveControl(lookup);
    ASSERT_EQ(screen->ActiveControl(), lookup);
    EXPECT_TRUE(screen->ProcessSelectedRecords(records, {so_SelectMulty}, false));
    // The values of the three lines are joined with a bar in the order of the lines, without one
    // at the end.
    EXPECT_EQ(codes->Text(), "K-1|K-2|K-3");
    EXPECT_EQ(screen->ActiveControl(), grid());
    // A control gets its text only; no dataset is touched.
    EXPECT_TRUE(screen->cdsMaster->IsEmpty());
    // A line shorter than the first is refused as a whole, with the reason logged.
    records[1].clear();
    EXPECT_FALSE(screen->ProcessSelectedRecords(records, {so_SelectMulty}, false));
    EXPECT_FALSE(logged.isEmpty());
    // The refusal has to clear the change flag as a success does, or the screen would stay in the
    // middle of a change.
    EXPECT_FALSE(screen->pblInFieldChange);
}

TEST_F(BaseSelectionTest, AChooserFillsTheTemplateFromItsCurrentRecordAndHandsItToItsOwner)
{
    // The fixture's screen plays the owner. Recording keeps its own receiver from running, so what
    // the chooser handed over can be read unchanged.
    TfSelectionProbe *owner = screen;
    owner->Recording = true;
    struct Case {
        const char *What;
        TShowOption Options;
        bool WithoutClose;
        int Handed;
    };
    for (const Case &c : {Case{"a single choice hands one record", {so_SelectSingle}, false, 1},
                          Case{"a multiple choice hands every line", {so_SelectMulty}, false, 2},
                          Case{"without close: the owner is told and the chooser stays", {so_SelectMulty}, true, 2},
                          Case{"a screen opened for browsing hands nothing", {so_Normal}, false, 0}}) {
        SCOPED_TRACE(c.What);
        owner->Received.clear();
        owner->ReceivedWithoutClose.clear();
        TfSelectionProbe *chooser = make(owner);
        // This name is the answer expected for the template entry #TABLENAME#.
        chooser->pblUsedCDS[0].ProviderName = QStringLiteral("prvContragents");
        add(chooser->cdsMaster, "K-4", "Георги Петров");
        add(chooser->cdsMaster, "K-5", "Балкан Логистик");
        // The two added records become original data, so the chooser has no pending changes when
        // it is asked to close.
        chooser->cdsMaster->MergeChangeLog();
        // Adding left K-5 current. The template is filled from the current record, so the cursor
        // has to go back to K-4.
        ASSERT_TRUE(chooser->cdsMaster->Locate("Code", Variant(QStringLiteral("K-4"))));
        chooser->pblShowOption = c.Options;
        chooser->pblSelectWithoutClose = c.WithoutClose;
        // One special name, two real fields and one field the master lacks. The last must come
        // back as Null without stopping the others from being filled.
        const TRecordLine asked = {fieldSet("#TABLENAME#"), fieldSet("Code"), fieldSet("NoSuchField"),
                                   fieldSet("Name")};
        // Two equal lines show how many are handed over: a single choice takes 1, a multiple
        // choice both.
        chooser->pblSelectedRecords = {asked, asked};
        chooser->acSelect->Execute();
        if (c.Handed == 0) {
            EXPECT_TRUE(owner->Received.isEmpty());
            // Opened for browsing, the chooser drops its template and does not call the owner.
            EXPECT_TRUE(chooser->pblSelectedRecords.isEmpty());
        } else {
            // All lines arrive in one call, so one entry is expected however many lines there are.
            ASSERT_EQ(owner->Received.size(), 1);
            const TSelectionList &got = owner->Received.first();
            ASSERT_EQ(got.size(), c.Handed);
            EXPECT_EQ(VarToStr(got[0][0].FieldValue), "prvContragents");
            EXPECT_EQ(VarToStr(got[0][1].FieldValue), "K-4");
            EXPECT_TRUE(VarIsNull(got[0][2].FieldValue));
            EXPECT_EQ(VarToStr(got[0][3].FieldValue), "Георги Петров");
            EXPECT_EQ(owner->ReceivedWithoutClose.first(), c.WithoutClose);
        }
        // No messages have been processed since the action ran, so a closed chooser still exists
        // and can be asked for its state and result.
        EXPECT_EQ(chooser->Closed(), !c.WithoutClose);
        if (!c.WithoutClose) {
            EXPECT_EQ(chooser->ModalResult(), mrOk);
        }
        // Freed by hand whether it closed or stayed, before the next case makes another one under
        // the same owner.
        FreeComponentNow(chooser);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}
}
