// The fixed assets' depreciation on an in-memory demo database, each run in a unit of work rolled back after it (not
// timed, with the rows it is set up on): BM_DepreciationOf5000AssetsInTwoBooks generates the depreciation due of 5,000
// assets in both books (fn_GenerateDeficitInAccOfAmort), hands the proposed lines back into a journal batch and posts
// the batch (srv_PostFAJournal, the ledger for the accounting book); BM_CardDepreciationOver200000Entries reads what
// the asset card's depreciation reads (usp_GetLastAmortizDate and the basis of G_LFAEntry_1) among 200,000 asset
// entries. Counters: the time of one run (ms), the lines posted, the entries.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_fa_depreciation.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kAssets = BenchSize(5000, 10);
const int kEntries = BenchSize(200000, 200);

Database &faDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        d->ExecScript(QStringLiteral("INSERT INTO G_FAJournalBatch (Id, Comp_Id, Batchname, Post_Series_Id) VALUES "
                                     "('BENCH', '1', 'Бенчмарк', 'FAP1');"));
        return d;
    }();
    return *db;
}

// n assets in both books, acquired on 1 January 2024 for 12,000.00 each, 60 months at 20 %.
void insertAssets(Database &db, int n)
{
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO N_FixedAsset (Id, Comp_Id, Description, FA_PostGroup_Id, BusinessGroup_Id) "
                            "SELECT 'Б-' || i, '1', 'Актив ' || i, 'ТРАНСП', '1' FROM n")
                 .arg(n));
    db.Query(QStringLiteral("INSERT INTO N_FADeprBookLine (Comp_Id, Master_Id, DeprBook_Id, DefaultBook, StartDate, "
                            "DeprMonths, EndDate, DeprYears, StraightLine_Rate) SELECT '1', a.Id, b.Id, b.Id = "
                            "'СЧЕТОВОДНА', '20240101', 60, '20281231', 5, 20 FROM N_FixedAsset a, (SELECT "
                            "'СЧЕТОВОДНА' AS Id UNION ALL SELECT 'ДАНЪЧНА') b WHERE a.Comp_Id = '1' AND a.Id LIKE "
                            "'Б-%'"));
    db.Query(
        QStringLiteral("INSERT INTO G_LFAEntry (Comp_Id, Document_Id, PostingDate, FA_Id, DepreciationBook_Id, "
                       "FA_PostingType, Amount) SELECT Comp_Id, 'ACQ-' || Master_Id, '20240101', Master_Id, "
                       "DeprBook_Id, 1, 12000 FROM N_FADeprBookLine WHERE Comp_Id = '1' AND Master_Id LIKE 'Б-%'"));
}

QList<Variant> session()
{
    return {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
            Variant(QStringLiteral("bench"))};
}

void BM_DepreciationOf5000AssetsInTwoBooks(benchmark::State &state)
{
    Database &db = faDatabase();
    int posted = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        insertAssets(db, kAssets);
        QElapsedTimer t;
        t.start();
        for (const char *book : {"СЧЕТОВОДНА", "ДАНЪЧНА"}) {
            const SqlResult lines =
                db.Execute(QStringLiteral("SELECT Id, TotalPrice, PostingDate, FA_PostGroup_Id, JournalBG_Id FROM "
                                          "fn_GenerateDeficitInAccOfAmort('20240229', '1', '%1', 0, '1') WHERE Id LIKE "
                                          "'Б-%'")
                               .arg(QString::fromUtf8(book)));
            // Handed back: one journal line each.
            int no = 0;
            for (const QList<Variant> &r : lines.rows)
                db.Query(QStringLiteral("INSERT INTO G_FAJournalLine (Id, Comp_Id, Batch_Id, Line_No, Account_Id, "
                                        "DeprBook_Id, FA_PostingType, Amount, PostingDate, FA_PostGroup_Id, "
                                        "BusinessGroup_Id) VALUES (?1, '1', 'BENCH', ?2, ?3, ?4, 2, ?5, '20240229', "
                                        "?6, ?7)"),
                         {Variant(QStringLiteral("L-%1-%2").arg(QString::fromUtf8(book)).arg(++no)), Variant(no), r[0],
                          Variant(QString::fromUtf8(book)), r[1], r[3], r[4]});
        }
        QList<Variant> args = session();
        args << Variant(QStringLiteral("BENCH")) << Variant(false);
        const SqlResult answer = db.CallProcedure(QStringLiteral("srv_PostFAJournal"), args);
        posted = int(answer.rows.value(0).value(1).Elements().size()) - 1;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    if (posted != 2 * kAssets) state.SkipWithError("the depreciation was not posted whole");
    state.counters["lines"] = posted;
}
BENCHMARK(BM_DepreciationOf5000AssetsInTwoBooks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void BM_CardDepreciationOver200000Entries(benchmark::State &state)
{
    Database &db = faDatabase();
    QString last;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        insertAssets(db, 2000);
        // Monthly depreciations of every asset in the tax book, up to the entries' count.
        db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO G_LFAEntry (Comp_Id, Document_Id, PostingDate, FA_Id, "
                                "DepreciationBook_Id, FA_PostingType, Amount) SELECT '1', 'D-' || i, "
                                "strftime('%Y%m%d', '2024-01-01', '+' || (i / 2000) || ' days'), 'Б-' || (1 + i % "
                                "2000), 'ДАНЪЧНА', 2, -0.01 FROM n")
                     .arg(kEntries));
        QElapsedTimer t;
        t.start();
        QList<Variant> args{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("Б-2")),
                            Variant(QStringLiteral("ДАНЪЧНА"))};
        last = VarToStr(db.CallProcedure(QStringLiteral("usp_GetLastAmortizDate"), args).rows.value(0).value(0));
        const SqlResult basis =
            db.Query(QStringLiteral("SELECT sAcquisitionCost FROM G_LFAEntry_1 WHERE sLevel = 1 AND fComp_Id = '1' "
                                    "AND fFA_Id = 'Б-2' AND fDepreciationBook_Id = 'ДАНЪЧНА'"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        if (basis.rows.size() != 1) state.SkipWithError("no basis read");
        work.reset();
    }
    if (last.isEmpty()) state.SkipWithError("no last depreciation read");
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_CardDepreciationOver200000Entries)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
