/*
 * Tests the date-time picker against a dataset of two records, on a form that also holds a plain
 * edit to take the focus away. UserSetDateTime plays the user's change: it tries to put the
 * dataset into edit and leaves the value pending, and focusing the other control writes it into
 * the field. SetDateTime shows a value without counting as a user's change. The tests follow a
 * value along this path and through the cases that stop it, such as a missing field, a dataset
 * that cannot be edited and a refused value.
 */
#include "controls/datetimepicker/DBDateTimePicker.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateUtils.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DbDateTimePickerTestUnit {

namespace {

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cds.AddFieldDef(QStringLiteral("DocDate"), TFieldType::ftDateTime);
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
        cds.CreateDataSet();
        for (int d = 1; d <= 2; ++d) {
            cds.Append();
            cds.FieldByName(QStringLiteral("DocDate"))->SetAsDateTime(EncodeDate(2026, 3, d));
            cds.Post();
        }
        // Appending leaves the second record current; the tests expect to start on the first,
        // dated 1 March 2026.
        cds.First();
        ds.SetDataSet(&cds);
        form = new TForm(nullptr);
        picker = new TDBDateTimePicker(form);
        picker->SetParent(form);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetTabStop(true);
        picker->OnChange = [this](TObject *) { ++changes; };
    }
    // The form owns the picker and the edit, so they go with it, before the members cds and ds are
    // destroyed.
    void TearDown() override { form->Free(); }
    TField *date() { return cds.FieldByName(QStringLiteral("DocDate")); }

    TClientDataSet cds;
    TDataSource ds;
    TForm *form = nullptr;
    TDBDateTimePicker *picker = nullptr;
    TEdit *other = nullptr;
    int changes = 0;
};

}   // namespace

TEST_F(PickerTest, ShowsTheFieldOfTheCurrentRecord)
{
    picker->SetDataSource(&ds);
    picker->SetDataField(QStringLiteral("DocDate"));
    EXPECT_EQ(picker->Field(), date());
    EXPECT_EQ(picker->DateTime().Value, EncodeDate(2026, 3, 1).Value);
    cds.Next();
    EXPECT_EQ(picker->DateTime().Value, EncodeDate(2026, 3, 2).Value);
    // A value set by code in the edited record must reach the picker as well, not just a move to
    // another record.
    cds.Edit();
    date()->SetAsDateTime(EncodeDate(2027, 1, 5));
    EXPECT_EQ(picker->DateTime().Value, EncodeDate(2027, 1, 5).Value);
    EXPECT_EQ(changes, 0) << "showing the record is not a user's change";
    cds.Cancel();
}

TEST_F(PickerTest, WithoutAFieldItIgnoresDataAndNeverWrites)
{
    struct Case {
        bool source;
        const char *field;
    } cases[] = {{false, "DocDate"}, {true, ""}, {false, ""}};
    for (const Case &c : cases) {
        picker->SetDataSource(c.source ? &ds : nullptr);
        picker->SetDataField(QString::fromLatin1(c.field));
        EXPECT_EQ(picker->Field(), nullptr);
        // The 100 is a marker put in by code. Moving to the next record and back would replace it
        // with a March date if the picker still followed the dataset.
        picker->SetDateTime(TDateTime(100));
        cds.Next();
        cds.First();
        EXPECT_EQ(picker->DateTime().Value, 100.0) << "data changes are ignored";
        form->Show();
        picker->SetFocus();
        // A user's change with no field behind it, followed by the loss of focus, is the path that
        // would write 200 into DocDate.
        picker->UserSetDateTime(TDateTime(200));
        other->SetFocus();
        form->Hide();
        EXPECT_EQ(date()->AsDateTime().Value, EncodeDate(2026, 3, 1).Value);
        if (cds.State() == dsEdit) cds.Cancel();
    }
}

TEST_F(PickerTest, AUserChangeEditsTheRecordAndIsWrittenOnLeaving)
{
    picker->SetDataSource(&ds);
    picker->SetDataField(QStringLiteral("DocDate"));
    form->Show();
    picker->SetFocus();
    // A date-time counts days, with the time as a fraction: 10:30 adds 630/1440 = 0.4375, so the
    // comparison after leaving also proves that the time is kept.
    const TDateTime chosen = EncodeDate(2026, 12, 24) + EncodeTime(10, 30, 0, 0).Value;
    picker->UserSetDateTime(chosen);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_TRUE(picker->DataLink()->Modified());
    EXPECT_EQ(date()->AsDateTime().Value, EncodeDate(2026, 3, 1).Value) << "written only on leaving";
    other->SetFocus();
    EXPECT_EQ(date()->AsDateTime().Value, chosen.Value);
    EXPECT_FALSE(picker->DataLink()->Modified());
    cds.Post();
    form->Hide();
}

TEST_F(PickerTest, AChangeThatCannotEditLeavesFieldAndModifiedStateAlone)
{
    // Two ways to be kept out of edit: the dataset refuses changes, or the data source does not
    // start an edit by itself. In both BeginEdit answers false, so Change neither calls OnChange
    // nor marks the link as modified.
    struct Case {
        bool readOnlyDataSet;
        bool autoEdit;
    } cases[] = {{true, true}, {false, false}};
    for (const Case &c : cases) {
        cds.SetReadOnly(c.readOnlyDataSet);
        ds.SetAutoEdit(c.autoEdit);
        picker->SetDataSource(&ds);
        picker->SetDataField(QStringLiteral("DocDate"));
        form->Show();
        picker->SetFocus();
        changes = 0;
        picker->UserSetDateTime(TDateTime(5000));
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(picker->DataLink()->Modified());
        EXPECT_EQ(cds.State(), dsBrowse);
        EXPECT_EQ(picker->DateTime().Value, 5000.0) << "the user's value stays shown";
        other->SetFocus();
        EXPECT_EQ(date()->AsDateTime().Value, EncodeDate(2026, 3, 1).Value);
        // Going away and back makes the dataset announce the first record again, which replaces
        // the 5000 still shown.
        cds.Next();
        cds.Prior();
        EXPECT_EQ(picker->DateTime().Value, EncodeDate(2026, 3, 1).Value) << "re-read with the record";
        form->Hide();
        // The dataset and the source are shared by the cases, so both settings are put back before
        // the next one.
        cds.SetReadOnly(false);
        ds.SetAutoEdit(true);
    }
}

TEST_F(PickerTest, ARefusedValueKeepsTheFocusAndTheErrorGoesOn)
{
    picker->SetDataSource(&ds);
    picker->SetDataField(QStringLiteral("DocDate"));
    // The check runs when the field is written, so the refusal comes on leaving the picker and not
    // while the value is being chosen. Day number 10 lies long before the year 2000 and is
    // refused.
    date()->OnValidate = [this](TField *f) {
        if (f->AsDateTime().Value < EncodeDate(2000, 1, 1).Value) throw Exception(QStringLiteral("Невалидна дата"));
    };
    form->Show();
    picker->SetFocus();
    picker->UserSetDateTime(TDateTime(10));
    EXPECT_THROW(other->SetFocus(), Exception);
    EXPECT_TRUE(picker->Focused());
    EXPECT_TRUE(picker->DataLink()->Modified()) << "the refused value is still pending";
    // The same pending edit takes a valid date, and the focus can then move on.
    picker->UserSetDateTime(EncodeDate(2026, 5, 5));
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(date()->AsDateTime().Value, EncodeDate(2026, 5, 5).Value);
    cds.Post();
    form->Hide();
}

TEST_F(PickerTest, AFieldAskedToTakeTheFocusGivesItToItsPicker)
{
    picker->SetDataSource(&ds);
    picker->SetDataField(QStringLiteral("DocDate"));
    form->Show();
    other->SetFocus();
    cds.FieldByName(QStringLiteral("Name"))->FocusControl();   // another field: the picker stays out of it
    EXPECT_TRUE(other->Focused());
    date()->FocusControl();
    EXPECT_TRUE(picker->Focused());

    // A required date left blank: posting fails and the picker has the focus.
    other->SetFocus();
    date()->SetRequired(true);
    cds.Edit();
    date()->Clear();
    // Post finds the required field Null and raises; the focus has been handed to the picker on
    // the way.
    EXPECT_THROW(cds.Post(), Exception);
    EXPECT_TRUE(picker->Focused());
    cds.Cancel();
    form->Hide();
}

TEST_F(PickerTest, AFreedDataSourceLeavesNoDanglingLink)
{
    auto *own = new TDataSource(&cds);
    picker->SetDataSource(own);
    picker->SetDataField(QStringLiteral("DocDate"));
    // The source is deleted while the picker is still linked to it; the picker must then report
    // neither a source nor a field.
    delete own;
    EXPECT_EQ(picker->DataSource(), nullptr);
    EXPECT_EQ(picker->Field(), nullptr);
    cds.Next();   // no notification reaches the picker
}

TEST(PickerRegistration, CreatableByClassName)
{
    TComponent owner(nullptr);
    // Creation by name works because the picker's library registers the class during static
    // initialisation. The owner on the stack frees the new component.
    TComponent *c = CreateComponentByClassName(QStringLiteral("TDBDateTimePicker"), &owner);
    EXPECT_NE(dynamic_cast<TDBDateTimePicker *>(c), nullptr);
    EXPECT_STREQ(DBDateTimePickerPalettePage, "Data Controls");
}

namespace {
// Counts the read-only reports a renderer's peer would get.
struct TReadOnlyReports : IComponentPeer {
    int count = 0;
    // The comparison adds 1 for a read-only report and 0 for any other kind of change.
    void Changed(TComponent *, TPeerChange what) override { count += what == pcReadOnly; }
    void Destroying(TComponent *) override {}
};
}   // namespace

TEST_F(PickerTest, IsReadOnlyByTheDataAwareRuleAndReportsIt)
{
    struct Case {
        const char *name;
        const char *field;
        bool readOnlyDataSet;
        bool readOnlyField;
        bool expected;
    };
    const Case cases[] = {
        {"writable", "DocDate", false, false, false},
        {"no field", "", false, false, true},
        {"read-only dataset", "DocDate", true, false, true},
        {"read-only field", "DocDate", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cds.SetReadOnly(c.readOnlyDataSet);
        // The field's own flag is set apart from the dataset's, so each read-only row has a single
        // cause.
        date()->SetReadOnly(c.readOnlyField);
        picker->SetDataSource(&ds);
        picker->SetDataField(QString::fromLatin1(c.field));
        EXPECT_EQ(picker->EffectiveReadOnly(), c.expected);
        cds.SetReadOnly(false);
        date()->SetReadOnly(false);
        picker->SetDataSource(nullptr);
    }
    // Every change of the record or of the dataset's state is reported, so a drawn picker re-reads the rule.
    picker->SetDataSource(&ds);
    picker->SetDataField(QStringLiteral("DocDate"));
    TReadOnlyReports reports;
    picker->SetPeer(&reports);
    cds.Edit();
    // The counts are compared as bounds, because one step may send more than one report.
    const int afterEdit = reports.count;
    EXPECT_GE(afterEdit, 1) << "entering edit";
    cds.Cancel();
    EXPECT_GT(reports.count, afterEdit) << "leaving edit";
    const int afterCancel = reports.count;
    cds.Next();
    EXPECT_GT(reports.count, afterCancel) << "another record";
    // The reports object is local and dies before TearDown frees the picker, so the picker must
    // let go of it first.
    picker->SetPeer(nullptr);
}
}
