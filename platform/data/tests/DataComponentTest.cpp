// Datasets, fields and data sources as components: owners, names and safe destruction in any order.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataComponentTestUnit {

namespace {

// A form-like owner: a dataset and a data source with a field link on it.
struct Owned {
    TComponent *form = new TComponent(nullptr);
    TClientDataSet *cds = nullptr;
    TDataSource *src = nullptr;
    TWeak<TClientDataSet> wcds;
    TWeak<TDataSource> wsrc;

    explicit Owned(bool sourceFirst)
    {
        if (sourceFirst) src = new TDataSource(form);
        cds = new TClientDataSet(form);
        if (!sourceFirst) src = new TDataSource(form);
        cds->SetName("cdsMaster");
        src->SetName("dsMaster");
        cds->AddFieldDef("Id", TFieldType::ftInteger);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 20);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("Id")->SetAsInteger(1);
        cds->FieldByName("Name")->SetAsString("едно");
        cds->Post();
        src->SetDataSet(cds);
        wcds.reset(cds);
        wsrc.reset(src);
    }
};

TEST(DataComponent, OwnerFindsItsDataSetsAndSourcesByName)
{
    Owned o(false);
    EXPECT_EQ(o.form->FindComponent("CDSMASTER"), o.cds);
    EXPECT_EQ(o.form->FindComponent("dsMaster"), o.src);
    EXPECT_EQ(o.cds->Owner(), o.form);
    EXPECT_EQ(o.cds->ClassName(), "TClientDataSet");
    EXPECT_TRUE(o.cds->InheritsFrom("TDataSet"));
    // The default fields belong to the dataset.
    TField *id = o.cds->FieldByName("Id");
    EXPECT_EQ(id->Owner(), o.cds);
    EXPECT_EQ(o.cds->ComponentCount(), o.cds->FieldCount());
    auto *second = new TClientDataSet(o.form);
    EXPECT_THROW(second->SetName("cdsmaster"), EComponentError);
    // Every client dataset the form owns.
    int datasets = 0;
    for (int i = 0; i < o.form->ComponentCount(); ++i)
        if (dynamic_cast<TClientDataSet *>(o.form->Components(i))) ++datasets;
    EXPECT_EQ(datasets, 2);
    o.form->Free();
    EXPECT_FALSE(o.wcds);
    EXPECT_FALSE(o.wsrc);
}

// Whatever goes first, nothing keeps a pointer to what is gone (run under ASan by asan.sh's build).
TEST(DataComponent, DestructionInAnyOrderLeavesNoDanglingPointers)
{
    enum What { FreeDataSet, FreeSource, FreeOwner };
    for (bool sourceFirst : {false, true}) {
        for (What what : {FreeDataSet, FreeSource, FreeOwner}) {
            Owned o(sourceFirst);
            TFieldDataLink link;
            int shown = 0;
            link.OnDataChange = [&] { ++shown; };
            link.SetDataSource(o.src);
            link.SetFieldName("Name");
            ASSERT_NE(link.Field(), nullptr);
            switch (what) {
            case FreeDataSet:
                o.cds->Free();
                ASSERT_TRUE(o.wsrc);
                EXPECT_EQ(o.src->DataSet(), nullptr);
                EXPECT_EQ(o.src->State(), dsInactive);
                EXPECT_EQ(link.Field(), nullptr);
                EXPECT_FALSE(link.Active());
                EXPECT_EQ(o.form->FindComponent("cdsMaster"), nullptr);
                break;
            case FreeSource:
                o.src->Free();
                EXPECT_EQ(link.DataSource(), nullptr);
                EXPECT_EQ(link.Field(), nullptr);
                o.cds->Next();   // the dataset no longer tells the freed source
                o.cds->Edit();
                o.cds->FieldByName("Name")->SetAsString("две");
                o.cds->Post();
                break;
            case FreeOwner:
                break;
            }
            o.form->Free();
            EXPECT_FALSE(o.wcds);
            EXPECT_FALSE(o.wsrc);
            EXPECT_EQ(link.DataSource(), nullptr);
            EXPECT_EQ(link.Field(), nullptr);
        }
    }
}

TEST(DataComponent, FieldFreedOnItsOwnLeavesTheDataSet)
{
    auto ds = MakeDataSet();
    TDataSource src(ds.get());
    TFieldDataLink link;
    link.SetDataSource(&src);
    link.SetFieldName("Price");
    TField *price = ds->FieldByName("Price");
    ASSERT_EQ(link.Field(), price);
    price->Free();
    EXPECT_EQ(ds->FindField("Price"), nullptr);
    EXPECT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(link.Field(), nullptr);
    ds->Next();
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
}

TEST(DataComponent, DataSourceConstructorsTellOwnerFromDataSet)
{
    auto ds = MakeDataSet();
    TComponent form(nullptr);
    auto *owned = new TDataSource(&form);
    EXPECT_EQ(owned->Owner(), &form);
    EXPECT_EQ(owned->DataSet(), nullptr);
    auto *both = new TDataSource(&form, ds.get());
    EXPECT_EQ(both->Owner(), &form);
    EXPECT_EQ(both->DataSet(), ds.get());
    TDataSource plain(ds.get());   // a source of the dataset, not owned by it
    EXPECT_EQ(plain.Owner(), nullptr);
    EXPECT_EQ(plain.DataSet(), ds.get());
    EXPECT_EQ(ds->ComponentCount(), ds->FieldCount());
    ds->SetOwner(&form);
    EXPECT_EQ(ds->Owner(), &form);
    ds->SetOwner(nullptr);
    EXPECT_EQ(form.FindComponent(ds->Name()), nullptr);
}

}   // namespace
}
