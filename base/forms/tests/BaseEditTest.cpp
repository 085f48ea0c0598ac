// The edit base and the base screen's small operations without a server: the save guard, the master stamp of a
// detail change and a save that cannot reach the server, the number-series requests, the first-letter search of
// fixed-list combo boxes, the active selector window, the screen position and TryEditDataSet. Saving against the
// real server is tested through the contragent card (nomenclatures/contragents/tests/ContragentEditTest.cpp).
#include "base/forms/BaseEdit.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/ScreenServices.h"
#include "testkit/UiFixture.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseEditTestUnit {

namespace {
// An edit screen with a detail dataset of lines (entry 1) and a fixed-list combo box on the master.
class TfEditProbe : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    QString OwnSeries;
    bool CopyLines = false;
    QString GetSerieIdByFieldName(const QString &) override { return OwnSeries; }
    // A document screen also copies every line.
    void SetCopyInfo(TCopyInfoSet &Info) override
    {
        TfBaseEdit::SetCopyInfo(Info);
        if (CopyLines) Info.append(TCopyInfo{static_cast<TClientDataSet *>(FindComponent("cdsDetail")), true, {}});
    }
};
static const TScreenDeclaration EditProbeDecl(typeid(TfEditProbe), R"~(
object cdsDetail: TIncClientDataSet
object dsDetail: TDataSource DataSet=cdsDetail
object cbPayMethod: TwwDBComboBox DataSource=dsMaster Items="Bank|Cash||Card|Каса"
)~");

struct TDef {
    const char *Name;
    TFieldType Type;
};

class BaseEditTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("IVAN");
        LocalData.BGId = QStringLiteral("2");
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        screen = new TfEditProbe(nullptr);
        screen->Construct();
        TRecFormRights &r = screen->pblFormRights;
        r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = true;
    }
    void TearDown() override
    {
        FreeComponentNow(screen);
        SetWriteToLogHook(nullptr);
        LocalData = TLocalData();
        UiTest::TearDown();
    }
    TClientDataSet *detail() const { return static_cast<TClientDataSet *>(screen->FindComponent("cdsDetail")); }
    static void make(TClientDataSet *ds, std::initializer_list<TDef> defs)
    {
        ds->Close();
        ds->FieldDefs().clear();
        for (const TDef &d : defs)
            ds->AddFieldDef(QString::fromLatin1(d.Name), d.Type, d.Type == TFieldType::ftWideString ? 40 : 0);
        ds->CreateDataSet();
    }
    // One master record that is no pending change.
    void master(std::initializer_list<TDef> defs, std::initializer_list<std::pair<const char *, Variant>> values)
    {
        TClientDataSet *m = screen->cdsMaster;
        make(m, defs);
        m->Append();
        for (const auto &v : values) m->FieldByName(QString::fromLatin1(v.first))->SetValue(v.second);
        m->Post();
        m->MergeChangeLog();
    }

    TfEditProbe *screen = nullptr;
    QStringList logged;
};
}

TEST_F(BaseEditTest, ASaveWithNothingPendingSucceedsWithoutACallAndANestedSaveDoesNothing)
{
    master({{"Id", TFieldType::ftWideString}, {"Name", TFieldType::ftWideString}},
           {{"Id", Variant(QStringLiteral("A"))}});
    screen->pblSuccessSave = false;
    screen->acSaveExecute(screen);
    EXPECT_TRUE(screen->pblSuccessSave);   // no server is there: nothing was sent
    EXPECT_FALSE(screen->pblSaveing);
    // While a save runs, another request returns at once and touches nothing.
    screen->cdsMaster->Edit();
    screen->cdsMaster->FieldByName("Name")->SetAsString(QStringLiteral("Нов"));
    screen->pblSuccessSave = false;
    screen->pblSaveing = true;
    screen->acSaveExecute(screen);
    EXPECT_EQ(screen->cdsMaster->State(), dsEdit);
    EXPECT_FALSE(screen->pblSuccessSave);
    EXPECT_TRUE(screen->pblSaveing);
    screen->pblSaveing = false;
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(BaseEditTest, ADetailChangeStampsTheMasterAndASaveThatCannotReachTheServerKeepsEverything)
{
    TFixedClock clock(EncodeDateTime(2026, 5, 4, 10, 15, 0, 0));
    master({{"Id", TFieldType::ftWideString},
            {"C_User_Id", TFieldType::ftWideString},
            {"C_Businessgroup_Id", TFieldType::ftWideString},
            {"C_Datetime", TFieldType::ftDateTime}},
           {{"Id", Variant(QStringLiteral("M1"))}});
    make(detail(), {{"Id", TFieldType::ftWideString}, {"Qty", TFieldType::ftFloat}});
    detail()->Append();
    detail()->FieldByName("Id")->SetAsString(QStringLiteral("L1"));
    detail()->FieldByName("Qty")->SetValue(Variant(2.5));   // left in insert: the save posts it
    const TDataSetNotifyEvent kept = screen->cdsMaster->AfterScroll;
    ASSERT_TRUE(kept);

    screen->acSaveExecute(screen);
    EXPECT_FALSE(screen->pblSuccessSave);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last(), "ParentConnection is not assigned");
    // The master carries the stamp, and both changes are still pending.
    EXPECT_EQ(screen->cdsMaster->FieldByName("C_User_Id")->AsString(), "IVAN");
    EXPECT_EQ(screen->cdsMaster->FieldByName("C_Businessgroup_Id")->AsString(), "2");
    EXPECT_EQ(screen->cdsMaster->FieldByName("C_Datetime")->AsDateTime(), EncodeDateTime(2026, 5, 4, 10, 15, 0, 0));
    EXPECT_EQ(screen->cdsMaster->ChangeCount(), 1);
    EXPECT_EQ(detail()->ChangeCount(), 1);
    EXPECT_EQ(detail()->State(), dsBrowse);
    // Handlers, controls and fetching are back.
    EXPECT_TRUE(screen->cdsMaster->AfterScroll == kept);
    EXPECT_FALSE(screen->cdsMaster->ControlsDisabled());
    EXPECT_FALSE(detail()->ControlsDisabled());
    EXPECT_TRUE(screen->cdsMaster->FetchOnDemand());
    EXPECT_FALSE(screen->pblSaveing);
}

TEST_F(BaseEditTest, NumberSeriesRequestsComeFromTheScreenOrTheRecordAndAMissingSourceStopsTheSave)
{
    struct Case {
        const char *what;
        bool seriesField;     // the record has Series_Id
        const char *own;      // GetSerieIdByFieldName's answer
        const char *number;   // the numbered field's value
        int result;
        const char *ownerData;   // VariantText of the requests
        const char *message;     // shown, when not empty
    } cases[] = {
        {"the record's own series", true, "", "", 0,
         "0[0[String:S1,String:DocNo,String:D7,String:D_Doc,String:1,String:]]", ""},
        {"the screen names the series", true, "S-OWN", "", 0,
         "0[0[String:S-OWN,String:DocNo,String:D7,String:D_Doc,String:1,String:]]", ""},
        {"a number typed already", true, "", "0000012", 0, "Null", ""},
        {"no series anywhere", false, "", "", -1, "Null", "серия"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TClientDataSet *m = screen->cdsMaster;
        if (k.seriesField)
            make(m,
                 {{"Id", TFieldType::ftWideString},
                  {"Comp_Id", TFieldType::ftWideString},
                  {"DocNo", TFieldType::ftWideString},
                  {"Series_Id", TFieldType::ftWideString}});
        else
            make(m,
                 {{"Id", TFieldType::ftWideString},
                  {"Comp_Id", TFieldType::ftWideString},
                  {"DocNo", TFieldType::ftWideString}});
        TField *no = m->FieldByName("DocNo");
        no->SetTag(ftbSeries);
        no->SetOrigin(QStringLiteral("D_Doc.DocNo"));
        m->Append();
        m->FieldByName("Id")->SetAsString(QStringLiteral("D7"));
        m->FieldByName("Comp_Id")->SetAsString(QStringLiteral("1"));
        if (k.seriesField) m->FieldByName("Series_Id")->SetAsString(QStringLiteral("S1"));
        if (*k.number) no->SetAsString(QString::fromLatin1(k.number));
        m->Post();
        screen->OwnSeries = QString::fromLatin1(k.own);
        if (*k.message) ui.ExpectMessage(mrOk, QString::fromUtf8(k.message));
        Variant owner = Variant(1);
        EXPECT_EQ(screen->GetOwnerData(owner), k.result);
        EXPECT_EQ(VariantText(owner), k.ownerData);
    }
}

TEST_F(BaseEditTest, TheFirstLetterPicksTheNextItemWrapsAroundAndPutsTheDatasetIntoEdit)
{
    master({{"Id", TFieldType::ftWideString}, {"PayMethod", TFieldType::ftWideString}},
           {{"Id", Variant(QStringLiteral("A"))}, {"PayMethod", Variant(QStringLiteral("Cash"))}});
    auto *box = static_cast<TwwDBComboBox *>(screen->FindComponent("cbPayMethod"));
    box->SetDataField(QStringLiteral("PayMethod"));
    struct Step {
        QChar key;
        int from, to;
        bool edits;
    } steps[] = {
        {QLatin1Char('c'), 1, 3, true},    // after Cash: Card (the empty item is skipped)
        {QLatin1Char('c'), 3, 1, true},    // none after Card: from the top, Cash
        {QLatin1Char('x'), 1, 1, false},   // no item starts so
        {QChar(0x043A), 1, 4, true},       // "к" finds "Каса", case ignored
        {QLatin1Char('B'), -1, 0, true},   // nothing current: from the top
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(QString(s.key).toStdString());
        if (screen->cdsMaster->State() != dsBrowse) screen->cdsMaster->Cancel();
        box->SetItemIndex(s.from);
        QChar key = s.key;
        screen->wwDBComboBoxKeyPress(box, key);
        EXPECT_EQ(box->ItemIndex(), s.to);
        EXPECT_EQ(key, s.key);   // the key goes on to the box's own handling
        EXPECT_EQ(screen->cdsMaster->State() == dsEdit, s.edits);
    }
    // Another sender, or a box without items, is left alone.
    QChar key = QLatin1Char('c');
    screen->wwDBComboBoxKeyPress(screen, key);
    box->Items()->Clear();
    screen->wwDBComboBoxKeyPress(box, key);
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST_F(BaseEditTest, TheActiveSelectorIsOfferedOnlyWhileItMayComeToTheFront)
{
    EXPECT_EQ(screen->GetActiveSelectorForm(), nullptr);
    auto *chooser = new TfEditProbe(nullptr);
    chooser->Construct();
    screen->SetActiveSelector(chooser);
    EXPECT_EQ(screen->GetActiveSelectorForm(), chooser);
    chooser->pblBringActSelectorForm = false;
    EXPECT_EQ(screen->GetActiveSelectorForm(), nullptr);
    // A selector freed while the screen still names it (a slow request's wait window activates the screen after
    // the selector went): the screen no longer offers it, and its activation does not reach for it.
    chooser->pblBringActSelectorForm = true;
    FreeComponentNow(chooser);
    EXPECT_EQ(screen->GetActiveSelectorForm(), nullptr);
    screen->FormActivate(screen);
    TForm plain(nullptr);
    screen->SetActiveSelector(&plain);
    EXPECT_EQ(screen->GetActiveSelectorForm(), nullptr);
    screen->SetActiveSelector(nullptr);

    screen->SetFormPosition(120, 45);
    EXPECT_EQ(screen->Left(), 120);
    EXPECT_EQ(screen->Top(), 45);
}

TEST_F(BaseEditTest, TryEditDataSetEditsOnlyForAFieldThatMayChange)
{
    master({{"Id", TFieldType::ftWideString}, {"Name", TFieldType::ftWideString}},
           {{"Id", Variant(QStringLiteral("A"))}});
    TClientDataSet *m = screen->cdsMaster;
    TField *name = m->FieldByName("Name");
    screen->TryEditDataSet(m, nullptr);
    EXPECT_EQ(m->State(), dsBrowse);
    name->SetReadOnly(true);
    screen->TryEditDataSet(m, name);
    EXPECT_EQ(m->State(), dsBrowse);
    name->SetReadOnly(false);
    m->SetReadOnly(true);
    screen->TryEditDataSet(m, name);
    EXPECT_EQ(m->State(), dsBrowse);
    m->SetReadOnly(false);
    screen->TryEditDataSet(m, name);
    EXPECT_EQ(m->State(), dsEdit);
}

TEST_F(BaseEditTest, CopyAsNewCopiesTheFlaggedFieldsOfTheMasterAndEveryLine)
{
    struct Case {
        const char *what;
        bool masterCopyable;   // the master's Name carries the copy flag
        QStringList master;    // the master's records afterwards (Id Name)
        TDataSetState state;
    } cases[] = {
        {"a master with a copyable field", true, {" Тракия", "A Тракия"}, dsInsert},
        {"a master without one inserts nothing", false, {"A Тракия"}, dsBrowse},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        master({{"Id", TFieldType::ftWideString}, {"Name", TFieldType::ftWideString}},
               {{"Id", Variant(QStringLiteral("A"))}, {"Name", Variant(QStringLiteral("Тракия"))}});
        if (k.masterCopyable) screen->cdsMaster->FieldByName("Name")->SetTag(ftbCopyField);
        TClientDataSet *lines = detail();
        make(lines,
             {{"Id", TFieldType::ftWideString}, {"Item", TFieldType::ftWideString}, {"Qty", TFieldType::ftFloat}});
        lines->FieldByName("Item")->SetTag(ftbCopyField);
        lines->FieldByName("Qty")->SetTag(ftbCopyField);
        const char *items[] = {"Болт", "Гайка", "Шайба"};
        for (int i = 0; i < 3; ++i) {
            lines->Append();
            lines->FieldByName("Id")->SetAsString(QStringLiteral("L%1").arg(i));
            lines->FieldByName("Item")->SetAsString(QString::fromUtf8(items[i]));
            lines->FieldByName("Qty")->SetValue(Variant(double(i + 1)));
            lines->Post();
        }
        lines->MergeChangeLog();
        const TFieldNotifyEvent handler(screen, &TfBase::FieldOnChange);
        lines->FieldByName("Item")->OnChange = handler;
        screen->CopyLines = true;

        screen->CopyNew();
        EXPECT_EQ(screen->cdsMaster->State(), k.state);
        if (k.state == dsInsert) screen->cdsMaster->Post();
        // Read through a cursor of its own: moving the master away from the copied, unsaved lines would ask first.
        QStringList m;
        TClientDataSet view;
        view.CloneCursor(screen->cdsMaster, true);
        for (view.First(); !view.Eof(); view.Next())
            m << view.FieldByName("Id")->AsString() + " " + view.FieldByName("Name")->AsString();
        m.sort();
        EXPECT_EQ(m, k.master);
        // Three new posted lines with the copied values and no key; the change handler is back.
        EXPECT_EQ(lines->State(), dsBrowse);
        EXPECT_EQ(lines->RecordCount(), 6);
        EXPECT_EQ(lines->ChangeCount(), 3);
        QStringList copied;
        for (lines->First(); !lines->Eof(); lines->Next())
            if (lines->FieldByName("Id")->IsNull())
                copied << lines->FieldByName("Item")->AsString() + " " + lines->FieldByName("Qty")->AsString();
        copied.sort();
        EXPECT_EQ(copied, QStringList({"Болт 1", "Гайка 2", "Шайба 3"}));
        EXPECT_TRUE(lines->FieldByName("Item")->OnChange == handler);
        EXPECT_FALSE(lines->ControlsDisabled());
        EXPECT_FALSE(screen->pblInFieldChange);
        lines->Close();   // the copied lines go unsaved with their master
        screen->cdsMaster->Close();
    }
}

TEST_F(BaseEditTest, DeletingARecordThatWasNeverSavedSendsNothing)
{
    master({{"Id", TFieldType::ftWideString}, {"Name", TFieldType::ftWideString}},
           {{"Id", Variant(QStringLiteral("A"))}});
    TClientDataSet *m = screen->cdsMaster;
    m->Append();
    m->FieldByName("Id")->SetAsString(QStringLiteral("B"));
    m->Post();
    ASSERT_EQ(m->ChangeCount(), 1);
    screen->acDeleteRecordExecute(screen);   // no server is there: a call would fail and be logged
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(m->RecordCount(), 1);
    EXPECT_EQ(m->FieldByName("Id")->AsString(), "A");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // While the master is being edited the delete is refused before anything goes.
    m->Edit();
    EXPECT_THROW(screen->acDeleteRecordExecute(screen), Exception);
    EXPECT_EQ(m->State(), dsEdit);
    EXPECT_EQ(m->RecordCount(), 1);
}

// The import has its own tests (base/exchange/tests, ImportDataTest).
TEST_F(BaseEditTest, TheBarcodeKeyWithoutTheDevicesPackageIsSwallowedAndSaysTheWindowIsMissing)
{
    // The barcode start key is swallowed.
    TScreenDataModule module({});
    auto *card = new TfEditProbe(nullptr);
    card->Construct();
    QChar key = DM->gl_BarcodeStartSymbol;
    ui.ExpectMessage(mrOk, "баркод");
    card->FormKeyPress(card, key);
    EXPECT_TRUE(key.isNull());
    key = QLatin1Char('a');
    card->FormKeyPress(card, key);
    EXPECT_EQ(key, QLatin1Char('a'));
    FreeComponentNow(card);
}

namespace {
class TChangeCounter : public TObject {
public:
    int Runs = 0;
    void Changed(TField *) { ++Runs; }
};
}

TEST_F(BaseEditTest, ASelectorFieldThatIsReadOnlyDoesNotRunAndDependentFieldsKeepTheirOwnHandler)
{
    master(
        {{"Id", TFieldType::ftWideString}, {"Item_Id", TFieldType::ftWideString}, {"Kind", TFieldType::ftWideString}},
        {{"Id", Variant(QStringLiteral("A"))}});
    TField *item = screen->cdsMaster->FieldByName("Item_Id");
    struct Case {
        intptr_t tag;
        bool fieldReadOnly;
        int result;
    } cases[] = {
        {ftbSelector, false, 1},
        {ftbSelector | ftbReadOnly, false, -1},
        {ftbSelector, true, -1},
        {ftbReadOnly, false, 1},
    };
    for (const Case &k : cases) {
        item->SetTag(k.tag);
        item->SetReadOnly(k.fieldReadOnly);
        EXPECT_EQ(screen->SetSelectorAction(item), k.result) << k.tag << " " << k.fieldReadOnly;
    }
    item->SetReadOnly(false);

    // A field a selector depends on is registered once; a change still runs the field's own handler.
    TField *kind = screen->cdsMaster->FieldByName("Kind");
    TChangeCounter counter;
    kind->OnChange = TFieldNotifyEvent(&counter, &TChangeCounter::Changed);
    screen->SetDependantSelectorField(kind, nullptr);
    screen->SetDependantSelectorField(kind, nullptr);
    ASSERT_EQ(screen->GetSelectorDependantFields().size(), 1);
    EXPECT_TRUE(kind->OnChange == TFieldNotifyEvent(screen, &TfBase::DependantSelectorFieldOnChange));
    screen->cdsMaster->Edit();
    kind->SetAsString(QStringLiteral("B"));
    EXPECT_EQ(counter.Runs, 1);
    EXPECT_FALSE(screen->pblInFieldChange);
    screen->cdsMaster->Cancel();
}

TEST_F(BaseEditTest, AFieldValueIsReadAsTextAndAnythingOutOfReachGivesEmptyText)
{
    master({{"Id", TFieldType::ftWideString}, {"Qty", TFieldType::ftInteger}},
           {{"Id", Variant(QStringLiteral("A-1"))}, {"Qty", Variant(12)}});
    make(detail(), {{"Line", TFieldType::ftWideString}});
    detail()->Append();
    detail()->FieldByName("Line")->SetValue(Variant(QStringLiteral("L1")));
    detail()->Post();
    const int datasets = int(screen->pblUsedCDS.size());
    ASSERT_EQ(datasets, 2);
    struct Case {
        int Index;
        const char *Field;
        const char *Expected;
    };
    for (const Case &c : {Case{0, "Id", "A-1"}, Case{0, "Qty", "12"}, Case{1, "Line", "L1"}, Case{-1, "Id", ""},
                          Case{datasets, "Id", ""}, Case{0, "NoSuchField", ""}, Case{1, "Id", ""}}) {
        SCOPED_TRACE(std::to_string(c.Index) + " " + c.Field);
        const Variant v = screen->GetFieldValue(c.Index, QString::fromLatin1(c.Field));
        EXPECT_TRUE(VarIsStr(v));
        EXPECT_EQ(VarToStr(v), QString::fromLatin1(c.Expected));
    }
    // An empty field is empty text too, not Null.
    screen->cdsMaster->Edit();
    screen->cdsMaster->FieldByName("Qty")->Clear();
    const Variant cleared = screen->GetFieldValue(0, QStringLiteral("Qty"));
    EXPECT_TRUE(VarIsStr(cleared));
    EXPECT_TRUE(VarToStr(cleared).isEmpty());
}
}
