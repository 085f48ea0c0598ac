/*
 * Checks how a data source and a field link follow a dataset, and how event slots compare, copy
 * and call. In the link tests a value passes from the dataset through the source to the link, and
 * typed text goes back the other way: SetEditText starts an edit and holds the text in the link,
 * then UpdateRecord or the dataset's Post writes it to the field. A link needs both its source and
 * its field name before it can show or take text. The slot tests use local targets that count
 * their calls, which shows which body really ran.
 */
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataSourceTestUnit {

namespace {

TEST(DataSource, AutoEditAndStateFollowTheDataSet)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    EXPECT_EQ(src.State(), dsBrowse);
    // With automatic editing off, Edit on the source is silently ignored and raises no error.
    src.SetAutoEdit(false);
    src.Edit();
    EXPECT_EQ(ds->State(), dsBrowse);
    src.SetAutoEdit(true);
    src.Edit();
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(src.State(), dsEdit);
    ds->Cancel();
    src.SetDataSet(nullptr);
    EXPECT_EQ(src.State(), dsInactive);
}

// The source and the link are declared outside the inner block so that they outlive the dataset.
// Its destruction must clear their pointers, or the checks after the block would read freed
// memory.
TEST(DataSource, DataSetDestroyedFirstLeavesSourceInactive)
{
    TDataSource src;
    TFieldDataLink link;
    link.SetDataSource(&src);
    link.SetFieldName("Name");
    {
        auto ds = MakeDataSet();
        src.SetDataSet(ds.get());
        // The field name was set before there was a dataset, so the link finds its field when the
        // source receives one.
        EXPECT_NE(link.Field(), nullptr);
    }
    EXPECT_EQ(src.DataSet(), nullptr);
    EXPECT_EQ(src.State(), dsInactive);
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(FieldDataLink, PendingTextCommittedOnExitAndDroppedOnReset)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    TFieldDataLink link;
    int shown = 0;
    link.OnDataChange = [&] { ++shown; };
    link.SetDataSource(&src);
    link.SetFieldName("Price");
    // The first record's Price, 1 * 1.5.
    EXPECT_EQ(link.EditText(), "1.5");
    ASSERT_TRUE(link.SetEditText("7.25"));
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(link.EditText(), "7.25");
    EXPECT_EQ(ds->FieldByName("Price")->AsFloat(), 1.5);   // not yet written
    link.UpdateRecord();                                   // the control is left
    EXPECT_EQ(ds->FieldByName("Price")->AsFloat(), 7.25);
    EXPECT_FALSE(link.Modified());
    ASSERT_TRUE(link.SetEditText("9"));
    // Reset throws away the typed 9 and shows the field's value again, which is 7.25 since the
    // commit above.
    link.Reset();
    EXPECT_EQ(link.EditText(), "7.25");
    EXPECT_GT(shown, 0);
}

TEST(FieldDataLink, BadPendingTextFailsThePostAndKeepsTheText)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    TFieldDataLink link;
    link.SetDataSource(&src);
    link.SetFieldName("Id");
    // Text that cannot become an integer is still accepted here; the error comes when Post tries
    // to commit it.
    ASSERT_TRUE(link.SetEditText("дванадесет"));
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_TRUE(link.Modified());
    EXPECT_EQ(link.EditText(), "дванадесет");
    EXPECT_EQ(ds->ChangeCount(), 0);
}

TEST(FieldDataLink, ReadOnlyFieldsRefuseTextAndRequiredFieldAsksForFocus)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    TFieldDataLink name, id;
    name.SetDataSource(&src);
    name.SetFieldName("Name");
    id.SetDataSource(&src);
    id.SetFieldName("Id");
    bool focused = false;
    id.OnFocusControl = [&] { focused = true; };
    // Only this field is locked. The dataset itself can still be edited, which is why the link on
    // Id can start an edit.
    ds->FieldByName("Name")->SetReadOnly(true);
    EXPECT_FALSE(name.SetEditText("x"));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_FALSE(name.Edit());   // the link of a read-only field starts no edit
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_TRUE(id.Edit());
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
    ds->Append();
    // The blank required Id makes Post fail, and the link showing that field is asked to take the
    // focus.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_TRUE(focused);
}

// Separate counters reveal which method ran. V adds 1 here and 10 in Derived, so the sum also
// tells which override was called.
struct Target {
    void A(TObject *) { ++a; }
    void B(TObject *) { ++b; }
    virtual void V(TObject *) { ++v; }
    virtual ~Target() = default;
    int a = 0, b = 0, v = 0;
};
struct Derived : Target {
    void V(TObject *) override { v += 10; }
};

TEST(Events, SlotsCompareByTargetAndMethod)
{
    Target t1, t2;
    Derived d;
    const TNotifyEvent a1(&t1, &Target::A), a1again(&t1, &Target::A), b1(&t1, &Target::B), a2(&t2, &Target::A);
    EXPECT_EQ(a1, a1again);
    EXPECT_NE(a1, b1);
    EXPECT_NE(a1, a2);
    // Naming the virtual method through the base or through the derived class must give equal
    // slots, since both calls on d run the override.
    EXPECT_EQ(TNotifyEvent(&d, &Target::V), TNotifyEvent(&d, &Derived::V));
    TNotifyEvent nil;
    EXPECT_TRUE(nil == nullptr);
    nil(nullptr);   // calling nil does nothing
    TNotifyEvent lambda([](TObject *) {});
    // A lambda has no target and method to compare. A copy equals its source, while a separately
    // written lambda differs even with the same body.
    TNotifyEvent copy = lambda;
    EXPECT_EQ(copy, lambda);
    EXPECT_NE(lambda, TNotifyEvent([](TObject *) {}));
    // Save, swap, call, restore: the way screens take over a dataset's handler.
    auto ds = MakeDataSet();
    TDataSetNotifyEvent mine(&t1, &Target::A);
    (void)mine;
    TNotifyEvent slot = a1;
    TNotifyEvent saved = slot;
    slot = TNotifyEvent(&d, &Target::V);
    slot(nullptr);
    saved(nullptr);
    slot = saved;
    EXPECT_EQ(slot, a1);
    // The replaced slot ran once and dispatched to the override, hence 10; the saved one ran once
    // on t1.
    EXPECT_EQ(d.v, 10);
    EXPECT_EQ(t1.a, 1);
}

// A screen switches a dataset's scroll handlers off around bulk work and puts back exactly the ones it found.
TEST(Events, DataSetHandlersSavedClearedAndRestored)
{
    struct Screen {
        void Scrolled(TDataSet *) { ++scrolls; }
        int scrolls = 0;
    } screen, other;
    auto ds = MakeDataSet();
    ds->AfterScroll = TDataSetNotifyEvent(&screen, &Screen::Scrolled);
    // A copy, so clearing the dataset's slot does not touch it.
    const TDataSetNotifyEvent saved = ds->AfterScroll;
    const bool savedCalc = ds->AutoCalcFields();
    ds->AfterScroll = nullptr;
    ds->SetAutoCalcFields(false);
    ds->Next();
    EXPECT_EQ(screen.scrolls, 0);
    ds->AfterScroll = saved;
    ds->SetAutoCalcFields(savedCalc);
    EXPECT_EQ(ds->AfterScroll, TDataSetNotifyEvent(&screen, &Screen::Scrolled));
    // Same method but another object, so the slots must differ.
    EXPECT_NE(ds->AfterScroll, TDataSetNotifyEvent(&other, &Screen::Scrolled));
    EXPECT_TRUE(ds->AutoCalcFields());
    ds->Next();
    EXPECT_EQ(screen.scrolls, 1);
    // BeforeScroll was never assigned, so the swap leaves AfterScroll empty.
    std::swap(ds->AfterScroll, ds->BeforeScroll);
    EXPECT_EQ(ds->BeforeScroll, saved);
    EXPECT_TRUE(ds->AfterScroll == nullptr);
}

}   // namespace
}
