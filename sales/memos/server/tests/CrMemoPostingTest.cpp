// Credit and debit memos through the server's routines on the demo database: an invoice of company 1 is posted, a
// credit memo takes part of it back (goods into the store at the invoice's cost, revenue and VAT debited, the
// receivable credited, the VAT ledger's '03' document) applied against the invoice's open amount, a second memo may
// take no more than is left, and its annulment is the exact inverse. Every refusal leaves the database as it was. A
// debit memo posts as a sale with the VAT ledger's '02' document. After each step the books balance
// (testkit/LedgerCheck.h).
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace CrMemoPostingTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class CrMemoPosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' "
                                     "AND Object_Id IN (10120, 10121, 10140, 10141)"));
        // The invoices the memos correct are posted paid in cash by the demo seller: the company's cashier here.
        db.ExecScript(QStringLiteral("UPDATE N_Users SET is_Cashier = 1 WHERE Comp_Id = '1' AND Id = 'DEMO'"));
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
        QList<Variant> all{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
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
    // A document of customer 5 of kind 2 (invoice), 3 (credit memo) or 4 (debit memo) with lines
    // "Type|Code|quantity|price", correcting the invoice given.
    void document(const QString &id, int kind, const QString &invoice, const QStringList &lines, int direct = 0)
    {
        const QString subdoc = kind == 3 ? QStringLiteral("102")
            : kind == 4                  ? QStringLiteral("103")
                                         : QStringLiteral("101");
        db.ExecScript(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, "
                           "DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, "
                           "Currency_Id, C_User_Id, DocSubType_Id, AppliesToDoc_Id) VALUES ('%1', '1', %2, '1', "
                           "'%1', '20240610', 0, '5', '%5', %4, 0, 'BGN', 'DEMO', '%3', %6);")
                .arg(id)
                .arg(kind)
                .arg(subdoc)
                .arg(direct)
                .arg(direct ? QStringLiteral("В БРОЙ") : QStringLiteral("БАНКА"),
                     invoice.isEmpty() ? QStringLiteral("NULL") : "'" + invoice + "'"));
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'|');
            db.ExecScript(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                         "Description, Quantity, UnitPrice, UnitPrice_LCY, VATPercent) VALUES "
                                         "('%1-%2', '1', '%1', %2, %3, '%4', '%4', %5, %6, %6, 20);")
                              .arg(id)
                              .arg(++n)
                              .arg(f[0], f[1], f[2], f[3]));
        }
    }
    QStringList postSale(const QString &id)
    {
        const QList<Variant> a = call("srv_PostSale", {Variant(id), Variant::Null()});
        return a.size() > 1 ? texts(a[1]) : QStringList();
    }
    QStringList postMemo(const QString &id, bool apply)
    {
        const QList<Variant> a = call("srv_PostSaleCrMemo", {Variant(id), Variant(apply)});
        return a.size() > 1 ? texts(a[1]) : QStringList();
    }
    QString annul(const QString &doc)
    {
        return refusal("srv_AnnulDocument",
                       {Variant(doc), Variant(3), Variant(QStringLiteral("Грешка")),
                        Variant(QStringLiteral("20240615")), Variant::Null()});
    }
    // Everything a posting writes, counted: a refusal must leave each count as it was.
    QString counts()
    {
        return text(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LEntry) || '|' || (SELECT count(*) FROM G_VATEntry) || '|' || "
            "(SELECT count(*) FROM G_LItemEntry) || '|' || (SELECT count(*) FROM G_ValueEntry) || '|' || "
            "(SELECT count(*) FROM G_ContragentEntry) || '|' || (SELECT count(*) FROM G_VATDocument) || '|' || "
            "(SELECT count(*) FROM D_SaleCrMemoHeader) || '|' || (SELECT count(*) FROM D_SaleInvoiceHeader) || '|' "
            "|| (SELECT count(*) FROM D_SaleHeader) || '|' || (SELECT ifnull(sum(ReturnedQty), 0) FROM "
            "D_SaleInvoiceLine) || '|' || (SELECT ifnull(sum(Remaining), 0) FROM D_SaleInvoiceHeader)"));
    }
    // The posted invoice INV-T: 5 x A-2001 at 10.00 and 2 x A-1001 at 9.60, by bank (69.20 net, 83.04 with VAT).
    QString invoice()
    {
        document(QStringLiteral("INV-T"), 2, QString(), {"1|A-2001|5|10", "1|A-1001|2|9.6"});
        const QStringList posted = postSale(QStringLiteral("INV-T"));
        EXPECT_EQ(posted.size(), 4);
        return posted.value(0);
    }
    QString user = QStringLiteral("DEMO");
    std::unique_ptr<TLedgerCheck> ledger;
};

// A memo of 2 of the 5 A-2001 applied to its invoice: every entry to the cent, the invoice open by what is left.
TEST_F(CrMemoPosting, TakesBackPartOfItsInvoiceAndAppliesToIt)
{
    const QString inv = invoice();
    ASSERT_FALSE(inv.isEmpty());
    EXPECT_EQ(
        text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}),
        QStringLiteral("83.04"));
    const qint64 cost = qRound64(
        text(QStringLiteral("SELECT UnitCost_LCY FROM D_SaleInvoiceLine WHERE Master_Id = ?1 AND Code = 'A-2001'"),
             {Variant(inv)})
            .toDouble() *
        10000);
    const QString stockBefore =
        text(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-2001'"));

    document(QStringLiteral("CM-T1"), 3, inv, {"1|A-2001|2|10"});
    const QStringList memo = postMemo(QStringLiteral("CM-T1"), true);
    ASSERT_EQ(memo.size(), 4);
    const Variant m(memo[0]);
    EXPECT_EQ(text(QStringLiteral("SELECT DocumentNo FROM D_SaleCrMemoHeader WHERE Id = ?1"), {m}), memo[2]);
    EXPECT_EQ(memo[3].toDouble(), 24.0);   // 20.00 + 20 % VAT, all of it applied
    // The ledger: revenue and VAT debited back, the receivable credited.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount) || ':' || "
                                  "printf('%.2f', CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = "
                                  "?1 ORDER BY GLAccount_Id)"),
                   {m}),
              QStringLiteral("411:0.00:24.00 4532:4.00:0.00 702:20.00:0.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', VATBase, VATAmount, VATPercent) FROM G_VATEntry "
                                  "WHERE Document_Id = ?1"),
                   {m}),
              QStringLiteral("-20.00|-4.00|20.00"));
    // The goods come back at the cost the invoice sold them with.
    EXPECT_EQ(text(QStringLiteral("SELECT e.Quantity || '|' || printf('%.2f|%.2f', v.CostAmount, v.SalesAmount) FROM "
                                  "G_LItemEntry e JOIN G_ValueEntry v ON v.ItemEntry_Id = e.Id WHERE e.Document_Id = "
                                  "?1"),
                   {m}),
              QStringLiteral("2|%1|-20.00").arg(QString::number(double(2 * cost) / 10000.0, 'f', 2)));
    EXPECT_EQ(text(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-2001'"))
                  .toDouble(),
              stockBefore.toDouble() + 2);
    EXPECT_EQ(text(QStringLiteral("SELECT DocType || '|' || Side FROM G_VATDocument WHERE Document_Id = ?1"), {m}),
              QStringLiteral("03|1"));
    EXPECT_EQ(text(QStringLiteral("SELECT DocumentType || '|' || printf('%.2f', Amount) FROM G_ContragentEntry "
                                  "WHERE Document_Id = ?1"),
                   {m}),
              QStringLiteral("2|-24.00"));
    // The invoice: 2 of its A-2001 came back, 59.04 of it is open.
    EXPECT_EQ(text(QStringLiteral("SELECT ReturnedQty FROM D_SaleInvoiceLine WHERE Master_Id = ?1 AND Code = "
                                  "'A-2001'"),
                   {Variant(inv)})
                  .toDouble(),
              2.0);
    EXPECT_EQ(
        text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}),
        QStringLiteral("59.04"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"),
                   {Variant(inv)}),
              QStringLiteral("59.04"));
    EXPECT_EQ(text(QStringLiteral("SELECT AppliesToDocID || '|' || SourceDoc_Id || '|' || printf('%.2f', Applied) FROM "
                                  "D_SaleCrMemoHeader WHERE Id = ?1"),
                   {m}),
              inv + QStringLiteral("|CM-T1|24.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'CM-T1'")), QStringLiteral("0"));
    EXPECT_EQ(ledger->Faults(), QStringList());
}

// Not applied, the memo's entry stays open on its own and the invoice stays open whole.
TEST_F(CrMemoPosting, NotAppliedLeavesTheInvoiceOpen)
{
    const QString inv = invoice();
    document(QStringLiteral("CM-T1"), 3, inv, {"1|A-1001|1|9.6"});
    const QStringList memo = postMemo(QStringLiteral("CM-T1"), false);
    ASSERT_EQ(memo.size(), 4);
    EXPECT_EQ(memo[3].toDouble(), 0.0);
    EXPECT_EQ(
        text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}),
        QStringLiteral("83.04"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"),
                   {Variant(memo[0])}),
              QStringLiteral("-11.52"));
}

// The memo card's further pages go into the posted memo.
TEST_F(CrMemoPosting, ThePostedMemoKeepsTheCardsFurtherPages)
{
    const QString inv = invoice();
    document(QStringLiteral("CM-T1"), 3, inv, {"1|A-1001|1|9.6"});
    db.ExecScript(QStringLiteral(
        "UPDATE D_SaleHeader SET AbsoluteNo = '0000000042', PayTerm_Id = '30', DueDate = '20240715', "
        "GenBusPostGroup_Id = 'ВЪТР', CntrPostingGroup_Id = 'КЛИЕНТИ', PurchType163a = 1, User_Id = 'DEMO', "
        "ReasonNotCalcVAT = 'чл. 28 от ЗДДС', LedgerSubjectType = 'Стоки', Receiver = 'Иван Петров', ThirdSideOfDeal = "
        "1, DealKind = '11', "
        "StatProcedure = '1', TermsOfDelivery = 'EXW', TransportType = '3', TransportCountry = 'BG' "
        "WHERE Id = 'CM-T1';"));
    const QStringList memo = postMemo(QStringLiteral("CM-T1"), false);
    ASSERT_EQ(memo.size(), 4);
    EXPECT_EQ(
        text(QStringLiteral(
                 "SELECT Absolute_No || '|' || PayTerm_Id || '|' || DueDate || '|' || "
                 "GenBusPostGroup_Id || '|' || CntrPostingGroup_Id || '|' || PurchType163a || '|' || "
                 "User_Id || '|' || ReasonNotCalcVAT || '|' || LedgerSubjectType || '|' || Receiver || '|' || "
                 "ThirdSideOfDeal || '|' || DealKind || '|' || StatProcedure || '|' || "
                 "TermsOfDelivery || '|' || TransportType || '|' || TransportCountry FROM "
                 "D_SaleCrMemoHeader WHERE Id = ?1"),
             {Variant(memo[0])}),
        QStringLiteral("0000000042|30|20240715|ВЪТР|КЛИЕНТИ|1|DEMO|чл. 28 от ЗДДС|Стоки|Иван Петров|1|11|1|EXW|3|BG"));
}

// Applying never crosses zero: an invoice paid in cash has nothing open, so the memo applies nothing and stays open;
// a memo on a partly open invoice applies what is open.
TEST_F(CrMemoPosting, ApplyingNeverCrossesZero)
{
    document(QStringLiteral("INV-C"), 2, QString(), {"1|A-2001|3|10"}, 1);
    const QString cash = postSale(QStringLiteral("INV-C")).value(0);
    ASSERT_FALSE(cash.isEmpty());
    document(QStringLiteral("CM-C"), 3, cash, {"1|A-2001|1|10"}, 1);
    const QStringList memo = postMemo(QStringLiteral("CM-C"), true);
    ASSERT_EQ(memo.size(), 4);
    EXPECT_EQ(memo[3].toDouble(), 0.0);
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {Variant(cash)}),
              QStringLiteral("0.00"));

    // 83.04 with VAT, 70.00 of it paid in cash at posting: 13.04 open; a memo of 24.00 applies 13.04 only.
    document(QStringLiteral("INV-P"), 2, QString(), {"1|A-2001|5|10", "1|A-1001|2|9.6"});
    const Variant split(TVariantArray{
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(70.0), Variant(1), Variant(0)}),
        Variant(TVariantArray{Variant(QStringLiteral("БАНКА")), Variant(13.04), Variant(0), Variant(0)})});
    const QList<Variant> paid = call("srv_PostSale", {Variant(QStringLiteral("INV-P")), split});
    ASSERT_EQ(paid.size(), 2);
    const QString inv = texts(paid[1]).value(0);
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"),
                   {Variant(inv)}),
              QStringLiteral("13.04"));
    document(QStringLiteral("CM-P"), 3, inv, {"1|A-2001|2|10"});
    const QStringList part = postMemo(QStringLiteral("CM-P"), true);
    ASSERT_EQ(part.size(), 4);
    EXPECT_EQ(part[3].toDouble(), 13.04);
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"),
                   {Variant(inv)}),
              QStringLiteral("0.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"),
                   {Variant(part[0])}),
              QStringLiteral("-10.96"));
}

// Each refusal names its reason and leaves every table as it was.
TEST_F(CrMemoPosting, RefusalsLeaveTheDatabaseUnchanged)
{
    const QString inv = invoice();
    document(QStringLiteral("CM-OK"), 3, inv, {"1|A-2001|4|10"});
    ASSERT_EQ(postMemo(QStringLiteral("CM-OK"), true).size(), 4);
    struct {
        const char *setup;
        const char *doc;
        const char *expected;
    } cases[] = {
        // the invoice it names is none of the company's
        {"UPDATE D_SaleHeader SET AppliesToDoc_Id = 'NO-SUCH' WHERE Id = 'CM-X'", "CM-X",
         "фирмата няма осчетоводена фактура \"NO-SUCH\""},
        {"UPDATE D_SaleHeader SET AppliesToDoc_Id = NULL WHERE Id = 'CM-X'", "CM-X",
         "фирмата няма осчетоводена фактура"},
        // 5 sold, 4 came back already
        {"UPDATE D_SaleLine SET Quantity = 2 WHERE Master_Id = 'CM-X'", "CM-X", "връща 2, а по фактура"},
        // an item the invoice did not sell
        {"UPDATE D_SaleLine SET Code = 'A-1003' WHERE Master_Id = 'CM-X'", "CM-X", "връща 1, а по фактура"},
        // an item taken back at more than the invoice sold it for: 25.00 of the 19.20 of A-1001
        {"UPDATE D_SaleLine SET Code = 'A-1001', UnitPrice = 25, UnitPrice_LCY = 25 WHERE Master_Id = 'CM-X'", "CM-X",
         "взема обратно 25.00 без ДДС, а от стойността на артикула по фактура"},
        // a value above what the invoice has left (83.04 - 48.00 = 35.04)
        {"UPDATE D_SaleLine SET Type = 2, Code = '702', Quantity = 1, UnitPrice = 30, UnitPrice_LCY = 30 WHERE "
         "Master_Id = 'CM-X'",
         "CM-X", "остават 35.04 след известията"},
        {"UPDATE D_SaleHeader SET DocumentType = 2 WHERE Id = 'CM-X'", "CM-X", "не е кредитно известие"},
        {"UPDATE D_SaleHeader SET Contragent_Id = '3' WHERE Id = 'CM-X'", "CM-X", "на друг клиент"},
        {"UPDATE D_SaleLine SET Quantity = -1 WHERE Master_Id = 'CM-X'", "CM-X", "отрицателно количество"},
        {"DELETE FROM D_SaleLine WHERE Master_Id = 'CM-X'", "CM-X", "няма редове"},
        {"UPDATE D_SaleInvoiceHeader SET Annulled = 1 WHERE Id = (SELECT AppliesToDoc_Id FROM D_SaleHeader WHERE Id = "
         "'CM-X')",
         "CM-X", "анулиран документ"},
        {"", "CM-NONE", "няма кредитно известие \"CM-NONE\""},
    };
    for (const auto &c : cases) {
        document(QStringLiteral("CM-X"), 3, inv, {"1|A-2001|1|10"});
        db.ExecScript(QString::fromUtf8(c.setup));
        const QString before = counts();
        const QString why = refusal("srv_PostSaleCrMemo", {Variant(QString::fromUtf8(c.doc)), Variant(true)});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.expected))) << c.setup << "\n" << why.toStdString();
        EXPECT_EQ(counts(), before) << c.setup;
        db.ExecScript(QStringLiteral("DELETE FROM D_SaleHeader WHERE Id = 'CM-X'; UPDATE D_SaleInvoiceHeader SET "
                                     "Annulled = 0 WHERE Id = '%1';")
                          .arg(inv));
    }
    // Posted once only.
    EXPECT_TRUE(refusal("srv_PostSaleCrMemo", {Variant(QStringLiteral("CM-OK")), Variant(true)})
                    .contains(QStringLiteral("осчетоводено вече")));
    // A user without the finish right of the memo screens.
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 0 WHERE Object_Id IN (10150, 10151, "
                                 "10780, 10781)"));
    document(QStringLiteral("CM-X"), 3, inv, {"1|A-2001|1|10"});
    const QString before = counts();
    EXPECT_TRUE(refusal("srv_PostSaleCrMemo", {Variant(QStringLiteral("CM-X")), Variant(true)})
                    .contains(QStringLiteral("няма права за приключване на кредитни известия")));
    EXPECT_EQ(counts(), before);
}

// The annulment of a memo is the exact inverse of its posting: balances, the invoice's open amount and the quantities
// it took back are as before it; annulled twice is refused.
TEST_F(CrMemoPosting, AnnulmentIsTheExactInverse)
{
    const QString inv = invoice();
    const QMap<QString, qint64> before = ledger->Balances();
    const QString invoiceBefore = text(QStringLiteral("SELECT printf('%.2f', Remaining) || '|' || (SELECT "
                                                      "sum(ReturnedQty) FROM D_SaleInvoiceLine WHERE Master_Id = ?1) "
                                                      "FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                                       {Variant(inv)});
    document(QStringLiteral("CM-T1"), 3, inv, {"1|A-2001|3|10", "1|A-1001|1|9.6"});
    const QStringList memo = postMemo(QStringLiteral("CM-T1"), true);
    ASSERT_EQ(memo.size(), 4);
    EXPECT_FALSE(ledger->Restored(before).isEmpty());
    EXPECT_EQ(annul(memo[0]), QString());
    EXPECT_EQ(ledger->Restored(before), QStringList());
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', Remaining) || '|' || (SELECT sum(ReturnedQty) FROM "
                                  "D_SaleInvoiceLine WHERE Master_Id = ?1) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {Variant(inv)}),
              invoiceBefore);
    EXPECT_EQ(text(QStringLiteral("SELECT Annulled || '|' || AnnulDescr FROM D_SaleCrMemoHeader WHERE Id = ?1"),
                   {Variant(memo[0])}),
              QStringLiteral("1|Грешка"));
    EXPECT_TRUE(annul(memo[0]).contains(QStringLiteral("анулирано вече")));
    // The whole invoice may be taken back again after the annulment.
    document(QStringLiteral("CM-T2"), 3, inv, {"1|A-2001|5|10", "1|A-1001|2|9.6"});
    EXPECT_EQ(postMemo(QStringLiteral("CM-T2"), true).size(), 4);
    EXPECT_EQ(
        text(QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}),
        QStringLiteral("0.00"));
}

// A debit memo posts as a sale of its invoice's customer: the VAT ledger lists it as '02', it names its invoice; one
// without a posted invoice is refused with nothing written.
TEST_F(CrMemoPosting, DebitMemoPostsWithItsVatDocument)
{
    const QString inv = invoice();
    document(QStringLiteral("DM-X"), 4, QStringLiteral("NO-SUCH"), {"2|702|1|15"});
    const QString before = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("DM-X")), Variant::Null()})
                    .contains(QStringLiteral("фирмата няма осчетоводена фактура \"NO-SUCH\"")));
    EXPECT_EQ(counts(), before);
    document(QStringLiteral("DM-T"), 4, inv, {"2|702|1|15"});
    const QStringList posted = postSale(QStringLiteral("DM-T"));
    ASSERT_EQ(posted.size(), 4);
    const Variant d(posted[0]);
    EXPECT_EQ(text(QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = ?1"), {d}),
              QStringLiteral("02"));
    EXPECT_EQ(text(QStringLiteral("SELECT AppliesToDocId || '|' || AppliesToDoc_Type || '|' || printf('%.2f', "
                                  "TotalVAT_LCY) FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {d}),
              inv + QStringLiteral("|4|18.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT DocumentType FROM G_ContragentEntry WHERE Document_Id = ?1"), {d}),
              QStringLiteral("3"));
    EXPECT_EQ(annul(posted[0]), QString());
}

// A charge line's shares become value entries on the item entries of the lines they name, adding up to the charge;
// shares that do not add up are refused with nothing written.
TEST_F(CrMemoPosting, ItemChargeSharesPostWithTheirDocument)
{
    document(QStringLiteral("INV-CH"), 2, QString(), {"1|A-2001|5|10", "1|A-1001|2|9.6", "4|ТРАНСПОРТ|1|10"});
    auto share = [&](const char *id, const char *line, const char *amount) {
        db.ExecScript(
            QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, "
                           "DocumentLine_Id, AppliesToDocLine_Id, ItemCharge_Id, UnitCost, QtyToAssign, "
                           "AmountToAssign) VALUES ('%1', '1', 1, 'INV-CH', 'INV-CH-3', '%2', 'ТРАНСПОРТ', 10, "
                           "0.5, %3);")
                .arg(QString::fromUtf8(id), QString::fromUtf8(line), QString::fromUtf8(amount)));
    };
    share("ICA-1", "INV-CH-1", "6.67");
    share("ICA-2", "INV-CH-2", "3.32");
    const QString before = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("INV-CH")), Variant::Null()})
                    .contains(QStringLiteral("(9.99) не са равни на допълнителния разход (10.00)")));
    EXPECT_EQ(counts(), before);
    db.ExecScript(QStringLiteral("UPDATE D_ItemChargeAssignment SET AmountToAssign = 3.33 WHERE Id = 'ICA-2';"));
    const QStringList posted = postSale(QStringLiteral("INV-CH"));
    ASSERT_EQ(posted.size(), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(e.Item_Id || ':' || printf('%.2f', v.SalesAmount), ' ') FROM "
                                  "(SELECT * FROM G_ValueEntry WHERE Document_Id = ?1 AND Quantity = 0 ORDER BY Id) v "
                                  "JOIN G_LItemEntry e ON e.Id = v.ItemEntry_Id"),
                   {Variant(posted[0])}),
              QStringLiteral("A-2001:6.67 A-1001:3.33"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', sum(AmountToAssign)) FROM "
                                  "D_PostItemChargeAssigment WHERE PostedDocument_Id = ?1"),
                   {Variant(posted[0])}),
              QStringLiteral("2|10.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = 'INV-CH'")),
              QStringLiteral("0"));
}

// Every message the memos' and the charges' screens and routines fetch has its Bulgarian text in the demo database.
TEST_F(CrMemoPosting, TheMessagesFetchedHaveTheirBulgarianTexts)
{
    const char *keys[] = {"str_SaleCrMemoOptions",
                          "str_FormTitle",
                          "err_CantCreateCrMemoAnnulDoc",
                          "err_IncompatibleSubDocType",
                          "inf_SelectItemCharge",
                          "str_ItemChargeAssigment",
                          "inf_SelectLinesForAssign",
                          "que_SetCurrentDate",
                          "que_DocWithZeroTotalValue",
                          "err_FieldNotDefined",
                          "err_PostSaleCrMemo_NoInvoice",
                          "err_PostSaleCrMemo_AboveInvoice",
                          "err_PostSaleCrMemo_QtyAboveInvoice",
                          "err_PostSaleCrMemo_ValueAboveInvoice",
                          "err_AnnulCrMemo_AlreadyAnnulled",
                          "err_PostSale_DebitMemoNoInvoice",
                          "err_ItemCharge_SharesSum"};
    for (const char *key : keys)
        EXPECT_FALSE(text(QStringLiteral("SELECT trim(Caption) FROM S_Constants WHERE Id = ?1"),
                          {Variant(QString::fromLatin1(key))})
                         .isEmpty())
            << key;
    // The choices are comma-separated lists: two ways of posting a credit memo, four of spreading a charge.
    EXPECT_EQ(
        text(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = 'str_SaleCrMemoOptions'")).split(u',').size(),
        2);
    EXPECT_EQ(
        text(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = 'str_ItemChargeAssigment'")).split(u',').size(),
        4);
}

}   // namespace CrMemoPostingTestUnit
