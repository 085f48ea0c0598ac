// The posting of payment journals on the demo database, called as the server calls the routines (one unit each): a
// cash receipt paying part of a demo invoice and then the rest, a bank payment of a vendor's invoice, the refusals
// (a table of bad lines) that leave every table as it was, a second posting of the same lines, the annulment that
// restores every balance and opens the invoice again, annul-and-new and the post form. The ledger checker runs after
// every test.
#include "base/server/PostingKit.h"
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

#include <limits>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PaymentPostingTestUnit {

class PaymentPosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        if (ledger) EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    // A journal line of batch КАСА (cash receipts: cash desk В БРОЙ on the account side, the customer on the
    // balancing side) or of another batch; the values given replace the defaults.
    QString line(const QMap<QString, Variant> &values)
    {
        const QString id = QStringLiteral("JL-%1").arg(++lines);
        QMap<QString, Variant> v{{"Id", Variant(id)},
                                 {"Comp_Id", Variant(QStringLiteral("1"))},
                                 {"BusinessGroup_Id", Variant(QStringLiteral("1"))},
                                 {"JournalBatch_Id", Variant(QStringLiteral("КАСА"))},
                                 {"Line_No", Variant(lines)},
                                 {"AccountType", Variant(3)},
                                 {"Account_Id", Variant(QStringLiteral("В БРОЙ"))},
                                 {"Bal_AccountType", Variant(1)},
                                 {"Bal_Account_Id", Variant(QStringLiteral("3"))},
                                 {"Contragent_Id", Variant(QStringLiteral("3"))},
                                 {"PostingDate", Variant(QStringLiteral("20240610"))},
                                 {"Amount", Variant(1000.0)},
                                 {"Amount_LCY", Variant(1000.0)},
                                 {"AppliesToDoc_Id", Variant(QStringLiteral("SI-2024-0009"))},
                                 {"AppliesToDoc_Type", Variant(2)},
                                 {"ExternalDocumentNo", Variant(QStringLiteral("SI-2024-0009"))}};
        for (auto it = values.cbegin(); it != values.cend(); ++it) v.insert(it.key(), it.value());
        QStringList names, marks;
        SqlParams p;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            names << it.key();
            marks << QStringLiteral("?%1").arg(names.size());
            p.positional << it.value();
        }
        db.Query(QStringLiteral("INSERT INTO G_LJournalLine (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                 p);
        return id;
    }
    QList<Variant> post(const QStringList &ids, const QString &user = QStringLiteral("SYSADMIN"),
                        const QString &group = QStringLiteral("1"))
    {
        TVariantArray a;
        for (const QString &id : ids) a.append(Variant(id));
        const SqlResult r = db.CallProcedure(
            QStringLiteral("usp_PostPayJournal"),
            {Variant(QStringLiteral("1")), Variant(group), Variant(user), Variant(QStringLiteral("S-1")), Variant(a)});
        return r.rows.value(0);
    }
    QString refusal(const QStringList &ids, const QString &user = QStringLiteral("SYSADMIN"))
    {
        try {
            post(ids, user);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QList<Variant> annul(const QString &id, const QString &date, const QString &user = QStringLiteral("SYSADMIN"))
    {
        return db
            .CallProcedure(QStringLiteral("srv_AnnulJournal"),
                           {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                            Variant(QStringLiteral("S-1")), Variant(id), Variant(QStringLiteral("Грешна сума")),
                            Variant(date)})
            .rows.value(0);
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    // What is left of a document's open entry, and whether it is open.
    QString left(const char *doc)
    {
        return text(QStringLiteral("SELECT printf('%.2f', Remaining) || ':' || Opened FROM dv_ContragentEntry "
                                   "WHERE Document_Id = ?1 AND Annul = 0"),
                    {Variant(QString::fromUtf8(doc))});
    }
    // The rows of the tables a posting writes and the numbering counters.
    QString state()
    {
        return text(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LJournalLine) || ' ' || (SELECT count(*) FROM G_LJnlLine_Archive) || ' ' "
            "|| "
            "(SELECT count(*) FROM G_LEntry) || ' ' || (SELECT count(*) FROM G_ContragentEntry) || ' ' || "
            "(SELECT count(*) FROM G_ContragentEntryDetail) || ' ' || (SELECT count(*) FROM S_PostingLog) || ' ' || "
            "ifnull((SELECT group_concat(Serie_Id || '=' || LastNo) FROM N_SeriesNo), '')"));
    }
    std::unique_ptr<TLedgerCheck> ledger;
    int lines = 0;
};

// 1000.00 of the 2400.00 of SI-2024-0009 in cash, then the rest: the payment documents take the numbers of the
// cash receipts' series, cash is debited and the receivable credited, the invoice is open with 1400.00 and then
// closed; the created documents ask for the receipt in the mode of the cash method (2: after a question).
TEST_F(PaymentPosting, ACashReceiptPaysPartOfAnInvoiceAndThenTheRest)
{
    const QList<Variant> a = post({line({})});
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].ToInt(), 1);
    ASSERT_TRUE(a[1].IsArray());
    const TVariantArray created = a[1].Elements();
    ASSERT_EQ(created.size(), 2);   // one payment and the empty last element
    EXPECT_TRUE(created[1].Elements().isEmpty());
    const TVariantArray pay = created[0].Elements();
    ASSERT_EQ(pay.size(), 6);
    const QString id = VarToStr(pay[0]);
    EXPECT_EQ(VarToStr(pay[1]), QStringLiteral("ПКО0000001"));
    EXPECT_DOUBLE_EQ(pay[2].ToDouble(), 1000.0);
    EXPECT_EQ(pay[3].ToInt(), 2);
    EXPECT_TRUE(pay[4].ToBool());
    EXPECT_EQ(pay[5].ToInt(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || CreditAmount, ' ') "
                                  "FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                   {Variant(id)}),
              QStringLiteral("501:1000:0 411:0:1000"));
    EXPECT_EQ(text(QStringLiteral("SELECT JournalBatch_Id || '|' || JournalType || '|' || Line_No || '|' || "
                                  "AppliesToDoc_Id || '|' || Amount_LCY || '|' || Annul || '|' || AutoPrintFisCheck "
                                  "|| '|' || PaymentMethod_Id || '|' || DirectPay FROM G_LJnlLine_Archive "
                                  "WHERE Id = ?1"),
                   {Variant(id)}),
              QStringLiteral("КАСА|1|1|SI-2024-0009|1000|0|2|В БРОЙ|1"));
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("1400.00:1"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM G_LJournalLine WHERE JournalBatch_Id = 'КАСА'")),
              QStringLiteral("0"));

    post({line({{"Amount", Variant(1400.0)}, {"Amount_LCY", Variant(1400.0)}})});
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("0.00:0"));
    EXPECT_EQ(text(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'ПКО'")), QStringLiteral("2"));
}

// The payment numbers are the company's: a cash line posted from object 1, one from object 2 and one by another user
// take the series' numbers in turn, and a number a posted payment holds already (typed by hand) is passed over.
TEST_F(PaymentPosting, PaymentsOfTwoObjectsAndTwoUsersNeverTakeOneNumber)
{
    auto number = [](const QList<Variant> &answer) {
        return answer.size() == 2 && !answer[1].Elements().isEmpty()
            ? VarToStr(answer[1].Elements()[0].Elements().value(1))
            : QString();
    };
    const auto small = [](const QString &extra) {
        QMap<QString, Variant> v{{"Amount", Variant(100.0)}, {"Amount_LCY", Variant(100.0)}};
        if (!extra.isEmpty()) v.insert(QStringLiteral("BusinessGroup_Id"), Variant(extra));
        return v;
    };
    db.ExecScript(QStringLiteral("UPDATE N_Users SET is_Cashier = 1 WHERE Id = 'DEMO' AND Comp_Id = '1'"));
    EXPECT_EQ(number(post({line(small(QString()))})), QStringLiteral("ПКО0000001"));
    EXPECT_EQ(number(post({line(small(QStringLiteral("2")))}, QStringLiteral("SYSADMIN"), QStringLiteral("2"))),
              QStringLiteral("ПКО0000002"));
    // ПКО0000003 typed by hand on a line of object 3.
    QMap<QString, Variant> typed = small(QStringLiteral("3"));
    typed.insert(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПКО0000003")));
    EXPECT_EQ(number(post({line(typed)}, QStringLiteral("SYSADMIN"), QStringLiteral("3"))),
              QStringLiteral("ПКО0000003"));
    EXPECT_EQ(number(post({line(small(QStringLiteral("2")))}, QStringLiteral("DEMO"), QStringLiteral("2"))),
              QStringLiteral("ПКО0000004"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(DISTINCT DocumentNo) || '/' || count(*) FROM G_LJnlLine_Archive "
                                  "WHERE Comp_Id = '1' AND DocumentNo LIKE 'ПКО%'")),
              QStringLiteral("4/4"));
}

// A vendor's invoice (PI-2024-0003, 9600.00 owed) paid by bank transfer from the payments batch: the vendor's account
// is debited, the bank credited, the entry closed; a bank payment wants no fiscal receipt.
TEST_F(PaymentPosting, ABankPaymentClosesAVendorsInvoice)
{
    const QList<Variant> a = post({line({{"JournalBatch_Id", Variant(QStringLiteral("ПЛАЩ"))},
                                         {"AccountType", Variant(0)},
                                         {"Account_Id", Variant(QStringLiteral("6"))},
                                         {"Bal_AccountType", Variant(3)},
                                         {"Bal_Account_Id", Variant(QStringLiteral("БАНКА"))},
                                         {"Contragent_Id", Variant(QStringLiteral("6"))},
                                         {"Amount", Variant(9600.0)},
                                         {"Amount_LCY", Variant(9600.0)},
                                         {"AppliesToDoc_Id", Variant(QStringLiteral("PI-2024-0003"))}})});
    ASSERT_EQ(a.value(0).ToInt(), 1);
    const TVariantArray pay = a.value(1).Elements().value(0).Elements();
    EXPECT_EQ(VarToStr(pay.value(1)), QStringLiteral("РКО0000001"));
    EXPECT_FALSE(pay.value(4).ToBool());
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || CreditAmount, ' ') "
                                  "FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                   {pay.value(0)}),
              QStringLiteral("401:9600:0 503:0:9600"));
    EXPECT_EQ(left("PI-2024-0003"), QStringLiteral("0.00:0"));
    // The payment's entry is of the vendor's side, as the invoice's: the purchase side (0).
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DocumentType || ':' || Gen_PostingType, ' ') FROM (SELECT * "
                                  "FROM G_ContragentEntry WHERE Contragent_Id = '6' ORDER BY Id)")),
              QStringLiteral("1:0 4:0"));
}

struct TBadLine {
    const char *why;
    QMap<QString, Variant> values;   // of the second line; the first is a good one
    const char *user;
    const char *refusal;
};

// Each bad line refuses the whole batch with its reason and leaves every table as it was.
TEST_F(PaymentPosting, ABadLineRefusesTheBatchAndChangesNothing)
{
    db.ExecScript(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240531' WHERE Comp_Id = '1'"));
    const TBadLine cases[] = {
        {"a contragent on both sides", {{"AccountType", Variant(0)}}, "SYSADMIN", "тряба да бъдат счетоводна с-ка"},
        {"no balancing account", {{"Bal_Account_Id", Variant(QString())}}, "SYSADMIN", "без кореспондираща сметка"},
        {"no contragent", {{"Contragent_Id", Variant::Null()}}, "SYSADMIN", "е без контрагент"},
        {"an unknown method",
         {{"Account_Id", Variant(QStringLiteral("ЧЕК"))}},
         "SYSADMIN",
         "няма парично средство \"ЧЕК\""},
        {"a fixed asset without a posting group",
         {{"Bal_AccountType", Variant(4)}},
         "SYSADMIN",
         "дълготрайният актив е без група за осчетоводяване"},
        {"an unknown kind", {{"Bal_AccountType", Variant(5)}}, "SYSADMIN", "видът на сметката (5)"},
        {"a currency without rate",
         {{"Currency_Id", Variant(QStringLiteral("USD"))}, {"CurrencyFactor", Variant(0)}},
         "SYSADMIN",
         "валутата USD е без курс"},
        {"a zero line", {{"Amount", Variant(0)}, {"Amount_LCY", Variant(0)}}, "SYSADMIN", "със сума нула"},
        {"the closed period",
         {{"PostingDate", Variant(QStringLiteral("20240531"))}},
         "SYSADMIN",
         "Периодът до 31.05.2024 е приключен"},
        {"an overpayment (1000 + 1500 of 2400)",
         {{"Amount", Variant(1500.0)}, {"Amount_LCY", Variant(1500.0)}},
         "SYSADMIN",
         "(2500.00) е по-голяма от остатъчната му стойност (2400.00)"},
        {"a payment raising the debt",
         {{"Amount", Variant(-3000.0)}, {"Amount_LCY", Variant(-3000.0)}},
         "SYSADMIN",
         "е по-голяма от остатъчната му стойност"},
        {"a document without an open entry",
         {{"AppliesToDoc_Id", Variant(QStringLiteral("SI-2024-0001"))}},
         "SYSADMIN",
         "няма неплатен остатък"},
        {"another contragent's document",
         {{"Contragent_Id", Variant(QStringLiteral("1"))}, {"Bal_Account_Id", Variant(QStringLiteral("1"))}},
         "SYSADMIN",
         "няма неплатен остатък"},
        {"cash by a user who is no cashier", {}, "DEMO", "Нямате права за работа с каса"},
        {"a user without the finish right", {}, "MARIA", "форма с код : 830"},
    };
    for (const TBadLine &c : cases) {
        SCOPED_TRACE(c.why);
        const QString before = state();
        const QStringList ids{line({}), line(c.values)};
        const QString after = state();
        EXPECT_TRUE(refusal(ids, QString::fromUtf8(c.user)).contains(QString::fromUtf8(c.refusal)))
            << refusal(ids, QString::fromUtf8(c.user)).toStdString();
        EXPECT_EQ(state(), after);
        db.Query(QStringLiteral("DELETE FROM G_LJournalLine WHERE JournalBatch_Id IN ('КАСА', 'ПЛАЩ')"));
        EXPECT_EQ(state(), before);
    }
    // The day after the closed period posts; a cashier without the administrator's rights posts cash.
    EXPECT_EQ(post({line({{"PostingDate", Variant(QStringLiteral("20240601"))}})}).value(0).ToInt(), 1);
    EXPECT_EQ(post({line({})}, QStringLiteral("IVAN")).value(0).ToInt(), 1);
}

// A second posting of the same lines (a double click, a second client) finds them posted and posts nothing.
TEST_F(PaymentPosting, TheSameLinesArePostedOnce)
{
    const QStringList ids{line({}), line({{"Amount", Variant(400.0)}, {"Amount_LCY", Variant(400.0)}})};
    EXPECT_EQ(post(ids).value(0).ToInt(), 1);
    const QString after = state();
    const QList<Variant> again = post(ids);
    EXPECT_EQ(again.value(0).ToInt(), 0);
    EXPECT_TRUE(again.value(1).IsNull());
    EXPECT_EQ(state(), after);
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("1000.00:1"));
}

// The annulment reverses the payment's ledger entries, takes it off the invoice (open again with all of it) and
// restores every balance; a second annulment, one in the closed period and one without the annul right are refused.
TEST_F(PaymentPosting, AnAnnulmentRestoresEveryBalanceAndOpensTheInvoiceAgain)
{
    const QMap<QString, qint64> before = ledger->Balances();
    const QString id = VarToStr(post({line({})}).value(1).Elements().value(0).Elements().value(0));
    EXPECT_FALSE(ledger->Restored(before).isEmpty());
    try {
        annul(id, QStringLiteral("20240612"), QStringLiteral("DEMO"));
        ADD_FAILURE() << "annulled without the annul right";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("форма с код : 960"))) << e.what();
    }
    db.ExecScript(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240611' WHERE Comp_Id = '1'"));
    try {
        annul(id, QStringLiteral("20240611"));
        ADD_FAILURE() << "annulled in the closed period";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Периодът до 11.06.2024"))) << e.what();
    }
    EXPECT_EQ(annul(id, QStringLiteral("20240612")).value(0).ToInt(), 0);
    EXPECT_EQ(ledger->Restored(before), QStringList());
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("2400.00:1"));
    EXPECT_EQ(text(QStringLiteral("SELECT Annul || ':' || AnnulDescr || ':' || AnnulDate FROM G_LJnlLine_Archive "
                                  "WHERE Id = ?1"),
                   {Variant(id)}),
              QStringLiteral("1:Грешна сума:20240612"));
    const QString after = state();
    try {
        annul(id, QStringLiteral("20240613"));
        ADD_FAILURE() << "annulled twice";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("анулирано вече"))) << e.what();
    }
    EXPECT_EQ(state(), after);
    // The invoice can be paid again, after the closed period.
    EXPECT_EQ(post({line({{"Amount", Variant(2400.0)},
                          {"Amount_LCY", Variant(2400.0)},
                          {"PostingDate", Variant(QStringLiteral("20240612"))}})})
                  .value(0)
                  .ToInt(),
              1);
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("0.00:0"));
}

// Annul and new: an annulled line comes back as a new line of its batch; a line still standing answers -1.
TEST_F(PaymentPosting, AnnulAndNewMakesANewLineOfAnAnnulledOne)
{
    const QString id = VarToStr(post({line({})}).value(1).Elements().value(0).Elements().value(0));
    auto again = [&]() {
        return db.CallProcedure(QStringLiteral("usp_AnnulAndNewJournal"), {Variant(QStringLiteral("1")), Variant(id)})
            .rows.value(0);
    };
    EXPECT_EQ(VarToStr(again().value(0)), QStringLiteral("-1"));
    annul(id, QStringLiteral("20240612"));
    const QList<Variant> r = again();
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("0"));
    EXPECT_EQ(VarToStr(r.value(2)), QStringLiteral("КАСА"));
    EXPECT_EQ(text(QStringLiteral("SELECT JournalBatch_Id || '|' || Line_No || '|' || Amount || '|' || "
                                  "AppliesToDoc_Id || '|' || Account_Id FROM G_LJournalLine WHERE Id = ?1"),
                   {r.value(1)}),
              QStringLiteral("КАСА|1|1000|SI-2024-0009|В БРОЙ"));
    // The new line posts as the first did.
    EXPECT_EQ(post({VarToStr(r.value(1))}).value(0).ToInt(), 1);
    EXPECT_EQ(left("SI-2024-0009"), QStringLiteral("1400.00:1"));
}

TEST_F(PaymentPosting, ThePostFormOfAJournalIsItsPostedLinesScreen)
{
    const int cases[][2] = {{830, 960}, {1040, 1100}, {2100, 2100}, {370, 370},
                            {790, 792}, {641, 2530},  {640, 2800},  {792, 792}};
    for (const auto &c : cases)
        EXPECT_EQ(
            VarToStr(db.Execute(QStringLiteral("SELECT PostForm_Id FROM fn_CheckPostFormIdForPrint('%1')").arg(c[0]))
                         .rows.value(0)
                         .value(0)),
            QString::number(c[1]));
}

// Amounts the tables cannot hold, that are no number, or whose local amount is not the amount at the line's rate, and
// rates that are no number above 0: each refuses the batch naming the line, and nothing is written.
TEST_F(PaymentPosting, AnAmountOutOfRangeOrNotAtItsRateRefusesTheBatchNamingTheLine)
{
    const double inf = std::numeric_limits<double>::infinity();
    const TBadLine cases[] = {
        {"1e17, past the 64-bit cents",
         {{"Amount", Variant(1e17)}, {"Amount_LCY", Variant(1e17)}},
         "SYSADMIN",
         "не е число в допустимите граници"},
        {"1e300", {{"Amount", Variant(1e300)}, {"Amount_LCY", Variant(1e300)}}, "SYSADMIN", "допустимите граници"},
        {"infinite", {{"Amount", Variant(inf)}, {"Amount_LCY", Variant(inf)}}, "SYSADMIN", "допустимите граници"},
        {"below minus infinity",
         {{"Amount", Variant(-inf)}, {"Amount_LCY", Variant(1000.0)}},
         "SYSADMIN",
         "допустимите граници"},
        {"a text", {{"Amount_LCY", Variant(QStringLiteral("хиляда"))}}, "SYSADMIN", "сумата хиляда не е число"},
        {"a local amount of the other sign",
         {{"Amount", Variant(10.0)}, {"Amount_LCY", Variant(-10.0)}},
         "SYSADMIN",
         "сумата в лева -10.00 не е сумата 10.00 по курса 1"},
        {"a local amount that is not the currency amount at the rate",
         {{"Currency_Id", Variant(QStringLiteral("USD"))},
          {"CurrencyFactor", Variant(1.8122)},
          {"Amount", Variant(100.0)},
          {"Amount_LCY", Variant(100.0)}},
         "SYSADMIN",
         "сумата в лева 100.00 не е сумата 100.00 по курса 1.8122"},
        {"a rate below 0",
         {{"Currency_Id", Variant(QStringLiteral("USD"))}, {"CurrencyFactor", Variant(-1.8122)}},
         "SYSADMIN",
         "курсът \"-1.8122\" не е число над нула"},
        {"an infinite rate",
         {{"Currency_Id", Variant(QStringLiteral("USD"))}, {"CurrencyFactor", Variant(inf)}},
         "SYSADMIN",
         "не е число над нула"},
    };
    for (const TBadLine &c : cases) {
        SCOPED_TRACE(c.why);
        const QString before = state();
        const QStringList ids{line({}), line(c.values)};
        const QString after = state();
        const QString why = refusal(ids, QString::fromUtf8(c.user));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("Ред КАСА/%1 на журнала").arg(lines))) << why.toStdString();
        EXPECT_EQ(state(), after);
        db.Query(QStringLiteral("DELETE FROM G_LJournalLine WHERE JournalBatch_Id IN ('КАСА', 'ПЛАЩ')"));
        EXPECT_EQ(state(), before);
    }
    // A line in USD whose local amount is its amount at the rate posts (typed either way on the journal: 100.00 at
    // 1.8122 is 181.22, and 181.22 typed gives 100.00); its entry keeps the currency amount.
    const QList<Variant> a = post({line({{"Currency_Id", Variant(QStringLiteral("USD"))},
                                         {"CurrencyFactor", Variant(1.8122)},
                                         {"Amount", Variant(100.0)},
                                         {"Amount_LCY", Variant(181.22)}})});
    ASSERT_EQ(a.value(0).ToInt(), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT Currency_Id || ' ' || Amount || ' ' || Amount_ACY FROM G_ContragentEntry "
                                  "WHERE Document_Id = ?1"),
                   {a.value(1).Elements().value(0).Elements().value(0)}),
              QStringLiteral("USD -181.22 -100"));
}

// The penalty day of a posted payment line is written by its routine alone: for the session's user with the edit right
// of the calling screen (980 or 982), the line not annulled; another screen, a user without the right and a document
// the company does not have are refused, writing nothing.
TEST_F(PaymentPosting, ThePenaltyDayIsWrittenByItsRoutineForAUserOfTheScreen)
{
    const QString id = VarToStr(post({line({})}).value(1).Elements().value(0).Elements().value(0));
    auto set = [&](const QString &user, int form, const QString &doc, const QString &day) {
        try {
            db.CallProcedure(QStringLiteral("usp_SetLastPenaltyDate"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user), Variant(form),
                              Variant(0), Variant(doc), Variant(day)});
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    const QString day =
        QStringLiteral("SELECT '' || ifnull(LastPenaltyDate, '-') FROM G_LJnlLine_Archive WHERE Id = ?1");
    EXPECT_EQ(set(QStringLiteral("DEMO"), 980, id, QStringLiteral("20240630")), QString());
    EXPECT_EQ(text(day, {Variant(id)}), QStringLiteral("20240630"));
    EXPECT_TRUE(
        set(QStringLiteral("MARIA"), 980, id, QStringLiteral("20240701")).contains(QStringLiteral("код : 980")));
    EXPECT_FALSE(set(QStringLiteral("SYSADMIN"), 830, id, QStringLiteral("20240701")).isEmpty());
    EXPECT_TRUE(set(QStringLiteral("SYSADMIN"), 980, QStringLiteral("НЯМА"), QStringLiteral("20240701"))
                    .contains(QStringLiteral("\"НЯМА\"")));
    EXPECT_EQ(text(day, {Variant(id)}), QStringLiteral("20240630"));
    EXPECT_EQ(set(QStringLiteral("DEMO"), 980, id, QString()), QString());
    EXPECT_EQ(text(day, {Variant(id)}), QStringLiteral("-"));
}

// An advance taken in cash on the customers' account under its dimension: the posted payment keeps the dimensions of
// both sides as the line had them (a blank one is none), so what is open on an advance is read from its payments.
TEST_F(PaymentPosting, APostedLineKeepsTheAccountDimensionsOfItsSides)
{
    const QString advance = line({{"Bal_AccountType", Variant(2)},
                                  {"Bal_Account_Id", Variant(QStringLiteral("411"))},
                                  {"BalAccountDimension_Id", Variant(QStringLiteral("АВАНС-К"))},
                                  {"AccountDimension_Id", Variant(QStringLiteral(" "))},
                                  {"Amount", Variant(300.0)},
                                  {"Amount_LCY", Variant(300.0)},
                                  {"AppliesToDoc_Id", Variant::Null()},
                                  {"AppliesToDoc_Type", Variant::Null()}});
    ASSERT_EQ(post({advance}).value(0).ToInt(), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT ifnull(AccountDimension_Id, '-') || ':' || BalAccountDimension_Id || ':' || "
                                  "Amount_LCY FROM G_LJnlLine_Archive WHERE Bal_Account_Id = '411' AND "
                                  "JournalBatch_Id = 'КАСА'")),
              QStringLiteral("-:АВАНС-К:300"));
}

// The general-ledger entries of a posting carry its transaction (one number per posted document, the next one for
// the next document, kept by the reversal), the day and the contragent as their source.
TEST_F(PaymentPosting, TheEntriesOfAPostingCarryItsTransactionDayAndSource)
{
    const QString first = VarToStr(post({line({})}).value(1).Elements().value(0).Elements().value(0));
    const QString second = VarToStr(post({line({{"Amount", Variant(400.0)}, {"Amount_LCY", Variant(400.0)}})})
                                        .value(1)
                                        .Elements()
                                        .value(0)
                                        .Elements()
                                        .value(0));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const QString of = QStringLiteral("SELECT count(*) || ':' || count(DISTINCT TransactionNo) || ':' || "
                                      "min(TransactionNo) || ':' || min(DocumentDate) || ':' || min(SourceType) || ':' "
                                      "|| min(SourceNo) FROM G_LEntry WHERE Document_Id = ?1 AND Reversal = 0");
    const QStringList a = text(of, {Variant(first)}).split(u':'), b = text(of, {Variant(second)}).split(u':');
    ASSERT_EQ(a.size(), 6);
    ASSERT_EQ(b.size(), 6);
    EXPECT_EQ(a[0], "2");
    EXPECT_EQ(a[1], "1");
    EXPECT_EQ(b[1], "1");
    EXPECT_EQ(b[2].toInt(), a[2].toInt() + 1);
    EXPECT_EQ(a[3].left(8), "20240610");
    EXPECT_EQ(a[4], "1");
    EXPECT_EQ(a[5], "3");
    EXPECT_EQ(annul(second, QStringLiteral("20240612")).value(0).ToInt(), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DISTINCT TransactionNo) FROM G_LEntry WHERE Document_Id = ?1 "
                                  "AND Reversal = 1"),
                   {Variant(second)}),
              b[2]);
}

// What the entries of a posted payment carry beside their amounts, and their reversal's: the kind of a payment (4),
// the other side's account as the balancing account, the customer as the source, the amounts in the payment's
// currency (the local one: the amounts themselves) and no VAT groups (a payment has no VAT).
TEST_F(PaymentPosting, APaymentsEntriesCarryItsKindBalancingAccountSourceAndCurrencyAmounts)
{
    const QList<Variant> a = post({line({})});
    ASSERT_EQ(a.size(), 2);
    const QString id = VarToStr(a[1].Elements().value(0).Elements().value(0));
    ASSERT_FALSE(id.isEmpty());
    const QString carried = QStringLiteral(
        "SELECT group_concat(GLAccount_Id || ':' || DocumentType || ':' || ifnull(Bal_AccountType, '-') || ':' || "
        "ifnull(Bal_AccountNo, '-') || ':' || ifnull(SourceType, '-') || ':' || ifnull(SourceNo, '-') || ':' || "
        "printf('%.2f/%.2f/%.2f', Add_CurrencyDebitAmount + 0, Add_CurrencyCreditAmount + 0, Additional_CurrencyAmount "
        "+ 0) || "
        "':' || ifnull(VATBus_PostingGroup, '-') || ':' || ifnull(VATProd_PostingGroup, '-') || ':' || "
        "(TransactionNo IS NOT NULL), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 AND Reversal = ?2 "
        "ORDER BY Id)");
    const struct {
        int reversal;
        const char *expected;
    } cases[] = {
        {0, "501:4:2:411:1:3:1000.00/0.00/1000.00:-:-:1 411:4:2:501:1:3:0.00/1000.00/-1000.00:-:-:1"},
        {1, "501:4:2:411:1:3:-1000.00/0.00/-1000.00:-:-:1 411:4:2:501:1:3:0.00/-1000.00/1000.00:-:-:1"},
    };
    EXPECT_EQ(text(carried, {Variant(id), Variant(0)}), QString::fromUtf8(cases[0].expected));
    ASSERT_EQ(annul(id, QStringLiteral("20240611")).value(0).ToInt(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reversal);
        EXPECT_EQ(text(carried, {Variant(id), Variant(c.reversal)}), QString::fromUtf8(c.expected));
    }
}

// The demo ledger entries carry what the posting kit works out for them: completing every demo document's entries
// again changes none of them, and every entry has its document kind and, where its document has two sides, its
// balancing account.
TEST_F(PaymentPosting, TheDemoEntriesCarryWhatTheKitWorksOut)
{
    const QString all = QStringLiteral(
        "SELECT group_concat(Id || ':' || ifnull(DocumentType, '-') || ':' || ifnull(Bal_AccountType, '-') || ':' || "
        "ifnull(Bal_AccountNo, '-') || ':' || ifnull(SourceType, '-') || ':' || ifnull(SourceNo, '-') || ':' || "
        "Add_CurrencyDebitAmount || '/' || Add_CurrencyCreditAmount || '/' || Additional_CurrencyAmount || ':' || "
        "ifnull(VATBus_PostingGroup, '-') || ':' || ifnull(VATProd_PostingGroup, '-') || ':' || "
        "ifnull(TransactionNo, '-') || ':' || ifnull(DocumentDate, '-'), ' ') FROM (SELECT * FROM G_LEntry ORDER BY "
        "Id)");
    const QString before = text(all);
    ASSERT_FALSE(before.isEmpty());
    const SqlResult documents = db.Query(QStringLiteral("SELECT DISTINCT Comp_Id, Document_Id FROM G_LEntry"));
    ASSERT_GE(documents.rows.size(), 10);
    for (const QList<Variant> &d : documents.rows) PostingKit::CompleteGLEntries(db, VarToStr(d[0]), VarToStr(d[1]));
    EXPECT_EQ(text(all), before);
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE DocumentType IS NULL OR TransactionNo IS NULL "
                                  "OR DocumentDate IS NULL")),
              QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT count(*) FROM G_LEntry e WHERE e.Bal_AccountNo IS NULL AND EXISTS (SELECT 1 FROM G_LEntry o "
                  "WHERE o.Comp_Id = e.Comp_Id AND o.Document_Id = e.Document_Id AND o.Reversal = e.Reversal AND "
                  "(o.DebitAmount > o.CreditAmount) <> (e.DebitAmount > e.CreditAmount))")),
              QStringLiteral("0"));
    // The kinds the demo's documents are of: invoices, a credit note and payments.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DocumentType) FROM (SELECT DISTINCT DocumentType FROM G_LEntry "
                                  "WHERE DocumentType IN (1, 2, 4) ORDER BY DocumentType)")),
              QStringLiteral("1,2,4"));
}

}   // namespace PaymentPostingTestUnit
