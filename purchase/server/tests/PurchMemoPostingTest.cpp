// The purchase memos and the offer's conversion on the demo database: a debit memo posted as an invoice is but
// listed as a debit memo, a credit memo turning its invoice round (applied to its payable when asked), the refusals
// of both that leave the books as they were, the rights of the screens that post each kind, and an offer converted to
// an invoice under its own Id. The ledger checker of the test kit after each posting.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace PurchMemoPostingTestUnit {

// A purchase invoice of Стройинвест Варна АД (vendor 2): 100 x A-1001 at 7.35 and 6 x A-2001 at 42.10, VAT 20 %:
// 987.60 net, 197.52 VAT, 1185.12 in all.
const char *const kInvoice =
    "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocSubType_Id, DocumentNo, DocumentDate, "
    "DueDate, Contragent_Id, VendorInvoiceNo, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
    "GenBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, CheckStatus, "
    "C_User_Id) VALUES ('PD-T-1', '1', 2, '1', '501', 'ДП00000901', '20240612', '20240712', '2', '0000004711', "
    "'БАНКА', 0, 0, 'BGN', 1, 'ВЪТР', 987.60, 197.52, 1185.12, 987.60, 197.52, 1185.12, 0, 'DEMO');"
    "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, Quantity, "
    "Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, VATLedger, TotalValue, "
    "VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, Currency_Id) "
    "VALUES ('PL-T-1', '1', 'PD-T-1', 1, 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 100, 100, 7.35, 7.35, "
    "7.35, 735.00, 20, 1, 735.00, 735.00, 147.00, 882.00, 735.00, 147.00, 882.00, 'СТОКИ', 'BGN'), "
    "('PL-T-2', '1', 'PD-T-1', 2, 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 6, 6, 42.10, 42.10, 42.10, 252.60, 20, "
    "1, 252.60, 252.60, 50.52, 303.12, 252.60, 50.52, 303.12, 'СТОКИ', 'BGN');";

// A document of the same vendor of one line: qty x A-1001 at 7.35 (its figures computed by the test), of a kind and
// number given, the vendor's number V-<id> (a debit memo on the vendor's invoice 0000004711).
QString oneLineDocument(const QString &id, int kind, const QString &number, double qty, const QString &applies = {})
{
    const double net = qty * 7.35, vat = qRound(net * 20) / 100.0;
    return QStringLiteral(
               "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, "
               "Contragent_Id, VendorInvoiceNo, VendorCreditMemoNo, AppliesToDoc_Id, ToInvoiceNo, PayMethod_Id, "
               "Currency_Id, GenBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, "
               "TotalVAT_LCY, C_User_Id) VALUES ('%1', '1', %2, '1', %3, '20240615', '2', 'V-%1', 'V-%1', %4, "
               "CASE WHEN %2 = 4 THEN '0000004711' END, 'БАНКА', 'BGN', 'ВЪТР', %5, %6, %7, %5, %6, %7, 'DEMO');"
               "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, "
               "Quantity, Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, "
               "VATLedger, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
               "GenProdPostGroup_Id, Currency_Id) VALUES ('%1-1', '1', '%1', 1, %2, 1, 'A-1001', 'Цимент', %8, %8, "
               "7.35, 7.35, 7.35, %5, 20, 1, %5, %5, %6, %7, %5, %6, %7, 'СТОКИ', 'BGN');")
        .arg(id)
        .arg(kind)
        .arg(number.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(number))
        .arg(applies.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(applies))
        .arg(QString::number(net, 'f', 2), QString::number(vat, 'f', 2), QString::number(net + vat, 'f', 2))
        .arg(qty);
}

class PurchMemoPostingTest : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.ExecScript(QString::fromUtf8(kInvoice));
    }
    QList<Variant> call(const QString &routine, const QList<Variant> &args, QString *why = nullptr)
    {
        try {
            return db.CallProcedure(routine, args).rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QList<Variant> session(const QString &user) const
    {
        return {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                Variant(QStringLiteral("S-1"))};
    }
    QList<Variant> post(const QString &doc, const QString &user = QStringLiteral("SYSADMIN"), QString *why = nullptr)
    {
        return call(QStringLiteral("srv_PostPurchase"), session(user) << Variant(doc), why);
    }
    QList<Variant> postMemo(const QString &doc, bool apply, const QString &user = QStringLiteral("SYSADMIN"),
                            QString *why = nullptr)
    {
        return call(QStringLiteral("srv_PostPurchCrMemo"),
                    session(user) << Variant(doc) << Variant::Null() << Variant(apply ? 1 : 0), why);
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    QString postedInvoice()
    {
        EXPECT_EQ(post(QStringLiteral("PD-T-1")).value(0).ToInt(), 1);
        return value(QStringLiteral("SELECT Id FROM D_PurchInvoiceHeader WHERE DocumentNo = 'ДП00000901'"));
    }
    QString entries(const QString &doc)
    {
        return value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || '/' || CreditAmount, "
                                    "' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = '%1' ORDER BY Id)")
                         .arg(doc));
    }
};

// The kinds the posting routines take, and the screens whose finish right each needs: the demo's sales group holds
// the invoices', the debit memos' and the credit memos' right; without the debit memo screens' right a debit memo is
// refused while an invoice still posts, and the other way round; a credit memo posts under the right of either of its
// two screen pairs (10180/10181, the posting-group variant 10080/10081), which give no right over debit memos.
TEST_F(PurchMemoPostingTest, EachKindPostsUnderTheRightOfItsOwnScreens)
{
    const QString invoice = postedInvoice();
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-D"), 4, QStringLiteral("ДД00000901"), 10));
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), 10, invoice));
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-2"), 2, QStringLiteral("ДП00000902"), 10));
    struct TCase {
        const char *forms;   // the screens whose finish right the sales group loses
        const char *doc;
        bool posts;
    };
    const TCase cases[] = {
        {"10070, 10071", "PD-T-D", false},
        {"10070, 10071", "PD-T-C", true},
        {"10070, 10071", "PD-T-2", true},
        {"10010, 10011, 10210, 10211", "PD-T-2", false},
        {"10010, 10011, 10210, 10211", "PD-T-D", true},
        {"10180, 10181", "PD-T-C", true},
        {"10080, 10081", "PD-T-C", true},
        {"10080, 10081, 10180, 10181", "PD-T-C", false},
        {"10080, 10081, 10180, 10181", "PD-T-D", true},
        {"700", "PD-T-2", true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.forms) + " " + c.doc);
        db.BeginTransaction();
        db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 0 WHERE Master_Id = 'SALES' AND "
                                     "Object_Id IN (%1)")
                          .arg(QString::fromUtf8(c.forms)));
        QString why;
        const QString doc = QString::fromUtf8(c.doc);
        const bool posted = doc == QLatin1String("PD-T-C")
            ? !postMemo(doc, false, QStringLiteral("DEMO"), &why).isEmpty()
            : !post(doc, QStringLiteral("DEMO"), &why).isEmpty();
        db.Rollback();
        EXPECT_EQ(posted, c.posts) << why.toStdString();
        if (!c.posts) EXPECT_TRUE(why.contains(QStringLiteral("няма права за приключване"))) << why.toStdString();
    }
}

TEST_F(PurchMemoPostingTest, ADebitMemoPostsAsAnInvoiceAndIsListedAsADebitMemo)
{
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-D"), 4, QStringLiteral("ДД00000901"), 10));
    TLedgerCheck ledger(db);
    const QList<Variant> r = post(QStringLiteral("PD-T-D"), QStringLiteral("DEMO"));
    ASSERT_EQ(r.value(0).ToInt(), 1);
    const QString memo = VarToStr(r.value(1).Elements().value(0));
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(entries(memo), QStringLiteral("304:73.5/0 4531:14.7/0 401:0/88.2"));
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentType FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(memo)),
              QStringLiteral("4"));
    EXPECT_EQ(value(QStringLiteral("SELECT Amount || ' ' || Gen_PostingType || ' ' || DocumentType FROM "
                                   "G_ContragentEntry WHERE Document_Id = '%1'")
                        .arg(memo)),
              QStringLiteral("-88.2 0 3"));
    EXPECT_EQ(value(QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = '%1'").arg(memo)),
              QStringLiteral("02"));
    // Annulled as a posted invoice is, by the posted invoices' annulment.
    const QList<Variant> a =
        call(QStringLiteral("srv_AnnulDocument"),
             session(QStringLiteral("SYSADMIN")) << Variant(memo) << Variant(0) << Variant(QStringLiteral("грешка"))
                                                 << Variant(QStringLiteral("20240620")) << Variant::Null());
    EXPECT_EQ(a.value(0).ToInt(), 0);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// An offer is not posted: it is converted first (the invoice keeps its Id), and a document converted is no offer.
TEST_F(PurchMemoPostingTest, AnOfferIsConvertedUnderItsIdAndPostedAsTheInvoice)
{
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-O"), 0, QStringLiteral("ОД00000901"), 4));
    QString why;
    EXPECT_TRUE(post(QStringLiteral("PD-T-O"), QStringLiteral("SYSADMIN"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("е оферта за покупка"))) << why.toStdString();
    const QString before = value(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'PUR' AND "
                                                "BusinessGroup_Id = ''"));
    auto convert = [&](int kind, QString *reason) {
        return call(QStringLiteral("srv_ConvertPurchOffer"),
                    session(QStringLiteral("DEMO"))
                        << Variant(kind) << Variant(QStringLiteral("PD-T-O")) << Variant(QString()),
                    reason);
    };
    EXPECT_TRUE(convert(3, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("не в 3"))) << why.toStdString();
    const QList<Variant> r = convert(2, &why);
    ASSERT_EQ(r.value(0).ToInt(), 0) << why.toStdString();
    const QString number = VarToStr(r.value(1));
    EXPECT_TRUE(number.startsWith(QStringLiteral("ДП"))) << number.toStdString() << " after " << before.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentType || ' ' || DocumentNo || ' ' || DocSubType_Id || ' ' || "
                                   "(SELECT group_concat(DocumentType) FROM D_PurchaseLine WHERE Master_Id = 'PD-T-O') "
                                   "FROM D_PurchHeader WHERE Id = 'PD-T-O'")),
              QStringLiteral("2 %1 501 2").arg(number));
    EXPECT_TRUE(convert(2, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("не е оферта"))) << why.toStdString();
    TLedgerCheck ledger(db);
    EXPECT_EQ(post(QStringLiteral("PD-T-O"), QStringLiteral("DEMO")).value(0).ToInt(), 1);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-T-O'")),
              number);
}

// A credit memo of 10 x A-1001 against the invoice: its entries are the invoice's turned round, applied to what the
// invoice's payable has left when asked, listed in the ledger as a credit memo.
TEST_F(PurchMemoPostingTest, ACreditMemoTurnsItsInvoiceRoundAndIsAppliedWhenAsked)
{
    const QString invoice = postedInvoice();
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "applied" : "not applied");
        db.BeginTransaction();
        db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), 10, invoice));
        TLedgerCheck ledger(db);
        const QList<Variant> r = postMemo(QStringLiteral("PD-T-C"), apply, QStringLiteral("DEMO"));
        ASSERT_EQ(r.value(0).ToInt(), 1);
        const QString memo = VarToStr(r.value(1).Elements().value(0));
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_EQ(entries(memo), QStringLiteral("401:88.2/0 304:0/73.5 4531:0/14.7"));
        EXPECT_EQ(value(QStringLiteral("SELECT Amount || ' ' || DocumentType FROM G_ContragentEntry WHERE Document_Id "
                                       "= '%1'")
                            .arg(memo)),
                  QStringLiteral("88.2 2"));
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Remaining, ' ') FROM dv_ContragentEntry WHERE Document_Id "
                                       "IN ('%1', '%2') ORDER BY Id")
                            .arg(invoice, memo)),
                  apply ? QStringLiteral("-1096.92 0.0") : QStringLiteral("-1185.12 88.2"));
        EXPECT_EQ(value(QStringLiteral("SELECT VATBase || '/' || VATAmount FROM G_VATEntry WHERE Document_Id = '%1'")
                            .arg(memo)),
                  QStringLiteral("-73.5/-14.7"));
        EXPECT_EQ(value(QStringLiteral("SELECT DocType || ' ' || DocumentNo FROM G_VATDocument WHERE Document_Id = "
                                       "'%1'")
                            .arg(memo)),
                  QStringLiteral("03 V-PD-T-C"));
        EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Document_Id = '%1'").arg(memo)),
                  QStringLiteral("-10"));
        EXPECT_EQ(value(QStringLiteral("SELECT Applied || ' ' || AppliesToDoc_Id FROM D_PurchCrMemoHeader WHERE Id = "
                                       "'%1'")
                            .arg(memo)),
                  QStringLiteral("%1 %2").arg(apply ? 1 : 0).arg(invoice));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-T-C'")), QStringLiteral("0"));
        db.Rollback();
    }
}

// An invoice a posted credit memo corrects is not annulled while the memo stands, applied or not: the memo's stock,
// vendor credit and VAT ledger document would correct an invoice that no longer exists. Refused, it is left as it
// was.
TEST_F(PurchMemoPostingTest, AnInvoiceIsNotAnnulledUnderItsStandingCreditMemo)
{
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "applied" : "not applied");
        SetUp();
        const QString invoice = postedInvoice();
        db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), 10, invoice));
        ASSERT_EQ(postMemo(QStringLiteral("PD-T-C"), apply, QStringLiteral("DEMO")).value(0).ToInt(), 1);
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        QString why;
        db.BeginTransaction();
        const bool annulled = !call(QStringLiteral("srv_AnnulDocument"),
                                    session(QStringLiteral("SYSADMIN"))
                                        << Variant(invoice) << Variant(0) << Variant(QStringLiteral("грешка"))
                                        << Variant(QStringLiteral("20240620")) << Variant(0),
                                    &why)
                                   .isEmpty();
        if (annulled)
            db.Commit();
        else
            db.Rollback();
        EXPECT_FALSE(annulled);
        EXPECT_TRUE(why.contains(QStringLiteral("кредитно известие КД00000901"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("не може да се анулира"))) << why.toStdString();
        EXPECT_EQ(ledger.Restored(before), QStringList());
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_EQ(value(QStringLiteral("SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice)),
                  QStringLiteral("0"));
    }
}

// Per item the credit memos of an invoice take back no more than its lines had (100 x A-1001), a memo's money within
// what the invoice has left: one memo of 101, or 50 after one of 60, is refused naming the item; 40 after 60 posts,
// and a memo annulled takes nothing back any more.
TEST_F(PurchMemoPostingTest, TheMemosOfAnInvoiceTakeBackNoMoreOfAnItemThanItHad)
{
    struct TCase {
        double earlier;         // a memo posted on the invoice first (0: none)
        bool earlierAnnulled;   // and marked annulled
        double qty;             // the memo posted then
        const char *says;       // its refusal, or nullptr: it posts
    };
    const TCase cases[] = {
        {0, false, 101, "връща 101 от артикул A-1001 (Цимент), а от фактура ДП00000901 са останали 100"},
        {60, false, 50, "връща 50 от артикул A-1001 (Цимент), а от фактура ДП00000901 са останали 40"},
        {60, false, 40, nullptr},
        {60, true, 50, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(c.earlier).arg(c.qty).toStdString());
        SetUp();
        const QString invoice = postedInvoice();
        if (c.earlier > 0) {
            db.ExecScript(
                oneLineDocument(QStringLiteral("PD-T-E"), 3, QStringLiteral("КД00000900"), c.earlier, invoice));
            ASSERT_EQ(postMemo(QStringLiteral("PD-T-E"), false).value(0).ToInt(), 1);
            if (c.earlierAnnulled) db.Query(QStringLiteral("UPDATE D_PurchCrMemoHeader SET Annul = 1"));
        }
        db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), c.qty, invoice));
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        QString why;
        db.BeginTransaction();
        const bool posted = !postMemo(QStringLiteral("PD-T-C"), false, QStringLiteral("DEMO"), &why).isEmpty();
        if (posted)
            db.Commit();
        else
            db.Rollback();
        EXPECT_EQ(posted, c.says == nullptr) << why.toStdString();
        if (c.says) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
            EXPECT_EQ(ledger.Restored(before), QStringList());
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-T-C'")),
                      QStringLiteral("1"));
        } else {
            EXPECT_EQ(ledger.Faults(), QStringList());
        }
    }
}

struct TMemoRefusal {
    const char *change;   // done after the invoice's posting and the memo's writing (%1 the posted invoice)
    double qty;           // the memo's quantity of A-1001
    bool apply;
    const char *user;
    const char *says;
};

const TMemoRefusal kMemoRefusals[] = {
    {"SELECT 1", 200, true, "SYSADMIN", "е за повече, отколкото е останало"},
    {"UPDATE D_PurchInvoiceHeader SET Annul = 1 WHERE Id = '%1'", 10, true, "SYSADMIN", "е анулирана"},
    {"UPDATE D_PurchHeader SET Contragent_Id = '5' WHERE Id = 'PD-T-C'", 10, true, "SYSADMIN",
     "доставчикът няма осчетоводена"},
    {"UPDATE D_PurchHeader SET AppliesToDoc_Id = NULL WHERE Id = 'PD-T-C'", 10, true, "SYSADMIN",
     "няма към какво да се приложи"},
    {"UPDATE D_PurchHeader SET DocumentType = 2 WHERE Id = 'PD-T-C'", 10, true, "SYSADMIN", "не е кредитно известие"},
    {"UPDATE D_PurchHeader SET CheckStatus = 1 WHERE Id = 'PD-T-C'", 10, true, "SYSADMIN", "проверка"},
    {"UPDATE D_PurchaseLine SET Quantity = -10 WHERE Master_Id = 'PD-T-C'", 10, true, "SYSADMIN", "отрицателно"},
    {"UPDATE D_PurchHeader SET DocumentDate = '20231215' WHERE Id = 'PD-T-C'", 10, true, "SYSADMIN", "приключен"},
    {"SELECT 1", 10, true, "NOBODY", "няма права за приключване"},
    // A second memo of what the first left: 1185.12 - 1102.50 leaves less than this one.
    {"INSERT INTO D_PurchCrMemoHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, Contragent_Id, "
     "AppliesToDoc_Id, TotalVAT_LCY) VALUES ('CM-X', '1', 'КД0000X', '20240614', '20240614', '2', '%1', 1102.50)",
     10, true, "SYSADMIN", "е за повече"},
};

TEST_F(PurchMemoPostingTest, CreditMemoRefusalsWriteNothing)
{
    for (const TMemoRefusal &c : kMemoRefusals) {
        SCOPED_TRACE(c.change);
        SetUp();
        const QString invoice = postedInvoice();
        db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), c.qty, invoice));
        db.ExecScript(QString::fromUtf8(c.change).arg(invoice));
        TLedgerCheck ledger(db);
        const auto before = ledger.Balances();
        const QString memos = value(QStringLiteral("SELECT count(*) FROM D_PurchCrMemoHeader"));
        QString why;
        db.BeginTransaction();
        const bool posted = !postMemo(QStringLiteral("PD-T-C"), c.apply, QString::fromUtf8(c.user), &why).isEmpty();
        if (posted)
            db.Commit();
        else
            db.Rollback();
        EXPECT_FALSE(posted);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_EQ(ledger.Restored(before), QStringList());
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchCrMemoHeader")), memos);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-T-C'")), QStringLiteral("1"));
    }
}

// A posted credit memo annulled (the annulment of documents, kind 2): its entries are reversed, the books are as
// before it, its credit no longer settles the invoice, and what it took back is the invoice's again: a memo of all
// the invoice's goods posts after it, and once that is annulled too the invoice itself may be annulled. The annul
// right of the posted purchase documents is needed; a memo is annulled once.
TEST_F(PurchMemoPostingTest, AnAnnulledCreditMemoGivesItsInvoiceBackWhatItTook)
{
    const QString invoice = postedInvoice();
    const auto annul = [&](const QString &doc, const QString &user, QString *why) {
        db.BeginTransaction();
        const QList<Variant> r = call(QStringLiteral("srv_AnnulDocument"),
                                      session(user) << Variant(doc) << Variant(2) << Variant(QStringLiteral("грешка"))
                                                    << Variant(QStringLiteral("20240620")) << Variant(0),
                                      why);
        if (r.isEmpty())
            db.Rollback();
        else
            db.Commit();
        return r;
    };
    TLedgerCheck ledger(db);
    const auto before = ledger.Balances();
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-C"), 3, QStringLiteral("КД00000901"), 10, invoice));
    const QList<Variant> r = postMemo(QStringLiteral("PD-T-C"), true, QStringLiteral("DEMO"));
    ASSERT_EQ(r.value(0).ToInt(), 1);
    const QString memo = VarToStr(r.value(1).Elements().value(0));
    // A memo of all the invoice's cement is over what it has left while the first stands.
    db.ExecScript(oneLineDocument(QStringLiteral("PD-T-A"), 3, QStringLiteral("КД00000902"), 100, invoice));
    QString why;
    EXPECT_TRUE(postMemo(QStringLiteral("PD-T-A"), false, QStringLiteral("DEMO"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("а от фактура ДП00000901 са останали 90"))) << why.toStdString();

    why.clear();
    EXPECT_TRUE(annul(memo, QStringLiteral("DEMO"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("Кредитно известие КД00000901 не е анулирано"))) << why.toStdString();
    const QList<Variant> a = annul(memo, QStringLiteral("SYSADMIN"), &why);
    ASSERT_EQ(a.value(0).ToInt(), 0) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The books as after the invoice alone: stock, ledger, VAT and the vendor's balance.
    EXPECT_EQ(ledger.Restored(before), QStringList());
    EXPECT_EQ(value(QStringLiteral("SELECT Annul || ' ' || AnnulDate || ' ' || AnnulUser_Id FROM D_PurchCrMemoHeader "
                                   "WHERE Id = '%1'")
                        .arg(memo)),
              QStringLiteral("1 20240620 SYSADMIN"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Remaining, ' ') FROM dv_ContragentEntry WHERE Document_Id = "
                                   "'%1' AND Amount < 0")
                        .arg(invoice)),
              QStringLiteral("-1185.12"));
    why.clear();
    EXPECT_TRUE(annul(memo, QStringLiteral("SYSADMIN"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулирано вече"))) << why.toStdString();

    // What it took back is the invoice's again.
    const QList<Variant> all = postMemo(QStringLiteral("PD-T-A"), true, QStringLiteral("DEMO"), &why);
    ASSERT_EQ(all.value(0).ToInt(), 1) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    ASSERT_EQ(annul(VarToStr(all.value(1).Elements().value(0)), QStringLiteral("SYSADMIN"), &why).value(0).ToInt(), 0)
        << why.toStdString();
    db.BeginTransaction();
    const QList<Variant> gone =
        call(QStringLiteral("srv_AnnulDocument"),
             session(QStringLiteral("SYSADMIN")) << Variant(invoice) << Variant(0) << Variant(QStringLiteral("грешка"))
                                                 << Variant(QStringLiteral("20240620")) << Variant(0),
             &why);
    db.Commit();
    ASSERT_EQ(gone.value(0).ToInt(), 0) << why.toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace PurchMemoPostingTestUnit
