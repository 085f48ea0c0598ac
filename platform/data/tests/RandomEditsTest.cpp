// Long random runs of inserts, appends, edits, cancels and deletes, with the filter and the index switched on and off
// and a clone cursor kept open that edits too, checked after every step against a plain model of the records: the view of each
// cursor (filter and order), the maintained aggregates and the change log; at the end CancelUpdates must bring back
// the records as they were and MergeChangeLog must keep them as they are.
#include "DataTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RandomEditsTestUnit {

namespace {

struct ModelRecord {
    int id;
    QString name;
    double price;
};

enum class Logged { None, Modified, Inserted };

struct Model {
    QList<ModelRecord> natural;     // live records in natural order
    std::map<int, Logged> status;   // of the live records
    int deleted = 0;                // original records deleted (logged)

    int IndexOf(int id) const
    {
        for (int i = 0; i < natural.size(); ++i)
            if (natural[i].id == id) return i;
        return -1;
    }
    int ChangeCount() const
    {
        int n = deleted;
        for (const auto &[id, s] : status) n += s != Logged::None;
        return n;
    }
    // Ids a cursor shows: the filter Price < 500 when filtered, then the index order (unique keys) or natural order.
    QList<int> View(bool filtered, const QString &index) const
    {
        QList<ModelRecord> v;
        for (const ModelRecord &r : natural)
            if (!filtered || r.price < 500) v.append(r);
        if (index == "Name")
            std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        else if (index == "Price")
            std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.price < b.price; });
        QList<int> ids;
        for (const ModelRecord &r : v) ids.append(r.id);
        return ids;
    }
};

QList<int> ViewOf(const TClientDataSet &ds)
{
    QList<int> ids;
    for (int row = 0; row < ds.DisplayRecordCount(); ++row) ids.append(ds.DisplayValue(row, 0).ToInt());
    return ids;
}

TAggregate *AddAggregate(TClientDataSet &ds, const char *expression)
{
    TAggregate *a = ds.Aggregates().Add();
    a->SetExpression(QString::fromLatin1(expression));
    a->SetActive(true);
    return a;
}

class RandomEdits : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomEdits, CursorsAggregatesAndChangeLogFollowTheModel)
{
    std::mt19937 rng(GetParam());
    int nextId = 1;
    // Unique names and prices, so both orders are fully defined.
    auto nameFor = [&](int id) { return QStringLiteral("Име %1 %2").arg(rng() % 100, 2, 10, QChar(u'0')).arg(id); };
    auto priceFor = [&](int id) { return double(rng() % 1000) + id / 4096.0; };

    auto ds = MakeDataSet(0);
    Model model;
    for (int i = 0; i < 30; ++i) {
        const int id = nextId++;
        const ModelRecord r{id, nameFor(id), priceFor(id)};
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(r.id);
        ds->FieldByName("Name")->SetAsString(r.name);
        ds->FieldByName("Price")->SetAsFloat(r.price);
        ds->Post();
        model.natural.append(r);
        model.status[r.id] = Logged::None;
    }
    ds->MergeChangeLog();
    const Model original = model;

    ds->SetAggregatesActive(true);
    TAggregate *sum = AddAggregate(*ds, "SUM(Price)");
    TAggregate *count = AddAggregate(*ds, "COUNT(*)");
    TAggregate *maxId = AddAggregate(*ds, "MAX(Id)");
    TClientDataSet clone;
    clone.CloneCursor(ds.get(), true);
    clone.SetIndexFieldNames("Price");

    bool filtered = false;
    QString index;
    auto currentId = [&] { return ds->FieldByName("Id")->AsInteger(); };
    auto write = [&](ModelRecord &r) {
        ds->FieldByName("Name")->SetAsString(r.name);
        ds->FieldByName("Price")->SetAsFloat(r.price);
    };

    for (int step = 0; step < 400; ++step) {
        const int op = int(rng() % 11);
        SCOPED_TRACE(QStringLiteral("step %1 op %2").arg(step).arg(op).toStdString());
        const bool empty = ds->IsEmpty();
        switch (op) {
        case 0:
        case 1: {   // insert before the current record, or append
            const bool append = op == 1 || empty;
            const int anchor = empty ? -1 : currentId();
            const int id = nextId++;
            ModelRecord r{id, nameFor(id), priceFor(id)};
            append ? ds->Append() : ds->Insert();
            ds->FieldByName("Id")->SetAsInteger(r.id);
            write(r);
            if (rng() % 5 == 0) {
                ds->Cancel();
                break;
            }
            ds->Post();
            const int at = append ? -1 : model.IndexOf(anchor);
            model.natural.insert(at < 0 ? model.natural.size() : at, r);
            model.status[r.id] = Logged::Inserted;
            break;
        }
        case 2:
        case 3:
        case 4: {   // edit the current record
            if (empty) break;
            ModelRecord &r = model.natural[model.IndexOf(currentId())];
            ds->Edit();
            ModelRecord changed = r;
            if (rng() % 2) changed.name = nameFor(r.id);
            changed.price = priceFor(r.id);
            write(changed);
            if (rng() % 5 == 0) {
                ds->Cancel();
                break;
            }
            ds->Post();
            r = changed;
            if (model.status[r.id] == Logged::None) model.status[r.id] = Logged::Modified;
            break;
        }
        case 5: {   // delete the current record
            if (empty) break;
            const int id = currentId();
            ds->Delete();
            if (model.status[id] != Logged::Inserted) ++model.deleted;
            model.status.erase(id);
            model.natural.removeAt(model.IndexOf(id));
            break;
        }
        case 6: {   // an insert that is deleted before it is posted
            ds->Insert();
            ds->FieldByName("Id")->SetAsInteger(nextId++);
            ds->Delete();
            break;
        }
        case 7:
            filtered = !filtered;
            ds->SetFilter("Price < 500");
            ds->SetFiltered(filtered);
            break;
        case 8: {
            const char *const names[] = {"", "Name", "Price"};
            index = QString::fromLatin1(names[rng() % 3]);
            ds->SetIndexFieldNames(index);
            break;
        }
        case 9: {   // an edit through the clone, which sees every record
            if (clone.IsEmpty()) break;
            clone.SetRecNo(int(rng() % unsigned(clone.RecordCount())) + 1);
            ModelRecord &r = model.natural[model.IndexOf(clone.FieldByName("Id")->AsInteger())];
            clone.Edit();
            r.price = priceFor(r.id);
            clone.FieldByName("Price")->SetAsFloat(r.price);
            clone.Post();
            if (model.status[r.id] == Logged::None) model.status[r.id] = Logged::Modified;
            break;
        }
        default:
            if (!empty) ds->SetRecNo(int(rng() % unsigned(ds->RecordCount())) + 1);
            break;
        }
        ASSERT_EQ(ds->State(), dsBrowse);
        const QList<int> expected = model.View(filtered, index);
        ASSERT_EQ(ViewOf(*ds), expected);
        ASSERT_EQ(ViewOf(clone), model.View(false, "Price"));
        ASSERT_EQ(ds->ChangeCount(), model.ChangeCount());
        ASSERT_EQ(ds->DeltaPacket().Records.size(), model.ChangeCount());
        if (expected.isEmpty()) {
            ASSERT_TRUE(sum->Value().IsNull());
            ASSERT_TRUE(maxId->Value().IsNull());
        } else {
            double total = 0;
            int top = 0;
            for (const ModelRecord &r : model.natural)
                if (expected.contains(r.id)) {
                    total += r.price;
                    top = std::max(top, r.id);
                }
            ASSERT_NEAR(sum->Value().ToDouble(), total, 1e-6 * std::max(1.0, std::abs(total)));
            ASSERT_EQ(count->Value().ToInt(), expected.size());
            ASSERT_EQ(maxId->Value().ToInt(), top);
        }
    }

    // Both ends of the change log: keep it (merge) or throw it away (cancel).
    TClientDataSet kept;
    kept.SetData(ds->Data());
    kept.MergeChangeLog();
    EXPECT_EQ(kept.ChangeCount(), 0);
    EXPECT_EQ(ViewOf(kept), model.View(false, ""));
    ds->CancelUpdates();
    ds->SetFiltered(false);
    ds->SetIndexFieldNames("");
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(ViewOf(*ds), original.View(false, ""));
    EXPECT_EQ(ViewOf(clone), original.View(false, "Price"));
    QStringList names, expectedNames;
    for (int row = 0; row < ds->DisplayRecordCount(); ++row) names << VarToStr(ds->DisplayValue(row, 1));
    for (const ModelRecord &r : original.natural) expectedNames << r.name;
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(count->Value().ToInt(), 30);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}   // namespace
}
