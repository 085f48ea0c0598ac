// The CRM's server reads on an in-memory demo database with 50,000 generated contacts and 10,000 activities of 30
// users in one month:
//   BM_ContactsListOf50000      the contacts list's query (FormID 2900) over the 50,000 contacts;
//   BM_CalendarMonthOf10000     the activities calendar's query (2925) under the calendar's period filter, the OR of
//                               an activity starting in the month and one ending in it;
//   BM_MailTo1000MarkedContacts the composer's reads of a target list of 1,000 contacts: one read of each member's
//                               e-mail, as the mail of marked contacts gathers them.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_crm.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <benchmark/benchmark.h>

namespace {

const int kContacts = BenchSize(50000, 500);
const int kActivities = BenchSize(10000, 100);
const int kUsers = 30;
const int kMailed = BenchSize(1000, 20);

Database &crmDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        d->Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO N_CRMContacts (Id, Comp_Id, FirstName, LastName, Phone_Mobile, EMail) "
                                "SELECT 'BC-' || i, '1', 'Име', 'Фамилия ' || i, '+35988' || (1000000 + i), "
                                "'c' || i || '@example.bg' FROM n")
                     .arg(kContacts));
        // The activities of 30 users spread over March 2024, a tenth of them reaching into April.
        d->Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, User_Id, StartDate, StartDateTime, "
                                "EndDate, EndDateTime, ShowInCalendar) SELECT 'BA-' || i, '1', 'Среща ' || i, "
                                "'BU' || (i % %2), printf('202403%02d', 1 + i % 31), printf('202403%02d 10:00:00', 1 + "
                                "i % 31), CASE WHEN i % 10 = 0 THEN '20240402' ELSE printf('202403%02d', 1 + i % 31) "
                                "END, CASE WHEN i % 10 = 0 THEN '20240402 11:00:00' ELSE printf('202403%02d 11:00:00', "
                                "1 + i % 31) END, 1 FROM n")
                     .arg(kActivities)
                     .arg(kUsers));
        return d;
    }();
    return *db;
}

QString queryText(Database &db, int id)
{
    return VarToStr(
        db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = %1").arg(id)).rows.value(0).value(0));
}

SqlParams companyOne()
{
    SqlParams params;
    params.named.append({QStringLiteral("Comp_Id"), Variant(QStringLiteral("1"))});
    return params;
}

void BM_ContactsListOf50000(benchmark::State &state)
{
    Database &db = crmDatabase();
    const QString sql = queryText(db, 2900);
    int rows = 0;
    for (auto _ : state) rows = int(db.Execute(sql, companyOne()).rows.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ContactsListOf50000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_CalendarMonthOf10000(benchmark::State &state)
{
    Database &db = crmDatabase();
    const QString sql = queryText(db, 2925) +
        QStringLiteral(" AND ((dv_CRMActivities.StartDateTime >= '20240301' AND dv_CRMActivities.StartDateTime <= "
                       "'20240401') OR (dv_CRMActivities.EndDateTime >= '20240301' AND dv_CRMActivities.EndDateTime "
                       "<= '20240401'))");
    int rows = 0;
    for (auto _ : state) rows = int(db.Execute(sql, companyOne()).rows.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CalendarMonthOf10000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_MailTo1000MarkedContacts(benchmark::State &state)
{
    Database &db = crmDatabase();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int i = 1; i <= kMailed; ++i) {
            SqlParams params;
            params.positional = {Variant(QStringLiteral("BC-%1").arg(i * (kContacts / kMailed))),
                                 Variant(QStringLiteral("1"))};
            found +=
                int(db.Execute(QStringLiteral("SELECT EMail FROM N_CRMContacts WHERE Id = ?1 AND Comp_Id = ?2"), params)
                        .rows.size());
        }
    }
    state.counters["addresses"] = found;
}
BENCHMARK(BM_MailTo1000MarkedContacts)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

}   // namespace

BENCHMARK_MAIN();
