// Views kept up to date without being rebuilt: an indexed clone merges the records another cursor posted or
// deleted, and an indexed cursor switching its filter (on, off, another text) keeps its index order. After every
// step each view must equal the view a fresh cursor with the same index and filter builds from scratch.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

#include <random>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ViewMaintenanceTestUnit {

namespace {

QList<int> IdsOf(const TClientDataSet &ds)
{
    QList<int> ids;
    for (int row = 0; row < ds.DisplayRecordCount(); ++row) ids.append(ds.DisplayValue(row, 0).ToInt());
    return ids;
}

// The view a new cursor with the same index and filter shows.
QList<int> FreshIds(TClientDataSet &ds)
{
    TClientDataSet fresh;
    fresh.CloneCursor(&ds, false);
    return IdsOf(fresh);
}

class ViewMaintenance : public ::testing::TestWithParam<unsigned> {};

TEST_P(ViewMaintenance, IncrementalViewsEqualFreshOnes)
{
    std::mt19937 rng(GetParam());
    int nextId = 1;
    // Unique names and prices: both index orders are fully defined.
    auto name = [&](int id) { return QStringLiteral("Име %1 %2").arg(rng() % 100, 2, 10, QChar(u'0')).arg(id); };
    auto price = [&](int id) { return double(rng() % 1000) + id / 4096.0; };
    auto ds = MakeDataSet(0);
    for (int i = 0; i < 200; ++i) {
        const int id = nextId++;
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(id);
        ds->FieldByName("Name")->SetAsString(name(id));
        ds->FieldByName("Price")->SetAsFloat(price(id));
        ds->Post();
    }
    ds->SetIndexFieldNames("Name");
    ds->SetFilter("Price < 500");
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), true);
    clone.SetIndexFieldNames("Price");

    const QStringList filters{"Price < 500", "Price >= 250", "Name > 'Име 5'"};
    for (int step = 0; step < 600; ++step) {
        const int op = int(rng() % 9);
        SCOPED_TRACE(QStringLiteral("step %1 op %2").arg(step).arg(op).toStdString());
        TClientDataSet &c = (rng() % 2) ? *ds : clone;
        switch (op) {
        case 0:
        case 1:   // edit the price (moves the record in the clone's order, in or out of the filter)
        case 2:   // edit the name (moves it in the first cursor's order)
            if (c.IsEmpty()) break;
            c.MoveBy(int(rng() % 7) - 3);
            c.Edit();
            if (op == 2)
                c.FieldByName("Name")->SetAsString(name(c.FieldByName("Id")->AsInteger()));
            else
                c.FieldByName("Price")->SetAsFloat(price(c.FieldByName("Id")->AsInteger()));
            c.Post();
            break;
        case 3: {   // insert
            const int id = nextId++;
            c.Insert();
            c.FieldByName("Id")->SetAsInteger(id);
            c.FieldByName("Name")->SetAsString(name(id));
            c.FieldByName("Price")->SetAsFloat(price(id));
            c.Post();
            break;
        }
        case 4:   // delete
            if (!c.IsEmpty()) {
                c.MoveBy(int(rng() % 7) - 3);
                c.Delete();
            }
            break;
        case 5:
        case 6:   // switch the filter of the first cursor
            ds->SetFiltered(!ds->Filtered());
            break;
        case 7:   // another filter text
            ds->SetFilter(filters[int(rng() % filters.size())]);
            break;
        case 8:   // the change log settled now and then: deleted records leave the store
            if (rng() % 4 == 0) ds->MergeChangeLog();
            break;
        }
        ASSERT_EQ(IdsOf(*ds), FreshIds(*ds));
        ASSERT_EQ(IdsOf(clone), FreshIds(clone));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ViewMaintenance, ::testing::Values(1u, 2u, 3u, 4u));

// Many posts and deletes through one cursor before an indexed, filtered clone looks again: a few, dozens (merged in
// one by one), a hundred and more (merged in one pass), more than the clone merges (rebuilt).
TEST(ViewMaintenance, CloneCatchesUpWithBatchesOfChanges)
{
    std::mt19937 rng(11);
    auto ds = MakeDataSet(0);
    for (int id = 1; id <= 2000; ++id) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(id);
        ds->FieldByName("Name")->SetAsString(QStringLiteral("Име %1").arg(int(rng() % 100000) * 1000 + id));
        ds->FieldByName("Price")->SetAsFloat(double(rng() % 1000) + id / 4096.0);
        ds->Post();
    }
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), true);
    clone.SetIndexFieldNames("Name");
    clone.SetFilter("Price < 700");
    clone.SetFiltered(true);
    int nextId = 2001;
    for (int batch : {3, 40, 150, 600}) {
        SCOPED_TRACE(batch);
        for (int i = 0; i < batch; ++i) {
            ds->SetRecNo(int(rng() % unsigned(ds->RecordCount())) + 1);
            switch (rng() % 4) {
            case 0:
                ds->Delete();
                break;
            case 1:
                ds->Append();
                ds->FieldByName("Id")->SetAsInteger(nextId);
                ds->FieldByName("Name")->SetAsString(QStringLiteral("Име %1").arg(int(rng() % 100000) * 1000 + nextId));
                ds->FieldByName("Price")->SetAsFloat(double(rng() % 1000) + nextId / 4096.0);
                ds->Post();
                ++nextId;
                break;
            default:
                ds->Edit();
                ds->FieldByName("Name")->SetAsString(
                    QStringLiteral("Име %1").arg(int(rng() % 100000) * 1000 + ds->FieldByName("Id")->AsInteger()));
                ds->FieldByName("Price")->SetAsFloat(double(rng() % 1000) +
                                                     ds->FieldByName("Id")->AsInteger() / 4096.0);
                ds->Post();
                break;
            }
        }
        ASSERT_EQ(IdsOf(clone), FreshIds(clone));
        clone.SetFiltered(false);   // the kept order, with the batch merged in
        ASSERT_EQ(IdsOf(clone), FreshIds(clone));
        clone.SetFiltered(true);
    }
}

// The current record of an indexed clone stays the same record when another cursor's post moves records around it.
TEST(ViewMaintenance, CloneKeepsItsCurrentRecordThroughAnotherCursorsPosts)
{
    auto ds = MakeDataSet(6);   // prices 1.5 .. 9
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), true);
    clone.SetIndexFieldNames("Price");
    clone.Locate("Id", 4);
    ds->Locate("Id", 2);
    ds->Edit();
    ds->FieldByName("Price")->SetAsFloat(100);   // record 2 moves to the end of the clone's order
    ds->Post();
    ds->Locate("Id", 6);
    ds->Delete();
    EXPECT_EQ(clone.FieldByName("Id")->AsInteger(), 4);
    EXPECT_EQ(IdsOf(clone), (QList<int>{1, 3, 4, 5, 2}));
    EXPECT_EQ(clone.RecNo(), 3);
}

}   // namespace
}
