// The accounting journal (2040) and the currency revaluation journal (808) against the real application server:
// both open on their batches of the demo database with its lines; a line's amounts follow the rules of the journal
// (a table of cases each); posting a line dated in the closed period is refused and posts nothing, the day after
// it posts the line's debit and credit, and the books balance (the ledger checker) in every case.
#include "accounting/ledger/uJournals.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/FilterRows.h"
#include "testkit/LedgerCheck.h"
#include "testkit/ScreenFixture.h"

namespace AccountingJournalTestUnit {

namespace {

class AccountingJournalTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("accounting-journal")); }
    void TearDown() override
    {
        FreeScreens();
        if (books) EXPECT_EQ(books->Faults(), QStringList());
        books.reset();
        booksDb.reset();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    template <class T> T *open(int form, const Variant &filter = Variant::Null())
    {
        if (!dm) login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        if (!books) {
            booksDb = std::make_unique<Database>();
            booksDb->Open(server->DbPath(), QString());
            books = std::make_unique<TLedgerCheck>(*booksDb);
        }
        EXPECT_EQ(RequestForm(form, {so_Normal}, filter), 0);
        return FindOpenScreen<T>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static void set(TDataSet *ds, const char *field, const Variant &v) { ds->FieldByName(field)->SetValue(v); }
    static QString get(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<Database> booksDb;
    std::unique_ptr<TLedgerCheck> books;
};

struct TLineCase {
    const char *what;
    QList<QPair<const char *, Variant>> typed;   // in order
    QList<QPair<const char *, const char *>> expected;
};

}   // namespace

TEST_F(AccountingJournalTest, TheJournalOpensOnItsBatchWithTheDemoLineAndANewLineTakesTheNextNumber)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->JournalType(), 4);
    EXPECT_EQ(j->pblPostForm_id, 2100);
    ASSERT_TRUE(j->cdsMaster->Active());
    const QString batch = VarToStr(j->BatchId());
    EXPECT_EQ(batch, get(j->cdsMaster, "JournalBatch_Id"));
    const int before = j->cdsMaster->RecordCount();
    EXPECT_GE(before, 1);
    j->cdsMaster->Append();
    EXPECT_EQ(get(j->cdsMaster, "JournalBatch_Id"), batch);
    EXPECT_EQ(get(j->cdsMaster, "Line_No"), QString::number(before + 1));
    j->cdsMaster->Cancel();
}

TEST_F(AccountingJournalTest, TheAmountsOfALineFollowTheRules)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    LocalData.PrecisionAmount = 2;
    const TLineCase cases[] = {
        {"an amount is a debit",
         {{"CurrencyFactor", Variant(1.0)}, {"Amount", Variant(120.5)}},
         {{"Amount_LCY", "120.5"}, {"DebitAmount", "120.5"}, {"CreditAmount", "0"}}},
        {"a negative amount is a credit",
         {{"CurrencyFactor", Variant(1.0)}, {"Amount", Variant(-40.0)}},
         {{"Amount_LCY", "-40"}, {"DebitAmount", "0"}, {"CreditAmount", "40"}}},
        {"an amount at a rate gives the local amount",
         {{"CurrencyFactor", Variant(1.95583)}, {"Amount", Variant(100.0)}},
         {{"Amount_LCY", "195.58"}, {"DebitAmount", "100"}}},
        {"a typed credit negates the amount",
         {{"CurrencyFactor", Variant(2.0)}, {"CreditAmount", Variant(30.0)}},
         {{"Amount", "-30"}, {"Amount_LCY", "-60"}, {"DebitAmount", "0"}}},
        {"a typed debit clears the credit",
         {{"CurrencyFactor", Variant(1.0)}, {"CreditAmount", Variant(30.0)}, {"DebitAmount", Variant(25.0)}},
         {{"Amount", "25"}, {"Amount_LCY", "25"}, {"CreditAmount", "0"}}},
        {"a local amount on a customer's account is its credit",
         {{"AccountType", Variant(1)}, {"CurrencyFactor", Variant(1.0)}, {"Amount_LCY", Variant(50.0)}},
         {{"Amount", "50"}, {"CreditAmount", "50"}, {"DebitAmount", "0"}}},
        {"a local amount against a vendor on the balancing side is its credit",
         {{"AccountType", Variant(2)},
          {"Bal_AccountType", Variant(0)},
          {"CurrencyFactor", Variant(1.0)},
          {"Amount_LCY", Variant(50.0)}},
         {{"Amount", "50"}, {"CreditAmount", "50"}, {"DebitAmount", "0"}}},
        {"a local amount without a rate zeroes the amount",
         {{"CurrencyFactor", Variant(0.0)}, {"Amount", Variant(10.0)}, {"Amount_LCY", Variant(100.0)}},
         {{"Amount", "0"}}},
        {"a payment term gives the due date",
         {{"PostingDate", Variant(EncodeDate(2024, 6, 11))}, {"PaymentTerms_Id", Variant(QStringLiteral("15Д"))}},
         {{"DocumentDate", "11.06.2024"}, {"DueDate", "26.06.2024"}}},
    };
    for (const TLineCase &c : cases) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        for (const auto &[field, value] : c.typed) set(j->cdsMaster, field, value);
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(get(j->cdsMaster, field), QString::fromUtf8(value)) << field;
        j->cdsMaster->Cancel();
    }
    // A customer and a vendor on the two sides of one line are refused; a GL account is accepted.
    j->cdsMaster->Append();
    set(j->cdsMaster, "AccountType", Variant(1));
    EXPECT_THROW(set(j->cdsMaster, "Bal_AccountType", Variant(0)), Exception);
    EXPECT_EQ(get(j->cdsMaster, "Bal_AccountType"), "2");
    set(j->cdsMaster, "Bal_AccountType", Variant(3));
    EXPECT_EQ(get(j->cdsMaster, "Bal_AccountType"), "3");
    j->cdsMaster->Cancel();
}

// The demo line (602 against 501, 120.00, 15.12.2024): refused while the period up to that day is closed, nothing
// posted; posted the day after the closed period: the line leaves the journal and the ledger has its two sides.
TEST_F(AccountingJournalTest, PostingIsRefusedInTheClosedPeriodAndPostsTheDayAfter)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(VarToStr(j->BatchId()), "ОБЩ");
    ASSERT_EQ(j->cdsMaster->RecordCount(), 1);
    const QString entries = QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Comp_Id = '1'");
    const QString before = stored(entries);
    booksDb->ExecScript(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20241215' WHERE Comp_Id = '1'"));
    ui.ExpectMessage(mrYes, "осчетоводите");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(entries), before);
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'ОБЩ' AND Comp_Id = '1'"), "1");

    booksDb->ExecScript(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20241214' WHERE Comp_Id = '1'"));
    ui.ExpectMessage(mrYes, "осчетоводите");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'ОБЩ' AND Comp_Id = '1'"), "0");
    EXPECT_EQ(stored("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, ' ') FROM "
                     "(SELECT * FROM G_LEntry WHERE Comp_Id = '1' AND Description = 'Външни услуги' ORDER BY "
                     "GLAccount_Id DESC)"),
              "602:120/0 501:0/120");
    EXPECT_TRUE(j->cdsMaster->IsEmpty());
}

TEST_F(AccountingJournalTest, TheRevaluationKeepsOnlyLocalAmountsAndPostsThem)
{
    auto *j = open<TfCurrRevaluationJournal>(808,
                                             FilterRows().Where(QStringLiteral("G_LJournalLine.JournalBatch_Id"),
                                                                QStringLiteral("="), Variant(QStringLiteral("ПРЕОЦ"))));
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(VarToStr(j->BatchId()), "ПРЕОЦ");
    ASSERT_EQ(j->cdsMaster->RecordCount(), 1);
    // The demo revaluation line: 15.40 of EUR on 503 against 624.
    EXPECT_EQ(get(j->cdsMaster, "Id"), "DEMO-GJ-1-2");
    EXPECT_EQ(j->edtTotalValue->Text(), "15.40");
    LocalData.PrecisionAmount = 2;
    const TLineCase cases[] = {
        {"a typed amount stays 0", {{"Amount", Variant(70.0)}}, {{"Amount", "0"}}},
        {"a local amount is kept and the amount is 0",
         {{"Amount_LCY", Variant(12.34)}},
         {{"Amount_LCY", "12.34"}, {"Amount", "0"}}},
        {"a currency zeroes the rate and the amount",
         {{"CurrencyFactor", Variant(1.95583)}, {"Currency_Id", Variant(QStringLiteral("EUR"))}},
         {{"CurrencyFactor", "0"}, {"Amount", "0"}}},
        {"debit and credit are kept as typed",
         {{"Amount_LCY", Variant(10.0)}, {"DebitAmount", Variant(7.0)}, {"CreditAmount", Variant(3.0)}},
         {{"DebitAmount", "7"}, {"CreditAmount", "3"}, {"Amount_LCY", "10"}}},
    };
    for (const TLineCase &c : cases) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        for (const auto &[field, value] : c.typed) set(j->cdsMaster, field, value);
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(get(j->cdsMaster, field), QString::fromUtf8(value)) << field;
        j->cdsMaster->Cancel();
    }
    ui.ExpectMessage(mrYes, "осчетоводите");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'ПРЕОЦ' AND Comp_Id = '1'"), "0");
    EXPECT_EQ(stored("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, ' ') FROM "
                     "(SELECT * FROM G_LEntry WHERE Comp_Id = '1' AND Description = 'Преоценка на валутна сметка' "
                     "ORDER BY GLAccount_Id)"),
              "503:15.4/0 624:0/15.4");
    EXPECT_EQ(j->edtTotalValue->Text(), "0.00");
}

}   // namespace AccountingJournalTestUnit

namespace AccountingJournalTestUnit {

// The contragent entries of the demo database are consistent before anything is posted: no entry is closed with an
// amount left, open with nothing left or crossed zero.
TEST_F(AccountingJournalTest, TheDemoContragentEntriesHaveNoFault)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    Database db;
    db.Open(server->DbPath(), QString());
    TLedgerCheck demo(db);
    EXPECT_EQ(demo.Known().filter(QStringLiteral("contragent entry")), QStringList());
}

}   // namespace AccountingJournalTestUnit
