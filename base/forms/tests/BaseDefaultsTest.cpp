// Default values of new records and the field events of the base screen, on a data module over scripted services:
// the placeholder words of the field descriptions, the opener's values, the master's fields copied into new lines,
// writing a set of values, option-list texts, series numbers and locked fields.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Selectors.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/ScreenServices.h"
#include "testkit/ScreenModuleFixture.h"
#include "base/utils/ErrLogUtils.h"

#include <functional>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseDefaultsTestUnit {

// A screen whose two overrides stand in for a real screen's decisions: one field counts as locked,
// and a selector run is only recorded. The tests can so tell whether the base screen called a
// selector without a selection window or its data.
class TfDefaultsProbe : public TfBase {
public:
    using TfBase::TfBase;
    // Goes by the exact field name, and a null field counts as not locked. The locked-field test
    // relies on Note passing where DocumentNo is refused.
    bool isLockedField(TField *Field) override { return Field && Field->FieldName() == QLatin1String("DocumentNo"); }
    int selectorRuns = 0;
    // Reports success without touching the field, so a value seen after a selector run is the one
    // the test or the base screen wrote. lastExact holds the flag of the latest run only;
    // selectorRuns adds up until a test sets it back.
    bool ExecuteFieldSelector(TField *Field, bool ExactMatch) override
    {
        ++selectorRuns;
        lastExact = ExactMatch;
        return true;
    }
    bool lastExact = false;
};
// Ties the layout to the probe by its type, before the tests run. One grid on dsMaster is enough,
// as the tests work on the datasets and not on controls.
static const TScreenDeclaration DefaultsProbeDecl(typeid(TfDefaultsProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
// A description row: name, kind, default text (column 14), option captions (column 15).
Variant row(const char *name, const char *kind = "0", const QString &def = QString(), const char *options = nullptr)
{
    TVariantArray r;
    // Twenty null cells, so that the columns up to 15 can be written by index and a column not set
    // below reads as null rather than lying outside the array.
    for (int i = 0; i < 20; ++i) r.append(Variant::Null());
    r[0] = Variant(QString::fromLatin1(name));
    r[2] = Variant(QString::fromLatin1(kind));
    r[3] = Variant(QStringLiteral("0"));
    r[5] = Variant(QStringLiteral("1"));
    // A null QString leaves column 14 null, which is how a caller passes captions without a
    // default: row("PayKind", "1", QString(), "...") fills column 15 alone.
    if (!def.isNull()) r[14] = Variant(def);
    if (options) r[15] = Variant(QString::fromUtf8(options));
    return VarArrayOf(r);
}

// The table behind the screen: seven fields and one stored record. The descriptions come from the
// test, so the same record can be opened with different defaults, selectors or option lists.
TScreenTable documents(const QList<Variant> &descriptions)
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"Id", TFieldType::ftWideString, 40},
                     TPacketField{"DocumentNo", TFieldType::ftWideString, 20},
                     TPacketField{"Comp_Id", TFieldType::ftWideString, 10},
                     TPacketField{"Note", TFieldType::ftWideString, 100},
                     TPacketField{"PayKind", TFieldType::ftInteger},
                     TPacketField{"Contragent_Id", TFieldType::ftWideString, 40},
                     TPacketField{"Series_Id", TFieldType::ftWideString, 40}};
    // The values stand in the order of the fields above, and the tests name them outright: number
    // 0000000042, note "първи", kind 2, master id D-1. Series_Id is null, so the record belongs to
    // no series.
    t.Data.Rows.append({Variant(QStringLiteral("D-1")), Variant(QStringLiteral("0000000042")),
                        Variant(QStringLiteral("1")), Variant(QStringLiteral("първи")), Variant(2),
                        Variant(QStringLiteral("C-7")), Variant::Null()});
    t.Data.AllFetched = true;
    t.Descriptions = VarArrayOf(TVariantArray(descriptions));
    return t;
}

// Fixes the surroundings that the placeholder words read: user SYSADMIN, company 1, group 2,
// currency BGN and a set clock. The expected values in the tests are these same ones, so a change
// here must be made there too.
class BaseDefaultsTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfDefaultsProbe>(QStringLiteral("SYSADMIN"));   // all rights
        LocalData.CompanyID = QStringLiteral("1");
        LocalData.BGId = QStringLiteral("2");
        LocalData.LocalCurrency = QStringLiteral("BGN");
        // With the clock held still, the text of <#CURRENTDATETIME#> can be compared exactly; with
        // a running clock the expected and the written moment could differ.
        SetFixedNow(EncodeDateTime(2026, 3, 14, 9, 30, 0, 0));
    }
    // The screens go before the data module they were opened on, and the clock is released so that
    // the fixed time does not reach the tests that follow in the same executable.
    void TearDown() override
    {
        FreeScreens();
        module.reset();
        ClearFixedNow();
        ScreenModuleTest::TearDown();
    }
    // Builds the data module, registers the form and requests it, in that order, since the request
    // needs both. The number 5400 joins the three: it keys the table, the form data and the
    // request. The result can be null, so the tests check it before use.
    TfDefaultsProbe *open(const QList<Variant> &descriptions, const TDefaultValues &defaults = {})
    {
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5400, documents(descriptions)}});
        AddFormData("5400", TFormData("Документи", "TfDefaultsProbe", "", 54, "", "D_Doc", 0, "", "", "", false));
        RequestForm(5400, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        return FindScreen<TfDefaultsProbe>();
    }
    // A detail dataset of lines, entry 1 of the screen, with its own description rows.
    static TClientDataSet *addLines(TfBase *f, const QList<Variant> &descriptions)
    {
        // The screen owns the dataset, so freeing the screen frees the lines too, and a test need
        // not do it.
        auto *lines = new TClientDataSet(f);
        lines->AddFieldDef("Id", TFieldType::ftWideString, 40);
        lines->AddFieldDef("Master_Id", TFieldType::ftWideString, 40);
        lines->AddFieldDef("DocumentNo", TFieldType::ftWideString, 20);
        lines->AddFieldDef("Qty", TFieldType::ftInteger);
        lines->CreateDataSet();
        TCDSOptions entry;
        entry.CDS = lines;
        entry.vFieldsDescr = VarArrayOf(TVariantArray(descriptions));
        f->pblUsedCDS.append(entry);
        // The tag is the entry's index in pblUsedCDS, so it is taken after the append: with the
        // master at 0 the size is now 2 and the tag 1. The opener's values for the lines carry the
        // same 1 as their dataset number.
        lines->SetTag(f->pblUsedCDS.size() - 1);
        // This dataset is made by hand, so its insert handler is hooked by hand as well; the tests
        // count on Append alone to fill the defaults.
        lines->AfterInsert = TDataSetNotifyEvent(f, &TfBase::CDS_ParseDefaultValues);
        return lines;
    }
};
}   // namespace

// Runs ParseDefaultValue over a table of texts and checks both of its results, the value written
// into the field and the value returned, together with what was logged.
TEST_F(BaseDefaultsTest, EveryDefaultTextGivesItsValueAndABlankOrAFailureLeavesTheFieldAlone)
{
    TfDefaultsProbe *f = open({row("Id"), row("Note")});
    ASSERT_NE(f, nullptr);
    f->cdsMaster->Edit();
    TField *note = f->cdsMaster->FieldByName("Note");
    struct TCase {
        QString Text;
        Variant Expected;   // Empty: the field keeps "преди"
        const char *Logged;
    };
    // An Empty expected value means "not written", which is different from Null. The two
    // MasterField texts for DocumentNo both have three characters after the name, ")#>" and "]]]",
    // so cutting by position gives the same name and the same 0000000042.
    const QList<TCase> cases = {
        {"<#CURRENTCOMPANY#>", Variant("1"), nullptr},
        {"<#CURRENTBGROUP#>", Variant("2"), nullptr},
        {"<#CURRENTUSER#>", Variant("SYSADMIN"), nullptr},
        {"<#MASTERID#>", Variant("D-1"), nullptr},
        {"<#LOCALCURRENCY#>", Variant("BGN"), nullptr},
        {"<#CURRENTDATETIME#>", Variant(VarToStr(Variant(EncodeDateTime(2026, 3, 14, 9, 30, 0, 0)))), nullptr},
        {"<#MasterField(DocumentNo)#>", Variant("0000000042"), nullptr},
        {"<#MasterField(DocumentNo]]]", Variant("0000000042"), nullptr},   // cut by position, whatever the end
        {"<#currentuser#>", Variant("<#currentuser#>"), nullptr},          // the words are case-sensitive
        {"Склад София", Variant("Склад София"), nullptr},
        {" ", Variant(), nullptr},
        {"<#MasterField(Missing)#>", Variant(), "Missing"},
        {"<#CURRENTDATE#>", Variant(), "сървъра"},   // no server to ask
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // The field is set back before each text; otherwise a text that writes nothing would leave
        // the previous case's value and the check for "преди" would mean little.
        note->SetAsString("преди");
        logged.clear();
        const Variant result = f->ParseDefaultValue(c.Text, note);
        if (c.Expected.IsEmpty()) {
            EXPECT_EQ(note->AsString(), "преди");
        } else {
            EXPECT_EQ(note->AsString(), VarToStr(c.Expected));
            EXPECT_EQ(VarToStr(result), VarToStr(c.Expected));
        }
        // For a blank text the returned value is checked too and must be null. For the two failing
        // texts only the untouched field and the log line are checked.
        if (c.Text.trimmed().isEmpty()) {
            EXPECT_TRUE(VarIsNull(result));
        }
        if (c.Logged) {
            // Stops the test unless there is exactly one log line, which also makes the index
            // below valid.
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged[0].contains(c.Logged)) << logged[0].toStdString();
        } else {
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        }
    }
    // A new identifier each time.
    const QString a = VarToStr(f->ParseDefaultValue("<#AUTOGENERATE_ID#>", note));
    // The second call writes over the first in the same field, so the field must end with b, while
    // a lives on only as the returned value.
    const QString b = VarToStr(f->ParseDefaultValue("<#AUTOGENERATE_ID#>", note));
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_EQ(note->AsString(), b);
}

// Shows the order in which values land in a new record: the descriptions first, the opener's after
// them. PayKind gets 3 from its description and ends as 1 from the opener.
TEST_F(BaseDefaultsTest, ANewRecordTakesTheDescriptionDefaultsThenTheOpenersValues)
{
    // A value names its field, the value, the index of the dataset it is for and the same-line
    // flag. Qty is meant for dataset 1, which does not exist yet when the screen opens; it waits
    // until the lines are added further down.
    TDefaultValues opener = {{"Contragent_Id", Variant("C-99"), 0, false},
                             {"Note", Variant("от отварящия"), 0, false},
                             {"Comp_Id", Variant("<#CURRENTBGROUP#>"), 0, false},
                             {"Qty", Variant(5), 1, false},
                             {"PayKind", Variant(1), 0, true}};   // a same-line value is a default all the same
    TfDefaultsProbe *f =
        open({row("Id", "0", "<#AUTOGENERATE_ID#>"), row("DocumentNo"), row("Comp_Id", "0", "<#CURRENTCOMPANY#>"),
              row("Note", "0", "по описание"), row("PayKind", "0", "3"), row("Contragent_Id")},
             opener);
    ASSERT_NE(f, nullptr);
    f->cdsMaster->Append();
    EXPECT_EQ(f->cdsMaster->FieldByName("Id")->AsString().size(), 32);
    EXPECT_EQ(f->cdsMaster->FieldByName("Note")->AsString(), "от отварящия");   // the opener's value comes last
    EXPECT_EQ(f->cdsMaster->FieldByName("Contragent_Id")->AsString(), "C-99");
    EXPECT_EQ(f->cdsMaster->FieldByName("Comp_Id")->AsString(), "2");   // an opener's word is resolved
    EXPECT_EQ(f->cdsMaster->FieldByName("PayKind")->AsInteger(), 1);
    EXPECT_TRUE(f->cdsMaster->FieldByName("DocumentNo")->IsNull());
    // Both flags must be down again after the defaults are in. If pblInFieldChange stayed up, a
    // value typed later would no longer run its selector.
    EXPECT_FALSE(f->pblInFieldChange);
    EXPECT_FALSE(f->pblInCalcField);
    // Differs from the stored 0000000042 on purpose: the lines must copy the number from the
    // master's current, still unposted record.
    f->cdsMaster->FieldByName("DocumentNo")->SetAsString("0000000077");

    // The lines copy master fields and take the opener's values of their dataset.
    TClientDataSet *lines = addLines(f,
                                     {row("Id", "0", "<#AUTOGENERATE_ID#>"), row("Master_Id", "0", "<#MASTERID#>"),
                                      row("DocumentNo", "0", "<#MasterField(DocumentNo)#>"), row("Qty")});
    // Two lines, because the opener's Qty has to reach each new line and not be used up by the
    // first.
    for (int i = 0; i < 2; ++i) {
        lines->Append();
        EXPECT_EQ(lines->FieldByName("Master_Id")->AsString(), f->cdsMaster->FieldByName("Id")->AsString());
        EXPECT_EQ(lines->FieldByName("DocumentNo")->AsString(), "0000000077");
        EXPECT_EQ(lines->FieldByName("Qty")->AsInteger(), 5);
        lines->Post();
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Compares two failures in one Append: a description's default that fails does not stop the
// insert, and an opener's value that fails ends the opener's list. The screen's own handler runs
// after both.
TEST_F(BaseDefaultsTest, AFailingDefaultIsShownAndLoggedAndTheScreensOwnAfterInsertStillRuns)
{
    TfDefaultsProbe *f = open({row("Id"), row("Note")});
    ASSERT_NE(f, nullptr);
    int kept = 0;
    struct TCounter {
        int *N;
        void Run(TDataSet *) { ++*N; }
    } counter{&kept};
    TClientDataSet *lines = addLines(f, {row("Master_Id", "0", "<#MasterField(Gone)#>"), row("Qty")});
    // OldAfterInsert holds the handler the dataset had before the screen's own was put on. The
    // counter in it shows that the handler is still called once when defaults fail.
    f->pblUsedCDS[1].OldAfterInsert = TDataSetNotifyEvent(&counter, &TCounter::Run);
    // A description default that cannot be read is only logged; an opener's value that cannot be read stops the
    // opener's values with a message.
    f->pblDefaultValues = {{"DocumentNo", Variant("<#MasterField(Missing)#>"), 1, false},
                           {"Qty", Variant(4), 1, false}};
    // Announced before Append, since the message comes up inside that call.
    ui.ExpectMessage(mrOk, "Missing");
    lines->Append();
    EXPECT_TRUE(lines->FieldByName("Master_Id")->IsNull());
    // Qty has a good value, 4, but stands after the failing DocumentNo in the opener's list, so it
    // is never reached.
    EXPECT_TRUE(lines->FieldByName("Qty")->IsNull());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(logged.filter("Gone").size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(logged.filter("Missing").size(), 1) << logged.join('\n').toStdString();
    // The flag has to come down on the failing path as well, or the fields' change handlers would
    // stay muted for the rest of the screen's life.
    EXPECT_FALSE(f->pblInFieldChange);
}

TEST_F(BaseDefaultsTest, GetFieldDefaultValueReadsColumnFourteenOrAnEmptyText)
{
    TfDefaultsProbe *f = open({row("Id", "0", "<#AUTOGENERATE_ID#>"), row("Note")});
    ASSERT_NE(f, nullptr);
    struct TCase {
        int Cds, Field;
        const char *Expected;
    };
    // The screen has one dataset with two description rows, so only 0,0 and 0,1 exist, and the
    // second has no default. An index past the end or below zero, for the dataset or the field,
    // gives an empty text and no error.
    for (const TCase &c : {TCase{0, 0, "<#AUTOGENERATE_ID#>"}, TCase{0, 1, ""}, TCase{0, 2, ""}, TCase{0, -1, ""},
                           TCase{1, 0, ""}, TCase{-1, 0, ""}}) {
        SCOPED_TRACE(c.Cds * 10 + c.Field);
        EXPECT_EQ(VarToStr(f->GetFieldDefaultValue(c.Cds, c.Field)), c.Expected);
    }
}

// Each case states the flags, the values and the state expected afterwards. The master starts with
// one record, so the record counts tell editing from appending.
TEST_F(BaseDefaultsTest, SetCdsValuesEditsOrAppendsTheMasterAndAppendsOrEditsTheLines)
{
    struct TCase {
        const char *Name;
        bool Exec, AppendMaster, PerValue;
        TDefaultValues Values;
        int MasterRecords, Lines;
        TDataSetState MasterState;
        const char *MasterNote;
    };
    // In "per value" the two notes each append a master record, 1 + 2 = 3, and the last one is
    // still open with "d". In "same line" the flag on 8 sends it into the line that took 7, so one
    // line remains. The master goes into edit even there, with no value of its own.
    const QList<TCase> cases = {
        {"flags off",
         false,
         false,
         false,
         {{"Note", Variant("a"), 0, false}, {"Qty", Variant(1), 1, false}, {"Qty", Variant(2), 1, false}},
         1,
         2,
         dsEdit,
         "a"},
        {"append master", false, true, false, {{"Note", Variant("b"), 0, false}}, 2, 0, dsInsert, "b"},
        {"per value",
         false,
         false,
         true,
         {{"Note", Variant("c"), 0, false}, {"Note", Variant("d"), 0, false}},
         3,
         0,
         dsInsert,
         "d"},
        {"same line",
         false,
         false,
         false,
         {{"Qty", Variant(7), 1, false}, {"Qty", Variant(8), 1, true}},
         1,
         1,
         dsEdit,
         "първи"},
    };
    TfDefaultsProbe *f = open({row("Id"), row("Note"), row("Contragent_Id", "2")});
    ASSERT_NE(f, nullptr);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        // Takes back the records that the previous case posted, so that the master count starts
        // from the one stored record again.
        f->cdsMaster->CancelUpdates();
        if (f->pblUsedCDS.size() > 1) {
            // The old lines go together with their entry, so that the new dataset becomes entry 1
            // again, the index the values are addressed to.
            FreeComponentNow(f->pblUsedCDS.last().CDS);
            f->pblUsedCDS.removeLast();
        }
        TClientDataSet *lines = addLines(f, {row("Qty")});
        f->SetCdsValues(c.Values, c.Exec, c.AppendMaster, c.PerValue);
        EXPECT_EQ(f->cdsMaster->State(), c.MasterState);
        EXPECT_EQ(f->cdsMaster->FieldByName("Note")->AsString(), c.MasterNote);
        // A record still being inserted is posted before the count, so that "append master" gives
        // 2 and "per value" gives 3.
        if (f->cdsMaster->State() == dsInsert) f->cdsMaster->Post();
        EXPECT_EQ(f->cdsMaster->RecordCount(), c.MasterRecords);
        if (QLatin1String(c.Name) == QLatin1String("same line")) {
            EXPECT_EQ(lines->State(), dsBrowse);   // posted
            EXPECT_EQ(lines->FieldByName("Qty")->AsInteger(), 8);
        }
        if (lines->State() == dsInsert) lines->Post();   // the last appended line is left for the screen's save
        EXPECT_EQ(lines->RecordCount(), c.Lines);
    }
    // A selector field: its change handler stays away while the value is written, then the selector runs when
    // asked to, matching exactly.
    if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
    f->selectorRuns = 0;
    int changes = 0;
    struct TCounter {
        int *N;
        void Run(TField *) { ++*N; }
    } counter{&changes};
    TField *contragent = f->cdsMaster->FieldByName("Contragent_Id");
    // Takes the place of the handler the screen had hooked for this selector field. A selector run
    // counted below therefore comes from SetCdsValues itself and not from the field's change.
    contragent->OnChange = TFieldNotifyEvent(&counter, &TCounter::Run);
    f->SetCdsValues({{"Contragent_Id", Variant("C-1"), 0, false}}, true, false, false);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f->selectorRuns, 1);
    EXPECT_TRUE(f->lastExact);
    // The handler taken off for the write must be back afterwards; the next call, with selectors
    // off, proves it by raising the count.
    EXPECT_TRUE(contragent->OnChange);
    f->SetCdsValues({{"Contragent_Id", Variant("C-2"), 0, false}}, false, false, false);
    EXPECT_EQ(changes, 1);   // without selectors the change handler runs, no selector
    EXPECT_EQ(f->selectorRuns, 1);
}

// Checks both directions of an option list: a stored number shown as its caption, and a typed
// caption stored as its number.
TEST_F(BaseDefaultsTest, OptionListFieldsShowAndTakeTheirCaptions)
{
    TfDefaultsProbe *f = open({row("Id"), row("PayKind", "1", QString(), "в брой, по банка,с карта")});
    // The captions are split at the commas and trimmed, and the place is the stored value: "в
    // брой" is 0, "по банка" 1, "с карта" 2.
    ASSERT_NE(f, nullptr);
    TField *kind = f->cdsMaster->FieldByName("PayKind");
    ASSERT_TRUE(kind->Tag() & ftbOptionList);
    f->cdsMaster->Edit();
    struct TGet {
        Variant Stored;
        const char *Shown;
    };
    // A number past the last caption, 5, shows empty, while the negative -1 shows as the number
    // itself. Null shows empty.
    for (const TGet &c : {TGet{Variant(2), "с карта"}, TGet{Variant(0), "в брой"}, TGet{Variant(5), ""},
                          TGet{Variant(-1), "-1"}, TGet{Variant::Null(), ""}}) {
        kind->SetValue(c.Stored);
        EXPECT_EQ(kind->DisplayText(), QString::fromUtf8(c.Shown)) << VarToStr(c.Stored).toStdString();
    }
    struct TSet {
        const char *Typed;
        int Stored;
    };
    // Spaces around the typed text do not matter. A text that is no caption stores -1, which the
    // table above shows as "-1".
    for (const TSet &c : {TSet{"по банка", 1}, TSet{"  с карта ", 2}, TSet{"наложен платеж", -1}}) {
        kind->SetText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(kind->AsInteger(), c.Stored) << c.Typed;
    }
}

// A list whose places are not all named (a line's kinds, some without a caption): a value at a place without a
// caption shows as it is stored, not as an empty cell; 0 without a caption is "none" and shows empty.
TEST_F(BaseDefaultsTest, AnOptionWithoutACaptionShowsItsStoredValue)
{
    // The commas make six places, 0 to 5: empty, "Артикул", "Сметка", empty, "Разход", empty. The
    // last comma matters: it makes 5 a place without a caption, shown as "5", whereas 9 lies
    // outside the list and shows empty.
    TfDefaultsProbe *f = open({row("Id"), row("PayKind", "1", QString(), ",Артикул,Сметка,,Разход,")});
    ASSERT_NE(f, nullptr);
    TField *kind = f->cdsMaster->FieldByName("PayKind");
    ASSERT_TRUE(kind->Tag() & ftbOptionList);
    f->cdsMaster->Edit();
    struct TGet {
        Variant Stored;
        const char *Shown;
    };
    for (const TGet &c : {TGet{Variant(1), "Артикул"}, TGet{Variant(4), "Разход"}, TGet{Variant(0), ""},
                          TGet{Variant(3), "3"}, TGet{Variant(5), "5"}, TGet{Variant(9), ""}}) {
        kind->SetValue(c.Stored);
        EXPECT_EQ(kind->DisplayText(), QString::fromUtf8(c.Shown)) << VarToStr(c.Stored).toStdString();
    }
}

// Follows one selector field through typing, emptying and a write under the pblInFieldChange flag,
// with two counters: the selector's runs and the runs of the handler the field had before.
TEST_F(BaseDefaultsTest, SelectorFieldsRunTheirSelectorUnlessADefaultIsWriting)
{
    TfDefaultsProbe *f = open({row("Id"), row("Contragent_Id", "2"), row("Note")});
    ASSERT_NE(f, nullptr);
    TField *contragent = f->cdsMaster->FieldByName("Contragent_Id");
    int kept = 0;
    struct TCounter {
        int *N;
        void Run(TField *) { ++*N; }
    } counter{&kept};
    // The screen hooked its selector field when its data opened; the handler the field had is kept.
    ASSERT_EQ(f->pblUsedCDS[0].ChangeFields.size(), 1);
    ASSERT_EQ(f->pblUsedCDS[0].ChangeFields[0].Field, contragent);
    // Put into the entry and not on the field, since the field's OnChange is the screen's own
    // handler, which decides whether to call this one.
    f->pblUsedCDS[0].ChangeFields[0].OldOnChange = TFieldNotifyEvent(&counter, &TCounter::Run);
    f->cdsMaster->Edit();
    contragent->SetAsString("C-5");
    EXPECT_EQ(f->selectorRuns, 1);
    EXPECT_EQ(kept, 0);
    contragent->SetAsString("   ");   // emptied, not required: cleared without the selector
    EXPECT_EQ(f->selectorRuns, 1);
    EXPECT_TRUE(contragent->IsNull());
    EXPECT_EQ(kept, 1);   // the clearing re-enters the handler, which then runs only the kept one
    // For a required field an empty text is not accepted as clearing; the selector runs again, and
    // the kept handler stays at its one call.
    contragent->SetRequired(true);
    contragent->SetAsString("");
    EXPECT_EQ(f->selectorRuns, 2);
    f->pblInFieldChange = true;   // a default or a selector is writing: only the kept handler runs
    contragent->SetAsString("C-6");
    EXPECT_EQ(f->selectorRuns, 2);
    EXPECT_EQ(kept, 2);
}

// The dataset's fields are made anew whenever it opens (a reconnection reloads every screen): the selector
// fields are hooked again, the kept handler stays, and typing runs the selector as before.
TEST_F(BaseDefaultsTest, SelectorFieldsRunTheirSelectorAgainAfterTheDataReopens)
{
    // The two ways the fields get made anew. The steps after reopening are the same for both, so a
    // new way needs only another entry.
    struct Case {
        const char *name;
        std::function<void(TfBase *)> reopen;
    } const cases[] = {
        {"close and open",
         [](TfBase *f) {
             f->cdsMaster->Close();
             // Lowered between Close and Open: the checks below expect the opening that follows to
             // set up the newly made fields once more.
             f->pblUsedCDS[0].TagsFetched = false;
             f->cdsMaster->Open();
         }},
        {"reconnection",
         [](TfBase *f) {
             // A failed ASSERT inside the lambda leaves only the lambda, not the test, so the loop
             // checks for itself that the dataset is active before going on.
             ASSERT_TRUE(f->DeleteDynamicProviders());
             ASSERT_TRUE(f->RecreateDynamicProviders());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfDefaultsProbe *f = open({row("Id"), row("Contragent_Id", "2"), row("Note")});
        ASSERT_NE(f, nullptr);
        int kept = 0;
        struct TCounter {
            int *N;
            void Run(TField *) { ++*N; }
        } counter{&kept};
        ASSERT_EQ(f->pblUsedCDS[0].ChangeFields.size(), 1);
        f->pblUsedCDS[0].ChangeFields[0].OldOnChange = TFieldNotifyEvent(&counter, &TCounter::Run);
        // Remembered before the reopening, to show afterwards that the entry still has the same
        // selector object and not a new one.
        TSelector *selector = f->pblUsedCDS[0].ChangeFields[0].ExecuteSelector;
        ASSERT_NE(selector, nullptr);
        c.reopen(f);
        ASSERT_TRUE(f->cdsMaster->Active());
        // Looked up after the reopening, because a field pointer from before it would point to a
        // field that is gone.
        TField *contragent = f->cdsMaster->FieldByName("Contragent_Id");
        ASSERT_EQ(f->pblUsedCDS[0].ChangeFields.size(), 1);   // the same entry, no second one
        EXPECT_EQ(f->pblUsedCDS[0].ChangeFields[0].Field, contragent);
        EXPECT_EQ(f->pblUsedCDS[0].ChangeFields[0].ExecuteSelector, selector);
        EXPECT_EQ(selector->GetSelectorFieldByControlOrName(), contragent);
        EXPECT_TRUE(contragent->OnChange == TFieldNotifyEvent(f, &TfBase::FieldOnChange));
        // Read after the reopening, so that only the run caused by the typing below is counted.
        const int before = f->selectorRuns;
        f->cdsMaster->Edit();
        contragent->SetAsString("C-9");
        EXPECT_EQ(f->selectorRuns, before + 1);
        f->pblInFieldChange = true;   // the kept handler is still the field's own
        contragent->SetAsString("C-10");
        EXPECT_EQ(kept, 1);
        f->pblInFieldChange = false;
        f->cdsMaster->Cancel();
        // The screen still holds an event bound to this round's counter, so it is freed before the
        // counter goes out of scope, and before its data module.
        FreeScreens();
        module.reset();   // the next case makes its own data module
    }
}

// Checks which typed document numbers the series handler lets stand, on a record that has no
// series set.
TEST_F(BaseDefaultsTest, ASeriesNumberWithoutDigitsIsRefusedWithAClearMessage)
{
    TfDefaultsProbe *f = open({row("Id"), row("DocumentNo", "5"), row("Series_Id")});
    ASSERT_NE(f, nullptr);
    TField *number = f->cdsMaster->FieldByName("DocumentNo");
    f->SetSerieFieldOnChange(number, nullptr);
    f->cdsMaster->Edit();
    struct TCase {
        const char *Typed;
        const char *Kept;
        bool Refused;
    };
    // The refused "ФА-" goes back to 0000000042, the stored number, and not to "ФА-12", which the
    // case before left in the field. An empty number is accepted, so only a text without a digit
    // is refused.
    for (const TCase &c : {TCase{"0000000051", "0000000051", false}, TCase{"ФА-12", "ФА-12", false},
                           TCase{"ФА-", "0000000042", true}, TCase{"", "", false}}) {
        SCOPED_TRACE(c.Typed);
        if (c.Refused) ui.ExpectMessage(mrOk, "цифр");
        number->SetAsString(QString::fromUtf8(c.Typed));
        EXPECT_EQ(number->AsString(), QString::fromUtf8(c.Kept));
    }
}

TEST_F(BaseDefaultsTest, ALockedFieldRefusesAChangeWithItsLabel)
{
    TfDefaultsProbe *f = open({row("Id"), row("DocumentNo"), row("Note")});
    ASSERT_NE(f, nullptr);
    // Both fields get the same handler and label, so the different outcome below can only come
    // from isLockedField.
    for (const char *name : {"DocumentNo", "Note"}) {
        TField *field = f->cdsMaster->FieldByName(name);
        field->SetDisplayLabel(QStringLiteral("Номер"));
        field->OnValidate = TFieldNotifyEvent(f, &TfBase::FieldOnValidate);
    }
    f->cdsMaster->Edit();
    try {
        f->cdsMaster->FieldByName("DocumentNo")->SetAsString("1");
        // Reached only when no exception came; without it the test would pass the try block even
        // if the locked field took the value.
        ADD_FAILURE() << "a locked field took a value";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("Номер")) << e.Message().toStdString();
    }
    // The refusal must also leave the stored number in the field, not just raise the error.
    EXPECT_EQ(f->cdsMaster->FieldByName("DocumentNo")->AsString(), "0000000042");
    f->cdsMaster->FieldByName("Note")->SetAsString("свободно");
    EXPECT_EQ(f->cdsMaster->FieldByName("Note")->AsString(), "свободно");
}
}
