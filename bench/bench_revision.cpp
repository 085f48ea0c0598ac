// The posting of a stock revision of 5,000 lines (srv_PostRevisionCheck of the inventory package, kind 2: posted at
// once as a physical inventory journal) on an in-memory demo database: 5,000 items of their own (copies of a demo
// item, made once), each counted 3 in store 2, where none of them is kept; each run in a unit of work rolled back
// after it. Counters: the time of the posting (ms) and the item entries it wrote.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_revision. Figures are in bench/README.md ("Transfers").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kLines = BenchSize(5000, 20);

Database &revisionDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        d->ExecScript(QStringLiteral("CREATE TEMP TABLE bench_item AS SELECT * FROM N_Item WHERE Comp_Id = '1' AND "
                                     "Id = 'G-00001';"));
        for (int i = 1; i <= kLines; ++i)
            d->ExecScript(QStringLiteral("UPDATE bench_item SET Id = 'RV-%1';"
                                         "INSERT INTO N_Item SELECT * FROM bench_item;")
                              .arg(i, 5, 10, QLatin1Char('0')));
        return d;
    }();
    return *db;
}

void BM_RevisionOf5000LinesPosted(benchmark::State &state)
{
    Database &db = revisionDatabase();
    qint64 entries = 0;
    QString answer;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        db.ExecScript(QStringLiteral("INSERT INTO D_RevisionCheck (Id, Comp_Id, DocumentNo, BusinessGroup_Id, State) "
                                     "VALUES ('REV-BENCH', '1', 'РВ-БЕНЧ', '2', 0);"
                                     "INSERT INTO D_RevisionCheckLine (Id, Comp_Id, Master_Id, Item_Id, Quantity) "
                                     "SELECT 'RVL-' || Id, '1', 'REV-BENCH', Id, 3 FROM N_Item WHERE Comp_Id = '1' AND "
                                     "Id LIKE 'RV-%';"));
        const qint64 before = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).rows[0][0].ToInt();
        QElapsedTimer t;
        t.start();
        answer = VarToStr(db.CallProcedure(QStringLiteral("srv_PostRevisionCheck"),
                                           {Variant(QStringLiteral("1")), Variant(QStringLiteral("2")),
                                            Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")),
                                            Variant(QStringLiteral("REV-BENCH")), Variant(QStringLiteral("2")),
                                            Variant(QStringLiteral("2")), Variant(QStringLiteral("1"))})
                              .rows.value(0)
                              .value(0));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        entries = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry")).rows[0][0].ToInt() - before;
        work.reset();
    }
    if (answer != QLatin1String("0") || entries != kLines)
        state.SkipWithError(QStringLiteral("the revision was not posted whole: %1, %2 entries")
                                .arg(answer)
                                .arg(entries)
                                .toStdString()
                                .c_str());
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_RevisionOf5000LinesPosted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
