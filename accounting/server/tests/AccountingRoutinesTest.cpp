// The accounting routines on the demo database: the chart's sums equal its entries (totals over their ranges), the
// transfer and closing suggestions read the balances and turnovers, the currency differences revalue open foreign
// entries, and a funds transfer's dispatch, receipts and return post balanced entries once, refusing the wrong
// business group, a closed period and a second dispatch without writing anything.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace AccountingRoutinesTestUnit {

namespace {

class AccountingRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString value(const QString &select, const QList<Variant> &params = {})
    {
        SqlParams bound;
        bound.positional = params;
        return VarToStr(db.Query(select, bound).rows.value(0).value(0));
    }
    double number(const QString &select, const QList<Variant> &params = {}) { return value(select, params).toDouble(); }
    void entry(const char *account, double debit, double credit, const char *date = "20240610",
               const char *company = "1")
    {
        db.Query(QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                                "DebitAmount, CreditAmount) VALUES (?1, 'T', 'T', ?2, ?3, ?4, ?5)"),
                 {Variant(QString::fromLatin1(company)), Variant(QString::fromLatin1(date)),
                  Variant(QString::fromLatin1(account)), Variant(debit), Variant(credit)});
    }
    // The routine's rows, or none with the error in *why.
    SqlResult call(const char *routine, const QList<Variant> &args, QString *why = nullptr)
    {
        try {
            return db.CallProcedure(QString::fromLatin1(routine), args);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    SqlResult table(const QString &expression) { return db.Execute(QStringLiteral("SELECT * FROM ") + expression); }
    // A funds transfer posting as the session of the business group.
    QString transfer(const char *group, const char *doc, int option, const char *account, double amount)
    {
        QString why;
        const SqlResult r =
            call("srv_PostFundsTransfer",
                 {Variant(QStringLiteral("1")), Variant(QString::fromLatin1(group)),
                  Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S1")), Variant(QString::fromLatin1(doc)),
                  Variant(option), Variant(QString::fromUtf8(account)), Variant(amount)},
                 &why);
        if (!why.isEmpty()) return why;
        EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
        return QString();
    }
    // The document's debits less its credits (0 when balanced) and its number of entries.
    QString ledgerOf(const char *doc)
    {
        return value(QStringLiteral("SELECT printf('%.2f %d', total(DebitAmount) - total(CreditAmount), count(*)) "
                                    "FROM G_LEntry WHERE Document_Id = ?1"),
                     {Variant(QString::fromLatin1(doc))});
    }
    QString state(const char *doc)
    {
        return value(QStringLiteral("SELECT printf('%.2f %.2f %.2f %d%d%d', ShipmentValue, ReceivedValue, "
                                    "ReturnedValue, CompletelyShiped, CompletelyReceived, DocStatus) FROM "
                                    "D_FundsTransfer WHERE Id = ?1"),
                     {Variant(QString::fromLatin1(doc))});
    }
};

}   // namespace

TEST_F(AccountingRoutines, TheDemoChartPeriodsAndSetupsAreThereInBothCompanies)
{
    for (const char *company : {"1", "2"}) {
        SCOPED_TRACE(company);
        const QList<Variant> c{Variant(QString::fromLatin1(company))};
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LAccount WHERE Comp_Id = ?1 AND Id IN "
                                       "('411', '702', '4532', '501', '503', '509')"),
                        c),
                  "6");
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) || ' ' || sum(ifnull(NewFiscalYear, 0)) FROM "
                                       "G_LAccountingPeriods WHERE Comp_Id = ?1"),
                        c),
                  "13 2");
        EXPECT_GT(number(QStringLiteral("SELECT count(*) FROM G_LPostingSetup WHERE Comp_Id = ?1"), c), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT FundsTransferAccount_Id FROM C_GLSetup WHERE Id = ?1"), c), "509");
    }
}

TEST_F(AccountingRoutines, TheSumsOfTheChartEqualItsEntriesAndTotalsAddTheirRanges)
{
    entry("501", 100.10, 0);
    entry("501", 0, 40.05);
    entry("503", 250, 0);
    entry("509", 0.01, 0);
    entry("702", 0, 300.5);
    entry("501", 999, 0, "20240610", "2");   // another company's entry counts nowhere here
    const SqlResult r = call("sp_SetAccountSums", {Variant(QStringLiteral("1"))});
    EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
    // Beside these entries the demo books hold the demo month's documents (411 25,330.00 debit and 300.00 credit, 702
    // 250.00 debit and 24,150.00 credit) and the four source invoices with their bank payments (411 700.00 on both
    // sides, 503 700.00 debit, 702 583.33 credit).
    const struct {
        const char *account;
        const char *sums;
    } cases[] = {
        {"501", "100.10 40.05 60.05"},        {"503", "950.00 0.00 950.00"},        {"509", "0.01 0.00 0.01"},
        {"599", "1050.11 40.05 1010.06"},     {"799", "250.00 25033.83 -24783.83"}, {"5", "0.00 0.00 0.00"},
        {"411", "26030.00 1000.00 25030.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f %.2f %.2f', DebitAmount, CreditAmount, Balance) FROM "
                                       "G_LAccount WHERE Comp_Id = '1' AND Id = ?1"),
                        {Variant(QString::fromLatin1(c.account))}),
                  QString::fromLatin1(c.sums))
            << c.account;
    // Every posting account's balance is its entries'; the total of all posting accounts is the entries' total.
    EXPECT_EQ(value(QStringLiteral("SELECT round(sum(Balance), 2) FROM G_LAccount WHERE Comp_Id = '1' AND "
                                   "AccountType = 0")),
              value(QStringLiteral("SELECT round(total(DebitAmount) - total(CreditAmount), 2) FROM G_LEntry WHERE "
                                   "Comp_Id = '1'")));
    // Recalculating after an entry goes follows it.
    db.Execute(QStringLiteral("DELETE FROM G_LEntry WHERE GLAccount_Id = '503'"));
    call("sp_SetAccountSums", {Variant(QStringLiteral("1"))});
    EXPECT_EQ(
        value(QStringLiteral("SELECT printf('%.2f', Balance) FROM G_LAccount WHERE Comp_Id = '1' AND Id = '599'")),
        "60.06");
}

TEST_F(AccountingRoutines, AnotherCompanysSumsAreRefusedUnderTheSessionsGuard)
{
    Guard(QStringLiteral("1"));
    QString why;
    call("sp_SetAccountSums", {Variant(QStringLiteral("2"))}, &why);
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(AccountingRoutines, TheTransferSuggestionListsTheBalancesOfAccountsWithATransferAccount)
{
    entry("601", 80, 0);
    entry("702", 0, 500);
    entry("703", 20, 20);   // no balance
    entry("501", 500, 0);   // no transfer account
    // The demo books add their services (602: 666.00) and revenue (702: 24,483.33 credit, net).
    const SqlResult all = table(QStringLiteral("fn_GetAccForAccTransfer('1', Null)"));
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(VarToStr(all.rows[0][0]) + ' ' + VarToStr(all.rows[0][1]) + ' ' + VarToStr(all.rows[0][2]), "601 123 80");
    EXPECT_EQ(VarToStr(all.rows[1][0]) + ' ' + VarToStr(all.rows[1][1]) + ' ' + VarToStr(all.rows[1][2]),
              "602 123 666");
    EXPECT_EQ(VarToStr(all.rows[2][0]) + ' ' + VarToStr(all.rows[2][1]) + ' ' + VarToStr(all.rows[2][2]),
              "702 123 -24983.33");
    EXPECT_EQ(table(QStringLiteral("fn_GetAccForAccTransfer('1', '702')")).rows.size(), 1);
    EXPECT_TRUE(table(QStringLiteral("fn_GetAccForAccTransfer('1', '501')")).rows.isEmpty());
}

TEST_F(AccountingRoutines, TheClosingSuggestionClosesTheTurnoverOfThePeriodOfItsKind)
{
    entry("601", 80, 0, "20240105");
    entry("601", 20, 0, "20241230");
    entry("601", 5, 0, "20250102");   // after the date
    entry("702", 0, 500, "20240301");
    entry("624", 7, 0, "20241210");
    entry("624", 3, 0, "20241105");   // an earlier month
    const SqlResult yearly = table(QStringLiteral("fn_GetAccountPostingSuggestion('1', '20241231', 2)"));
    // 703 has no turnover; the demo month's services (602) and revenue (702, with the source invoices) count too.
    ASSERT_EQ(yearly.rows.size(), 3);
    EXPECT_EQ(VarToStr(yearly.rows[0][0]) + ' ' + VarToStr(yearly.rows[0][2]) + ' ' + VarToStr(yearly.rows[0][4]) +
                  ' ' + VarToStr(yearly.rows[0][7]),
              "601 123 -100 20241231");
    EXPECT_EQ(VarToStr(yearly.rows[1][0]) + ' ' + VarToStr(yearly.rows[1][4]), "602 -666");
    EXPECT_EQ(VarToStr(yearly.rows[2][0]) + ' ' + VarToStr(yearly.rows[2][4]), "702 24983.33");
    const SqlResult monthly = table(QStringLiteral("fn_GetAccountPostingSuggestion('1', '20241231', 1)"));
    ASSERT_EQ(monthly.rows.size(), 1);
    EXPECT_EQ(VarToStr(monthly.rows[0][0]) + ' ' + VarToStr(monthly.rows[0][4]), "624 -7");
    EXPECT_FALSE(
        Failure(QStringLiteral("SELECT * FROM fn_GetAccountPostingSuggestion('1', '2024-13-40', 2)")).isEmpty());
    EXPECT_FALSE(Failure(QStringLiteral("SELECT * FROM fn_GetAccountPostingSuggestion('1', '20241231', 3)")).isEmpty());
}

TEST_F(AccountingRoutines, TheCurrencyDifferencesRevalueTheRemainingOfOpenForeignEntries)
{
    // The demo rates of USD: 1.76840 from January, 1.81220 from April.
    const QString contragent = value(QStringLiteral("SELECT Id FROM N_Contragent WHERE Comp_Id = '1' LIMIT 1"));
    auto open = [&](int side, double amount, const char *currency) {
        db.Query(
            QStringLiteral("INSERT INTO G_ContragentEntry (Comp_Id, Contragent_Id, Document_Id, DocumentNo, "
                           "Gen_PostingType, PostingDate, Currency_Id, Amount, Opened) VALUES ('1', ?1, 'D', 'D1', "
                           "?2, '20240115', ?3, ?4, 1)"),
            {Variant(contragent), Variant(side), Variant(QString::fromLatin1(currency)), Variant(amount)});
        return value(QStringLiteral("SELECT last_insert_rowid()"));
    };
    const QString sale = open(1, 200, "USD");
    open(1, 300, "BGN");   // the local currency: nothing to revalue
    const QString purchase = open(0, 100, "USD");
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, PostingDate, "
                            "Contragent_Id, Amount) VALUES ('1', ?1, '20240201', ?2, -50)"),
             {Variant(sale), Variant(contragent)});
    const SqlResult sales = table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240630', 1)"));
    ASSERT_EQ(sales.rows.size(), 1);
    ASSERT_EQ(sales.columns.size(), 27);
    const int lcy = sales.columnIndex(QStringLiteral("Amount_LCY")),
              bal = sales.columnIndex(QStringLiteral("BalAccount_Id"));
    // 150 left x (1.8122 - 1.7684) = 6.57, a gain on a receivable.
    EXPECT_EQ(VarToStr(sales.rows[0][lcy]) + ' ' + VarToStr(sales.rows[0][bal]), "6.57 724");
    const SqlResult purchases = table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240630', 0)"));
    ASSERT_EQ(purchases.rows.size(), 1);
    EXPECT_EQ(VarToStr(purchases.rows[0][0]), purchase);
    // The liability grows by 4.38: a loss, the vendor line credited.
    EXPECT_EQ(VarToStr(purchases.rows[0][lcy]) + ' ' + VarToStr(purchases.rows[0][bal]), "-4.38 624");
    // Before the new rate nothing changes.
    EXPECT_TRUE(table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240301', 1)")).rows.isEmpty());
}

TEST_F(AccountingRoutines, ATransferIsDispatchedReceivedInPartsAndClosedWithBalancedEntries)
{
    // The demo transfer FT-1-0001: 1500 from group 1's cash desk to group 2.
    EXPECT_EQ(transfer("1", "FT-1-0001", 0, "КАСА-СОФ", 1500), "");
    EXPECT_EQ(state("FT-1-0001"), "1500.00 0.00 0.00 101");
    EXPECT_EQ(ledgerOf("FT-1-0001"), "0.00 2");
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(printf('%s:%.2f:%.2f', GLAccount_Id, DebitAmount, CreditAmount), "
                             "' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = 'FT-1-0001' ORDER BY Id)")),
        "509:1500.00:0.00 501:0.00:1500.00");
    // Dispatched twice (a double click): posted once.
    EXPECT_FALSE(transfer("1", "FT-1-0001", 0, "КАСА-СОФ", 1500).isEmpty());
    EXPECT_EQ(ledgerOf("FT-1-0001"), "0.00 2");
    // The receiver takes 1000 into the bank account, then the rest; more than what is left is refused.
    EXPECT_EQ(transfer("2", "FT-1-0001", 1, "ФИБ-BGN", 1000), "");
    EXPECT_EQ(state("FT-1-0001"), "1500.00 1000.00 0.00 101");
    EXPECT_FALSE(transfer("2", "FT-1-0001", 1, "ФИБ-BGN", 500.01).isEmpty());
    EXPECT_EQ(transfer("2", "FT-1-0001", 1, "ФИБ-BGN", 500), "");
    EXPECT_EQ(state("FT-1-0001"), "1500.00 1500.00 0.00 112");
    EXPECT_EQ(ledgerOf("FT-1-0001"), "0.00 6");
    // The transit account is empty again, the cash desk gave what the bank got.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', total(DebitAmount) - total(CreditAmount)) FROM G_LEntry "
                                   "WHERE Document_Id = 'FT-1-0001' AND GLAccount_Id = '509'")),
              "0.00");
    EXPECT_FALSE(transfer("2", "FT-1-0001", 1, "ФИБ-BGN", 1).isEmpty());
}

TEST_F(AccountingRoutines, TheRestOfAPartlyReceivedTransferIsReturnedToTheSender)
{
    ASSERT_EQ(transfer("1", "FT-1-0002", 0, "ФИБ-BGN", 820.5), "");
    ASSERT_EQ(transfer("3", "FT-1-0002", 1, "КАСА-СОФ", 300), "");
    // The receiver may not return; the sender returns what is left.
    EXPECT_FALSE(transfer("3", "FT-1-0002", 2, "ФИБ-BGN", 520.5).isEmpty());
    EXPECT_EQ(transfer("1", "FT-1-0002", 2, "ФИБ-BGN", 9999), "");
    EXPECT_EQ(state("FT-1-0002"), "820.50 300.00 520.50 112");
    EXPECT_EQ(ledgerOf("FT-1-0002"), "0.00 6");
    EXPECT_FALSE(transfer("3", "FT-1-0002", 1, "КАСА-СОФ", 1).isEmpty());
}

TEST_F(AccountingRoutines, RefusedTransferPostingsWriteNothing)
{
    // Each call is one unit of work: a refusal leaves nothing.
    auto refused = [&](const char *group, const char *doc, int option, const char *account, double amount) {
        return transfer(group, doc, option, account, amount);
    };
    const QString before = state("FT-1-0001") + ledgerOf("FT-1-0001");
    EXPECT_FALSE(refused("3", "FT-1-0001", 0, "КАСА-СОФ", 1500).isEmpty());   // a third group
    EXPECT_FALSE(refused("2", "FT-1-0001", 1, "ФИБ-BGN", 10).isEmpty());      // received before the dispatch
    EXPECT_FALSE(refused("1", "FT-1-0001", 3, "КАСА-СОФ", 10).isEmpty());     // no such option
    EXPECT_FALSE(refused("1", "FT-1-0001", 0, "НЯМА", 1500).isEmpty());       // an unknown account, entries made
    EXPECT_FALSE(refused("1", "FT-X", 0, "КАСА-СОФ", 1500).isEmpty());
    EXPECT_EQ(state("FT-1-0001") + ledgerOf("FT-1-0001"), before);
}

TEST_F(AccountingRoutines, ATransferDatedInTheClosedPeriodIsRefusedAndTheDayAfterIsPosted)
{
    db.Execute(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240614' WHERE Comp_Id = '1'"));
    if (value(QStringLiteral("SELECT count(*) FROM C_PostingSetup WHERE Comp_Id = '1'")) == "0")
        db.Execute(QStringLiteral("INSERT INTO C_PostingSetup (Comp_Id, ClosedUntil) VALUES ('1', '20240614')"));
    const QString why = transfer("1", "FT-1-0001", 0, "КАСА-СОФ", 1500);
    EXPECT_TRUE(why.contains(QStringLiteral("14.06.2024"))) << why.toStdString();
    EXPECT_EQ(ledgerOf("FT-1-0001"), "0.00 0");
    db.Execute(QStringLiteral("UPDATE D_FundsTransfer SET PostingDate = '20240615' WHERE Id = 'FT-1-0001'"));
    EXPECT_EQ(transfer("1", "FT-1-0001", 0, "КАСА-СОФ", 1500), "");
}

}   // namespace AccountingRoutinesTestUnit
