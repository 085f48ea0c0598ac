// The advance payment of a customer through the sale posting, on the demo database: an advance invoice (its one line
// on the sales setup's advance account under the customer's advance) posted in cash opens the advance, a later
// invoice deducts part of it with a line below 0 and posts the rest, and their annulments give back what they moved.
// After each step the books balance (testkit/LedgerCheck.h), and each posted invoice carries its totals in the
// document's and the additional currency, what is open of it, the header's attributes and the posting user.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace AdvancePostingTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class AdvancePosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // DEMO posts the demo's cash sale here: the company's cashier (the cashier rule's tests are
        // SalePostingServer's, through the server).
        db.ExecScript(QStringLiteral("UPDATE N_Users SET is_Cashier = 1 WHERE Comp_Id = '1' AND Id = 'DEMO'"));
        // The sales role may annul here (the demo leaves that to the administrator).
        db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' "
                                     "AND Object_Id IN (10120, 10121)"));
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    QList<Variant> call(const char *routine, const QList<Variant> &args)
    {
        QList<Variant> all{Variant(company), Variant(QStringLiteral("1")), Variant(user),
                           Variant(QStringLiteral("S-1"))};
        all += args;
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), all);
        EXPECT_EQ(r.rows.size(), 1) << routine;
        return r.rows.value(0);
    }
    QString refusal(const char *routine, const QList<Variant> &args)
    {
        try {
            call(routine, args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    // A sale invoice of the company's customer (sub-document 101) with lines "Type|Code|price|dimension", paid by the
    // method given.
    void document(const QString &id, const QString &method, int direct, const QStringList &lines)
    {
        db.ExecScript(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, "
                           "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                           "PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, C_User_Id, DocSubType_Id, "
                           "PayTerm_Id, DueDate, Comment) VALUES ('%1', '%3', 2, '1', '%5', '%1', '20240610', 0, '%6', "
                           "'%2', %4, 0, 'BGN', 0, 0, 'MARIA', '101', NULL, '20240620', 'Бележка %1');")
                .arg(id, method, company)
                .arg(direct)
                .arg(company == QLatin1String("1") ? QStringLiteral("SAL") : QStringLiteral("SAL2"), customer()));
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'|');
            db.ExecScript(
                QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                               "Description, Quantity, UnitPrice, UnitPrice_LCY, VATPercent, "
                               "AccountDimension_Id) VALUES ('%1-%2', '%7', '%1', %2, %3, '%4', '%4', 1, %5, "
                               "%5, 20, %6);")
                    .arg(id)
                    .arg(++n)
                    .arg(f[0], f[1], f[2], f.value(3).isEmpty() ? QStringLiteral("NULL") : "'" + f[3] + "'", company));
        }
    }
    QStringList post(const QString &id)
    {
        const QList<Variant> a = call("srv_PostSale", {Variant(id), Variant::Null()});
        return a.size() > 1 ? texts(a[1]) : QStringList();
    }
    QString annul(const QString &invoice)
    {
        return refusal("srv_AnnulDocument",
                       {Variant(invoice), Variant(2), Variant(QStringLiteral("Грешка")),
                        Variant(QStringLiteral("20240612")), Variant::Null()});
    }
    // What the invoice's new columns hold, in one line.
    QString header(const QString &invoice)
    {
        return text(
            QStringLiteral("SELECT printf('%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|', TotalValue, TotalVAT, TotalValue_ACY, "
                           "TotalVAT_ACY, Remaining, ifnull(Remaining_ACY, -1)) || IsGlobalInvoice || '|' || "
                           "ifnull(GlobalInvoiceNo, '-') || '|' || CopiesPrinted || '|' || "
                           "ifnull(FiscalCheckPrintedDate, '-') || '|' || Annulled || '|' || DocSubType_Id || '|' || "
                           "'' || DueDate || '|' || Comment || '|' || User_Id || '|' || PostingUser_Id || '|' || "
                           "SourceDocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"),
            {Variant(invoice)});
    }
    QString left(const QString &dimension)
    {
        return text(QStringLiteral("SELECT printf('%.2f', ifnull(sum(CreditAmount) - sum(DebitAmount), 0)) FROM "
                                   "G_LEntry WHERE Comp_Id = ?1 AND GLAccount_Id = '412' AND AccountDimension_Id = ?2"),
                    {Variant(company), Variant(dimension)});
    }
    // The demo customer and item of the company.
    QString customer() const { return company == QLatin1String("1") ? QStringLiteral("5") : QStringLiteral("7"); }
    QString item() const
    {
        return company == QLatin1String("1") ? QStringLiteral("A-2001") : QStringLiteral("C-00007");
    }
    std::unique_ptr<TLedgerCheck> ledger;
    QString company = QStringLiteral("1");
    QString user = QStringLiteral("DEMO");
};

// Both companies: 100.00 of advance at 20 % (120.00) paid in cash leaves nothing of the advance invoice open; 58.00
// of goods less 50.00 of the advance (8.00, VAT 1.60) by bank leaves 9.60 open; the lev is 1.95583 to the euro, the
// additional currency of both. Annulled, the deduction gives the 50.00 back and the advance invoice then closes the
// advance; every balance is back where it was.
TEST_F(AdvancePosting, AnAdvanceAndItsDeductionPostToTheCentAndTheirAnnulmentsRestoreTheBooks)
{
    for (const char *c : {"1", "2"}) {
        company = QString::fromLatin1(c);
        const QString dim = QStringLiteral("AV-T-") + company;
        db.ExecScript(QStringLiteral("INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, "
                                     "ReferenceType, Reference_Id) VALUES ('%1', '%2', '412', 'Аванс', 0, '%3');")
                          .arg(dim, company, customer()));
        ledger = std::make_unique<TLedgerCheck>(db);
        const auto before = ledger->Balances();
        const QString adv = QStringLiteral("ADV-T-") + company, ded = QStringLiteral("DED-T-") + company;

        // What the side panel shows of the customer's advances (the server's dialect, as the client asks it); the
        // customer of company 2 has the dealer workshop's paid advance already.
        auto advances = [this] {
            return VarToStr(db.Execute(QStringLiteral("SELECT COALESCE(ContragentAdvancePayment, 0.00) AS "
                                                      "ContragentAdvancePayment FROM "
                                                      "fn_GetContragentAdvancePayment('%1', '%2', 0)")
                                           .arg(company, customer()))
                                .rows.value(0)
                                .value(0));
        };
        const double had = advances().toDouble();
        document(adv, QStringLiteral("В БРОЙ"), 1, {QStringLiteral("2|412|100|") + dim});
        const QStringList a = post(adv);
        ASSERT_EQ(a.size(), 4) << c;
        EXPECT_EQ(ledger->Faults(), QStringList()) << c;
        EXPECT_EQ(left(dim), QStringLiteral("100.00"));
        EXPECT_EQ(header(a[0]),
                  QStringLiteral("100.00|120.00|51.13|61.36|0.00|0.00|0|-|0|-|0|101|20240620|Бележка "
                                 "%1|MARIA|DEMO|%1")
                      .arg(adv));
        EXPECT_EQ(advances(), QString::number(had + 100));

        document(ded, QStringLiteral("БАНКА"), 0,
                 {QStringLiteral("1|%1|58").arg(item()), QStringLiteral("2|412|-50|") + dim});
        const QStringList d = post(ded);
        ASSERT_EQ(d.size(), 4) << c;
        EXPECT_EQ(ledger->Faults(), QStringList()) << c;
        EXPECT_EQ(left(dim), QStringLiteral("50.00"));
        EXPECT_EQ(header(d[0]),
                  QStringLiteral("8.00|9.60|4.09|4.91|9.60|4.91|0|-|0|-|0|101|20240620|Бележка "
                                 "%1|MARIA|DEMO|%1")
                      .arg(ded));
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Type || ':' || Code || ':' || TotalValue_LCY || ':' || "
                                      "ifnull(AccountDimension_Id, ''), ' ') FROM (SELECT * FROM D_SaleInvoiceLine "
                                      "WHERE Master_Id = ?1 ORDER BY Line_No)"),
                       {Variant(d[0])}),
                  QStringLiteral("1:%1:58: 2:412:-50:%2").arg(item(), dim));

        // The receipt of the advance is printed: its time is kept, once.
        EXPECT_EQ(call("srv_InvoiceFiscalCheckPrinted", {Variant(a[0])}).value(0).ToInt(), 0);
        const QString printed =
            text(QStringLiteral("SELECT '' || FiscalCheckPrintedDate FROM D_SaleInvoiceHeader WHERE "
                                "Id = ?1"),
                 {Variant(a[0])});
        EXPECT_FALSE(printed.isEmpty());
        EXPECT_EQ(call("srv_InvoiceFiscalCheckPrinted", {Variant(a[0])}).value(0).ToInt(), 0);
        EXPECT_EQ(
            text(QStringLiteral("SELECT '' || FiscalCheckPrintedDate || '|' || N_Print_Check FROM D_SaleInvoiceHeader "
                                "WHERE Id = ?1"),
                 {Variant(a[0])}),
            printed + QStringLiteral("|2"));

        // The deduction first: the advance is whole again; then the advance invoice closes it.
        EXPECT_TRUE(annul(a[0]).contains(QStringLiteral("е приспаднат вече с 50.00"))) << c;
        EXPECT_EQ(annul(d[0]), QString());
        EXPECT_EQ(ledger->Faults(), QStringList()) << c;
        EXPECT_EQ(left(dim), QStringLiteral("100.00"));
        EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f|', Remaining, Remaining_ACY) || Annulled || '|' || "
                                      "AnnulUser_Id FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                       {Variant(d[0])}),
                  QStringLiteral("0.00|0.00|1|DEMO"));
        EXPECT_EQ(annul(a[0]), QString());
        EXPECT_EQ(ledger->Faults(), QStringList()) << c;
        EXPECT_EQ(left(dim), QStringLiteral("0.00"));
        EXPECT_EQ(ledger->Restored(before), QStringList()) << c;
    }
}

// The advance screens post and print receipts with their own rights: a user whose groups give the finish right of
// the advance list alone posts an advance invoice; without it the posting is refused and writes nothing.
TEST_F(AdvancePosting, TheAdvanceListsFinishRightPostsAndNoRightPostsNothing)
{
    db.ExecScript(QStringLiteral(
        "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id) VALUES "
        "('AV-R', '1', '412', 'Аванс', 0, '5');"
        "UPDATE N_UserRightsDetail SET FinishRight = 0 WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id IN "
        "(10110, 10111, 11051);"
        "UPDATE N_UserRightsDetail SET FinishRight = 0 WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id = "
        "11050;"));
    document(QStringLiteral("ADV-R"), QStringLiteral("БАНКА"), 0, {QStringLiteral("2|412|10|AV-R")});
    const QString count = text(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader"));
    EXPECT_FALSE(refusal("srv_PostSale", {Variant(QStringLiteral("ADV-R")), Variant::Null()}).isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader")), count);
    EXPECT_EQ(left(QStringLiteral("AV-R")), QStringLiteral("0.00"));

    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 1 WHERE Comp_Id = '1' AND Master_Id = "
                                 "'SALES' AND Object_Id = 11050;"));
    const QStringList a = post(QStringLiteral("ADV-R"));
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(left(QStringLiteral("AV-R")), QStringLiteral("10.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {Variant(a[0])}),
              QStringLiteral("12.00"));
}

}   // namespace AdvancePostingTestUnit

namespace AdvancePostingTestUnit {

// The entry application screen (1180) applies entries with its own edit right: a user whose groups give it on 1180
// alone applies a payment against an invoice; without it (nor on the entries' lists) nothing is written.
TEST_F(AdvancePosting, TheEntryApplicationAppliesWithItsOwnRightAndWritesNothingWithout)
{
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 0 WHERE Comp_Id = '1' AND Master_Id = "
                                 "'SALES' AND Object_Id IN (380, 416, 1180);"));
    // The payment of 1,000.00 of G1-0002 (entry 13) against its invoice of 1,202.00 (entry 11).
    const Variant records = VarArrayOf({Variant(13), Variant(11), Variant()});
    const QString details = QStringLiteral("SELECT count(*) FROM G_ContragentEntryDetail");
    const QString before = text(details);
    EXPECT_FALSE(refusal("srv_ApplyCntrEntries", {records}).isEmpty());
    EXPECT_EQ(text(details), before);

    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 1 WHERE Comp_Id = '1' AND Master_Id = "
                                 "'SALES' AND Object_Id = 1180;"));
    EXPECT_EQ(refusal("srv_ApplyCntrEntries", {records}), QString());
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f', (SELECT Remaining FROM dv_ContragentEntry WHERE Id = "
                                  "13), (SELECT Remaining FROM dv_ContragentEntry WHERE Id = 11))")),
              QStringLiteral("0.00|202.00"));
}

}   // namespace AdvancePostingTestUnit
