// The probe samples' server routine on the demo database with this package's rows: the summary of a sample's
// readings, what it refuses, the session's company it keeps to, and a database without the package's tables.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProbeSummaryTestUnit {

namespace {

class ProbeSummary : public RoutineDbTest {
protected:
    static QStringList WithProbe()
    {
        return QString::fromUtf8(CORVAN_TEST_SERVER_DIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
};

}   // namespace

TEST_F(ProbeSummary, TheSummaryCountsSumsAndDatesTheSamplesReadings)
{
    OpenWith(WithProbe());
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *sample;
        int count;
        double total;
        const char *last;
    } cases[] = {
        {"PS-1", 3, 22.75, "20240411"},   // the latest of three, not the last entered
        {"PS-2", 1, 40, "20240212"},
        {"PS-3", 0, 0, ""},   // no readings: none dated
    };
    for (const TCase &c : cases) {
        const SqlResult r = db.Execute(QStringLiteral("SELECT ReadingCount, ValueTotal, LastReadingDate "
                                                      "FROM fn_ProbeSampleSummary('1', '%1')")
                                           .arg(QString::fromLatin1(c.sample)));
        ASSERT_EQ(r.rows.size(), 1) << c.sample;
        EXPECT_EQ(r.rows[0][0].ToInt(), c.count) << c.sample;
        EXPECT_DOUBLE_EQ(r.rows[0][1].ToDouble(), c.total) << c.sample;
        EXPECT_EQ(VarToStr(r.rows[0][2]).left(8), QString::fromLatin1(c.last)) << c.sample;
    }
}

TEST_F(ProbeSummary, TheSummaryRefusesAnUnknownSampleAnotherCompanyAndADatabaseWithoutTheTables)
{
    OpenWith(WithProbe());
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_ProbeSampleSummary('1', 'PS-9')", "company 1 has no probe sample \"PS-9\""},
        {"fn_ProbeSampleSummary('1', 'PS-4')", "no probe sample \"PS-4\""},   // of the second company
        {"fn_ProbeSampleSummary('1', 'x''; DROP TABLE N_ProbeSample; --')", "no probe sample"},
        {"fn_ProbeSampleSummary('2', 'PS-4')", "Refused: fn_ProbeSampleSummary for company 2"},
        {"fn_ProbeSampleSummary('1')", "fn_ProbeSampleSummary"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.call)));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << c.call << ": " << failure.toStdString();
    }
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT count(*) FROM N_ProbeSample")).rows[0][0].ToInt(), 4);
    // An administrator reads any company.
    Guard(QStringLiteral("1"), true);
    EXPECT_EQ(Failure(QStringLiteral("SELECT * FROM fn_ProbeSampleSummary('2', 'PS-4')")), QString());

    // Every server has the routine; over the demo database, which lacks the package's tables, it says so.
    db.Close();
    db.SetGuard(SqlGuardPolicy());
    OpenWith(BuiltPackages());
    Guard(QStringLiteral("1"));
    EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM fn_ProbeSampleSummary('1', 'PS-1')"))
                    .contains(QStringLiteral("the database keeps no N_ProbeSample")));
}
}
