// fn_PostingDateClosed on the demo database (company 1 closed 2023, company 2 nothing): a day on or before the
// company's last closed day is closed, in every form a date arrives in; a company without a setup row has no closed
// period; a missing or impossible date and, under a session's guard, another company are errors.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostingPeriodTestUnit {

class PostingPeriod : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString closed(const char *company, const char *date)
    {
        SqlParams p;
        p.positional = {Variant(QString::fromUtf8(company)), Variant(QString::fromUtf8(date))};
        return VarToStr(db.Query(QStringLiteral("SELECT fn_PostingDateClosed(?1, ?2)"), p).rows.value(0).value(0));
    }
};

TEST_F(PostingPeriod, ADayOnOrBeforeTheLastClosedDayIsClosed)
{
    struct TCase {
        const char *company, *date, *closed;
    } cases[] = {
        {"1", "20231231", "1"},          {"1", "20240101", "0"},   {"1", "20230101", "1"},
        {"1", "20231231 23:59:59", "1"}, {"1", "2023-12-31", "1"}, {"1", "2024-01-01T00:00:00", "0"},
        {"1", "31.12.2023", "1"},        {"1", "1.1.2024", "0"},   {"2", "19990101", "0"},   // 2 closed nothing
    };
    for (const TCase &c : cases) EXPECT_EQ(closed(c.company, c.date), QString::fromLatin1(c.closed)) << c.date;
    // A later closing moves the rule; a company without a setup row has no closed period.
    db.Execute(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240630' WHERE Comp_Id = '1'"));
    EXPECT_EQ(closed("1", "20240630"), QStringLiteral("1"));
    EXPECT_EQ(closed("1", "20240701"), QStringLiteral("0"));
    db.Execute(QStringLiteral("DELETE FROM C_PostingSetup WHERE Comp_Id = '1'"));
    EXPECT_EQ(closed("1", "20000101"), QStringLiteral("0"));
}

TEST_F(PostingPeriod, AMissingOrImpossibleDateAndAnotherCompanyAreErrors)
{
    for (const char *date : {"", "вчера", "20230231", "2023123", "32.01.2024"})
        EXPECT_TRUE(Failure(QStringLiteral("SELECT fn_PostingDateClosed('1', '%1')").arg(QString::fromUtf8(date)))
                        .contains(QStringLiteral("is no date")))
            << date;
    EXPECT_TRUE(
        Failure(QStringLiteral("SELECT fn_PostingDateClosed('1', NULL)")).contains(QStringLiteral("is no date")));
    Guard(QStringLiteral("1"));
    EXPECT_FALSE(Failure(QStringLiteral("SELECT fn_PostingDateClosed('2', '20240101')")).isEmpty());
    EXPECT_TRUE(Failure(QStringLiteral("SELECT fn_PostingDateClosed('1', '20240101')")).isEmpty());
}

}   // namespace PostingPeriodTestUnit
