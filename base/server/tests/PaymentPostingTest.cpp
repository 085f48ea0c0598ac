// The posting of payment journals on the demo database, called as the server calls the routines (one unit each): a
// cash receipt paying part of a demo invoice and then the rest, a bank payment of a vendor's invoice, the refusals
// (a table of bad lines) that leave every table as it was, a second posting of the same lines, the annulment that
// restores every balance and opens the invoice again, annul-and-new and the post form. The ledger checker runs after
// every test.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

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
    QList<Variant> post(const QStringList &ids, const QString &user = QStringLiteral("SYSADMIN"))
    {
        TVariantArray a;
        for (const QString &id : ids) a.append(Variant(id));
        const SqlResult r = db.CallProcedure(QStringLiteral("usp_PostPayJournal"),
                                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                                              Variant(QStringLiteral("S-1")), Variant(a)});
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
        {"a fixed asset", {{"Bal_AccountType", Variant(4)}}, "SYSADMIN", "видът на сметката (4)"},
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
    const int cases[][2] = {{830, 960}, {1040, 1100}, {2100, 2100}, {370, 370}};
    for (const auto &c : cases)
        EXPECT_EQ(
            VarToStr(db.Execute(QStringLiteral("SELECT PostForm_Id FROM fn_CheckPostFormIdForPrint('%1')").arg(c[0]))
                         .rows.value(0)
                         .value(0)),
            QString::number(c[1]));
}

}   // namespace PaymentPostingTestUnit
