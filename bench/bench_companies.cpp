// The copy of the demo company on the server: srv_CopyCompany (company 1 with its setup and rights into a new
// company, its first business group, employee and user) and srv_CopyTables with every copyable table, then
// srv_DeleteCompany of the copy, as the server's methods call them under an administrator's guard, on a database
// made with the demo data. Counters: the time of the copy (ms_copy: the company and its tables) and of the deletion
// (ms_delete), server time only: no network, no client.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_companies. Figures are in bench/README.md ("Companies").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

QList<Variant> args(const QList<Variant> &more)
{
    QList<Variant> out{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                       Variant(QStringLiteral("B1"))};
    out.append(more);
    return out;
}

void BM_CopyAndDeleteTheDemoCompany(benchmark::State &state)
{
    Database db;
    SetPackageServerDirs({});
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    SqlGuardPolicy g;
    g.active = true;
    g.user = QStringLiteral("SYSADMIN");
    g.company = QStringLiteral("1");
    g.allCompanies = true;
    db.SetGuard(g);
    TVariantArray tables;
    for (const auto &row : db.Query(QStringLiteral("SELECT q.BaseTable FROM S_CopyTableSetup c JOIN S_QueryList q ON "
                                                   "q.Id = c.ID ORDER BY c.ID"))
                               .rows)
        tables.append(row[0]);
    for (auto _ : state) {
        const Variant params(TVariantArray{Variant(QStringLiteral("9")), Variant(QStringLiteral("Copy")),
                                           Variant(QStringLiteral("1")), Variant(QStringLiteral("Office")),
                                           Variant(QStringLiteral("СОФ")), Variant(QStringLiteral("ОФИС")),
                                           Variant(QStringLiteral("Employee")), Variant(QStringLiteral("USER9")),
                                           Variant(QStringLiteral("21232f297a57a5a743894a0e4a801fc3")),
                                           Variant(QStringLiteral("ADMIN|SALES|")), Variant(QStringLiteral("1"))});
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(db.CallProcedure(QStringLiteral("srv_CopyCompany"), args({params})));
        benchmark::DoNotOptimize(
            db.CallProcedure(QStringLiteral("srv_CopyTables"), args({Variant(QStringLiteral("9")), Variant(tables)})));
        const qint64 copied = t.nsecsElapsed();
        benchmark::DoNotOptimize(
            db.CallProcedure(QStringLiteral("srv_DeleteCompany"), args({Variant(QStringLiteral("9"))})));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms_copy"] = copied / 1e6;
        state.counters["ms_delete"] = (t.nsecsElapsed() - copied) / 1e6;
    }
}
BENCHMARK(BM_CopyAndDeleteTheDemoCompany)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(10));

}   // namespace

BENCHMARK_MAIN();
