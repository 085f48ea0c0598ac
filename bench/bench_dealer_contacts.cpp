// The dealer CRM's server reads on an in-memory demo database with 100,000 generated contacts of the dealer company
// and 10,000 after-sale calls:
//   BM_DealerSaveDuplicateReads  the two reads a dealer contact's save makes: the number among the dealer's other
//                                contacts (dv_CRMContacts_VKLD, values bound) and the phones, e-mails and number among
//                                all contacts (fn_CheckDublicateContactFields_Vostrel);
//   BM_AfterSaleCallsList        the after-sale list's query (FormID 860175) over the 10,000 calls.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_dealer_contacts.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <benchmark/benchmark.h>

namespace {

// Times reads against one shared database that dealerDatabase() fills when first called. Both
// benchmarks fetch it before their timed loops, so the fill is in neither result, whichever runs
// first. They only select from it and so do not depend on each other's order. Generated calls
// point at generated contacts by number, so kCalls must not exceed kContacts, or some calls would
// name a contact that was not inserted.
const int kContacts = BenchSize(100000, 500);
const int kCalls = BenchSize(10000, 100);

Database &dealerDatabase()
{
    // The static initializer runs once per process, and later calls return the same object. It is
    // never deleted, so references to it stay valid until the process ends.
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        // The recursion counts i from 1 to kContacts inclusive. Contact 25 gets Id B-25, number
        // 7000000025 and dealer BG5 (25 % 20), so the contacts spread evenly over 20 dealers.
        d->Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO N_CRMContacts (Id, Comp_Id, FirstName, LastName, Phone_Mobile, EMail, "
                                "BulstatEGN, _Dealer_Id, _IndividualOrEntityPerson) SELECT 'B-' || i, '2', 'Име', "
                                "'Фамилия ' || i, '+35988' || (1000000 + i), 'c' || i || '@example.bg', "
                                "(7000000000 + i), 'BG' || (i % 20), 1 FROM n")
                     .arg(kContacts));
        // Call i takes Id 100 + i and contact B-i. Odd calls get Finished = 1 and even ones 0, so
        // half of them are open.
        d->Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO D_SaleClientContactVostrel (Id, Comp_Id, CRMContact_Id, DocumentNo, "
                                "SaleDate, VIN, Model, CallUntil, Finished) SELECT 100 + i, '2', 'B-' || i, "
                                "'D-' || i, '20240301', 'VIN' || i, 'Tarvo', '20240320', i % 2 FROM n")
                     .arg(kCalls));
        return d;
    }();
    return *db;
}

void BM_DealerSaveDuplicateReads(benchmark::State &state)
{
    Database &db = dealerDatabase();
    // The LL suffix keeps the sum in 64 bits, as 7000000000 does not fit in 32. With 100,000
    // contacts the number is 7000050000, held by contact B-50000 of dealer BG0.
    const QString number = QString::number(7000000000LL + kContacts / 2);
    int found = 0;
    for (auto _ : state) {
        // Plain assignment restarts the count, so the counter reports one iteration and not a
        // running total. The Id NEW equals no generated Id, so the Id condition excludes none of
        // those contacts.
        found = int(
            db.Execute(QStringLiteral("DECLARE @pDealer NVARCHAR(20) SET @pDealer = 'BG5' "
                                      "DECLARE @pComp NVARCHAR(10) SET @pComp = '2' "
                                      "DECLARE @pId NVARCHAR(20) SET @pId = 'NEW' "
                                      "DECLARE @pNumber NVARCHAR(20) SET @pNumber = '%1' "
                                      "SELECT id, _Contragent_BulstatEGN FROM dv_CRMContacts_VKLD WHERE _Dealer_Id = "
                                      "@pDealer AND Comp_Id = @pComp AND Id <> @pId AND _Contragent_BulstatEGN = "
                                      "@pNumber")
                           .arg(number))
                .rows.size());
        // The phone is that of contact 7 (1000000 + 7), the e-mail that of contact 9, and the
        // number comes from the middle of the range, so the values point at three different
        // contacts.
        found += int(
            db.Execute(QStringLiteral("SELECT Cont_Id, Cont_Name, Field FROM fn_CheckDublicateContactFields_Vostrel("
                                      "'2', 'NEW', '+359881000007', '', 'c9@example.bg', '', '%1', '1')")
                           .arg(number))
                .rows.size());
    }
    state.counters["rows_found"] = found;
}
BENCHMARK(BM_DealerSaveDuplicateReads)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_AfterSaleCallsList(benchmark::State &state)
{
    Database &db = dealerDatabase();
    // Looked up once before the loop, so only the list query itself is timed.
    const QString sql =
        VarToStr(db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 860175")).rows.value(0).value(0));
    int rows = 0;
    SqlParams params;
    params.named.append({QStringLiteral("Comp_Id"), Variant(QStringLiteral("2"))});
    for (auto _ : state) rows = int(db.Execute(sql, params).rows.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_AfterSaleCallsList)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

}   // namespace

BENCHMARK_MAIN();
