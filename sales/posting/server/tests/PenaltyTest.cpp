// The penalty documents of overdue sale documents on the demo database: the demo invoice posted unpaid (bank
// transfer, due on its day 04.06.2024) accrues the contragent's daily rate on what is left of it from the day after it
// fell due to the day before the penalty date (a table of cases written from the rule); the penalty document posts
// with the ledger balancing; the day charged up to is stored, so the same day charges nothing again; no rate, no
// day after the due date, or no series give the failure rows.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

#include <cmath>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PenaltyTestUnit {

class Penalty : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        ledger = std::make_unique<TLedgerCheck>(db);
        // SD-1-0002 (contragent 3, 173.66) posted unpaid: a bank transfer, open with all of it.
        const TVariantArray split{
            Variant(TVariantArray{Variant(QStringLiteral("БАНКА")), Variant(173.66), Variant(0)})};
        const SqlResult r = db.CallProcedure(QStringLiteral("srv_PostSale"),
                                             {company, group, user, Variant(QStringLiteral("S-1")),
                                              Variant(QStringLiteral("SD-1-0002")), Variant(split)});
        invoice = VarToStr(r.rows.value(0).value(1).Elements().value(0));
    }
    void TearDown() override
    {
        if (ledger) EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    void rate(double percent)
    {
        db.Query(QStringLiteral("UPDATE N_Contragent SET PunitiveInterestPerDay = ?1 WHERE Comp_Id = '1' AND Id = '3'"),
                 {Variant(percent)});
    }
    // The routine's rows as "Error|ErrMsg|Doc_No" each.
    QStringList penalties(const QString &contragents, const QString &documents, const QString &day)
    {
        const SqlResult r =
            db.CallProcedure(QStringLiteral("usp_CreatePenaltyBySale"),
                             {company, group, user, Variant(contragents), Variant(documents), Variant(day)});
        QStringList out;
        created.clear();
        for (const auto &row : r.rows) {
            out << VarToStr(row.value(1)) + u'|' + VarToStr(row.value(2)) + u'|' + VarToStr(row.value(3));
            created << VarToStr(row.value(0));
        }
        return out;
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    Variant company = Variant(QStringLiteral("1")), group = Variant(QStringLiteral("1"));
    Variant user = Variant(QStringLiteral("SYSADMIN"));
    QString invoice;
    QStringList created;
    std::unique_ptr<TLedgerCheck> ledger;
};

TEST_F(Penalty, ThePenaltyIsTheDailyRateOfWhatIsLeftForTheDaysOverdue)
{
    ASSERT_FALSE(invoice.isEmpty());
    const struct {
        double rate;
        const char *day;
        const char *total;   // of the document made; nullptr: nothing charged
    } cases[] = {
        {0.05, "20240610", "0.43"},    // 5 days: 173.66 x 0.0005 x 5 = 0.434
        {0.05, "20240605", nullptr},   // the day after the due date: 0 days
        {0.05, "20240604", nullptr},   // the due date itself
        {0.05, "20240601", nullptr},   // before it
        {1.0, "20240705", "52.10"},    // 30 days: 173.66 x 0.01 x 30 = 52.098
        {0.0, "20240705", nullptr},    // no rate
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        SetUp();
        rate(c.rate);
        const QStringList got = penalties(QStringLiteral("3"), invoice, QString::fromLatin1(c.day));
        ASSERT_EQ(got.size(), 1);
        if (!c.total) {
            EXPECT_EQ(got[0], QStringLiteral("-1|err_PenaltySumNull|"));
            continue;
        }
        EXPECT_EQ(got[0], QStringLiteral("0||НЕ00000001"));
        EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) || '|' || printf('%.2f', TotalVAT_LCY) "
                                      "|| '|' || Contragent_Id || '|' || DocumentDate FROM D_SaleHeader WHERE Id = ?1"),
                       {Variant(created[0])}),
                  QStringLiteral("%1|%1|3|%2").arg(QString::fromLatin1(c.total), QString::fromLatin1(c.day)));
        EXPECT_EQ(text(QStringLiteral("SELECT '' || LastPenaltyDate FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                       {Variant(invoice)}),
                  QString::fromLatin1(c.day));
        TearDown();
    }
}

// The penalty document posts as any sale document; the same day charges nothing again, a later day only the days
// after the last one.
TEST_F(Penalty, ThePenaltyDocumentPostsAndTheDayChargedIsNotChargedAgain)
{
    rate(0.05);
    ASSERT_EQ(penalties(QStringLiteral("3"), invoice, QStringLiteral("20240610")).value(0), "0||НЕ00000001");
    const SqlResult posted = db.CallProcedure(
        QStringLiteral("srv_PostSale"),
        {company, group, user, Variant(QStringLiteral("S-1")), Variant(created.value(0)), Variant::Null()});
    EXPECT_EQ(posted.rows.value(0).value(0).ToInt(), 1);
    EXPECT_EQ(penalties(QStringLiteral("3"), invoice, QStringLiteral("20240610")),
              QStringList{QStringLiteral("-1|err_PenaltySumNull|")});
    // From 10.06 to 21.06: 10 days, 173.66 x 0.0005 x 10 = 0.87.
    ASSERT_EQ(penalties(QStringLiteral("3"), invoice, QStringLiteral("20240621")).value(0), "0||НЕ00000002");
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_SaleHeader WHERE Id = ?1"),
                   {Variant(created.value(0))}),
              QStringLiteral("0.87"));
}

// The demo's own overdue invoice of a contragent with a rate: charged up to the day without anything set first.
TEST_F(Penalty, AnOverdueDemoInvoiceOfAContragentWithARateIsCharged)
{
    const QString document = text(QStringLiteral(
        "SELECT Document_Id FROM dv_SalePayments WHERE Comp_Id = '1' AND Contragent_Id = 'G1-0001' AND DocumentType = "
        "2 "
        "AND PunitiveInterestPerDay > 0 AND Remaining > 0 AND DueDate < '20240701' ORDER BY DueDate LIMIT 1"));
    ASSERT_FALSE(document.isEmpty());
    const QString left =
        text(QStringLiteral("SELECT Remaining FROM dv_SalePayments WHERE Document_Id = ?1"), {Variant(document)});
    const QString due = text(QStringLiteral("SELECT substr(DueDate, 1, 8) FROM dv_SalePayments WHERE Document_Id = ?1"),
                             {Variant(document)});
    ASSERT_EQ(due, "20240505");
    // Due on 05.05, charged to 05.06: 30 days at 0.05 % a day.
    const QStringList got = penalties(QStringLiteral("G1-0001"), document, QStringLiteral("20240605"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("0||"))) << got[0].toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_SaleHeader WHERE Id = ?1"),
                   {Variant(created.value(0))}),
              QString::asprintf("%.2f", std::round(left.toDouble() * 0.0005 * 30 * 100) / 100));
}

TEST_F(Penalty, ABadDayOrNoSeriesGivesTheFailureRow)
{
    rate(0.05);
    EXPECT_EQ(penalties(QStringLiteral("3"), invoice, QStringLiteral("10.06.2024")),
              QStringList{QStringLiteral("-1|err_Penalty_BadDate|")});
    db.Query(QStringLiteral("DELETE FROM S_ServerOptions WHERE Name = 'PenaltySeries_Id.1'"));
    EXPECT_EQ(penalties(QStringLiteral("3"), invoice, QStringLiteral("20240610")),
              QStringList{QStringLiteral("-1|err_Penalty_NoSeries|")});
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Series_Id = 'НЕУ'")), QStringLiteral("0"));
}

}   // namespace PenaltyTestUnit
