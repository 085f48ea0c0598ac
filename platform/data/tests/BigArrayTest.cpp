// The record store's growable array against std::vector: random runs of every operation the store uses, over
// sizes on both sides of the size from which an array is mapped, so growth from the heap into a mapping and
// growth of a mapping (moved or in place) keep every value.
#include "platform/data/BigArray.h"
#include "DataTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BigArrayTestUnit {

namespace {

template <class T> void ExpectSame(const TBigArray<T> &a, const std::vector<T> &v, int step)
{
    ASSERT_EQ(a.size(), v.size()) << "step " << step;
    ASSERT_TRUE(std::equal(v.begin(), v.end(), a.begin())) << "step " << step;
}

template <class T> void RandomRun(unsigned seed, size_t limit)
{
    std::mt19937 rnd(seed);
    TBigArray<T> a;
    std::vector<T> v;
    T next = 1;
    for (int step = 0; step < 150; ++step) {
        const size_t n = v.size();
        switch (rnd() % 9) {
        case 0:
        case 1: {   // a run of appends, sometimes past the mapping size in one go
            const size_t count = rnd() % (limit / 8 + 1);
            for (size_t i = 0; i < count && v.size() < limit; ++i, ++next) {
                a.push_back(next);
                v.push_back(next);
            }
            break;
        }
        case 2: {
            const size_t at = n ? rnd() % (n + 1) : 0;
            a.insert(a.begin() + at, next);
            v.insert(v.begin() + std::ptrdiff_t(at), next);
            ++next;
            break;
        }
        case 3:
            if (n) {
                const size_t at = rnd() % n;
                a.erase(a.begin() + at);
                v.erase(v.begin() + std::ptrdiff_t(at));
            }
            break;
        case 4: {   // a range from another array
            std::vector<T> src(rnd() % (limit / 4 + 1));
            for (T &x : src) x = next++;
            const size_t at = n ? rnd() % (n + 1) : 0;
            a.insert(a.begin() + at, src.begin(), src.end());
            v.insert(v.begin() + std::ptrdiff_t(at), src.begin(), src.end());
            break;
        }
        case 5:
            if (n) {   // a range of the array itself, appended at the end
                const size_t from = rnd() % n, len = std::min<size_t>(rnd() % n + 1, n - from);
                const std::vector<T> part(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from + len));
                a.insert(a.end(), a.begin() + from, a.begin() + from + len);
                v.insert(v.end(), part.begin(), part.end());
            }
            break;
        case 6: {
            const size_t to = rnd() % (limit + 1);
            a.resize(to, T(7));
            v.resize(to, T(7));
            break;
        }
        case 7:
            if (rnd() % 4 == 0) {
                a.clear();
                v.clear();
            } else {
                a.reserve(n + rnd() % limit);
            }
            break;
        case 8: {   // copies, moves and swaps keep the values; the source stays intact
            TBigArray<T> copy(a);
            TBigArray<T> other;
            other.push_back(T(3));
            other.swap(copy);
            ExpectSame(copy, std::vector<T>{T(3)}, step);
            a = std::move(other);
            TBigArray<T> again;
            again = a;
            ExpectSame(again, v, step);
            break;
        }
        }
        ExpectSame(a, v, step);
        if (!v.empty()) {
            ASSERT_EQ(a.back(), v.back());
            a.back() = next;
            v.back() = next++;
        }
    }
}

TEST(BigArray, RandomRunsMatchStdVectorAcrossTheMappingSize)
{
    const size_t mapFrom = TBigArrayBlock::kMapBytes;
    for (unsigned seed = 1; seed <= 2; ++seed) {
        RandomRun<uint32_t>(seed, 3 * mapFrom / sizeof(uint32_t));
        RandomRun<char16_t>(seed + 100, 3 * mapFrom / sizeof(char16_t));
        RandomRun<uint64_t>(seed + 200, 5 * mapFrom / sizeof(uint64_t));
    }
}

TEST(BigArray, LargeArraysStartAtAHugePageBoundaryAndKeepValuesWhileGrowing)
{
    TBigArray<uint64_t> a;
    const size_t count = 4 * TBigArrayBlock::kHugePage / sizeof(uint64_t) + 3;
    for (size_t i = 0; i < count; ++i) {
        a.push_back(i * 2654435761u);
        if (a.capacity() * sizeof(uint64_t) >= TBigArrayBlock::kMapBytes) {
            ASSERT_EQ(reinterpret_cast<uintptr_t>(a.data()) % TBigArrayBlock::kHugePage, 0u) << "at " << i;
        }
    }
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(a[i], i * 2654435761u) << "at " << i;
    // A second large array between growths: the first can no longer grow in place and is moved.
    TBigArray<uint64_t> b(a);
    a.resize(count * 3, 5);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(a[i], b[i]) << "at " << i;
    for (size_t i = count; i < a.size(); ++i) ASSERT_EQ(a[i], 5u) << "at " << i;
}

// A dataset large enough for its per-record arrays to be mapped: appends, edits of every record (the text arena is
// rebuilt once the replaced texts outweigh the live ones), an insert in the middle and a delete keep every value.
TEST(BigArray, DataSetOfMappedArraysKeepsItsRecordsThroughEditsArenaRebuildInsertAndDelete)
{
    auto ds = MakeDataSet(0);
    TField *id = ds->FieldByName(QStringLiteral("Id")), *name = ds->FieldByName(QStringLiteral("Name"));
    const int n = 270000;   // 270,000 record slots of four bytes: over the mapping size
    for (int i = 0; i < n; ++i) {
        ds->Append();
        id->SetAsInteger(i);
        name->SetAsString(QStringLiteral("Запис номер %1").arg(i));
        ds->Post();
    }
    ds->MergeChangeLog();
    int i = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
        ds->Edit();
        name->SetAsString(QString::number(i));
        ds->Post();
    }
    ds->MergeChangeLog();
    ds->SetRecNo(n / 2 + 1);
    ds->Insert();
    id->SetAsInteger(-1);
    name->SetAsString(QStringLiteral("нов"));
    ds->Post();
    ds->First();
    ds->Delete();
    ASSERT_EQ(ds->RecordCount(), n);
    int expect = 1;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->RecNo() == n / 2) {
            ASSERT_EQ(id->AsInteger(), -1);
            ASSERT_EQ(name->AsString(), QStringLiteral("нов"));
            continue;
        }
        ASSERT_EQ(id->AsInteger(), expect) << "record " << ds->RecNo();
        ASSERT_EQ(name->AsString(), QString::number(expect)) << "record " << ds->RecNo();
        ++expect;
    }
    ASSERT_EQ(expect, n);
}

}   // namespace
}
