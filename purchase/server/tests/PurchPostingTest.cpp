// The posting of purchase invoices on the demo database: what a posting writes (general ledger, VAT entries, the
// vendor's payable, stock, the posted invoice, the document the purchase VAT ledger lists), the ledger the VAT
// routine builds from it, the annulment through the server's annulment routine, and the refusals that leave the books
// as they were; the ledger checker of the test kit after each.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace PurchPostingTestUnit {

// A purchase invoice of Стройинвест Варна АД being written: 100 x A-1001 at 7.35 and 6 x A-2001 at 42.10, VAT 20 %:
// 987.60 net, 197.52 VAT, 1185.12 in all; the vendor's own number 0000004711.
const char *const kDocument =
    "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocSubType_Id, DocumentNo, DocumentDate, "
    "DueDate, Contragent_Id, VendorInvoiceNo, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
    "GenBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, CheckStatus, "
    "C_User_Id) VALUES ('PD-T-1', '1', 2, '1', 'ФДОСТ', 'ДП00000901', '20240612', '20240712', '2', '0000004711', "
    "'БАНКА', 0, 0, 'BGN', 1, 'ВЪТР', 987.60, 197.52, 1185.12, 987.60, 197.52, 1185.12, 0, 'DEMO');"
    "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, Quantity, "
    "Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, VATLedger, TotalValue, "
    "VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, Currency_Id) "
    "VALUES ('PL-T-1', '1', 'PD-T-1', 1, 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 100, 100, 7.35, 7.35, "
    "7.35, 735.00, 20, 1, 735.00, 735.00, 147.00, 882.00, 735.00, 147.00, 882.00, 'СТОКИ', 'BGN'), "
    "('PL-T-2', '1', 'PD-T-1', 2, 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 6, 6, 42.10, 42.10, 42.10, 252.60, 20, "
    "1, 252.60, 252.60, 50.52, 303.12, 252.60, 50.52, 303.12, 'СТОКИ', 'BGN');";

class PurchPostingTest : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.ExecScript(QString::fromUtf8(kDocument));
    }
    // The routine's answer, or its refusal in *why.
    QList<Variant> call(const QString &routine, const QList<Variant> &args, QString *why = nullptr)
    {
        try {
            return db.CallProcedure(routine, args).rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QList<Variant> post(const QString &user = QStringLiteral("SYSADMIN"), QString *why = nullptr)
    {
        return call(QStringLiteral("srv_PostPurchase"),
                    {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                     Variant(QStringLiteral("S-1")), Variant(QStringLiteral("PD-T-1"))},
                    why);
    }
    QList<Variant> annul(const QString &invoice, const QString &user = QStringLiteral("SYSADMIN"),
                         const QString &day = QStringLiteral("20240620"), QString *why = nullptr)
    {
        return call(QStringLiteral("srv_AnnulDocument"),
                    {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                     Variant(QStringLiteral("S-1")), Variant(invoice), Variant(0), Variant(QStringLiteral("грешка")),
                     Variant(day), Variant::Null()},
                    why);
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    QString invoiceId()
    {
        return value(QStringLiteral("SELECT Id FROM D_PurchInvoiceHeader WHERE DocumentNo = 'ДП00000901'"));
    }
    // The purchase VAT ledger of June 2024 as the VAT routine builds it: "number base VAT" per line.
    QStringList juneLedger()
    {
        call(QStringLiteral("usp_GetPurchaseVATledgerNew"),
             {Variant(QStringLiteral("1")), Variant(QStringLiteral("20240601")), Variant(QStringLiteral("20240601")),
              Variant(QStringLiteral("20240630"))});
        QStringList out;
        for (const auto &r : db.Query(QStringLiteral("SELECT DocumentNo, printf('%.2f/%.2f/%.2f', BaseFullCredit, "
                                                     "VATFullCredit, BaseNoCredit), Contr_TaxNo FROM G_VATPurchLedger "
                                                     "WHERE Comp_Id = '1' AND TaxPeriod = '202406' ORDER BY Line_No"))
                                 .rows)
            out << QStringLiteral("%1 %2 %3").arg(VarToStr(r[0]), VarToStr(r[1]), VarToStr(r[2]));
        return out;
    }
};

TEST_F(PurchPostingTest, APostedInvoiceIsInTheBooksAndInThePurchaseLedger)
{
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    const QList<Variant> r = post();
    ASSERT_EQ(r.value(0).ToInt(), 1);
    const QString invoice = invoiceId();
    ASSERT_FALSE(invoice.isEmpty());
    const TVariantArray created = r.value(1).Elements();
    EXPECT_EQ(VarToStr(created.value(0)), invoice);
    EXPECT_EQ(VarToStr(created.value(3)), QStringLiteral("ДП00000901"));
    EXPECT_EQ(VarToStr(created.value(4)), QStringLiteral("ФДОСТ"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    const QStringList moved = ledger.Restored(before);
    // The demo's purchases (the month's and the posted invoice of May, 826.00 and its 165.20 VAT) debited 304 with
    // 4026.00, less the cost of the parts of the demo's posted service orders (4.70), and 4531 with 895.20 before.
    for (const char *m : {"GL 1/304: 4021.30 before, 5008.90 now", "GL 1/4531: 895.20 before, 1092.72 now",
                          "VAT 1/20.00 base: ", "STOCK 1/A-2001: ", "CE 1/2: "})
        EXPECT_EQ(moved.filter(QString::fromUtf8(m)).size(), 1) << m << "\n" << moved.join(u'\n').toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, ' ') "
                             "FROM (SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                  .arg(invoice)),
        QStringLiteral("304:987.6/0 4531:197.52/0 401:0/1185.12"));
    EXPECT_EQ(value(QStringLiteral("SELECT Amount || ' ' || Gen_PostingType || ' ' || Opened || ' ' || DueDate || ' ' "
                                   "|| ExternalDocNo FROM G_ContragentEntry WHERE Document_Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("-1185.12 0 1 20240712 0000004711"));
    // The payable is of the purchase side: the vendor payments' open entries list it, the customers' do not.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Remaining || ' ' || DocumentType || ' ' || Gen_PostingType) "
                                   "FROM dv_PurchPayments WHERE Document_Id = '%1' AND Opened = 1")
                        .arg(invoice)),
              QStringLiteral("-1185.12 2 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dv_SalePayments WHERE Document_Id = '%1'").arg(invoice)),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Document_Id = '%1'").arg(invoice)),
              QStringLiteral("106"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-T-1'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceLine WHERE Master_Id = '%1'").arg(invoice)),
              QStringLiteral("2"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT Side || ' ' || DocType || ' ' || DocumentNo || ' ' || DocumentDate || ' ' || "
                             "VATKind FROM G_VATDocument WHERE Document_Id = '%1'")
                  .arg(invoice)),
        QStringLiteral("0 01 0000004711 20240612 FULL"));
    EXPECT_EQ(juneLedger(), QStringList{QStringLiteral("0000004711 987.60/197.52/0.00 BG103558125")});
}

TEST_F(PurchPostingTest, TheAnnulmentRestoresEveryBalanceAndTakesTheInvoiceOutOfTheLedger)
{
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QString invoice = invoiceId();
    QString why;
    // The demo user may post purchases but not annul them; a closed day is refused; neither writes anything.
    EXPECT_TRUE(annul(invoice, QStringLiteral("DEMO"), QStringLiteral("20240620"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулиране"))) << why.toStdString();
    EXPECT_TRUE(annul(invoice, QStringLiteral("SYSADMIN"), QStringLiteral("20231231"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("приключен"))) << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)),
              QStringLiteral("0"));

    const QList<Variant> r = annul(invoice);
    ASSERT_EQ(r.value(0).ToInt(), 0);
    EXPECT_TRUE(r.value(1).IsNull());   // paid by bank: no cash comes back
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT Annul || ' ' || AnnulDate || ' ' || AnnulUser_Id FROM D_PurchInvoiceHeader "
                                   "WHERE Id = '%1'")
                        .arg(invoice)),
              QStringLiteral("1 20240620 SYSADMIN"));
    // Annulled in its own month, the invoice is no line of the month's ledger (it stays listed for the reversal a later
    // period would carry).
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_VATDocument WHERE Document_Id = '%1'").arg(invoice)),
              QStringLiteral("1"));
    EXPECT_EQ(juneLedger(), QStringList());
    EXPECT_TRUE(annul(invoice, QStringLiteral("SYSADMIN"), QStringLiteral("20240620"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулирана вече"))) << why.toStdString();
}

// A purchase without tax credit takes its VAT into the cost; one paid at once is settled by its cash payment.
TEST_F(PurchPostingTest, NoTaxCreditAndCashPayment)
{
    db.ExecScript(
        QStringLiteral("UPDATE D_PurchaseLine SET VATLedger = 3 WHERE Master_Id = 'PD-T-1'; "
                       "UPDATE D_PurchHeader SET DirectPay = 1, PayMethod_Id = 'В БРОЙ' WHERE Id = 'PD-T-1'"));
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QString invoice = invoiceId();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, ' ') "
                             "FROM (SELECT * FROM G_LEntry WHERE Document_Id LIKE '%1%' ORDER BY Id)")
                  .arg(invoice)),
        QStringLiteral("304:1185.12/0 401:0/1185.12 401:1185.12/0 501:0/1185.12"));
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT VATBase || '/' || VATAmount FROM G_VATEntry WHERE Document_Id = '%1'").arg(invoice)),
        QStringLiteral("1185.12/0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM dv_ContragentEntry WHERE Contragent_Id = '2' AND Document_Id "
                                   "LIKE '%1%' AND Remaining <> 0")
                        .arg(invoice)),
              QStringLiteral("0"));
    EXPECT_EQ(juneLedger(), QStringList{QStringLiteral("0000004711 0.00/0.00/1185.12 BG103558125")});
    ASSERT_EQ(annul(invoice).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The cash payment of an invoice annulled on its own first is not reversed a second time with its invoice: cash and
// the payable come back to what they were, each reversed once.
TEST_F(PurchPostingTest, ACashPaymentAnnulledOnItsOwnIsNotReversedAgainWithItsInvoice)
{
    db.ExecScript(
        QStringLiteral("UPDATE D_PurchHeader SET DirectPay = 1, PayMethod_Id = 'В БРОЙ' WHERE Id = 'PD-T-1'"));
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QString invoice = invoiceId(), payment = invoice + QStringLiteral("-P1");
    QString why;
    call(QStringLiteral("srv_AnnulJournal"),
         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
          Variant(QStringLiteral("S-1")), Variant(payment), Variant(QStringLiteral("върнато")),
          Variant(QStringLiteral("20240615"))},
         &why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    ASSERT_EQ(annul(invoice).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT AnnulDescr || ':' || AnnulDate FROM G_LJnlLine_Archive WHERE Id = '%1'")
                        .arg(payment)),
              QStringLiteral("върнато:20240615"));
}

// An invoice in EUR: the vendor's payable keeps its currency and its amount in it (the document's total with VAT), so
// that what stays open of it is revalued.
TEST_F(PurchPostingTest, AForeignCurrencyInvoicesPayableKeepsItsCurrencyAmount)
{
    db.ExecScript(QStringLiteral("UPDATE D_PurchHeader SET Currency_Id = 'EUR', CurrencyFactor = 1.95583 WHERE Id = "
                                 "'PD-T-1'; UPDATE D_PurchaseLine SET Currency_Id = 'EUR' WHERE Master_Id = 'PD-T-1'"));
    TLedgerCheck ledger(db);
    ASSERT_EQ(post().value(0).ToInt(), 1);
    EXPECT_EQ(ledger.Faults(), QStringList());
    const QString invoice = invoiceId();
    // The document as the posting's recalculation left it in the posted invoice: its total with VAT in EUR.
    const QString entry = value(QStringLiteral("SELECT Currency_Id || ' ' || printf('%.2f', Amount_ACY) || ' ' || "
                                               "printf('%.2f', Amount) FROM G_ContragentEntry WHERE Document_Id = '%1'")
                                    .arg(invoice));
    const QStringList parts = entry.split(u' ');
    ASSERT_EQ(parts.size(), 3) << entry.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("EUR"));
    // The local amount is the currency amount at the document's rate, to the cents the line rounding gives.
    EXPECT_LT(parts[1].toDouble(), 0);
    EXPECT_NEAR(parts[1].toDouble() * 1.95583, parts[2].toDouble(), 0.05) << entry.toStdString();
}

struct TRefusal {
    const char *change;   // what is done to the document (or the books) first
    const char *user;
    const char *says;   // a part of the refusal
};

const TRefusal kRefusals[] = {
    {"UPDATE D_PurchHeader SET DocumentDate = '20231215' WHERE Id = 'PD-T-1'", "SYSADMIN", "приключен"},
    {"UPDATE D_PurchHeader SET DocumentType = 1 WHERE Id = 'PD-T-1'", "SYSADMIN", "не е фактура"},
    {"UPDATE D_PurchHeader SET CheckStatus = 1 WHERE Id = 'PD-T-1'", "SYSADMIN", "проверка в склада"},
    {"UPDATE D_PurchHeader SET Contragent_Id = NULL WHERE Id = 'PD-T-1'", "SYSADMIN", "няма доставчик"},
    {"UPDATE D_PurchaseLine SET Quantity = -100 WHERE Id = 'PL-T-1'", "SYSADMIN", "отрицателно"},
    {"UPDATE D_PurchaseLine SET VATLedger = 3 WHERE Id = 'PL-T-2'", "SYSADMIN", "различни колони"},
    {"UPDATE D_PurchaseLine SET Type = 2, Code = NULL WHERE Id = 'PL-T-2'", "SYSADMIN", "без код"},
    {"DELETE FROM D_PurchaseLine WHERE Master_Id = 'PD-T-1'", "SYSADMIN", "няма редове"},
    {"DELETE FROM D_PurchHeader WHERE Id = 'PD-T-1'", "SYSADMIN", "няма документ за покупка"},
    {"SELECT 1", "NOBODY", "няма права за приключване"},
};

TEST_F(PurchPostingTest, RefusalsWriteNothing)
{
    for (const TRefusal &c : kRefusals) {
        SCOPED_TRACE(c.change);
        SetUp();
        db.ExecScript(QString::fromUtf8(c.change));
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        const qint64 invoices = value(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader")).toLongLong();
        QString why;
        db.BeginTransaction();   // the server's unit of work: a refusal rolls it back
        const bool posted = !post(QString::fromUtf8(c.user), &why).isEmpty();
        if (posted)
            db.Commit();
        else
            db.Rollback();
        EXPECT_FALSE(posted);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_EQ(ledger.Restored(before), QStringList());
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader")).toLongLong(), invoices);
    }
}

TEST_F(PurchPostingTest, TheDayAfterTheClosedPeriodPostsAndASecondPostingOfTheDocumentIsRefused)
{
    db.ExecScript(QStringLiteral("UPDATE D_PurchHeader SET DocumentDate = '20240101' WHERE Id = 'PD-T-1'"));
    ASSERT_EQ(post().value(0).ToInt(), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT '' || PostingDate FROM D_PurchInvoiceHeader WHERE DocumentNo = 'ДП00000901'")),
        QStringLiteral("20240101"));
    // The same document again (a second click, or a second client after the first one's unit of work).
    db.ExecScript(QString::fromUtf8(kDocument));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("SYSADMIN"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("осчетоводен вече"))) << why.toStdString();
}

// Called with the session's guard, the routine acts for the session's user only.
TEST_F(PurchPostingTest, AnotherUsersNameIsRefused)
{
    Guard(QStringLiteral("1"));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("SYSADMIN"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("a session acts as its own user"))) << why.toStdString();
}

// The posting kit's steps on the purchase side: the goods come into the document's store as a purchase (kind 0) of
// the vendor; the payable goes to the vendor's posting group's account; a setup row without its account is refused
// naming it, with nothing written; an invoice paid at once gives its cash back on its annulment.
TEST_F(PurchPostingTest, TheGoodsComeIntoTheStoreAndTheAccountsComeFromTheSetups)
{
    db.ExecScript(QStringLiteral("UPDATE D_PurchHeader SET BusinessGroup_Id = '2' WHERE Id = 'PD-T-1'; "
                                 "UPDATE G_ContragentPostingGroup SET PayablesAccount = '401.1' WHERE Comp_Id = '1' "
                                 "AND Id = (SELECT PostingGroup FROM N_Contragent WHERE Comp_Id = '1' AND Id = '2')"));
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QString invoice = invoiceId();
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || BusinessGroup_Id || ':' || "
                             "EntryType || ':' || Contragent_Id, ' ') FROM (SELECT * FROM G_LItemEntry WHERE "
                             "Document_Id = '%1' ORDER BY Id)")
                  .arg(invoice)),
        QStringLiteral("A-1001:100:2:0:2 A-2001:6:2:0:2"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || CreditAmount, ' ') "
                             "FROM (SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                  .arg(invoice)),
        QStringLiteral("304:987.6:0 4531:197.52:0 401.1:0:1185.12"));
}

TEST_F(PurchPostingTest, ASetupRowWithoutItsAccountIsRefusedNamingItAndACashInvoiceGivesItsCashBack)
{
    db.ExecScript(QStringLiteral("UPDATE G_LPostingSetup SET Purch_Account = NULL WHERE Comp_Id = '1' AND "
                                 "Gen_Bus_PostingGroup = 'ВЪТР' AND Gen_Prod_PostingGroup = 'СТОКИ'"));
    const QString before = value(QStringLiteral("SELECT (SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) "
                                                "FROM G_LItemEntry) || '/' || (SELECT count(*) FROM D_PurchHeader)"));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("SYSADMIN"), &why).isEmpty());
    EXPECT_TRUE(
        why.contains(QStringLiteral("Общата настройка за осчетоводяване ВЪТР / СТОКИ няма сметка Purch_Account: "
                                    "документ ДП00000901 не е осчетоводен.")))
        << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) FROM "
                                   "G_LItemEntry) || '/' || (SELECT count(*) FROM D_PurchHeader)")),
              before);
    db.ExecScript(
        QStringLiteral("UPDATE G_LPostingSetup SET Purch_Account = '304' WHERE Comp_Id = '1' AND "
                       "Gen_Bus_PostingGroup = 'ВЪТР' AND Gen_Prod_PostingGroup = 'СТОКИ'; "
                       "UPDATE D_PurchHeader SET DirectPay = 1, PayMethod_Id = 'В БРОЙ' WHERE Id = 'PD-T-1'"));
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QList<Variant> r = annul(invoiceId());
    ASSERT_EQ(r.value(0).ToInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(1).ToDouble(), 1185.12);
}

// The goods of a purchase sold meanwhile: its annulment would take the store below 0 and is refused naming the item
// and the store, with nothing written.
TEST_F(PurchPostingTest, AnAnnulmentThatWouldTakeTheStoreBelowZeroIsRefused)
{
    ASSERT_EQ(post().value(0).ToInt(), 1);
    const QString invoice = invoiceId();
    db.ExecScript(
        QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, "
                       "BusinessGroup_Id, EntryType) SELECT '1', 'SOLD', '20240615', 'A-1001', "
                       "-total(Quantity), '1', 1 FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-1001'"));
    const QString before = value(QStringLiteral("SELECT (SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) "
                                                "FROM G_LItemEntry) || '/' || (SELECT Annul FROM D_PurchInvoiceHeader "
                                                "WHERE Id = '%1')")
                                     .arg(invoice));
    QString why;
    EXPECT_TRUE(annul(invoice, QStringLiteral("SYSADMIN"), QStringLiteral("20240620"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("Недостатъчна наличност на артикул A-1001: налични 0.000, за връщане "
                                            "100.000 от склад 1")))
        << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) FROM "
                                   "G_LItemEntry) || '/' || (SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1')")
                        .arg(invoice)),
              before);
}

// The card's further data goes with the invoice into the posted one: the absolute, customs and shipment numbers, the
// user and sales person answerable for it, the counter-party posting group, the bank account, the VAT ledger, the
// kind of supply under art. 163a and the foreign-trade data.
TEST_F(PurchPostingTest, TheCardsFurtherDataGoesIntoThePostedInvoice)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_PurchHeader SET AbsoluteNo = '0000000077', CustomsDeclarationNo = '24BG001', VendorShipmentNo = "
        "'ЕКС-15', User_Id = 'MARIA', SalesPerson_Id = 'IVAN', CntrPostingGroup_Id = 'ДОСТ', BankAccount_Id = "
        "'BG11', VATLedger = 2, PurchType163a = 1, ThirdSideOfDeal = 1, DealKind = '11', StatProcedure = '1', "
        "TermsOfDelivery = 'EXW', TransportType = '3', TransportCountry = 'DE' WHERE Id = 'PD-T-1'"));
    QString why;
    ASSERT_EQ(post(QStringLiteral("SYSADMIN"), &why).value(0).ToInt(), 1) << why.toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT AbsoluteNo || '|' || CustomsDeclarationNo || '|' || VendorShipmentNo || '|' || "
                             "User_Id || '|' || SalesPerson_Id || '|' || CntrPostingGroup_Id || '|' || "
                             "BankAccount_Id || '|' || VATLedger || '|' || PurchType163a || '|' || "
                             "ThirdSideOfDeal || '|' || DealKind || '|' || StatProcedure || '|' || "
                             "TermsOfDelivery || '|' || TransportType || '|' || TransportCountry FROM "
                             "D_PurchInvoiceHeader WHERE DocumentNo = 'ДП00000901'")),
        QStringLiteral("0000000077|24BG001|ЕКС-15|MARIA|IVAN|ДОСТ|BG11|2|1|1|11|1|EXW|3|DE"));
    // A document with no answerable user of its own keeps the one who wrote it.
    db.ExecScript(QString::fromUtf8(kDocument)
                      .replace(QStringLiteral("ДП00000901"), QStringLiteral("ДП00000902"))
                      .replace(QStringLiteral("-T-"), QStringLiteral("-U-")));
    ASSERT_EQ(call(QStringLiteral("srv_PostPurchase"),
                   {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
                    Variant(QStringLiteral("S-1")), Variant(QStringLiteral("PD-U-1"))},
                   &why)
                  .value(0)
                  .ToInt(),
              1)
        << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT User_Id || '|' || VATLedger FROM D_PurchInvoiceHeader WHERE DocumentNo = "
                                   "'ДП00000902'")),
              QStringLiteral("DEMO|1"));
}

// The demo's cash invoice went through a warehouse check whose scans the open log numbers 1 and 2, numbers the posted
// log already holds for an earlier check: it posts, and its scans follow it into the posted log; so does a second
// checked document after it.
TEST_F(PurchPostingTest, TheDemosCheckedInvoicePostsWithItsScans)
{
    const QString posted = QStringLiteral("SELECT count(*) FROM D_PostDocumentForCheckLog");
    const qint64 before = value(posted).toLongLong();
    ASSERT_GT(before, 0);
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM D_DocumentForCheckLog WHERE DocumentForCheck_Id = "
                                   "'DFC-1-0001'")),
              QStringLiteral("2"));
    TLedgerCheck ledger(db);
    QString why;
    const QList<Variant> r =
        call(QStringLiteral("srv_PostPurchase"),
             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
              Variant(QStringLiteral("S-1")), Variant(QStringLiteral("PD-1-0003"))},
             &why);
    ASSERT_EQ(r.value(0).ToInt(), 1) << why.toStdString();
    EXPECT_EQ(value(posted).toLongLong(), before + 2);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Code, ',') FROM (SELECT Code FROM D_PostDocumentForCheckLog "
                                   "WHERE DocumentForCheck_Id = 'DFC-1-0001' ORDER BY Id)")),
              QStringLiteral("A-1002,A-2001"));
    // A second document whose finished check holds scans numbered as those the posted log now holds.
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, DocumentDate, "
        "Contragent_Id, CheckType, isClosed, C_User_Id, C_DateTime) VALUES ('DFC-T-1', '1', 3, 'PD-T-1', "
        "'ДП00000901', '20240612', '2', 0, 1, 'MARIA', '20240612 10:00:00');"));
    const qint64 top = value(QStringLiteral("SELECT max(Id) + 1 FROM (SELECT Id FROM D_PostDocumentForCheckLog UNION "
                                            "ALL SELECT Id FROM D_DocumentForCheckLog)"))
                           .toLongLong();
    db.Query(QStringLiteral("INSERT INTO D_PostDocumentForCheckLog (Id, Comp_Id, DocumentForCheck_Id, Code, Quantity) "
                            "VALUES (?1, '1', 'PDFC-EARLIER', 'X', 1)"),
             {Variant(top)});
    db.Query(QStringLiteral("INSERT INTO D_DocumentForCheckLog (Id, Comp_Id, DocumentForCheck_Id, Code, Item_Id, "
                            "Quantity, User_Id, ScanDate) VALUES (?1, '1', 'DFC-T-1', 'A-1001', 'A-1001', 100, "
                            "'MARIA', '20240612 10:05:00')"),
             {Variant(top)});
    ASSERT_EQ(post(QStringLiteral("SYSADMIN"), &why).value(0).ToInt(), 1) << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PostDocumentForCheckLog WHERE DocumentForCheck_Id = "
                                   "'DFC-T-1'")),
              QStringLiteral("1"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The demo's documents being written are stored as the purchase rules compute them: the server's recalculation (the
// one every save and posting runs) changes none of their figures.
TEST_F(PurchPostingTest, TheDemoDocumentsAreStoredAsTheRulesComputeThem)
{
    const QString header = QStringLiteral(
        "SELECT printf('%.2f %.2f %.2f %.2f %.2f %.2f', TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, "
        "TotalVAT_LCY) FROM D_PurchHeader WHERE Id = '%1'");
    const QString lines = QStringLiteral(
        "SELECT group_concat(x, '; ') FROM (SELECT printf('%d: %.4f %.4f %.2f %.2f %.2f %.2f %.2f %.2f %.2f', Line_No, "
        "LineDiscountAmount, UnitCost_ACY, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, "
        "VATValue_LCY, TotalVAT_LCY) AS x FROM D_PurchaseLine WHERE Master_Id = '%1' ORDER BY Line_No)");
    for (const char *doc : {"PD-1-0001", "PD-1-0002", "PD-1-0003", "PD-2-0001"}) {
        SCOPED_TRACE(doc);
        const QString id = QString::fromLatin1(doc);
        const QString storedHeader = value(header.arg(id)), storedLines = value(lines.arg(id));
        QString why;
        call(QStringLiteral("srv_RecalcDocument_0"), {Variant(id.mid(3, 1)), Variant(id)}, &why);
        EXPECT_EQ(why, QString());
        EXPECT_EQ(value(header.arg(id)).toStdString(), storedHeader.toStdString());
        EXPECT_EQ(value(lines.arg(id)).toStdString(), storedLines.toStdString());
    }
}

// A line's VAT base corrected by hand on the posting-group invoice (10211) is the base the VAT is posted on: the
// server's recalculation before the posting keeps it while the line's value is unchanged, and the books take its VAT.
TEST_F(PurchPostingTest, AVATBaseCorrectedByHandIsTheBasePosted)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_PurchaseLine SET VATBaseAmount = 730.00, VATValue = 146.00, TotalVAT = 881.00, VATValue_LCY = "
        "146.00, "
        "TotalVAT_LCY = 881.00 WHERE Id = 'PL-T-1';"
        "UPDATE D_PurchHeader SET VatValue = 196.52, TotalVat = 1184.12, VATValue_LCY = 196.52, TotalVAT_LCY = 1184.12 "
        "WHERE Id = 'PD-T-1';"));
    QString why;
    ASSERT_EQ(post(QStringLiteral("SYSADMIN"), &why).value(0).ToInt(), 1) << why.toStdString();
    const QString invoice = invoiceId();
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f %.2f', VatValue, TotalVAT_LCY) FROM D_PurchInvoiceHeader "
                                   "WHERE Id = '%1'")
                        .arg(invoice))
                  .toStdString(),
              "196.52 1184.12");
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, ' ') "
                             "FROM (SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                  .arg(invoice))
            .toStdString(),
        "304:987.6/0 4531:196.52/0 401:0/1184.12");
    // The VAT entry's base is the one its VAT was taken on: 730.00 + 252.60.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f/%.2f', VATBase, VATAmount) FROM G_VATEntry WHERE Document_Id = "
                                   "'%1'")
                        .arg(invoice))
                  .toStdString(),
              "982.60/196.52");
    EXPECT_EQ(juneLedger(), QStringList{QStringLiteral("0000004711 982.60/196.52/0.00 BG103558125")});
    EXPECT_EQ(TLedgerCheck(db).Faults(), QStringList());
}

// The demo's invoice in EUR on the posting-group card (10211), its glue's VAT typed as 50.00 (the base 250.00 of
// 254.48): the VAT entry's local base is the lines' 390.40 EUR at the invoice's rate, the base that gives its VAT;
// annulled, the books are as they were.
TEST_F(PurchPostingTest, ATypedVATOfAForeignCurrencyInvoiceGivesTheVATEntryItsBase)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_PurchaseLine SET VATBaseAmount = 250.00, VATValue = 50.00, TotalVAT = 304.48 WHERE Id = "
        "'PL-1-0002-1';"));
    QString why;
    call(QStringLiteral("srv_RecalcDocument_0"), {Variant(QStringLiteral("1")), Variant(QStringLiteral("PD-1-0002"))},
         &why);
    ASSERT_EQ(why, QString());
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    const QList<Variant> r =
        call(QStringLiteral("srv_PostPurchase"),
             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("SYSADMIN")),
              Variant(QStringLiteral("S-1")), Variant(QStringLiteral("PD-1-0002"))},
             &why);
    ASSERT_EQ(r.value(0).ToInt(), 1) << why.toStdString();
    const QString invoice = VarToStr(r.value(1).Elements().value(0));
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f %.2f', VatValue, VATValue_LCY) FROM D_PurchInvoiceHeader WHERE "
                                   "Id = '%1'")
                        .arg(invoice))
                  .toStdString(),
              "78.08 152.71");
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f/%.2f', VATBase, VATAmount) FROM G_VATEntry WHERE Document_Id = "
                                   "'%1'")
                        .arg(invoice))
                  .toStdString(),
              "763.56/152.71");
    ASSERT_EQ(annul(invoice).value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The purchase VAT ledger lists a document under the vendor's own number, and a debit memo with the invoice it
// corrects: a document without them is refused, naming what is missing, with nothing written; one kept out of the
// ledger posts without the vendor's number. The demo's debit memos name their invoices and post.
TEST_F(PurchPostingTest, TheVendorsNumberAndTheDebitMemosInvoiceAreAskedForTheLedger)
{
    struct TCase {
        const char *doc, *company, *change;
        const char *says;       // a part of the refusal, empty when the document posts
        const char *ledger;     // the ledger's document of the posted one: kind and number, empty when none
        const char *corrects;   // the invoice a posted debit memo corrects
    };
    const TCase cases[] = {
        {"PD-T-1", "1", "UPDATE D_PurchHeader SET VendorInvoiceNo = NULL WHERE Id = 'PD-T-1'",
         "Документ ДП00000901 няма номер на документа на доставчика (\"Фактура на доставчика\")", "", ""},
        {"PD-T-1", "1", "UPDATE D_PurchHeader SET VendorInvoiceNo = '  ' WHERE Id = 'PD-T-1'",
         "няма номер на документа на доставчика", "", ""},
        {"PD-T-1", "1", "UPDATE D_PurchHeader SET VendorInvoiceNo = NULL, DoNotIncInVATLedger = 1 WHERE Id = 'PD-T-1'",
         "", "", ""},
        {"PD-1-0301", "1", "UPDATE D_PurchHeader SET VendorInvoiceNo = NULL WHERE Id = 'PD-1-0301'",
         "няма номер на документа на доставчика", "", ""},
        {"PD-1-0301", "1", "UPDATE D_PurchHeader SET ToInvoiceNo = NULL WHERE Id = 'PD-1-0301'",
         "Дебитно известие ДД00000001 не посочва фактурата, която коригира (\"Към фактура №\")", "", ""},
        {"PD-1-0301", "1", "SELECT 1", "", "02 0000002301", "0000002231"},
        {"PD-2-0301", "2", "SELECT 1", "", "02 0000000931", "0000000918"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.doc) + ": " + c.change);
        SetUp();
        db.ExecScript(QString::fromUtf8(c.change));
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        const QString invoices = QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader");
        const QString count = value(invoices);
        QString why;
        db.BeginTransaction();
        const QList<Variant> r = call(QStringLiteral("srv_PostPurchase"),
                                      {Variant(QString::fromLatin1(c.company)), Variant(QStringLiteral("1")),
                                       Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("S-1")),
                                       Variant(QString::fromLatin1(c.doc))},
                                      &why);
        if (r.isEmpty())
            db.Rollback();
        else
            db.Commit();
        if (*c.says) {
            EXPECT_TRUE(r.isEmpty());
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
            EXPECT_EQ(ledger.Restored(before), QStringList());
            EXPECT_EQ(value(invoices), count);
            continue;
        }
        ASSERT_EQ(r.value(0).ToInt(), 1) << why.toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());
        const QString posted = VarToStr(r.value(1).Elements().value(0));
        // In the ledger under the vendor's number, or not at all.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DocType || ' ' || DocumentNo) FROM G_VATDocument WHERE "
                                       "Document_Id = '%1'")
                            .arg(posted)),
                  QString::fromUtf8(c.ledger));
        EXPECT_EQ(
            value(
                QStringLiteral("SELECT ifnull(ToInvoiceNo, '') FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(posted)),
            QString::fromUtf8(c.corrects));
    }
}

}   // namespace PurchPostingTestUnit
