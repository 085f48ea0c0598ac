// Dataset layer at scale: 1,000,000 records of six fields (integer, two Cyrillic texts, two floats, date-time).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_data. Figures are in bench/README.md ("Dataset layer").
#include "BenchSize.h"
#include "platform/data/ClientDataSet.h"

#include <QtCore/QFile>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

const int kRecords = BenchSize(1000000, 20000);

const char16_t *const kFamilies[] = {u"Иванов",  u"Петров",  u"Георгиев", u"Димитров", u"Стоянов",    u"Николов",
                                     u"Тодоров", u"Христов", u"Ангелов",  u"Василев",  u"Костадинов", u"Маринов"};
const char16_t *const kCities[] = {u"София",  u"Пловдив", u"Варна",  u"Бургас", u"Русе",   u"Стара Загора",
                                   u"Плевен", u"Сливен",  u"Добрич", u"Шумен",  u"Перник", u"Хасково"};

QString NameOf(int i)
{
    // Unique per record, in no particular order.
    const uint32_t h = uint32_t(i) * 2654435761u;
    return QString::fromUtf16(kFamilies[h % 12]) + u' ' + QString::number(h % 1000003) + u'-' + QString::number(i);
}

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Minor page faults of the process so far: first touches of new memory pages. Their cost depends on the machine
// (a fraction of a microsecond on bare metal, tens of microseconds in some virtual machines), so the benchmarks that
// grow the store report how many they caused.
long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

std::unique_ptr<TClientDataSet> NewDataSet()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    ds->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds->AddFieldDef(QStringLiteral("City"), TFieldType::ftWideString, 20);
    ds->AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    ds->AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
    ds->AddFieldDef(QStringLiteral("Made"), TFieldType::ftDateTime);
    ds->CreateDataSet();
    return ds;
}

double g_rawBytes = 0;

void Fill(TClientDataSet &ds, int n)
{
    TField *id = ds.FieldByName(QStringLiteral("Id")), *name = ds.FieldByName(QStringLiteral("Name")),
           *city = ds.FieldByName(QStringLiteral("City")), *price = ds.FieldByName(QStringLiteral("Price")),
           *qty = ds.FieldByName(QStringLiteral("Qty")), *made = ds.FieldByName(QStringLiteral("Made"));
    g_rawBytes = 0;
    for (int i = 0; i < n; ++i) {
        const QString nm = NameOf(i);
        const QString ct = QString::fromUtf16(kCities[i % 12]);
        ds.Append();
        id->SetAsInteger(i);
        name->SetAsString(nm);
        city->SetAsString(ct);
        price->SetAsFloat((i % 1000) * 1.25);
        qty->SetAsFloat(i % 50);
        made->SetAsDateTime(TDateTime(45000.0 + i / 1440.0));
        ds.Post();
        g_rawBytes += 4 + 2.0 * double(nm.size() + ct.size()) + 8 + 8 + 8;
    }
}

// One shared dataset of kRecords for the read benchmarks.
TClientDataSet &Shared()
{
    static std::unique_ptr<TClientDataSet> ds = [] {
        auto d = NewDataSet();
        Fill(*d, kRecords);
        d->MergeChangeLog();
        return d;
    }();
    return *ds;
}

void BM_AppendPost(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = NewDataSet();
        const long before = RssKb();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();
        Fill(*ds, kRecords);
        state.PauseTiming();
        state.counters["page_faults"] = double(MinorFaults() - faultsBefore);
        const double bytes = double(RssKb() - before) * 1024.0;
        state.counters["change_count"] = ds->ChangeCount();
        state.counters["bytes_per_record"] = bytes / kRecords;
        state.counters["raw_bytes_per_record"] = g_rawBytes / kRecords;
        state.counters["memory_vs_raw"] = bytes / g_rawBytes;
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_AppendPost)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

void BM_IndexOnText(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    for (auto _ : state) {
        ds.SetIndexFieldNames(QString());
        ds.SetIndexFieldNames(QStringLiteral("Name"));
    }
}
BENCHMARK(BM_IndexOnText)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

void Locates(benchmark::State &state, const QString &index, bool byName)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(index);
    std::mt19937 rnd(7);
    std::vector<int> keys(10000);
    for (int &k : keys) k = int(rnd() % kRecords);
    std::vector<QString> names;
    if (byName)
        for (int k : keys) names.push_back(NameOf(k));
    int found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); ++i)
            found += byName ? ds.Locate(QStringLiteral("Name"), Variant(names[i]))
                            : ds.Locate(QStringLiteral("Id"), Variant(keys[i]));
    }
    if (found != int(keys.size() * state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}

void BM_Locate10000_IndexedText(benchmark::State &state)
{
    Locates(state, QStringLiteral("Name"), true);
}
BENCHMARK(BM_Locate10000_IndexedText)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

void BM_Locate10000_NotIndexedInteger(benchmark::State &state)
{
    Locates(state, QString(), false);
}
BENCHMARK(BM_Locate10000_NotIndexedInteger)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// The same 10,000 indexed Locate calls in datasets of 10,000, 100,000 and 1,000,000 records: the time per call
// grows with the logarithm of the record count (binary search over the index), not with the count.
void BM_LocateIndexedBySize(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::unique_ptr<TClientDataSet> own;
    if (n != kRecords) {
        own = NewDataSet();
        Fill(*own, n);
        own->MergeChangeLog();
    }
    TClientDataSet &ds = own ? *own : Shared();
    ds.SetIndexFieldNames(QStringLiteral("Name"));
    std::mt19937 rnd(11);
    std::vector<QString> names;
    for (int i = 0; i < 10000; ++i) names.push_back(NameOf(int(rnd() % unsigned(n))));
    int found = 0;
    for (auto _ : state)
        for (const QString &name : names) found += ds.Locate(QStringLiteral("Name"), Variant(name));
    ds.SetIndexFieldNames(QString());
    if (found != int(names.size() * state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_LocateIndexedBySize)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kRecords)
    ->Iterations(BenchIterations(1))
    ->Unit(benchmark::kMillisecond);

void BM_FilteredScan(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QString());
    double sum = 0;
    for (auto _ : state) {
        ds.SetFiltered(false);
        ds.SetFilter(QStringLiteral("Price > 600 AND (City = 'Варна' OR Qty < 5)"));
        ds.SetFiltered(true);
        TField *price = ds.FieldByName(QStringLiteral("Price"));
        for (ds.First(); !ds.Eof(); ds.Next()) sum += price->AsFloat();
        state.counters["visible"] = ds.RecordCount();
    }
    ds.SetFiltered(false);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FilteredScan)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// The same records as a plain array of structs: the baseline of the cursor scans below.
struct PlainRecord {
    int id;
    QString name;
    QString city;
    double price;
    double qty;
    double made;
};

const std::vector<PlainRecord> &PlainRecords()
{
    static const std::vector<PlainRecord> records = [] {
        std::vector<PlainRecord> r;
        r.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            r.push_back({i, NameOf(i), QString::fromUtf16(kCities[i % 12]), (i % 1000) * 1.25, double(i % 50),
                         45000.0 + i / 1440.0});
        return r;
    }();
    return records;
}

// Baseline: the sum of Price over the plain array, with a bounds check per step as a cursor's Eof.
void BM_PlainArrayScan(benchmark::State &state)
{
    const auto &recs = PlainRecords();
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < recs.size(); ++i) sum += recs[i].price;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_PlainArrayScan)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

// First..Eof with Next, reading Price through a field pointer taken once.
void BM_CursorScan(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QString());
    ds.SetFiltered(false);
    double sum = 0;
    for (auto _ : state) {
        TField *price = ds.Fields()[3];
        for (ds.First(); !ds.Eof(); ds.Next()) sum += price->AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_CursorScan)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

// The same scan looking the field up by name on every record.
void BM_CursorScanFieldByName(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QString());
    ds.SetFiltered(false);
    const QString name = QStringLiteral("Price");
    double sum = 0;
    for (auto _ : state) {
        for (ds.First(); !ds.Eof(); ds.Next()) sum += ds.FieldByName(name)->AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_CursorScanFieldByName)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

// Baseline of BM_FilteredScan: the filter's condition on every record of the plain array, the passing ones summed.
void BM_PlainArrayFilteredScan(benchmark::State &state)
{
    const auto &recs = PlainRecords();
    const QString varna = QStringLiteral("Варна");
    double sum = 0;
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            const PlainRecord &r = recs[i];
            if (r.price > 600 && (r.city == varna || r.qty < 5)) {
                sum += r.price;
                ++visible;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_PlainArrayFilteredScan)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

// Switching the filter on and off with an index on a text field: the view keeps the index order.
void BM_FilterOnOffIndexed(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetFiltered(false);
    ds.SetFilter(QStringLiteral("Price > 600 AND (City = 'Варна' OR Qty < 5)"));
    ds.SetIndexFieldNames(QStringLiteral("Name"));
    ds.SetFiltered(true);
    ds.SetFiltered(false);
    for (auto _ : state) {
        ds.SetFiltered(true);
        state.counters["visible"] = ds.RecordCount();
        ds.SetFiltered(false);
    }
    ds.SetIndexFieldNames(QString());
}
BENCHMARK(BM_FilterOnOffIndexed)->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond);

// Ten posts through one cursor, each followed by a read through a clone indexed on a text field, which then shows
// the changed record.
void BM_PostSeenByIndexedClone(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QString());
    ds.SetFiltered(false);
    TClientDataSet clone;
    clone.CloneCursor(&ds, true);
    clone.SetIndexFieldNames(QStringLiteral("Name"));
    TField *price = ds.FieldByName(QStringLiteral("Price"));
    TField *seen = clone.FieldByName(QStringLiteral("Price"));
    double sum = 0;
    for (auto _ : state) {
        ds.First();
        for (int i = 0; i < 10; ++i) {
            ds.Edit();
            price->SetAsFloat(price->AsFloat() + 0.5);
            ds.Post();
            sum += seen->AsFloat();
            ds.MoveBy(kRecords / 10);
        }
        state.PauseTiming();
        ds.CancelUpdates();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10);
}
BENCHMARK(BM_PostSeenByIndexedClone)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// A tenth of the records edited through one cursor while a clone indexed on a text field is open; the clone is read
// once afterwards and shows the changes.
void BM_EditTenthSeenByIndexedClone(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    ds.SetIndexFieldNames(QString());
    ds.SetFiltered(false);
    TClientDataSet clone;
    clone.CloneCursor(&ds, true);
    clone.SetIndexFieldNames(QStringLiteral("Name"));
    TField *price = ds.FieldByName(QStringLiteral("Price"));
    TField *seen = clone.FieldByName(QStringLiteral("Price"));
    double sum = 0;
    for (auto _ : state) {
        ds.First();
        for (int i = 0; i < kRecords / 10; ++i) {
            ds.Edit();
            price->SetAsFloat(price->AsFloat() + 0.5);
            ds.Post();
            ds.MoveBy(10);
        }
        sum += seen->AsFloat();
        state.counters["clone_records"] = clone.RecordCount();
        state.PauseTiming();
        ds.CancelUpdates();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords / 10);
}
BENCHMARK(BM_EditTenthSeenByIndexedClone)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

void BM_SumWhileEditing10Percent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TClientDataSet &ds = Shared();
        ds.SetAggregatesActive(true);
        TAggregate *sum = ds.Aggregates().Add();
        sum->SetExpression(QStringLiteral("SUM(Price)"));
        sum->SetActive(true);
        TAggregate *qty = ds.Aggregates().Add();
        qty->SetExpression(QStringLiteral("SUM(Qty)"));
        qty->SetActive(true);
        benchmark::DoNotOptimize(sum->Value());   // first value: one pass over the records
        TField *price = ds.FieldByName(QStringLiteral("Price"));
        ds.First();
        state.ResumeTiming();
        double last = 0;
        for (int i = 0; i < kRecords / 10; ++i) {
            ds.Edit();
            price->SetAsFloat(price->AsFloat() + 1);
            ds.Post();
            last = sum->Value().ToDouble();   // kept current after every post
            ds.MoveBy(10);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(last);
        state.counters["change_count"] = ds.ChangeCount();
        ds.Aggregates().Clear();
        ds.SetAggregatesActive(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords / 10);
}
BENCHMARK(BM_SumWhileEditing10Percent)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// Applies a change packet to another dataset holding the same records (found by Id through an index), as a server
// applies the packet to its table.
void ApplyPacket(TClientDataSet &target, const TChangePacket &p)
{
    target.SetIndexFieldNames(QStringLiteral("Id"));
    const QList<TField *> &fields = target.Fields();
    for (const TChangeRecord &r : p.Records) {
        switch (r.Change) {
        case TChangeRecord::Modified:
            if (!target.Locate(QStringLiteral("Id"), r.OldValues[0])) continue;
            target.Edit();
            for (int c = 0; c < r.NewValues.size(); ++c)
                if (!r.NewValues[c].IsEmpty()) fields[c]->SetValue(r.NewValues[c]);
            target.Post();
            break;
        case TChangeRecord::Inserted:
            target.Append();
            for (int c = 0; c < r.NewValues.size(); ++c) fields[c]->SetValue(r.NewValues[c]);
            target.Post();
            break;
        case TChangeRecord::Deleted:
            if (target.Locate(QStringLiteral("Id"), r.OldValues[0])) target.Delete();
            break;
        }
    }
}

// The edits BM_SumWhileEditing10Percent leaves behind (every tenth record's Price), made here when that benchmark
// was not run (a filtered run), so the change packet benchmarks always send 100,000 modified records.
void EnsureTenPercentEdited(TClientDataSet &ds)
{
    if (ds.ChangeCount() > 0) return;
    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QString());
    TField *price = ds.FieldByName(QStringLiteral("Price"));
    ds.First();
    for (int i = 0; i < kRecords / 10; ++i) {
        ds.Edit();
        price->SetAsFloat(price->AsFloat() + 1);
        ds.Post();
        ds.MoveBy(10);
    }
}

void BM_DeltaPacketBuild(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    EnsureTenPercentEdited(ds);
    size_t records = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        const TChangePacket p = ds.DeltaPacket();
        records = size_t(p.Records.size());
        benchmark::DoNotOptimize(records);
    }
    state.counters["page_faults"] = double(MinorFaults() - faultsBefore);
    state.counters["records"] = double(records);
}
BENCHMARK(BM_DeltaPacketBuild)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

double PriceTotal(TClientDataSet &ds)
{
    TField *price = ds.FieldByName(QStringLiteral("Price"));
    double total = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) total += price->AsFloat();
    return total;
}

void BM_ApplyDeltaToSecondDataSet(benchmark::State &state)
{
    TClientDataSet &ds = Shared();
    EnsureTenPercentEdited(ds);
    TClientDataSet second;
    second.CloneCursor(&ds, true);
    auto copy = NewDataSet();
    copy->SetData(second.Data());   // same records, with the log
    copy->CancelUpdates();          // as they were before the edits
    const TChangePacket p = ds.DeltaPacket();
    for (auto _ : state) ApplyPacket(*copy, p);
    copy->SetIndexFieldNames(QString());
    ds.SetIndexFieldNames(QString());
    if (copy->RecordCount() != ds.RecordCount() || PriceTotal(*copy) != PriceTotal(ds))
        state.SkipWithError("the second dataset does not hold the same records after the packet");
    state.counters["records"] = double(p.Records.size());
}
BENCHMARK(BM_ApplyDeltaToSecondDataSet)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

// Edit of one float field of every record of a fresh dataset (change log on): the resident size it adds. Texts are
// shared by a record, its original copy and the edit buffer, so the edits copy no text.
void BM_EditFloatOfEveryRecord(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = NewDataSet();
        Fill(*ds, kRecords);
        ds->MergeChangeLog();
        TField *price = ds->FieldByName(QStringLiteral("Price"));
        const long before = RssKb();
        state.counters["text_mb_before"] = double(ds->StorageStats().TextUnits) * 2 / 1048576.0;
        state.ResumeTiming();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            price->SetAsFloat(price->AsFloat() + 1);
            ds->Post();
        }
        state.PauseTiming();
        state.counters["rss_before_mb"] = double(before) / 1024.0;
        state.counters["rss_growth_mb"] = double(RssKb() - before) / 1024.0;
        state.counters["change_count"] = ds->ChangeCount();
        const TClientDataSet::TStorageStats stats = ds->StorageStats();
        state.counters["compactions"] = double(stats.Compactions);
        state.counters["text_mb"] = double(stats.TextUnits) * 2 / 1048576.0;
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_EditFloatOfEveryRecord)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
