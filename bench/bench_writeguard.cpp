// The cost of a session's write guard per statement, on one connection to an in-memory demo database (the
// nomenclatures package loaded): each write run with no guard and under the guard of a sales session (table rights,
// row triggers of company, references and counters).
//   BM_Write/<statement>/<guard>: a statement prepared once (the statement cache), run again and again; the guard's
//     share is the row triggers.
//   BM_PrepareAndWrite/<guard>: a statement whose text differs every time (prepared every time): the authorizer's
//     share too.
// statement 0: UPDATE of a business group (company check); 1: INSERT of a contragent ledger row (company and
// reference checks); 2: UPDATE of a numbering counter (company, business group and forward checks).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_writeguard. Figures are in bench/README.md ("Write guard").
#include "appserver/db/Database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<Database> openDb(bool guarded)
{
    auto db = std::make_unique<Database>();
    db->OpenMemory(Database::DefaultSqlDir());
    SqlGuardPolicy g;
    g.active = guarded;
    g.user = QStringLiteral("DEMO");
    g.company = QStringLiteral("1");
    g.writesByRight = true;
    g.writableTables = {QStringLiteral("N_BUSINESSGROUP"), QStringLiteral("G_CONTRAGENTENTRY"),
                        QStringLiteral("N_SERIESNO")};
    db->SetGuard(g);
    return db;
}

const char *const kStatements[] = {
    "UPDATE N_BusinessGroup SET Address = ?1 WHERE Comp_Id = '1' AND Id = '1'",
    "INSERT INTO G_ContragentEntry (Comp_Id, Contragent_Id, PostingDate, Amount) VALUES ('1', '1', '20240101', ?1)",
    "UPDATE N_SeriesNo SET LastNo = LastNo + 1 WHERE Serie_Id = 'ORD' AND BusinessGroup_Id = '1' AND ?1 IS NOT NULL",
};

void BM_Write(benchmark::State &state)
{
    auto db = openDb(state.range(1) != 0);
    const QString sql = QString::fromUtf8(kStatements[state.range(0)]);
    qint64 n = 0;
    db->BeginTransaction();
    for (auto _ : state) {
        db->Query(sql, {Variant(int(++n))});
        if (n % 10000 == 0) {
            db->Commit();
            db->BeginTransaction();
        }
    }
    db->Commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Write)->ArgNames({"statement", "guard"})->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_PrepareAndWrite(benchmark::State &state)
{
    auto db = openDb(state.range(0) != 0);
    qint64 n = 0;
    db->BeginTransaction();
    for (auto _ : state) {
        ++n;
        db->Query(QStringLiteral("UPDATE N_BusinessGroup SET Address = 'x' WHERE Comp_Id = '1' AND Id = '1' AND %1 > 0")
                      .arg(n));
        if (n % 10000 == 0) {
            db->Commit();
            db->BeginTransaction();
        }
    }
    db->Commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrepareAndWrite)->ArgName("guard")->Arg(0)->Arg(1);

}   // namespace

BENCHMARK_MAIN();
