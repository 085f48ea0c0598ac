// The accounting journal (2040) and the currency revaluation journal (808) against the real application server:
// both open on their batches of the demo database with its lines; a line's amounts follow the rules of the journal
// (a table of cases each); posting a line dated in the closed period is refused and posts nothing, the day after
// it posts the line's debit and credit, and the books balance (the ledger checker) in every case. The functions:
// the rate dialog, payments generated from the open entries of the line's contragent (refused with the line's
// faults listed), a fixed asset's book and posting types; the details panel's totals per account with the footers
// of both grids; posting asks about an overpaid document and refuses lines without a required account dimension.
#include "accounting/ledger/uJournals.h"
#include "accounting/ledger/uClosingSuggestions.h"

#include "appserver/db/Database.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/GridRoutines.h"
#include "base/office/uEdGeneratePayments.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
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
    TrdmCorvanClient &peekClient()
    {
        stored(QStringLiteral("SELECT 1"));
        return peek->S();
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

// The demo line (602 against 501, 120.00, 15.12.2024): refused while the period up to that day is closed, the
// server's reason shown and nothing posted; posted the day after the closed period: the line leaves the journal and
// the ledger has its two sides.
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
    ui.ExpectMessage(mrOk, "Периодът до 15.12.2024 е приключен: документ ОБЩ/1");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(entries), before);
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'ОБЩ' AND Comp_Id = '1'"), "1");

    booksDb->ExecScript(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20241214' WHERE Comp_Id = '1'"));
    ui.ExpectMessage(mrYes, "осчетоводите");
    ui.ExpectMessage(mrOk, "Осчетоводяването приключи успешно");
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
    ui.ExpectMessage(mrOk, "Осчетоводяването приключи успешно");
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

namespace AccountingJournalTestUnit {

namespace {
QStringList column(TDataSet *ds, const char *field)
{
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
    return out;
}
}   // namespace

// "Промяна вал. курс": the dialog proposes the line's rate; a confirmed rate becomes the line's and the local amount
// follows it (the amount stays); Cancel, or a rate that is no number above zero (told), changes nothing. In the
// revaluation journal the line's rate stays 0 whatever is confirmed.
TEST_F(AccountingJournalTest, TheRateDialogChangesTheRateAndTheLocalAmountOfTheLine)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    LocalData.PrecisionAmount = 2;
    const struct {
        const char *what;
        const char *typed;   // nullptr: cancelled
        bool refused;
        const char *rate, *lcy;
    } cases[] = {
        {"a whole rate", "2", false, "2", "200"},  {"a decimal comma", "1,95583", false, "1.95583", "195.58"},
        {"cancelled", nullptr, false, "1", "100"}, {"no number", "1.9x", true, "1", "100"},
        {"zero", "0", true, "1", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        set(j->cdsMaster, "Currency_Id", Variant(QStringLiteral("EUR")));
        set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
        set(j->cdsMaster, "Amount", Variant(100.0));
        QString proposed;
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *d = static_cast<TfChangeCurrencyRate *>(f);
                proposed = d->eCurrency->Text() + QLatin1Char(' ') + d->eFixing->Text();
                if (c.typed) {
                    d->eFixing->SetText(QString::fromUtf8(c.typed));
                    d->btnOKClick(d->btnOK);
                } else {
                    d->btnCancelClick(d->btnCancel);
                }
            },
            QStringLiteral("TfChangeCurrencyRate"));
        if (c.refused) ui.ExpectMessage(mrOk, QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.typed)));
        j->acSetCurrencyFactor->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(proposed, "EUR 1");
        EXPECT_EQ(get(j->cdsMaster, "CurrencyFactor"), QString::fromUtf8(c.rate));
        EXPECT_EQ(get(j->cdsMaster, "Amount_LCY"), QString::fromUtf8(c.lcy));
        EXPECT_EQ(get(j->cdsMaster, "Amount"), "100");
        j->cdsMaster->Cancel();
    }
    FreeScreens();
    auto *r = open<TfCurrRevaluationJournal>(808);
    ASSERT_NE(r, nullptr);
    r->cdsMaster->Append();
    set(r->cdsMaster, "Currency_Id", Variant(QStringLiteral("EUR")));
    set(r->cdsMaster, "Amount_LCY", Variant(12.5));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfChangeCurrencyRate *>(f);
            d->eFixing->SetText(QStringLiteral("1.95583"));
            d->btnOKClick(d->btnOK);
        },
        QStringLiteral("TfChangeCurrencyRate"));
    r->acSetCurrencyFactor->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(get(r->cdsMaster, "CurrencyFactor"), "0");
    EXPECT_EQ(get(r->cdsMaster, "Amount_LCY"), "12.5");
    r->cdsMaster->Cancel();
}

// The functions menu holds the journal's commands in their order; the revaluation journal hides its button.
TEST_F(AccountingJournalTest, TheFunctionsMenuOffersTheJournalsCommands)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    QStringList captions;
    for (int i = 0; i < j->pupFunction->Items()->Count(); ++i) {
        TMenuItem *item = j->pupFunction->Items()->Items(i);
        captions << item->Caption();
        for (int k = 0; k < item->Count(); ++k) captions << QStringLiteral("  ") + item->Items(k)->Caption();
    }
    EXPECT_EQ(
        captions,
        (QStringList{"Промяна вал. курс", "-", "Генериране на плащане продажби", "Генериране на плащане доставки",
                     "Генериране на амортизации", "Корекция на валутни разлики",
                     "Корекция на валутни разлики(задължения)", "Приключващи операции", "  Месечни", "  Годишни"}));
    EXPECT_TRUE(j->btnFunctions->Visible());
    EXPECT_TRUE(j->btnAccount->Visible());
    // "Сметка" offers the operation templates after the card and the records.
    QStringList account;
    for (int i = 0; i < j->pupArticle->Items()->Count(); ++i) account << j->pupArticle->Items()->Items(i)->Caption();
    EXPECT_EQ(account.mid(account.size() - 3), (QStringList{"-", "Зареди шаблон", "Запази, като шаблон"}));
    // The depreciation lines have no screen yet: told, no line added.
    const int lines = j->cdsMaster->RecordCount();
    ui.ExpectMessage(mrOk, "3610");
    j->miDepreciate->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(j->cdsMaster->RecordCount(), lines);
    // The closing operations open the suggestion of their kind.
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        if (kind == 2) j = open<TfAccountingJournal>(2040);
        ASSERT_NE(j, nullptr);
        (kind == 1 ? j->acMonthlyPostingOperations : j->acYearlyPostingOperations)->Execute();
        auto *suggestion = FindOpenScreen<TfAccountPostingSuggestion>();
        ASSERT_NE(suggestion, nullptr);
        EXPECT_EQ(suggestion->pblPostingType, kind);
        FreeScreens();
    }
    auto *r = open<TfCurrRevaluationJournal>(808);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->btnFunctions->Visible());
    EXPECT_FALSE(r->btnAccount->Visible());
    EXPECT_FALSE(r->pDetails->Visible());
}

// The yearly closing suggestion as of the year's end fills one row for every definition whose account turned over
// in the year, dated that day (the server answers the day as a date; as text the second row stopped the fill).
TEST_F(AccountingJournalTest, TheYearlyClosingSuggestionFillsEveryAccountThatTurnedOver)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    {
        // The year's entries as postings write them: by the server's own connection (no session writes entries).
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(
            QStringLiteral("INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, "
                           "Description, DebitAmount, CreditAmount) VALUES "
                           "('1', 'CL-1', 'CL-1', '20250310', '601', 'Материали', 120.50, 0), "
                           "('1', 'CL-2', 'CL-2', '20250611', '602', 'Услуги', 80, 0), "
                           "('1', 'CL-3', 'CL-3', '20251120', '702', 'Стоки', 0, 300.25), "
                           "('1', 'CL-4', 'CL-4', '20251231', '703', 'Услуги', 0, 45)"));
    }
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    j->acYearlyPostingOperations->Execute();
    auto *suggestion = FindOpenScreen<TfAccountPostingSuggestion>();
    ASSERT_NE(suggestion, nullptr);
    ASSERT_EQ(suggestion->pblPostingType, 2);
    suggestion->dtpToDate->SetDate(EncodeDate(2025, 12, 31));
    suggestion->acGetSuggestionExecute(nullptr);
    TClientDataSet *rows = suggestion->cdsMaster;
    if (rows->State() != dsBrowse) rows->Post();
    // What the year's entries of each defined account sum to, read apart from the screen.
    const QString expected = stored(QStringLiteral(
        "SELECT group_concat(a || ':' || t, ' ') FROM (SELECT d.Account_Id AS a, "
        "printf('%.2f', (SELECT total(e.CreditAmount) - total(e.DebitAmount) FROM G_LEntry e WHERE e.Comp_Id = '1' "
        "AND e.GLAccount_Id = d.Account_Id AND substr(e.PostingDate, 1, 8) BETWEEN '20250101' AND '20251231')) AS t "
        "FROM G_LAutoAccountPosting d WHERE d.Comp_Id = '1' AND d.PostingType = 2 ORDER BY d.Line_No) WHERE t <> "
        "'0.00'"));
    QStringList got;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        got << get(rows, "Account_id") + u':' + QString::asprintf("%.2f", rows->FieldByName("Amount")->AsFloat());
        EXPECT_EQ(rows->FieldByName("DocumentDate")->AsDateTime().Value, EncodeDate(2025, 12, 31).Value);
    }
    EXPECT_EQ(got.size(), 4);
    EXPECT_EQ(got.join(u' '), expected);
}

// The currency suggestions opened on a journal without lines and closed without a choice leave no blank line behind
// (the close would offer it for saving).
TEST_F(AccountingJournalTest, ACurrencySuggestionClosedUnchosenLeavesAnEmptyJournalEmpty)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(peekClient().ExecuteSQLScript(QStringLiteral(
                  "DELETE FROM G_LJournalLine WHERE JournalBatch_Id IN (SELECT Id FROM G_LJournalBatch WHERE "
                  "JournalType = 4)")),
              0);
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->cdsMaster->IsEmpty());
    for (int kind : {4140, 4270}) {
        SCOPED_TRACE(kind);
        if (kind == 4140)
            j->acGenerateCurrencyDiffExecute(nullptr);
        else
            j->acCurrencyCorrectionExecute(nullptr);
        auto *suggestion = FindOpenScreen<TfCurrencyCorrectionSuggestion>();
        ASSERT_NE(suggestion, nullptr);
        suggestion->Close();
        Application()->ProcessMessages();
        EXPECT_EQ(FindOpenScreen<TfCurrencyCorrectionSuggestion>(), nullptr);
        EXPECT_EQ(j->cdsMaster->State(), dsBrowse);
        EXPECT_EQ(j->cdsMaster->RecordCount(), 0);
        EXPECT_EQ(j->cdsMaster->ChangeCount(), 0);
    }
}

// A new definition takes the greatest line number of its tab plus 100: after the demo's monthly 100 the new lines
// are 200 and 300, a yearly one after the demo's four 500.
TEST_F(AccountingJournalTest, ANewAutomaticPostingLineIsNumberedAfterTheGreatestOfItsTab)
{
    auto *d = open<TfEdAutoAccountPosting>(809);
    ASSERT_NE(d, nullptr);
    TClientDataSet *ds = d->cdsMaster;
    ASSERT_TRUE(ds->Active());
    QStringList numbers;
    for (int i = 0; i < 2; ++i) {
        ds->Append();
        numbers << get(ds, "Line_No") + u'/' + get(ds, "PostingType");
        set(ds, "Account_Id", Variant(QStringLiteral("601")));
        set(ds, "Description", Variant(QStringLiteral("Месечно приключване")));
        ds->Post();
    }
    d->tsYearSetupShow(nullptr);
    ds->Append();
    numbers << get(ds, "Line_No") + u'/' + get(ds, "PostingType");
    ds->Cancel();
    EXPECT_EQ(numbers, (QStringList{"200/1", "300/1", "500/2"}));
}

// A payment is generated only from a line whose kinds fit the side: every fault of the line in one warning, nothing
// opened. Then a bank line against customer 6: the open sale entries of the customer become lines, each paying the
// whole remaining amount of its document.
TEST_F(AccountingJournalTest, GeneratedPaymentsPayTheOpenDocumentsOfTheLinesContragent)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    {
        // The customer's open entries as postings write them: by the server's own connection.
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(
            QStringLiteral("INSERT INTO G_ContragentEntry (Id, Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, "
                           "DocumentNo, Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES "
                           "(901, '1', '1', '6', 'T-1', 'Т-0001', 1, '20240301', '20240310', 100, 1), "
                           "(902, '1', '1', '6', 'T-2', 'Т-0002', 1, '20240301', '20240315', 80, 1)"));
    }
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    LocalData.PrecisionAmount = 2;
    const struct {
        const char *what;
        TPaymentType side;
        Variant account, balance;
        QStringList said;   // parts of the warning
    } refused[] = {
        {"a sale payment without a customer", ptSale, Variant(3), Variant(0), {"генерирани", "Клиент"}},
        {"a purchase payment without a vendor", ptPurch, Variant(2), Variant(3), {"генерирани", "Доставчик"}},
        {"no kinds", ptSale, Variant::Null(), Variant::Null(), {"генерирани", "задължителните", "Клиент"}},
        {"a purchase payment without the balancing kind", ptPurch, Variant(0), Variant::Null(), {"Няма стойност"}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        set(j->cdsMaster, "AccountType", c.account);
        set(j->cdsMaster, "Bal_AccountType", c.balance);
        ui.ExpectMessage(mrOk, c.said.first());
        j->GeneratePayment(c.side);
        ASSERT_EQ(ui.PendingExpectations(), 0);
        const QString shown = ui.Shown().last().Box.Text;
        for (const QString &part : c.said) EXPECT_TRUE(shown.contains(part)) << shown.toStdString();
        EXPECT_EQ(FindOpenScreen<TfEdGeneratePayments>(), nullptr);
        j->cdsMaster->Cancel();
    }
    j->cdsMaster->Append();
    set(j->cdsMaster, "AccountType", Variant(3));
    set(j->cdsMaster, "Account_Id", Variant(QStringLiteral("503")));
    set(j->cdsMaster, "Bal_AccountType", Variant(1));
    set(j->cdsMaster, "Contragent_Id", Variant(QStringLiteral("6")));
    set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
    j->acGenerateSalePayment->Execute();
    auto *g = FindOpenScreen<TfEdGeneratePayments>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(column(g->cdsMaster, "Document_Id"), (QStringList{"T-1", "T-2"}));
    g->acMarkAll->Execute();
    g->edAmount->SetText(QStringLiteral("0.00"));
    g->acSelect->Execute();
    EXPECT_EQ(column(j->cdsMaster, "AppliesToDoc_Id").filter(QStringLiteral("T-")), (QStringList{"T-1", "T-2"}));
    const QString code = stored("SELECT Code FROM N_Contragent WHERE Comp_Id = '1' AND Id = '6'");
    for (j->cdsMaster->First(); !j->cdsMaster->Eof(); j->cdsMaster->Next()) {
        const QString doc = get(j->cdsMaster, "AppliesToDoc_Id");
        if (!doc.startsWith(QLatin1String("T-"))) continue;
        SCOPED_TRACE(doc.toStdString());
        EXPECT_EQ(get(j->cdsMaster, "Amount_LCY"), doc == "T-1" ? "100" : "80");
        EXPECT_EQ(get(j->cdsMaster, "Remaining"), doc == "T-1" ? "100" : "80");
        EXPECT_EQ(get(j->cdsMaster, "ExternalDocumentNo"), doc == "T-1" ? "Т-0001" : "Т-0002");
        EXPECT_EQ(get(j->cdsMaster, "Contragent_Id"), "6");
        EXPECT_EQ(get(j->cdsMaster, "Bal_Account_Id"), code);
        EXPECT_EQ(get(j->cdsMaster, "AccountType"), "3");
        EXPECT_EQ(get(j->cdsMaster, "Account_Id"), "503");
    }
    // Paying T-1 above what is open on it asks once, naming it; No posts nothing (and asks nothing more).
    ASSERT_TRUE(j->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("T-1")), {}));
    j->cdsMaster->Edit();
    set(j->cdsMaster, "Amount_LCY", Variant(150.0));
    j->cdsMaster->Post();
    ASSERT_TRUE(j->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("T-2")), {}));
    j->cdsMaster->Edit();
    set(j->cdsMaster, "Amount_LCY", Variant(90.0));
    j->cdsMaster->Post();
    const QString entries = QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Comp_Id = '1'");
    const QString before = stored(entries);
    ui.ExpectMessage(mrNo, "\"Т-0001\"");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ui.ExpectMessage(mrNo, "\"Т-0001\"");
    j->acPostAndPrintDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(entries), before);
    EXPECT_EQ(j->PaymentSummary().Count(), 2);
    j->acCancel->Execute();
}

// A fixed asset's line: its default depreciation book comes with the asset (an asset without one is told); its
// posting type puts the posting group's account on the balancing side, and type 5 moves the asset there with the
// group's gain account on the account side.
TEST_F(AccountingJournalTest, AFixedAssetLineTakesItsBookAndThePostingGroupsAccounts)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    j->cdsMaster->Append();
    set(j->cdsMaster, "AccountType", Variant(4));
    set(j->cdsMaster, "Account_Id", Variant(QStringLiteral("ДМА-0001")));
    EXPECT_EQ(get(j->cdsMaster, "DeprBook_Id"), "СЧЕТОВОДНА");
    ui.ExpectMessage(mrOk, "амортизационна книга по подразбиране");
    set(j->cdsMaster, "Account_Id", Variant(QStringLiteral("ДМА-9999")));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(get(j->cdsMaster, "DeprBook_Id"), "СЧЕТОВОДНА");
    j->cdsMaster->Cancel();

    const struct {
        int type;
        const char *message;   // the error shown, or nullptr
        const char *accountType, *account, *balType, *balAccount;
    } cases[] = {
        {1, nullptr, "4", "ДМА-0001", "2", "401"}, {2, nullptr, "4", "ДМА-0001", "2", "241"},
        {3, nullptr, "4", "ДМА-0001", "2", "603"}, {4, nullptr, "4", "ДМА-0001", "2", "204"},
        {5, nullptr, "2", "728", "4", "ДМА-0001"}, {0, "Изберете вид", "4", "ДМА-0001", "2", "624"},
        {6, nullptr, "4", "ДМА-0001", "2", "624"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        j->cdsMaster->Append();
        set(j->cdsMaster, "Bal_AccountType", Variant(2));
        set(j->cdsMaster, "Bal_Account_Id", Variant(QStringLiteral("624")));
        set(j->cdsMaster, "AccountType", Variant(4));
        set(j->cdsMaster, "Account_Id", Variant(QStringLiteral("ДМА-0001")));
        set(j->cdsMaster, "PostingGroup_Id", Variant(QStringLiteral("ТРАНСП")));
        if (c.message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        set(j->cdsMaster, "FA_PostingType", Variant(c.type));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(get(j->cdsMaster, "AccountType"), QString::fromUtf8(c.accountType));
        EXPECT_EQ(get(j->cdsMaster, "Account_Id"), QString::fromUtf8(c.account));
        EXPECT_EQ(get(j->cdsMaster, "Bal_AccountType"), QString::fromUtf8(c.balType));
        EXPECT_EQ(get(j->cdsMaster, "Bal_Account_Id"), QString::fromUtf8(c.balAccount));
        j->cdsMaster->Cancel();
    }
    // Neither an asset nor a book: told, nothing changes.
    j->cdsMaster->Append();
    set(j->cdsMaster, "AccountType", Variant(4));
    set(j->cdsMaster, "Bal_Account_Id", Variant(QStringLiteral("624")));
    ui.ExpectMessage(mrOk, "Въведете дълготраен актив");
    set(j->cdsMaster, "FA_PostingType", Variant(2));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(get(j->cdsMaster, "Bal_Account_Id"), "624");
    j->cdsMaster->Cancel();
}

// Lines whose GL account requires an account dimension they do not name: posting lists them (line and account) and
// posts nothing; post and print does not check them; named dimensions pass the check.
TEST_F(AccountingJournalTest, PostingRefusesLinesWithoutTheRequiredAccountDimension)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(peekClient().ExecuteSQLScript(
                  QStringLiteral("UPDATE G_LJournalLine SET Bal_Account_Id = '411' WHERE Id = 'DEMO-GJ-1-1'")),
              0);
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->cdsMaster->RecordCount(), 1);
    const QString lines = QStringLiteral("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'ОБЩ' AND "
                                         "Comp_Id = '1'");
    ui.ExpectMessage(mrOk, "1 - 411");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(lines), "1");
    ui.ExpectMessage(mrNo, "осчетоводите");
    EXPECT_THROW(j->acPostAndPrintDocument->Execute(), EAbort);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    j->cdsMaster->Edit();
    set(j->cdsMaster, "BalAccountDimension_Id", Variant(QStringLiteral("ОБЕКТ-1")));
    j->acSave->Execute();
    ui.ExpectMessage(mrNo, "осчетоводите");
    EXPECT_THROW(j->acPostDocument->Execute(), EAbort);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(lines), "1");
}

// The details panel, collapsed at first, shows when opened the batch's debits and credits per account; the footer
// commands work on the grid in focus: a total of the totals grid is kept under "dbgTotals_<field>" and shows under
// its own column (a field whose name holds "_" too), a total of the lines grid under its field; a formula on no
// field of the grid is told; a saved line shows in the totals.
TEST_F(AccountingJournalTest, TheDetailsPanelShowsTheBatchsTotalsPerAccountWithTheirFooters)
{
    auto *j = open<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->pDetails->Collapsed());
    EXPECT_FALSE(j->spDetails->Visible());
    j->pDetailsCaptionClick(j->pDetails);
    EXPECT_FALSE(j->pDetails->Collapsed());
    EXPECT_TRUE(j->spDetails->Visible());
    ASSERT_TRUE(j->cdsTotals->Active());
    QStringList totals;
    for (j->cdsTotals->First(); !j->cdsTotals->Eof(); j->cdsTotals->Next())
        totals << get(j->cdsTotals, "Account_Id") + QLatin1Char(' ') + get(j->cdsTotals, "DebitAmount") +
                QLatin1Char('/') + get(j->cdsTotals, "CreditAmount");
    EXPECT_EQ(totals, (QStringList{"501 0/120", "602 120/0"}));
    EXPECT_EQ(j->cdsTotals->FieldByName(QStringLiteral("DebitAmount"))->DisplayLabel(), "Дебит");
    EXPECT_EQ(j->cdsTotals->FieldByName(QStringLiteral("LineCount"))->DisplayLabel(), "Брой редове");
    QStringList titles;
    for (const TDBGridColumn &c : j->dbgTotals->Columns()) titles << c.Title;
    EXPECT_EQ(titles, (QStringList{"Вид с-ка", "Сметка", "Дебит", "Кредит", "Салдо", "Брой редове"}));

    // A footer formula typed in the formula dialog for the column in focus of a grid.
    auto footer = [&](TwwDBGrid *grid, const QString &field, const QString &formula, const char *refused = nullptr) {
        j->SetActiveControl(grid);
        grid->SetSelectedIndex(grid->ColumnIndex(field));
        ui.ExpectModal(
            [formula](TCustomForm *f) {
                auto *d = static_cast<TfAggregateFormula *>(f);
                d->edFormula->SetText(formula);
                d->SetModalResult(mrOk);
            },
            QStringLiteral("TfAggregateFormula"));
        if (refused) ui.ExpectMessage(mrOk, QString::fromUtf8(refused));
        j->acAggFunction->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
    };
    footer(j->dbgTotals, QStringLiteral("DebitAmount"), QStringLiteral("SUM(DebitAmount)"));
    footer(j->dbgTotals, QStringLiteral("Account_Id"), QStringLiteral("COUNT(Account_Id)"));
    EXPECT_EQ(j->slAggregates->Values(QStringLiteral("dbgTotals_Account_Id")), "COUNT(Account_Id)");
    EXPECT_EQ(j->dbgTotals->FooterValue(QStringLiteral("DebitAmount")), "120");
    EXPECT_EQ(j->dbgTotals->FooterValue(QStringLiteral("Account_Id")), "2");
    footer(j->dbgMaster, QStringLiteral("Amount_LCY"), QStringLiteral("SUM(Amount_LCY)"));
    EXPECT_EQ(j->slAggregates->Values(QStringLiteral("Amount_LCY")), "SUM(Amount_LCY)");
    EXPECT_EQ(j->dbgMaster->FooterValue(QStringLiteral("Amount_LCY")), "120");
    EXPECT_EQ(j->dbgMaster->FooterValue(QStringLiteral("Account_Id")), "");
    footer(j->dbgTotals, QStringLiteral("CreditAmount"), QStringLiteral("SUM(Nope)"), "Няма такова поле: 'Nope'");
    EXPECT_EQ(j->slAggregates->IndexOfName(QStringLiteral("dbgTotals_CreditAmount")), -1);

    // A new line saved shows in the totals and their footers.
    j->cdsMaster->Append();
    set(j->cdsMaster, "AccountType", Variant(2));
    set(j->cdsMaster, "Account_Id", Variant(QStringLiteral("503")));
    set(j->cdsMaster, "Bal_AccountType", Variant(2));
    set(j->cdsMaster, "Bal_Account_Id", Variant(QStringLiteral("501")));
    set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
    set(j->cdsMaster, "Amount", Variant(30.0));
    j->acSave->Execute();
    EXPECT_EQ(j->dbgMaster->FooterValue(QStringLiteral("Amount_LCY")), "150");
    EXPECT_EQ(j->dbgTotals->FooterValue(QStringLiteral("DebitAmount")), "150");
    EXPECT_EQ(j->dbgTotals->FooterValue(QStringLiteral("Account_Id")), "3");

    // Removing the totals grid's footers leaves the lines grid's.
    j->SetActiveControl(j->dbgTotals);
    j->acRemoveAllFunc->Execute();
    EXPECT_EQ(j->dbgTotals->FooterValue(QStringLiteral("Account_Id")), "");
    EXPECT_EQ(j->slAggregates->IndexOfName(QStringLiteral("dbgTotals_DebitAmount")), -1);
    EXPECT_EQ(j->slAggregates->Values(QStringLiteral("Amount_LCY")), "SUM(Amount_LCY)");
    j->pDetailsCaptionClick(j->pDetails);
    EXPECT_TRUE(j->pDetails->Collapsed());
    EXPECT_FALSE(j->spDetails->Visible());
}

}   // namespace AccountingJournalTestUnit
