// The accounting routines on the demo database: the chart's sums equal its entries (totals over their ranges), the
// transfer and closing suggestions read the balances and turnovers, the currency differences revalue open foreign
// entries, and a funds transfer's dispatch, receipts and return post balanced entries once, refusing the wrong
// business group, a closed period and a second dispatch without writing anything.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

#include <limits>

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

// The demo charts are summed when the demo books are made: their sums are what "Проверка сметки сумиране край"
// works out of the demo entries, and not 0.
TEST_F(AccountingRoutines, TheDemoChartsAreSummedWithTheDemoBooks)
{
    const QString sums = QStringLiteral("SELECT group_concat(Comp_Id || '/' || Id || ' ' || printf('%.2f %.2f %.2f', "
                                        "DebitAmount, CreditAmount, Balance), '; ') FROM (SELECT * FROM G_LAccount "
                                        "ORDER BY Comp_Id, Id)");
    const QString before = value(sums);
    EXPECT_NE(
        value(QStringLiteral("SELECT printf('%.2f', Balance) FROM G_LAccount WHERE Comp_Id = '1' AND Id = '411'")),
        "0.00");
    for (const char *company : {"1", "2"}) call("sp_SetAccountSums", {Variant(QString::fromLatin1(company))});
    EXPECT_EQ(value(sums), before);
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
    // 250.00 debit and 24,150.00 credit), the six source invoices with their bank payments (411 918.40 on both
    // sides, 503 918.40 debit, 702 765.33 credit) and the credit memo outside the VAT ledger (ФК-0000000905: 702 9.60
    // debit, 411 11.52 credit), the two posted funds transfers (501 550.00 debit and 700.00 credit, 509 700.00 debit
    // and 550.00 credit) and the posted wholesale invoices and credit memos (411 1,716.62 debit and 225.89 credit, 702
    // 188.24 debit and 1,430.52 credit; the annulled memo's entries and their reversal sum to nothing) and the posted
    // service orders (the one paid in cash: 501 80.16 debit, 411 80.16 on both sides, 70x 66.80 credit; the parts'
    // cost 4.70 in class 7; the annulled order's entries and reversal sum to nothing).
    const struct {
        const char *account;
        const char *sums;
    } cases[] = {
        {"501", "730.26 740.05 -9.79"},       {"503", "1168.40 0.00 1168.40"},      {"509", "700.01 550.00 150.01"},
        {"599", "2598.67 1290.05 1308.62"},   {"799", "452.54 26713.15 -26260.61"}, {"5", "0.00 0.00 0.00"},
        {"411", "28045.18 1535.97 26509.21"},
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
        "140.22");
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
    // The revenue of the demo books (702, a credit) before the case's entries.
    const SqlResult demo = table(QStringLiteral("fn_GetAccForAccTransfer('1', '702')"));
    ASSERT_EQ(demo.rows.size(), 1);
    const double revenue = demo.rows[0][2].ToDouble();
    EXPECT_LT(revenue, 0);
    entry("601", 80, 0);
    entry("702", 0, 500);
    entry("703", 20, 20);   // no balance
    entry("501", 500, 0);   // no transfer account
    // The demo books add their services (602: 666.00) and their revenue.
    const SqlResult all = table(QStringLiteral("fn_GetAccForAccTransfer('1', Null)"));
    ASSERT_EQ(all.rows.size(), 3);
    EXPECT_EQ(VarToStr(all.rows[0][0]) + ' ' + VarToStr(all.rows[0][1]) + ' ' + VarToStr(all.rows[0][2]), "601 123 80");
    EXPECT_EQ(VarToStr(all.rows[1][0]) + ' ' + VarToStr(all.rows[1][1]) + ' ' + VarToStr(all.rows[1][2]),
              "602 123 666");
    EXPECT_EQ(VarToStr(all.rows[2][0]) + ' ' + VarToStr(all.rows[2][1]), "702 123");
    EXPECT_NEAR(all.rows[2][2].ToDouble(), revenue - 500, 0.005);
    EXPECT_EQ(table(QStringLiteral("fn_GetAccForAccTransfer('1', '702')")).rows.size(), 1);
    EXPECT_TRUE(table(QStringLiteral("fn_GetAccForAccTransfer('1', '501')")).rows.isEmpty());
}

TEST_F(AccountingRoutines, TheClosingSuggestionClosesTheTurnoverOfThePeriodOfItsKind)
{
    // The year's revenue of the demo books (702) before the case's entries: the suggestion debits it.
    const SqlResult demo = table(QStringLiteral("fn_GetAccountPostingSuggestion('1', '20241231', 2)"));
    double revenue = 0;
    for (const auto &row : demo.rows)
        if (VarToStr(row[0]) == QLatin1String("702")) revenue = row[4].ToDouble();
    EXPECT_GT(revenue, 0);
    entry("601", 80, 0, "20240105");
    entry("601", 20, 0, "20241230");
    entry("601", 5, 0, "20250102");   // after the date
    entry("702", 0, 500, "20240301");
    entry("624", 7, 0, "20241210");
    entry("624", 3, 0, "20241105");   // an earlier month
    const SqlResult yearly = table(QStringLiteral("fn_GetAccountPostingSuggestion('1', '20241231', 2)"));
    // 703 has no turnover; the demo month's services (602) and the demo's revenue (702) count too.
    // The day is answered as a date.
    ASSERT_EQ(yearly.rows.size(), 3);
    EXPECT_EQ(VarToStr(yearly.rows[0][0]) + ' ' + VarToStr(yearly.rows[0][2]) + ' ' + VarToStr(yearly.rows[0][4]) +
                  ' ' + VarToStr(yearly.rows[0][7]),
              "601 123 -100 31.12.2024");
    EXPECT_EQ(VarToStr(yearly.rows[1][0]) + ' ' + VarToStr(yearly.rows[1][4]), "602 -666");
    EXPECT_EQ(VarToStr(yearly.rows[2][0]), "702");
    EXPECT_NEAR(yearly.rows[2][4].ToDouble(), revenue + 500, 0.005);
    const SqlResult monthly = table(QStringLiteral("fn_GetAccountPostingSuggestion('1', '20241231', 1)"));
    ASSERT_EQ(monthly.rows.size(), 1);
    EXPECT_EQ(VarToStr(monthly.rows[0][0]) + ' ' + VarToStr(monthly.rows[0][4]), "624 -7");
    EXPECT_FALSE(
        Failure(QStringLiteral("SELECT * FROM fn_GetAccountPostingSuggestion('1', '2024-13-40', 2)")).isEmpty());
    EXPECT_FALSE(Failure(QStringLiteral("SELECT * FROM fn_GetAccountPostingSuggestion('1', '20241231', 3)")).isEmpty());
}

TEST_F(AccountingRoutines, TheCurrencyDifferencesRevalueTheRemainingOfOpenForeignEntries)
{
    // The demo rates of USD: 1.76840 from January, 1.81220 from April. Entries that keep no amount in their currency
    // are taken at the rate of their day: 200.00 local is 113.10 USD.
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
    open(1, 300, "BGN");                             // the local currency: nothing to revalue
    const QString purchase = open(0, -100, "USD");   // a payable is below 0
    db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, PostingDate, "
                            "Contragent_Id, Amount) VALUES ('1', ?1, '20240201', ?2, -50)"),
             {Variant(sale), Variant(contragent)});
    const SqlResult sales = table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240630', 1)"));
    ASSERT_EQ(sales.rows.size(), 1);
    ASSERT_EQ(sales.columns.size(), 27);
    const int lcy = sales.columnIndex(QStringLiteral("Amount_LCY")),
              bal = sales.columnIndex(QStringLiteral("BalAccount_Id")),
              acy = sales.columnIndex(QStringLiteral("Remaining_ACY"));
    // 150.00 left is 84.82 USD, at 1.8122 153.71: a receivable grown by 3.71, a gain.
    EXPECT_EQ(VarToStr(sales.rows[0][lcy]) + ' ' + VarToStr(sales.rows[0][bal]) + ' ' + VarToStr(sales.rows[0][acy]),
              "3.71 724 84.82");
    const SqlResult purchases = table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240630', 0)"));
    ASSERT_EQ(purchases.rows.size(), 1);
    EXPECT_EQ(VarToStr(purchases.rows[0][0]), purchase);
    // 56.55 USD owed, at 1.8122 102.48: the liability grows by 2.48, a loss; the vendor line credited.
    EXPECT_EQ(VarToStr(purchases.rows[0][lcy]) + ' ' + VarToStr(purchases.rows[0][bal]), "-2.48 624");
    // Before the new rate nothing changes.
    EXPECT_TRUE(table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20240301', 1)")).rows.isEmpty());
}

// A customer's advance of USD 50.00 received on 10.06.2024 at 1.8122 (90.61): its currency amount is revalued, not its
// local one. At 1.7538 (October) it stands at 87.69: what the company owes fell by 2.92, a gain (the customer's
// account debited); revalued once posted, it leaves nothing more to revalue.
TEST_F(AccountingRoutines, ACurrencyAdvanceIsRevaluedByItsCurrencyAmount)
{
    auto line = [&](const char *id, const QList<Variant> &values) {
        db.Query(QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, "
                                "AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, "
                                "Currency_Id, CurrencyFactor, Amount, Amount_LCY, AppliesToDoc_Id) VALUES (?1, '1', "
                                "'1', ?2, 1, ?3, ?4, ?5, ?6, '3', ?7, 'USD', ?8, ?9, ?10, ?11)"),
                 [&] {
                     SqlParams p;
                     p.positional = QList<Variant>{Variant(QString::fromLatin1(id))} + values;
                     return p;
                 }());
        QString why;
        const SqlResult r =
            call("usp_PostPayJournal",
                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                  Variant(QStringLiteral("S1")), Variant(TVariantArray{Variant(QString::fromLatin1(id))})},
                 &why);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        return VarToStr(r.rows.value(0).value(1).Elements().value(0).Elements().value(0));
    };
    TLedgerCheck ledger(db);
    const QString advance = line("ADV-1",
                                 {Variant(QStringLiteral("КАСА")), Variant(3), Variant(QStringLiteral("БАНКА")),
                                  Variant(1), Variant(QStringLiteral("3")), Variant(QStringLiteral("20240610")),
                                  Variant(1.8122), Variant(50.0), Variant(90.61), Variant::Null()});
    EXPECT_EQ(value(QStringLiteral("SELECT Currency_Id || ' ' || Amount || ' ' || Amount_ACY FROM G_ContragentEntry "
                                   "WHERE Document_Id = ?1"),
                    {Variant(advance)}),
              "USD -90.61 -50");
    EXPECT_EQ(ledger.Faults(), QStringList());
    const SqlResult rows = table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20241031', 1)"));
    ASSERT_EQ(rows.rows.size(), 1);
    const auto col = [&](const char *name) {
        return VarToStr(rows.rows[0][rows.columnIndex(QString::fromLatin1(name))]);
    };
    EXPECT_EQ(col("Document_Id"), advance);
    EXPECT_EQ(col("Amount_LCY") + ' ' + col("BalAccount_Id") + ' ' + col("Remaining") + ' ' + col("Remaining_ACY"),
              "2.92 724 -90.61 -50");
    // The revaluation line (local difference only) posted against the advance: nothing is left to revalue.
    line("REV-1",
         {Variant(QStringLiteral("ОБЩ")), Variant(1), Variant(QStringLiteral("3")), Variant(2),
          Variant(QStringLiteral("724")), Variant(QStringLiteral("20241031")), Variant(0.0), Variant(0.0),
          Variant(2.92), Variant(advance)});
    EXPECT_TRUE(table(QStringLiteral("fn_CurrencyDifferencesByDocs('1', '20241031', 1)")).rows.isEmpty());
    EXPECT_EQ(ledger.Faults(), QStringList());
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

// The transfer's entries are the posting kit's: each step (dispatch, receipt, return) a transaction of its own whose
// two entries balance each other (Bal_AccountType 2, the other entry's account), dated by the step, without a
// document kind or source (no contragent), with the amounts in the document's currency beside them.
TEST_F(AccountingRoutines, EachStepOfATransferIsATransactionOfTheKitWithItsBalancingAccount)
{
    const QString gl = QStringLiteral("SELECT G_LBankAccountNo FROM N_BankAccount WHERE Comp_Id = '1' AND Id = ?1");
    const QString bank = value(gl, {Variant(QStringLiteral("ФИБ-BGN"))}),
                  cash = value(gl, {Variant(QStringLiteral("КАСА-СОФ"))});
    const QString transit = value(QStringLiteral("SELECT FundsTransferAccount_Id FROM C_GLSetup WHERE Id = '1'"));
    ASSERT_FALSE(bank.isEmpty());
    ASSERT_FALSE(cash.isEmpty());
    ASSERT_FALSE(transit.isEmpty());
    const struct TStep {
        const char *group;
        int option;
        const char *account;
        double amount;
        QString debit, credit;
        double posted;
    } steps[] = {
        {"1", 0, "ФИБ-BGN", 820.5, transit, bank, 820.5},
        {"3", 1, "КАСА-СОФ", 300, cash, transit, 300},
        {"1", 2, "ФИБ-BGN", 0, bank, transit, 520.5},
    };
    TLedgerCheck ledger(db);
    const QString rows = QStringLiteral(
        "SELECT group_concat(r, ' | ') FROM (SELECT printf('%s %.2f/%.2f bal %s:%s kind %s src %s acy %.2f/%.2f %s', "
        "GLAccount_Id, DebitAmount, CreditAmount, ifnull(Bal_AccountType, '-'), ifnull(Bal_AccountNo, '-'), "
        "ifnull(DocumentType, '-'), ifnull(SourceNo, '-'), ifnull(Add_CurrencyDebitAmount, -1), "
        "ifnull(Add_CurrencyCreditAmount, -1), ifnull(substr(DocumentDate, 1, 8), '-')) AS r FROM G_LEntry "
        "WHERE Document_Id = 'FT-1-0002' AND TransactionNo = ?1 ORDER BY Id)");
    QList<qint64> transactions;
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.option);
        ASSERT_EQ(transfer(step.group, "FT-1-0002", step.option, step.account, step.amount), "");
        EXPECT_EQ(ledger.Faults(), QStringList());
        const qint64 transaction = value(QStringLiteral("SELECT max(TransactionNo) FROM G_LEntry WHERE Document_Id = "
                                                        "'FT-1-0002'"))
                                       .toLongLong();
        EXPECT_FALSE(transactions.contains(transaction)) << transaction;
        transactions << transaction;
        const QString amount = QString::number(step.posted, 'f', 2);
        EXPECT_EQ(value(rows, {Variant(transaction)}),
                  QStringLiteral("%1 %2/0.00 bal 2:%3 kind 0 src - acy %2/0.00 20240617 | "
                                 "%3 0.00/%2 bal 2:%1 kind 0 src - acy 0.00/%2 20240617")
                      .arg(step.debit, amount, step.credit));
    }
    EXPECT_EQ(state("FT-1-0002"), "820.50 300.00 520.50 112");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Document_Id = 'FT-1-0002' AND (TransactionNo "
                                   "IS NULL OR Bal_AccountNo IS NULL)")),
              "0");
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

// A transfer in EUR (100.00 at 1.95583: 195.58 in transit) received in three parts, each rounded on its own (65.19,
// 65.19, 65.21 would leave -0.01 in transit): the receipt that completes it takes what is left, 509 is at 0.
TEST_F(AccountingRoutines, AClosedTransferLeavesNothingInTransit)
{
    db.Execute(QStringLiteral("INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, "
                              "BusinessGroup_Id, ReceiverBG_Id, SenderBankAccount_Id, Currency_Id, CurrencyFactor, "
                              "TotalValue, TotalValue_LCY) VALUES ('FT-EUR', '1', 'ТР-EUR', '20240614', '20240614', "
                              "'1', '2', 'ФИБ-EUR', 'EUR', 1.95583, 100, 195.58)"));
    const QString transit = QStringLiteral("SELECT printf('%.2f', total(DebitAmount) - total(CreditAmount)) FROM "
                                           "G_LEntry WHERE Document_Id = ?1 AND GLAccount_Id = '509'");
    TLedgerCheck ledger(db);
    ASSERT_EQ(transfer("1", "FT-EUR", 0, "ФИБ-EUR", 100), "");
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(transit, {Variant(QStringLiteral("FT-EUR"))}), "195.58");
    ASSERT_EQ(transfer("2", "FT-EUR", 1, "ФИБ-EUR", 33.33), "");
    ASSERT_EQ(transfer("2", "FT-EUR", 1, "ФИБ-EUR", 33.33), "");
    ASSERT_EQ(transfer("2", "FT-EUR", 1, "ФИБ-EUR", 33.34), "");
    EXPECT_EQ(state("FT-EUR"), "100.00 100.00 0.00 112");
    EXPECT_EQ(value(transit, {Variant(QStringLiteral("FT-EUR"))}), "0.00");
    EXPECT_EQ(ledgerOf("FT-EUR"), "0.00 8");
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The return of the rest of a partly received one takes what is left in transit too: 0.03 at 1.5 is 0.05 in
    // transit; two receipts of 0.01 take 0.02 each, the return of the last 0.01 the 0.01 left (not 0.02).
    db.Execute(QStringLiteral("INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, "
                              "BusinessGroup_Id, ReceiverBG_Id, SenderBankAccount_Id, Currency_Id, CurrencyFactor, "
                              "TotalValue, TotalValue_LCY) VALUES ('FT-USD', '1', 'ТР-USD', '20240614', '20240614', "
                              "'1', '2', 'ФИБ-EUR', 'USD', 1.5, 0.03, 0.05)"));
    ASSERT_EQ(transfer("1", "FT-USD", 0, "ФИБ-EUR", 0.03), "");
    ASSERT_EQ(transfer("2", "FT-USD", 1, "ФИБ-EUR", 0.01), "");
    ASSERT_EQ(transfer("2", "FT-USD", 1, "ФИБ-EUR", 0.01), "");
    ASSERT_EQ(transfer("1", "FT-USD", 2, "ФИБ-EUR", 0.01), "");
    EXPECT_EQ(state("FT-USD"), "0.03 0.02 0.01 112");
    EXPECT_EQ(value(transit, {Variant(QStringLiteral("FT-USD"))}), "0.00");
    EXPECT_EQ(ledgerOf("FT-USD"), "0.00 8");
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// A transfer in a foreign currency: each step's entries carry the step's amount in the transfer's currency beside
// the local one (the dispatch its whole, a receipt or the return what it moves), so that the transit account is at 0
// in the currency as in the local money once the transfer is closed; a transfer in the local currency carries its
// local amounts there.
TEST_F(AccountingRoutines, ATransferInAForeignCurrencyWritesItsCurrencyAmounts)
{
    db.Execute(QStringLiteral("INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, "
                              "BusinessGroup_Id, ReceiverBG_Id, SenderBankAccount_Id, Currency_Id, CurrencyFactor, "
                              "TotalValue, TotalValue_LCY) VALUES ('FT-EUR', '1', 'ТР-EUR', '20240614', '20240614', "
                              "'1', '2', 'ФИБ-EUR', 'EUR', 1.95583, 250, 488.96), ('FT-RON', '1', 'ТР-RON', "
                              "'20240614', '20240614', '1', '2', 'ФИБ-EUR', 'RON', 0.393, 1000.01, 393)"));
    // Each entry: account, local debit and credit, currency debit and credit, in the order written.
    const QString entries = QStringLiteral(
        "SELECT group_concat(GLAccount_Id || ' ' || printf('%.2f/%.2f %.2f/%.2f %.2f', DebitAmount, CreditAmount, "
        "Add_CurrencyDebitAmount, Add_CurrencyCreditAmount, Additional_CurrencyAmount), '; ') FROM (SELECT * FROM "
        "G_LEntry WHERE Document_Id = ?1 ORDER BY Id)");
    TLedgerCheck ledger(db);
    const struct {
        const char *doc, *group;
        int option;
        double amount;
        const char *written;
    } steps[] = {
        {"FT-EUR", "1", 0, 250, "509 488.96/0.00 250.00/0.00 250.00; 504 0.00/488.96 0.00/250.00 -250.00"},
        {"FT-EUR", "2", 1, 100.01,
         "509 488.96/0.00 250.00/0.00 250.00; 504 0.00/488.96 0.00/250.00 -250.00; "
         "504 195.60/0.00 100.01/0.00 100.01; 509 0.00/195.60 0.00/100.01 -100.01"},
        {"FT-EUR", "1", 2, 0,
         "509 488.96/0.00 250.00/0.00 250.00; 504 0.00/488.96 0.00/250.00 -250.00; "
         "504 195.60/0.00 100.01/0.00 100.01; 509 0.00/195.60 0.00/100.01 -100.01; "
         "504 293.36/0.00 149.99/0.00 149.99; 509 0.00/293.36 0.00/149.99 -149.99"},
        // A rate below 1: the currency amount is the transfer's, not the local one worked back.
        {"FT-RON", "1", 0, 1000.01, "509 393.00/0.00 1000.01/0.00 1000.01; 504 0.00/393.00 0.00/1000.01 -1000.01"},
        {"FT-1-0001", "1", 0, 1500, "509 1500.00/0.00 1500.00/0.00 1500.00; 501 0.00/1500.00 0.00/1500.00 -1500.00"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 option %2").arg(QString::fromLatin1(step.doc)).arg(step.option).toStdString());
        const char *account = QString::fromLatin1(step.doc) == QLatin1String("FT-1-0001") ? "КАСА-СОФ" : "ФИБ-EUR";
        ASSERT_EQ(transfer(step.group, step.doc, step.option, account, step.amount), "");
        EXPECT_EQ(value(entries, {Variant(QString::fromLatin1(step.doc))}), QString::fromUtf8(step.written));
        EXPECT_EQ(ledger.Faults(), QStringList());
    }
    // In cents: the transit account's balance in the local money and in the currency.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CAST(round(total(DebitAmount) * 100 - total(CreditAmount) * 100) AS INTEGER) "
                             "|| ' ' || CAST(round(total(Additional_CurrencyAmount) * 100) AS INTEGER) FROM "
                             "G_LEntry WHERE Document_Id = 'FT-EUR' AND GLAccount_Id = '509'")),
        "0 0");
}

// Amounts and rates a transfer's tables cannot hold, or no number, are refused naming the transfer and what is wrong,
// and nothing is written; a currency without a rate above 0 is refused rather than taken at 1.
TEST_F(AccountingRoutines, ATransferWithAnAmountOrRateOutOfRangeIsRefusedAndWritesNothing)
{
    struct TCase {
        const char *why, *update;
        int option;
        double amount;
        const char *refusal;
    } cases[] = {
        {"no number", "TotalValue = 'NaN'", 0, 0, "Трансфер ТР00000001: сумата \"NaN\" не е число"},
        {"infinite", "TotalValue = 9e999", 0, 0, "Трансфер ТР00000001: сумата"},
        {"1e300", "TotalValue = 1e300", 0, 0, "не е число в допустимите граници"},
        {"beyond the cents of a double", "TotalValue = 1e17", 0, 0, "не е число в допустимите граници"},
        {"rate 0", "Currency_Id = 'USD', CurrencyFactor = 0", 0, 0, "Трансфер ТР00000001: курсът \"0\""},
        {"rate below 0", "Currency_Id = 'USD', CurrencyFactor = -1.8", 0, 0, "курсът \"-1.8\""},
        {"a local amount too large", "Currency_Id = 'USD', CurrencyFactor = 1000000, TotalValue = 1e11", 0, 0,
         "сумата в лева"},
        {"a received amount of no number", "CompletelyShiped = 1, ShipmentValue = 1500, ShipmentValue_LCY = 1500", 1,
         std::numeric_limits<double>::quiet_NaN(), "Трансфер ТР00000001: сумата"},
        {"an infinite received amount", "CompletelyShiped = 1, ShipmentValue = 1500, ShipmentValue_LCY = 1500", 1,
         std::numeric_limits<double>::infinity(), "Трансфер ТР00000001: сумата"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        db.Execute(
            QStringLiteral("UPDATE D_FundsTransfer SET %1 WHERE Id = 'FT-1-0001'").arg(QString::fromUtf8(c.update)));
        TLedgerCheck ledger(db);
        const QString before = ledgerOf("FT-1-0001") + state("FT-1-0001");
        const QString why = transfer(c.option == 0 ? "1" : "2", "FT-1-0001", c.option, "КАСА-СОФ", c.amount);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << why.toStdString();
        EXPECT_EQ(ledgerOf("FT-1-0001") + state("FT-1-0001"), before);
        EXPECT_EQ(ledger.Faults(), QStringList());
    }
}

}   // namespace AccountingRoutinesTestUnit
