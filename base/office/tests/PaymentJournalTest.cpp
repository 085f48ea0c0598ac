// The payment journal against the real application server: the cash receipts (830) open on their batch with its
// lines; a new line takes the batch, the next line number and the batch's accounts; amounts, currency, dates and
// kinds of account follow the rules of a line (a table of cases); the batch total follows the lines; posting a line
// that pays part of a demo invoice posts it on the server (the line leaves the journal, the invoice is paid in part,
// the books balance), after the cash dialog and the receipt's question; the read-only screens change nothing.
#include "base/office/uPaymentJournal.h"

#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace PaymentJournalTestUnit {

namespace {

class PaymentJournalTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("payment-journal")); }
    void TearDown() override
    {
        FreeScreens();
        if (books) EXPECT_EQ(books->Faults(), QStringList());
        books.reset();
        booksDb.reset();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfPaymentJournal *open(int form = 830, const char *user = "SYSADMIN", const char *password = "admin")
    {
        if (!dm) login(user, password);
        if (HasFatalFailure()) return nullptr;
        if (!books) {
            booksDb = std::make_unique<Database>();
            booksDb->Open(server->DbPath(), QString());
            books = std::make_unique<TLedgerCheck>(*booksDb);
        }
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        return FindOpenScreen<TfPaymentJournal>();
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

}   // namespace

TEST_F(PaymentJournalTest, ANewLineTakesTheBatchTheNextNumberAndTheBatchsAccounts)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "КАСА");
    EXPECT_EQ(j->JournalType(), 1);
    EXPECT_EQ(j->pblPostForm_id, 960);
    EXPECT_EQ(j->edtTotalValue->Text(), "0.00");
    EXPECT_TRUE(j->cdsMaster->IsEmpty());
    for (int n = 1; n <= 2; ++n) {
        j->cdsMaster->Append();
        EXPECT_EQ(get(j->cdsMaster, "JournalBatch_Id"), "КАСА");
        EXPECT_EQ(get(j->cdsMaster, "Line_No"), QString::number(n));
        EXPECT_EQ(get(j->cdsMaster, "AccountType"), "3");
        EXPECT_EQ(get(j->cdsMaster, "Account_Id"), "В БРОЙ");
        EXPECT_EQ(get(j->cdsMaster, "Bal_AccountType"), "1");
        set(j->cdsMaster, "Amount", Variant(100.0 * n));
        j->cdsMaster->Post();
    }
    EXPECT_EQ(j->edtTotalValue->Text(), "300.00");
    j->acCancel->Execute();
}

struct TLineCase {
    const char *what;
    QList<QPair<const char *, Variant>> typed;   // in order
    QList<QPair<const char *, const char *>> expected;
};

// Each case types into a fresh line of the cash receipts (customer on the balancing side, local currency).
TEST_F(PaymentJournalTest, TheFieldsOfALineFollowTheRules)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    LocalData.PrecisionAmount = 2;
    const TLineCase cases[] = {
        {"a receipt credits the customer",
         {{"CurrencyFactor", Variant(1.0)}, {"Amount", Variant(120.5)}},
         {{"Amount_LCY", "120.5"}, {"CreditAmount", "120.5"}, {"DebitAmount", "0"}}},
        {"a refund debits the customer",
         {{"CurrencyFactor", Variant(1.0)}, {"Amount", Variant(-40.0)}},
         {{"Amount_LCY", "-40"}, {"DebitAmount", "40"}, {"CreditAmount", "0"}}},
        {"the local amount at a rate gives the amount",
         {{"CurrencyFactor", Variant(1.95583)}, {"Amount_LCY", Variant(100.0)}},
         {{"Amount", "51.13"}, {"CreditAmount", "51.13"}}},
        {"the local amount without a rate gives 0",
         {{"CurrencyFactor", Variant(0.0)}, {"Amount_LCY", Variant(100.0)}},
         {{"Amount", "0"}}},
        {"a currency re-expresses the amount and keeps the local amount",
         {{"CurrencyFactor", Variant(1.0)},
          {"DocumentDate", Variant(EncodeDate(2024, 6, 10))},
          {"Amount", Variant(100.0)},
          {"Currency_Id", Variant(QStringLiteral("EUR"))}},
         {{"CurrencyFactor", "1.95583"}, {"Amount", "51.13"}, {"Amount_LCY", "100"}}},
        {"the posting date is the document's",
         {{"PostingDate", Variant(EncodeDate(2024, 6, 11))}},
         {{"DocumentDate", "11.06.2024"}}},
        {"a payment term gives the due date",
         {{"PostingDate", Variant(EncodeDate(2024, 6, 11))}, {"PaymentTerms_Id", Variant(QStringLiteral("15Д"))}},
         {{"DueDate", "26.06.2024"}}},
        {"an unknown term gives the document's date",
         {{"PostingDate", Variant(EncodeDate(2024, 6, 11))}, {"PaymentTerms_Id", Variant(QStringLiteral("НЯМА"))}},
         {{"DueDate", "11.06.2024"}}},
    };
    for (const TLineCase &c : cases) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        for (const auto &[field, value] : c.typed) set(j->cdsMaster, field, value);
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(get(j->cdsMaster, field), QString::fromUtf8(value)) << field;
        j->cdsMaster->Cancel();
    }
    // A contragent on both sides is refused on the field changed last; a ledger account is accepted.
    j->cdsMaster->Append();
    EXPECT_THROW(set(j->cdsMaster, "AccountType", Variant(0)), Exception);
    EXPECT_EQ(get(j->cdsMaster, "AccountType"), "3");
    set(j->cdsMaster, "AccountType", Variant(2));
    EXPECT_EQ(get(j->cdsMaster, "AccountType"), "2");
    j->cdsMaster->Cancel();
}

// "Промяна вал. курс" on a line of 100.00 at rate 1: the dialog shows the line's currency and rate; the rate typed
// and confirmed becomes the line's rate and gives its local amount; Cancel, or a rate that is no number above zero
// (told in a message), leaves the line as it was.
TEST_F(PaymentJournalTest, TheRateDialogChangesTheRateAndTheLocalAmountOfTheLine)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    LocalData.PrecisionAmount = 2;
    const struct {
        const char *what;
        const char *typed;     // nullptr: the dialog is cancelled
        const char *message;   // the error shown, or nullptr
        const char *rate, *lcy;
    } cases[] = {
        {"a whole rate", "2", nullptr, "2", "200"},
        {"a rate with a decimal comma", "1,95583", nullptr, "1.95583", "195.58"},
        {"a rate with a decimal point", " 0.5 ", nullptr, "0.5", "50"},
        {"cancelled", nullptr, nullptr, "1", "100"},
        {"no number", "abc", "\"abc\"", "1", "100"},
        {"zero", "0", "\"0\"", "1", "100"},
        {"below zero", "-2", "\"-2\"", "1", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        j->cdsMaster->Append();
        set(j->cdsMaster, "Currency_Id", Variant(QStringLiteral("EUR")));
        set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
        set(j->cdsMaster, "Amount", Variant(100.0));
        ASSERT_EQ(get(j->cdsMaster, "Amount_LCY"), "100");
        QString shownCurrency, shownRate;
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *d = static_cast<TfChangeCurrencyRate *>(f);
                shownCurrency = d->eCurrency->Text();
                shownRate = d->eFixing->Text();
                if (c.typed) {
                    d->eFixing->SetText(QString::fromUtf8(c.typed));
                    d->btnOKClick(d->btnOK);
                } else {
                    d->btnCancelClick(d->btnCancel);
                }
            },
            QStringLiteral("TfChangeCurrencyRate"));
        if (c.message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        j->acSetCurrencyFactor->Execute();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(shownCurrency, "EUR");
        EXPECT_EQ(shownRate, "1");
        EXPECT_EQ(get(j->cdsMaster, "CurrencyFactor"), QString::fromUtf8(c.rate));
        EXPECT_EQ(get(j->cdsMaster, "Amount_LCY"), QString::fromUtf8(c.lcy));
        EXPECT_EQ(get(j->cdsMaster, "Amount"), "100");
        j->cdsMaster->Cancel();
    }
}

// A line paying 1000.00 of the 2400.00 of SI-2024-0009 in cash: saved, posted after the question, the cash dialog
// and the receipt's question; the line leaves the journal and the invoice has 1400.00 left.
TEST_F(PaymentJournalTest, PostingALinePaysPartOfTheInvoiceOnTheServer)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    j->cdsMaster->Append();
    set(j->cdsMaster, "Bal_Account_Id", Variant(QStringLiteral("3")));
    set(j->cdsMaster, "Contragent_Id", Variant(QStringLiteral("3")));
    set(j->cdsMaster, "PostingDate", Variant(EncodeDate(2024, 6, 10)));
    set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
    set(j->cdsMaster, "Amount", Variant(1000.0));
    set(j->cdsMaster, "DirectPay", Variant(1));
    set(j->cdsMaster, "AppliesToDoc_Id", Variant(QStringLiteral("SI-2024-0009")));
    set(j->cdsMaster, "ExternalDocumentNo", Variant(QStringLiteral("SI-2024-0009")));
    set(j->cdsMaster, "Remaining", Variant(2400.0));
    j->cdsMaster->Post();
    ui.ExpectMessage(mrYes, "осчетоводите");
    ui.ExpectMessage(mrOk, "Осчетоводяването приключи успешно");
    // The cash dialog with the cash of the line settled at once.
    LocalData.ChangeCalculation = true;
    double total = 0, cash = 0;
    ui.ExpectModal(
        [&](TCustomForm *f) {
            auto *d = dynamic_cast<TfChangeCalculation *>(f);
            ASSERT_NE(d, nullptr);
            total = d->edTotal->Value();
            cash = d->edCash->Value();
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfChangeCalculation"));
    j->acPostDocument->Execute();
    EXPECT_DOUBLE_EQ(total, 1000.0);
    EXPECT_DOUBLE_EQ(cash, 1000.0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'КАСА'"), "0");
    EXPECT_EQ(stored("SELECT Remaining FROM dv_ContragentEntry WHERE Document_Id = 'SI-2024-0009'"), "1400");
    // Beside the demo's service order paid in cash, whose line applies to its invoice.
    EXPECT_EQ(stored("SELECT DocumentNo || ' ' || Amount_LCY FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND "
                     "JournalBatch_Id = 'КАСА' AND AppliesToDoc_Id = 'SI-2024-0009'"),
              "ПКО0000001 1000");
    EXPECT_TRUE(j->cdsMaster->IsEmpty());
    EXPECT_EQ(j->edtTotalValue->Text(), "0.00");
}

// Two lines paying 60.00 and 50.00 of a document with 100.00 left: the question names the document; No posts nothing.
TEST_F(PaymentJournalTest, AnOverpaymentAsksNamingTheDocumentAndNoPostsNothing)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    for (double amount : {60.0, 50.0}) {
        j->cdsMaster->Append();
        set(j->cdsMaster, "Bal_Account_Id", Variant(QStringLiteral("3")));
        set(j->cdsMaster, "Contragent_Id", Variant(QStringLiteral("3")));
        set(j->cdsMaster, "CurrencyFactor", Variant(1.0));
        set(j->cdsMaster, "Amount", Variant(amount));
        set(j->cdsMaster, "AppliesToDoc_Id", Variant(QStringLiteral("SI-2024-0009")));
        set(j->cdsMaster, "ExternalDocumentNo", Variant(QStringLiteral("SI-2024-0009")));
        set(j->cdsMaster, "Remaining", Variant(100.0));
        j->cdsMaster->Post();
    }
    Variant payments = Variant::Null();
    j->GetGeneratedPayments(payments);
    ASSERT_TRUE(payments.IsArray());
    ASSERT_EQ(payments.Count(), 1);
    EXPECT_DOUBLE_EQ(payments[0][1].ToDouble(), 110.0);
    EXPECT_DOUBLE_EQ(payments[0][2].ToDouble(), 100.0);
    ui.ExpectMessage(mrYes, "осчетоводите");
    ui.ExpectMessage(mrNo, "\"SI-2024-0009\"");
    j->acPostDocument->Execute();
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'КАСА'"), "2");
    EXPECT_EQ(stored("SELECT count(*) FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND JournalBatch_Id = 'КАСА' AND "
                     "AppliesToDoc_Id = 'SI-2024-0009'"),
              "0");
}

TEST_F(PaymentJournalTest, TheReadOnlyScreensChangeNothing)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->CheckDataModification(true, false, false));
    j->pblForm_Id = 960;
    EXPECT_FALSE(j->CheckDataModification(true, false, false));
    j->pblForm_Id = 1100;
    EXPECT_FALSE(j->CheckDataModification(false, false, true));
    j->pblForm_Id = 830;
}

}   // namespace PaymentJournalTestUnit

namespace PaymentJournalTestUnit {

// A template of three lines kept under its own numbers (5, 7, 9), two of them paying the same document, loaded into
// the empty cash batch: its lines come numbered 1 and 2 as the journal numbers new lines, the document's line once
// (the user is told); loaded again, only the line that pays no document is added, as line 3.
TEST_F(PaymentJournalTest, ATemplatesLinesComeNumberedByTheJournalAndEachDocumentsLineOnce)
{
    TfPaymentJournal *j = open();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->cdsMaster->IsEmpty());
    QString script = QStringLiteral("INSERT INTO S_OperationTemplateHeader (Id, Comp_Id, Form_Id, Description) VALUES "
                                    "('OT-PJ-1', '1', 830, 'Три реда');");
    const struct {
        int line;
        const char *description, *document;
    } lines[] = {{5, "Наем", nullptr}, {7, "Фактура", "SI-PJ-1"}, {9, "Фактура пак", "SI-PJ-1"}};
    for (const auto &l : lines) {
        const QString n = QString::number(l.line);
        script += QStringLiteral("INSERT INTO S_OperationTemplateLine (Id, Comp_Id, Master_Id, DsIndex, Line_No, "
                                 "FldName, strFldValue, intFldValue) VALUES ('OT-PJ-1-%1-a', '1', 'OT-PJ-1', 0, %1, "
                                 "'Line_No', NULL, %1), ('OT-PJ-1-%1-b', '1', 'OT-PJ-1', 0, %1, 'Description', '%2', "
                                 "NULL), ('OT-PJ-1-%1-c', '1', 'OT-PJ-1', 0, %1, 'Amount', NULL, 10);")
                      .arg(n, QString::fromUtf8(l.description));
        if (l.document)
            script += QStringLiteral("INSERT INTO S_OperationTemplateLine (Id, Comp_Id, Master_Id, DsIndex, Line_No, "
                                     "FldName, strFldValue) VALUES ('OT-PJ-1-%1-d', '1', 'OT-PJ-1', 0, %1, "
                                     "'AppliesToDoc_Id', '%2');")
                          .arg(n, QString::fromLatin1(l.document));
    }
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(script), 0);
    auto shownLines = [j] {
        QStringList out;
        for (j->cdsMaster->First(); !j->cdsMaster->Eof(); j->cdsMaster->Next())
            out << get(j->cdsMaster, "Line_No") + u':' + get(j->cdsMaster, "Description") + u':' +
                    get(j->cdsMaster, "AppliesToDoc_Id");
        return out;
    };
    ui.ExpectMessage(mrOk, QStringLiteral("SI-PJ-1"));
    j->DoLoadOperationTemplate(QStringLiteral("OT-PJ-1"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(shownLines(), (QStringList{"1:Наем:", "2:Фактура:SI-PJ-1"}));
    ui.ExpectMessage(mrOk, QStringLiteral("SI-PJ-1"));
    j->DoLoadOperationTemplate(QStringLiteral("OT-PJ-1"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(shownLines(), (QStringList{"1:Наем:", "2:Фактура:SI-PJ-1", "3:Наем:"}));
    j->acCancel->Execute();
}

}   // namespace PaymentJournalTestUnit
