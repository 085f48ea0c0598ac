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
    db.Execute(QStringLiteral("UPDATE C_GLSetup SET AllowPostingFrom = NULL WHERE Id = '1'"));   // its own rule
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

// An accounting period marked "Затворен" (807) closes its days, from its first day to the day before the next period
// (the last period to the end of its month); the GL setup's allowed posting dates close the days outside them. Each
// rule names itself in the refusal's text; a posting routine refuses with it.
TEST_F(PostingPeriod, AClosedAccountingPeriodAndTheAllowedPostingDatesClosePosting)
{
    auto text = [&](const char *company, const char *date) {
        SqlParams p;
        p.positional = {Variant(QString::fromUtf8(company)), Variant(QString::fromUtf8(date)),
                        Variant(QStringLiteral("Д-1"))};
        return VarToStr(
            db.Query(QStringLiteral("SELECT fn_PostingDateClosedText(?1, ?2, ?3)"), p).rows.value(0).value(0));
    };
    EXPECT_EQ(text("1", "20240615"), QString());
    db.Execute(QStringLiteral("UPDATE G_LAccountingPeriods SET Closed = 1 WHERE Comp_Id = '1' AND "
                              "StartingDate IN ('20240601', '20250101')"));
    struct TCase {
        const char *company, *date, *closed;
    } cases[] = {
        {"1", "20240531", "0"}, {"1", "20240601", "1"}, {"1", "20240630 18:00:00", "1"}, {"1", "20240701", "0"},
        {"1", "20250131", "1"}, {"1", "20250201", "0"}, {"2", "20240615", "0"},   // company 2 closed nothing
    };
    for (const TCase &c : cases) EXPECT_EQ(closed(c.company, c.date), QString::fromLatin1(c.closed)) << c.date;
    EXPECT_EQ(text("1", "20240615"),
              QStringLiteral("Счетоводният период от 01.06.2024 до 30.06.2024 е затворен: документ Д-1 с дата "
                             "15.06.2024 не може да се осчетоводи или анулира."));
    // The last closed day wins over a period: its message names it.
    EXPECT_TRUE(text("1", "20231231").startsWith(QStringLiteral("Периодът до 31.12.2023 е приключен")));

    db.Execute(QStringLiteral("UPDATE C_GLSetup SET AllowPostingFrom = '20240301', AllowPostingTo = '20241130' "
                              "WHERE Id = '2'"));
    EXPECT_EQ(closed("2", "20240229"), QStringLiteral("1"));
    EXPECT_EQ(closed("2", "20240301"), QStringLiteral("0"));
    EXPECT_EQ(closed("2", "20241130"), QStringLiteral("0"));
    EXPECT_EQ(closed("2", "20241201"), QStringLiteral("1"));
    EXPECT_EQ(text("2", "20241201"),
              QStringLiteral("Осчетоводяването е разрешено от 01.03.2024 до 30.11.2024: документ Д-1 с дата "
                             "01.12.2024 не може да се осчетоводи или анулира."));
    db.Execute(QStringLiteral("UPDATE C_GLSetup SET AllowPostingFrom = NULL WHERE Id = '2'"));
    EXPECT_EQ(closed("2", "19990101"), QStringLiteral("0"));
    EXPECT_TRUE(text("2", "20250101").startsWith(QStringLiteral("Осчетоводяването е разрешено от - до 30.11.2024")));

    // A payment journal's line dated in the closed period is refused with the rule's text, nothing written.
    db.Execute(QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, "
                              "AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, "
                              "DocumentNo, Amount, Amount_LCY) VALUES ('JL-P', '1', '1', 'КАСА', 1, 3, 'БАНКА', 1, "
                              "'3', '3', '20240610', 'ПКО-1', 100, 100)"));
    QString why;
    try {
        db.CallProcedure(QStringLiteral("usp_PostPayJournal"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                          Variant(QStringLiteral("JL-P"))});
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(why.contains(QStringLiteral("Счетоводният период от 01.06.2024 до 30.06.2024 е затворен: документ "
                                            "ПКО-1 с дата 10.06.2024")))
        << why.toStdString();
    EXPECT_EQ(VarToStr(db.Query(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE DocumentNo = 'ПКО-1'"))
                           .rows.value(0)
                           .value(0)),
              QStringLiteral("0"));
    EXPECT_EQ(
        VarToStr(
            db.Query(QStringLiteral("SELECT count(*) FROM G_LJournalLine WHERE Id = 'JL-P'")).rows.value(0).value(0)),
        QStringLiteral("1"));
}

}   // namespace PostingPeriodTestUnit
