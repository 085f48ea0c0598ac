// The credit register's filling routines on the demo database, company 2 with invoices of its own: borrowers and
// contracts from the invoices paid later (contract number = invoice number, interest 0, the entry's currency or the
// company's), each written once, a sent row that changed marked for the corrective report; the monthly report's
// principal and overdue part at a day; the corrections of a sent month; company 1's registers left alone; the
// refusals of a wrong kind or day.
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

// QString lives in the global namespace, so googletest finds this overload by argument lookup only
// if it stands there too, outside the test namespace below. Failed comparisons then show quoted
// text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace CCRRoutinesTestUnit {

// Each test gets a fresh fixture: SetUp seeds company 2's entries, the tests run routines through
// call(), and borrowers(), contracts() and month() flatten a register into one string, so a single
// comparison covers row count, order and values.
class CCRRoutines : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // Company 2's entries replaced by the case's: invoices A (paid later, partly paid), B (paid at once),
        // C (in euro, paid later), a credit note and an annulled invoice.
        db.Execute(QStringLiteral("DELETE FROM G_ContragentEntryDetail WHERE Comp_Id = '2'"));
        // Company 2's details went first, so none of them is left pointing at a deleted entry.
        db.Execute(QStringLiteral("DELETE FROM G_ContragentEntry WHERE Comp_Id = '2'"));
        // The empty currency is stored as NULL, so the contract must fall back to the company's
        // own currency, expected below as BGN.
        entry(90901, "G2-0001", "0000009001", 1, "20240305", "20240405", "", 1200.00);
        // Due on its posting day: the routines ask for a due date strictly later, so this is no
        // credit.
        entry(90902, "G2-0001", "0000009002", 1, "20240310", "20240310", "", 300.00);
        entry(90903, "G2-0003", "0000009003", 1, "20240320", "20240620", "EUR", 500.00);
        // Left out twice over, by its document type 2 and by its negative amount.
        entry(90904, "G2-0003", "0000009004", 2, "20240321", "20240421", "", -120.00);
        // Passes every other condition of a credit, so only the annulled flag keeps it out.
        entry(90905, "G2-0001", "0000009005", 1, "20240322", "20240422", "", 90.00, true);
        // Leaves 1200.00 - 200.00 = 1000.00 of A from 20 March on.
        applied(90901, "20240320", -200.00);
        company1 = value("SELECT (SELECT count(*) FROM G_BORR WHERE Comp_Id = '1') || '/' || (SELECT count(*) FROM "
                         "G_CRED WHERE Comp_Id = '1') || '/' || (SELECT count(*) FROM G_CUCR WHERE Comp_Id = '1') || "
                         "'/' || (SELECT count(*) FROM G_CREV WHERE Comp_Id = '1')");
    }
    // The counts are read before the base class's TearDown, because the query still needs the open
    // database.
    void TearDown() override
    {
        EXPECT_EQ(company1,
                  value("SELECT (SELECT count(*) FROM G_BORR WHERE Comp_Id = '1') || '/' || (SELECT count(*) "
                        "FROM G_CRED WHERE Comp_Id = '1') || '/' || (SELECT count(*) FROM G_CUCR WHERE "
                        "Comp_Id = '1') || '/' || (SELECT count(*) FROM G_CREV WHERE Comp_Id = '1')"))
            << "company 1's registers";
        RoutineDbTest::TearDown();
    }
    // The number serves as both Document_Id and DocumentNo. Dates are yyyymmdd text, which the
    // routines compare as strings.
    void entry(int id, const char *contragent, const char *no, int type, const char *posted, const char *due,
               const char *currency, double amount, bool annulled = false)
    {
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntry (Id, Comp_Id, Businessgroup_Id, Contragent_Id, "
                                "Document_Id, DocumentNo, DocumentType, PostingDate, DueDate, Currency_Id, Amount, "
                                "Annul) VALUES (?1, '2', '1', ?2, ?3, ?3, ?4, ?5, ?6, nullif(?7, ''), ?8, ?9)"),
                 {Variant(id), Variant(QString::fromLatin1(contragent)), Variant(QString::fromLatin1(no)),
                  Variant(type), Variant(QString::fromLatin1(posted)), Variant(QString::fromLatin1(due)),
                  Variant(QString::fromLatin1(currency)), Variant(amount), Variant(annulled ? 1 : 0)});
    }
    // Company 2's detail takes its contragent from the entry itself, so an id without an entry
    // inserts nothing. The amount is signed: the routines add details to the entry's amount, so a
    // payment must be negative.
    void applied(int id, const char *day, double amount)
    {
        db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, "
                                "PostingDate, Contragent_Id, Amount) SELECT '2', Id, 2, ?2, Contragent_Id, ?3 FROM "
                                "G_ContragentEntry WHERE Id = ?1"),
                 {Variant(id), Variant(QString::fromLatin1(day)), Variant(amount)});
    }
    // The first cell of the first row; value(0) yields a default Variant when there is no row,
    // instead of reading out of range.
    QString value(const QString &select) { return VarToStr(db.Query(select).rows.value(0).value(0)); }
    QString value(const char *select) { return value(QString::fromUtf8(select)); }
    // Gives "0" on success and the exception's message on failure, so a refusal is compared like
    // any other result and a failed EXPECT_EQ shows the reason.
    QString call(const char *routine, const QList<Variant> &args)
    {
        try {
            const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), args);
            return VarToStr(r.rows.value(0).value(0));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }
    // The inner ORDER BY sets the order of the joined text. A NULL in any part makes the whole row
    // NULL, and group_concat skips it, so such a row would be missing from the result.
    QString borrowers()
    {
        return value("SELECT group_concat(x, ' ') FROM (SELECT Contragent_Id || ':' || substr(BORR_DATE, 1, 8) || ':' "
                     "|| BORR_NAME || ':' || BORR_TYPE || ':' || ChangeLeasing AS x FROM G_BORR WHERE Comp_Id = '2' "
                     "ORDER BY BORR_DATE, Contragent_Id)");
    }
    QString contracts()
    {
        return value("SELECT group_concat(x, ' ') FROM (SELECT CRED_NO || ':' || substr(CRED_DATE, 1, 8) || ':' || "
                     "printf('%.2f', CRED_AMNT) || ':' || CRED_CURR || ':' || printf('%.2f', CRED_INTR) || ':' || "
                     "substr(CRED_TERM, 1, 8) || ':' || ChangeLeasing AS x FROM G_CRED WHERE Comp_Id = '2' ORDER BY "
                     "CRED_DATE)");
    }
    // arg() replaces only %1; the '%.2f' formats are no place markers and reach SQLite unchanged.
    // A day without rows gives an empty string.
    QString month(const char *day)
    {
        return value(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT CRED_NO || ':' || printf('%.2f', "
                                    "CUCR_PRINC) || ':' || printf('%.2f', CUCR_OVERDUE) AS x FROM G_CUCR WHERE Comp_Id "
                                    "= '2' AND substr(CUCR_DATE, 1, 8) = '%1' ORDER BY CRED_NO)")
                         .arg(QString::fromLatin1(day)));
    }
    // Company 1's row counts in the four registers as "a/b/c/d", taken in SetUp and compared again
    // in TearDown.
    QString company1;
};

const Variant two(QStringLiteral("2"));

TEST_F(CCRRoutines, BorrowersAndContractsComeFromTheInvoicesPaidLaterOnce)
{
    const QString name1 = value("SELECT Name FROM N_Contragent WHERE Id = 'G2-0001'");
    const QString name3 = value("SELECT Name FROM N_Contragent WHERE Id = 'G2-0003'");
    const QString type3 = value("SELECT CASE WHEN length(BULSTAT) = 10 THEN 2 ELSE 1 END FROM N_Contragent WHERE "
                                "Id = 'G2-0003'");
    // G2-0001 is dated by A, its earliest credit. Names and the second type come from the
    // database, so the test does not depend on the demo data's wording.
    const QString expected =
        QStringLiteral("G2-0001:20240305:%1:1:0 G2-0003:20240320:%2:%3:0").arg(name1, name3, type3);
    // The second run must add nothing: the inserts skip contragents and entries that already have
    // a row, and the updates touch only sent rows.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(call("usp_AddContractsForCCR", {two}), "0");
        EXPECT_EQ(call("usp_AddCreditForCCR", {two}), "0");
        EXPECT_EQ(borrowers(), expected);
        EXPECT_EQ(contracts(),
                  "0000009001:20240305:1200.00:BGN:0.00:20240405:0 "
                  "0000009003:20240320:500.00:EUR:0.00:20240620:0");
    }
    EXPECT_EQ(value("SELECT group_concat(DISTINCT BORR_BULSTAT) FROM G_CRED WHERE Comp_Id = '2' AND CRED_NO = "
                    "'0000009001'"),
              value("SELECT BULSTAT FROM N_Contragent WHERE Id = 'G2-0001'"));

    // Sent rows that changed since are brought up to date and marked; unsent ones are left as they are.
    db.Execute(QStringLiteral("UPDATE G_CRED SET SentToCCR = 1 WHERE Comp_Id = '2' AND CRED_NO = '0000009001'"));
    db.Execute(QStringLiteral("UPDATE G_BORR SET SentToCCR = 1 WHERE Comp_Id = '2' AND Contragent_Id = 'G2-0001'"));
    db.Execute(QStringLiteral("UPDATE G_ContragentEntry SET Amount = 1250.00, DueDate = '20240415' WHERE Id = 90901"));
    // C's contract is still unsent, so this new amount must not reach it.
    db.Execute(QStringLiteral("UPDATE G_ContragentEntry SET Amount = 550.00 WHERE Id = 90903"));
    db.Execute(QStringLiteral("UPDATE N_Contragent SET Name = 'Ново име ООД' WHERE Id = 'G2-0001'"));
    EXPECT_EQ(call("usp_AddContractsForCCR", {two}), "0");
    EXPECT_EQ(call("usp_AddCreditForCCR", {two}), "0");
    // Only name, number and mark are updated; date and type stay as first written.
    EXPECT_EQ(borrowers(),
              QStringLiteral("G2-0001:20240305:Ново име ООД:1:1 G2-0003:20240320:%1:%2:0").arg(name3, type3));
    // A takes 1250.00, the new term and mark 1, while C keeps 500.00 and mark 0 although its entry
    // now says 550.00.
    EXPECT_EQ(contracts(),
              "0000009001:20240305:1250.00:BGN:0.00:20240415:1 "
              "0000009003:20240320:500.00:EUR:0.00:20240620:0");
}

TEST_F(CCRRoutines, TheMonthlyReportGivesThePrincipalAndTheOverduePartAtTheDay)
{
    ASSERT_EQ(call("usp_AddContractsForCCR", {two}), "0");
    ASSERT_EQ(call("usp_AddCreditForCCR", {two}), "0");
    // 1200.00 - 200.00 - 1000.00 = 0, so A drops out of reports from 15 April on.
    applied(90901, "20240415", -1000.00);   // A paid off in April
    const struct {
        const char *day;
        const char *rows;
    } cases[] = {
        {"20240229", ""},   // before any contract
        {"20240331", "0000009001:1000.00:0.00 0000009003:500.00:0.00"},
        {"20240410", "0000009001:1000.00:1000.00 0000009003:500.00:0.00"},   // A's term passed
        {"20240430", "0000009003:500.00:0.00"},                              // A paid off
        {"20240630", "0000009003:500.00:500.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        // The second run deletes the day's unsent rows and writes them again, so the result must
        // be the same and not doubled.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(call("usp_AddMonthReportCCR", {two, Variant(0), Variant(QString::fromLatin1(c.day))}), "0");
            // Kind 1 must follow kind 0, which inserts rows with overdue 0; kind 1 then copies the
            // principal where the term is before the day. For 20240410, A's term 20240405 has
            // passed, so 1000.00 is overdue.
            EXPECT_EQ(call("usp_AddMonthReportCCR", {two, Variant(1), Variant(QString::fromLatin1(c.day))}), "0");
            EXPECT_EQ(month(c.day), QString::fromLatin1(c.rows));
        }
    }
    EXPECT_EQ(value("SELECT group_concat(DISTINCT printf('%.2f', CUCR_INTR)) FROM G_CUCR WHERE Comp_Id = '2'"), "0.00");
    // A sent row is not written again.
    db.Execute(QStringLiteral("UPDATE G_CUCR SET SentToCCR = 1, CUCR_PRINC = 7 WHERE Comp_Id = '2' AND CUCR_DATE = "
                              "'20240630'"));
    EXPECT_EQ(call("usp_AddMonthReportCCR", {two, Variant(0), Variant(QStringLiteral("2024-06-30"))}), "0");
    EXPECT_EQ(call("usp_AddMonthReportCCR", {two, Variant(1), Variant(QStringLiteral("30.06.2024"))}), "0");
    // The made-up principal 7 shows both runs passed the row over: kind 0 would have restored
    // 500.00, and kind 1 would have set the overdue part to 7.00.
    EXPECT_EQ(month("20240630"), "0000009003:7.00:500.00");
    // Without a day: the last day of the month before the current one.
    EXPECT_EQ(call("usp_AddMonthReportCCR", {two, Variant(0)}), "0");
    const QDate today = QDate::currentDate();
    // C is never paid off, so it has a row on that day too. The text maximum is the latest date
    // because yyyymmdd sorts by time.
    EXPECT_EQ(value("SELECT max(substr(CUCR_DATE, 1, 8)) FROM G_CUCR WHERE Comp_Id = '2'"),
              QDate(today.year(), today.month(), 1).addDays(-1).toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(CCRRoutines, ASentMonthWhosePrincipalChangedGetsOneCorrection)
{
    ASSERT_EQ(call("usp_AddContractsForCCR", {two}), "0");
    ASSERT_EQ(call("usp_AddCreditForCCR", {two}), "0");
    ASSERT_EQ(call("usp_AddMonthReportCCR", {two, Variant(0), Variant(QStringLiteral("20240331"))}), "0");
    db.Execute(QStringLiteral("UPDATE G_CUCR SET SentToCCR = 1 WHERE Comp_Id = '2'"));
    // Without a day every sent row is checked; the principals still match, so no correction
    // arises.
    EXPECT_EQ(call("usp_AddCorrMonthReportCCR", {two}), "0");
    EXPECT_EQ(value("SELECT count(*) FROM G_CREV WHERE Comp_Id = '2'"), "0");
    // A payment of C posted late with a March date; one of A after the month does not change March.
    applied(90903, "20240325", -100.00);
    // Dated after 20240331, so it is not counted and A stays at 1000.00 for March.
    applied(90901, "20240402", -50.00);
    // The first run's correction is unsent, so the second replaces it and one row remains: 500.00
    // - 100.00 = 400.00.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(call("usp_AddCorrMonthReportCCR", {two, Variant(QStringLiteral("20240331"))}), "0");
        EXPECT_EQ(value("SELECT group_concat(CRED_NO || ':' || substr(CREV_DATE, 1, 8) || ':' || printf('%.2f', "
                        "CREV_PRINC) || ':' || CREV_REASON, ' ') FROM G_CREV WHERE Comp_Id = '2'"),
                  "0000009003:20240331:400.00:Корекция на главницата");
    }
}

TEST_F(CCRRoutines, AWrongKindDayOrCompanyIsRefused)
{
    // Each case pairs a call with a fragment of the expected message. 20240231 has the right form
    // but is no calendar day, and "x" fails before the missing day is looked at.
    const struct {
        const char *routine;
        QList<Variant> args;
        const char *says;
    } cases[] = {
        {"usp_AddMonthReportCCR", {two, Variant(2), Variant(QStringLiteral("20240331"))}, "neither 0"},
        {"usp_AddMonthReportCCR", {two, Variant(QStringLiteral("x")), Variant()}, "no whole number"},
        {"usp_AddMonthReportCCR", {two, Variant(0), Variant(QStringLiteral("31 март"))}, "is no date"},
        {"usp_AddCorrMonthReportCCR", {two, Variant(QStringLiteral("20240231"))}, "is no date"},
        {"usp_AddContractsForCCR", {Variant(QString())}, "company"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.routine);
        const QString said = call(c.routine, c.args);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    }
    // Kind and day are checked before the first write, so the refused calls leave no row behind.
    EXPECT_EQ(value("SELECT count(*) FROM G_CUCR WHERE Comp_Id = '2'"), "0");
    // A session of company 1 may not fill company 2's registers.
    Guard(QStringLiteral("1"));
    // Only the lack of the success answer "0" is required here, not a particular message.
    EXPECT_NE(call("usp_AddCreditForCCR", {two}), "0");
}

}   // namespace CCRRoutinesTestUnit
