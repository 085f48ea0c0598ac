// The cost of a session's write guard per statement, on one connection to an in-memory demo database (the
// nomenclatures package loaded): each write run with no guard and under the guard of a sales session (table rights,
// row triggers of company, references and counters).
//   BM_Write/<statement>/<guard>: a statement prepared once (the statement cache), run again and again; the guard's
//     share is the row triggers.
//   BM_PrepareAndWrite/<guard>: a statement whose text differs every time (prepared every time): the authorizer's
//     share too.
// statement 0: UPDATE of a business group (company check); 1: INSERT of a contragent's collection reason (company
// and reference checks); 2: UPDATE of a numbering counter (company, business group and forward checks).
//   BM_OpenConnection/<way>: a connection opened on a demo database file as every session opens its own; way 0 the
//     floor (SQLite's open with the same settings and the schema read, nothing of the server's), way 1 the server's
//     open (its functions, the schema, the guard's row triggers from the script made once per schema).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_writeguard. Figures are in bench/README.md ("Write guard").
#include "appserver/db/Database.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
    g.writableTables = {QStringLiteral("N_BUSINESSGROUP"), QStringLiteral("N_CNTRCOLLECTIONREASON"),
                        QStringLiteral("N_SERIESNO")};
    db->SetGuard(g);
    return db;
}

const char *const kStatements[] = {
    "UPDATE N_BusinessGroup SET Address = ?1 WHERE Comp_Id = '1' AND Id = '1'",
    "INSERT INTO N_CntrCollectionReason (Comp_Id, Contragent_Id, Reason_Id) VALUES ('1', '1', ?1)",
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

// A demo database file of the benchmark's own, made at the first use.
QString demoFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("demo.db"));
        Database db;
        db.Open(p, Database::DefaultSqlDir());
        return p;
    }();
    return path;
}

void BM_OpenConnection(benchmark::State &state)
{
    const QByteArray path = demoFile().toUtf8();
    const bool server = state.range(0) != 0;
    for (auto _ : state) {
        if (server) {
            Database db;
            db.Open(QString::fromUtf8(path));
        } else {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_exec(db,
                         "PRAGMA foreign_keys = ON; PRAGMA recursive_triggers = ON; PRAGMA journal_mode = WAL; "
                         "PRAGMA synchronous = NORMAL; SELECT count(*) FROM sqlite_master",
                         nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }
}
BENCHMARK(BM_OpenConnection)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
