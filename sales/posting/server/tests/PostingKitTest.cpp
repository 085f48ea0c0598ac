// The posting kit (base/server/PostingKit.h) as the sale posting runs on it, on the demo database: the accounts come
// from the posting setups and a setup row without its account refuses naming it; a used-up series refuses; the item
// entries carry the store, the kind and the contragent, and a store's stock decides (C_CompanySetup.AllowNegativeQTY);
// the annulment reverses exactly what the posting wrote, DefParam deciding the journals' payments and JournalValueLCY
// giving the cash paid back.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostingKitTestUnit {

namespace {

const char *const kTouched[] = {
    "D_SaleHeader",      "D_SaleInvoiceHeader",     "G_LItemEntry",       "G_ValueEntry", "G_LEntry", "G_VATEntry",
    "G_ContragentEntry", "G_ContragentEntryDetail", "G_LJnlLine_Archive", "N_SeriesNo"};

}   // namespace

class PostingKit : public RoutineDbTest {
protected:
    void SetUp() override { open(); }
    void TearDown() override
    {
        if (ledger) EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    void open()
    {
        OpenWith(BuiltPackages());
        // DEMO posts the demo's cash sale here: the company's cashier (the cashier rule's tests are
        // SalePostingServer's, through the server).
        db.ExecScript(QStringLiteral("UPDATE N_Users SET is_Cashier = 1 WHERE Comp_Id = '1' AND Id = 'DEMO'"));
        db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' "
                                     "AND Object_Id IN (10120, 10121)"));
        ledger = std::make_unique<TLedgerCheck>(db);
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
    QString post(const char *doc)
    {
        return VarToStr(
            call("srv_PostSale", {Variant(QString::fromLatin1(doc)), Variant::Null()}).value(1).Elements().value(0));
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    QStringList counts()
    {
        QStringList out;
        for (const char *t : kTouched)
            out << text(QStringLiteral("SELECT count(*) || '/' || total(rowid) FROM %1").arg(QString::fromLatin1(t)));
        out << text(QStringLiteral("SELECT group_concat(Serie_Id || ':' || LastNo) FROM N_SeriesNo"));
        return out;
    }
    std::unique_ptr<TLedgerCheck> ledger;
    QString user = QStringLiteral("DEMO");
};

// The lines' posting groups pick the accounts: a service line of the home market (ВЪТР / УСЛУГИ) is revenue of 703,
// a line of goods (ВЪТР / СТОКИ) of 702, the VAT of 20 % the sales VAT account of ВЪТР / ДДС20, the receivable the
// account of the customer's posting group.
TEST_F(PostingKit, TheAccountsComeFromThePostingSetupsOfTheLinesGroups)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_SaleLine SET GenBusPostGroup_Id = 'ВЪТР', GenProdPostGroup_Id = 'СТОКИ', VATBusPostGroup_Id = "
        "'ВЪТР', VATProdPostGroup_Id = 'ДДС20' WHERE Id = 'SL-1-0003'; "
        "UPDATE D_SaleLine SET GenBusPostGroup_Id = 'ВЪТР', GenProdPostGroup_Id = 'УСЛУГИ', VATBusPostGroup_Id = "
        "'ВЪТР', VATProdPostGroup_Id = 'ДДС20' WHERE Id = 'SL-1-0004'; "
        "UPDATE G_VATPostingSetup SET SalesVATAccount = '4532.1' WHERE Comp_Id = '1' AND VATBus_PostingGroup = "
        "'ВЪТР' AND VATProd_PostingGroup = 'ДДС20'; "
        "UPDATE G_ContragentPostingGroup SET ReceivablesAccount = '411.2' WHERE Comp_Id = '1' AND Id = 'ВЪТР'"));
    const QString inv = post("SD-1-0002");
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || CreditAmount, ' ') "
                                  "FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                   {Variant(inv)}),
              QStringLiteral("411.2:173.66:0 702:0:113.24 703:0:31.48 4532.1:0:28.94"));
    // The cash payment of the posting books against the same receivable.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || CreditAmount, ' ') "
                                  "FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 || '-P1' ORDER BY Id)"),
                   {Variant(inv)}),
              QStringLiteral("501:173.66:0 411.2:0:173.66"));
}

// A setup row without the account, a customer's posting group without it and a used-up series: each refused naming
// what is missing and the document, nothing written.
TEST_F(PostingKit, AMissingAccountOrAUsedUpSeriesIsRefusedNamingItAndWritesNothing)
{
    const char *groups = "UPDATE D_SaleLine SET GenBusPostGroup_Id = 'ВЪТР', GenProdPostGroup_Id = 'СТОКИ', "
                         "VATBusPostGroup_Id = 'ВЪТР', VATProdPostGroup_Id = 'ДДС20' WHERE Master_Id = 'SD-1-0002'; ";
    struct TCase {
        QString setup;
        const char *why;
    } cases[] = {
        {QString::fromUtf8(groups) +
             "UPDATE G_LPostingSetup SET SalesAccount = NULL WHERE Comp_Id = '1' AND Gen_Bus_PostingGroup = 'ВЪТР' "
             "AND Gen_Prod_PostingGroup = 'СТОКИ'",
         "Общата настройка за осчетоводяване ВЪТР / СТОКИ няма сметка SalesAccount: документ ПД00000002 не е "
         "осчетоводен."},
        {QString::fromUtf8(groups) +
             "UPDATE G_VATPostingSetup SET SalesVATAccount = '' WHERE Comp_Id = '1' AND VATBus_PostingGroup = 'ВЪТР' "
             "AND VATProd_PostingGroup = 'ДДС20'",
         "ДДС настройката за осчетоводяване ВЪТР / ДДС20 няма сметка SalesVATAccount: документ ПД00000002 не е "
         "осчетоводен."},
        {QStringLiteral("UPDATE G_ContragentPostingGroup SET ReceivablesAccount = NULL WHERE Comp_Id = '1' AND "
                        "Id = 'ВЪТР'"),
         "Счетоводната група на контрагенти ВЪТР няма сметка ReceivablesAccount: документ ПД00000002 не е "
         "осчетоводен."},
        // The series SINV numbers with 10 digits: after 9999999999 none is left.
        {QStringLiteral("UPDATE N_SeriesNo SET LastNo = 9999999999 WHERE Serie_Id = 'SINV'"),
         "Серията SINV няма свободен номер: документ ПД00000002 не е осчетоводен."},
    };
    for (const TCase &c : cases) {
        db.Close();
        open();
        db.ExecScript(c.setup);
        const QStringList before = counts();
        const QString why = refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.setup.toStdString() << " -> " << why.toStdString();
        EXPECT_EQ(counts(), before) << c.setup.toStdString();
    }
}

// A document of a sub-document with a posted series of its own is numbered from that series, the others from the
// company's posting setup's.
TEST_F(PostingKit, TheSubDocumentsPostedSeriesNumbersItsDocuments)
{
    db.ExecScript(
        QStringLiteral("INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES "
                       "('SINVX', '1', 'Фактури на обекта', 'X', 6, 1, 1); "
                       "INSERT INTO N_SubDocument (Id, Comp_Id, Description, SaleOrPurchase, Post_Series_Id) VALUES "
                       "('ФКТ-Х', '1', 'Фактура на обекта', 0, 'SINVX'); "
                       "UPDATE D_SaleHeader SET DocSubType_Id = 'ФКТ-Х' WHERE Id = 'SD-1-0002'"));
    const QString own = post("SD-1-0002");
    const QString other = post("SD-1-0003");
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(DocumentNo || ':' || Series_Id, ' ') FROM (SELECT * FROM "
                                  "D_SaleInvoiceHeader WHERE Id IN (?1, ?2) ORDER BY Id = ?1 DESC)"),
                   {Variant(own), Variant(other)}),
              QStringLiteral("X00001:SINVX 2000000042:SINV"));
}

// The last number of a series is taken once; a number another object of the company holds already is passed over.
TEST_F(PostingKit, TheLastNumberOfASeriesIsTakenOnceAndTheNextPostingIsRefused)
{
    db.ExecScript(QStringLiteral("UPDATE N_SeriesNo SET LastNo = 9999999997 WHERE Serie_Id = 'SINV'; "
                                 "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate) "
                                 "VALUES ('OLD', '1', '9999999998', '20240101', '20240101')"));
    const QString inv = post("SD-1-0002");
    EXPECT_EQ(text(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}),
              QStringLiteral("9999999999"));
    const QStringList before = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0003")), Variant::Null()})
                    .contains(QStringLiteral("Серията SINV няма свободен номер")));
    EXPECT_EQ(counts(), before);
}

// Every item entry of the posting has the document's store, the kind "sale" (1) and the customer; its value entry
// the store and the kind; the annulment's entries come back in the same store, of the same kind and contragent.
TEST_F(PostingKit, ItemEntriesCarryTheStoreTheKindAndTheContragentAndTheAnnulmentReversesThem)
{
    const QString inv = post("SD-1-0002");
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || BusinessGroup_Id || ':' || "
                                  "EntryType || ':' || Contragent_Id, ' ') FROM (SELECT * FROM G_LItemEntry WHERE "
                                  "Document_Id = ?1 ORDER BY Id)"),
                   {Variant(inv)}),
              QStringLiteral("A-1003:-8:1:1:3 A-4001:-12:1:1:3"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(BusinessGroup_Id || ':' || EntryType, ' ') FROM (SELECT * FROM "
                                  "G_ValueEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                   {Variant(inv)}),
              QStringLiteral("1:1 1:1"));
    call("srv_AnnulDocument",
         {Variant(inv), Variant(1), Variant(QStringLiteral("Грешка")), Variant(QStringLiteral("20240610")),
          Variant::Null()});
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || BusinessGroup_Id || ':' || "
                                  "EntryType || ':' || Contragent_Id, ' ') FROM (SELECT * FROM G_LItemEntry WHERE "
                                  "Document_Id = ?1 AND Reversal = 1 ORDER BY Id)"),
                   {Variant(inv)}),
              QStringLiteral("A-1003:8:1:1:3 A-4001:12:1:1:3"));
    EXPECT_EQ(text(QStringLiteral("SELECT total(Quantity) FROM G_LItemEntry WHERE Document_Id = ?1 AND "
                                  "BusinessGroup_Id = '1'"),
                   {Variant(inv)}),
              QStringLiteral("0"));
}

// A store's stock decides: the stock of A-1003 lies in store 2, so the sale from store 1 is refused naming the item
// and the store, with nothing written; once the company allows negative stock (its one setting) it posts.
TEST_F(PostingKit, AStoreGoingBelowZeroIsRefusedNamingTheItemAndTheStoreUnlessTheCompanyAllowsIt)
{
    db.ExecScript(QStringLiteral("UPDATE G_LItemEntry SET BusinessGroup_Id = '2' WHERE Comp_Id = '1' AND "
                                 "Item_Id = 'A-1003'"));
    const QString store = text(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '1'"));
    const QStringList before = counts();
    const QString why = refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()});
    EXPECT_TRUE(why.contains(QStringLiteral("Недостатъчна наличност на артикул A-1003: налични 0.000, за продажба "
                                            "8.000 в склад 1 (%1). Документ ПД00000002 не е осчетоводен.")
                                 .arg(store)))
        << why.toStdString();
    EXPECT_EQ(counts(), before);
    db.ExecScript(QStringLiteral("UPDATE C_CompanySetup SET AllowNegativeQTY = 1 WHERE Id = '1'"));
    const QString inv = post("SD-1-0002");
    EXPECT_EQ(text(QStringLiteral("SELECT total(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = "
                                  "'A-1003' AND BusinessGroup_Id = '1'")),
              QStringLiteral("-8"));
    EXPECT_FALSE(inv.isEmpty());
}

// An entry without a store is read as the stock view reads it, under the empty store only: the stock of A-1003 left
// without a store is not store 1's, so the sale from store 1 is refused with 0 available, as the view shows store 1.
TEST_F(PostingKit, AnEntryWithoutAStoreCountsInNoStoreAsTheStockViewReadsIt)
{
    db.ExecScript(QStringLiteral("UPDATE G_LItemEntry SET BusinessGroup_Id = NULL WHERE Comp_Id = '1' AND "
                                 "Item_Id = 'A-1003'"));
    ledger = std::make_unique<TLedgerCheck>(db);   // the entry without a store is the setup's, not the posting's
    const QString view = QStringLiteral("SELECT ifnull((SELECT CAST(sQuantity AS INTEGER) FROM G_LItemEntry_0 WHERE "
                                        "SLevel = 3 AND fComp_Id = '1' AND fBusinessGroup_Id = ?1 AND fItem_Id = "
                                        "'A-1003'), 0)");
    EXPECT_EQ(text(view, {Variant(QStringLiteral("1"))}), QStringLiteral("0"));
    EXPECT_GE(text(view, {Variant(QString())}).toInt(), 8);
    const QStringList before = counts();
    const QString why = refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()});
    EXPECT_TRUE(why.contains(QStringLiteral("Недостатъчна наличност на артикул A-1003: налични 0.000, за продажба "
                                            "8.000 в склад 1")))
        << why.toStdString();
    EXPECT_EQ(counts(), before);
}

// The annulment of an invoice a journal's payment pays: refused without DefParam, with DefParam 1 the payment is
// annulled with it (by a user holding the annul right of the journal's posted lines) and every balance comes back; JournalValueLCY is the cash paid back (Null for an invoice paid by
// bank).
TEST_F(PostingKit, DefParamAnnulsTheJournalsPaymentsAndJournalValueIsTheCashPaidBack)
{
    const QMap<QString, qint64> before = ledger->Balances();
    const QString inv = post("SD-1-0003");
    db.Query(
        QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, "
                       "AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, "
                       "Amount, Amount_LCY, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo) VALUES "
                       "('JL-1', '1', '1', 'КАСА', 1, 3, 'В БРОЙ', 1, '5', '5', '20240606', 20, 20, ?1, 2, ?2)"),
        {Variant(inv),
         Variant(text(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)}))});
    user = QStringLiteral("SYSADMIN");
    const QList<Variant> paid = call("usp_PostPayJournal", {Variant(TVariantArray{Variant(QStringLiteral("JL-1"))})});
    ASSERT_EQ(paid.value(0).ToInt(), 1);
    const QString payment = VarToStr(paid.value(1).Elements().value(0).Elements().value(0));
    user = QStringLiteral("DEMO");
    const QList<Variant> args{Variant(inv), Variant(1), Variant(QStringLiteral("Грешка")),
                              Variant(QStringLiteral("20240610")), Variant(0)};
    EXPECT_TRUE(refusal("srv_AnnulDocument", args).contains(QStringLiteral("анулирайте първо плащането")));
    QList<Variant> both = args;
    both[4] = Variant(1);
    // The payment is annulled with the annul right of its journal's posted lines (960) only.
    const QStringList standing = counts();
    EXPECT_TRUE(refusal("srv_AnnulDocument", both).contains(QStringLiteral("за форма с код : 960")));
    EXPECT_EQ(counts(), standing);
    db.ExecScript(
        QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Master_Id = 'SALES' AND Object_Id = 960; "
                       "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, AnnulRight) "
                       "SELECT Comp_Id, 'SALES', 960, 1, 1 FROM N_UserRightsDetail WHERE Master_Id = 'SALES' "
                       "LIMIT 1"));
    const QList<Variant> a = call("srv_AnnulDocument", both);
    EXPECT_EQ(a.value(0).ToInt(), 0);
    EXPECT_DOUBLE_EQ(a.value(1).ToDouble(), 20.0);   // the journal's cash payment
    EXPECT_EQ(text(QStringLiteral("SELECT Annul || ':' || AnnulDescr || ':' || AnnulDate FROM G_LJnlLine_Archive "
                                  "WHERE Id = ?1"),
                   {Variant(payment)}),
              QStringLiteral("1:Грешка:20240610"));
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(before), QStringList());

    // An invoice paid by bank, without payments: nothing in cash to pay back.
    const QString bank = post("SD-1-0001");
    const QList<Variant> b = call("srv_AnnulDocument",
                                  {Variant(bank), Variant(1), Variant(QStringLiteral("Грешка")),
                                   Variant(QStringLiteral("20240610")), Variant::Null()});
    EXPECT_EQ(b.value(0).ToInt(), 0);
    EXPECT_TRUE(b.value(1).IsNull());
}

}   // namespace PostingKitTestUnit
