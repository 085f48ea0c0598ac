// The posting routines of sale documents on the demo database, called as the server's methods call them (one unit
// of work each): the posting of the demo document SD-1-0002 with its invoice, number and entries computed by hand
// from its rows, the refusals that leave every table as it was, a fault midway that leaves nothing, a second post,
// the annulment, the document chain's counts and the receipt data and confirmations.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostingTestUnit {

namespace {

// The tables a posting reads or writes.
const char *const kTouched[] = {
    "D_SaleHeader", "D_SaleLine", "D_SaleInvoiceHeader", "D_SaleInvoiceLine",  "G_LItemEntry", "G_ValueEntry",
    "G_LEntry",     "G_VATEntry", "G_ContragentEntry",   "G_LJnlLine_Archive", "S_PostingLog"};

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class Posting : public RoutineDbTest {
protected:
    void SetUp() override { open(); }
    // Whatever a test did, the books balance after it.
    void TearDown() override
    {
        if (ledger) EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    // The demo database, where the demo user's sales role may annul posted invoices too (the demo leaves that to
    // the administrator); the store's role (MARIA) may neither post nor annul.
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

    // The routine's answer row; an error fails the test.
    QList<Variant> call(const char *routine, const QList<Variant> &args)
    {
        QList<Variant> all{Variant(company), Variant(group), Variant(user), Variant(QStringLiteral("S-1"))};
        all += args;
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), all);
        EXPECT_EQ(r.rows.size(), 1) << routine;
        return r.rows.value(0);
    }
    // The routine's refusal; empty when it answered.
    QString refusal(const char *routine, const QList<Variant> &args)
    {
        try {
            call(routine, args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QList<Variant> post(const char *doc, const Variant &split = Variant::Null())
    {
        return call("srv_PostSale", {Variant(QString::fromLatin1(doc)), split});
    }
    Variant value(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return db.Query(sql, p).rows.value(0).value(0);
    }
    // The rows of every touched table and the numbering counters.
    QStringList counts()
    {
        QStringList out;
        for (const char *t : kTouched)
            out << QStringLiteral("%1=%2").arg(
                QString::fromLatin1(t),
                VarToStr(value(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t)))));
        out << VarToStr(value(QStringLiteral("SELECT group_concat(Serie_Id || ':' || LastNo) FROM N_SeriesNo")));
        return out;
    }
    std::unique_ptr<TLedgerCheck> ledger;
    QString company = QStringLiteral("1");
    QString group = QStringLiteral("1");   // the session's business group
    QString user = QStringLiteral("DEMO");
};

// SD-1-0002 (company 1, contragent 3, paid in cash 'В БРОЙ'): 8 x 14.90 less 5 % = 113.24 at 20 %, cost 11.00;
// 12 x 2.80 less 6.31 % = 31.48 at 20 %, item cost 1.40. Net 144.72, VAT 144.72 x 20 % = 28.944 -> 28.94, total 173.66.
TEST_F(Posting, PostingTheDemoDocumentWritesTheInvoiceWithTheNextNumberAndItsEntries)
{
    const QList<Variant> a = post("SD-1-0002");
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].ToInt(), 1);
    ASSERT_TRUE(a[1].IsArray());
    const QStringList created = texts(a[1]);
    // [invoice id, shipment id (none: the invoice's item entries take the goods out), number, payment ids].
    ASSERT_EQ(created.size(), 4);
    const QString inv = created[0];
    EXPECT_EQ(created[1], QString());
    EXPECT_EQ(created[2], QStringLiteral("2000000042"));   // the series stood at 2000000041
    EXPECT_EQ(created[3], inv + QStringLiteral("-P1"));    // one payment document for the cash row

    const SqlResult h = db.Query(QStringLiteral("SELECT DocumentNo, SourceDoc_Id, '' || PostingDate, Contragent_Id, "
                                                "TotalValue_LCY, TotalVAT_LCY, Annulled, Series_Id, C_User_Id "
                                                "FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                                 {Variant(inv)});
    ASSERT_EQ(h.rows.size(), 1);
    QStringList head;
    for (const Variant &v : h.rows[0]) head << VarToStr(v);
    EXPECT_EQ(head, QStringList({"2000000042", "SD-1-0002", "20240604", "3", "144.72", "173.66", "0", "SINV", "DEMO"}));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(Code || ':' || Quantity || ':' || TotalValue_LCY "
                                            "|| ':' || Measure_Id, ' ') FROM (SELECT * FROM D_SaleInvoiceLine "
                                            "WHERE Master_Id = ?1 ORDER BY Line_No)"),
                             {Variant(inv)})),
              QStringLiteral("A-1003:8:113.24:бр. A-4001:12:31.48:чифт"));

    // Item and value entries: the stock goes out at the items' cost (8 x 11.00, 12 x 1.40).
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || AppliesToDoc_Id, "
                                      "' ') FROM (SELECT * FROM G_LItemEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                       {Variant(inv)})),
        QStringLiteral("A-1003:-8:%1 A-4001:-12:%1").arg(inv));
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || CostAmount || ':' || SalesAmount, "
                                      "' ') FROM (SELECT * FROM G_ValueEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                       {Variant(inv)})),
        QStringLiteral("A-1003:-88:113.24 A-4001:-16.8:31.48"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-1003'"))
                  .ToInt(),
              86 - 8);

    // The ledger: receivable = total with VAT, revenue = without, VAT the difference; the cash payment settles it.
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || "
                                            "CreditAmount, ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 "
                                            "ORDER BY Id)"),
                             {Variant(inv)})),
              QStringLiteral("411:173.66:0 702:0:144.72 4532:0:28.94"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || "
                                            "CreditAmount, ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = ?1 "
                                            "ORDER BY Id)"),
                             {Variant(created[3])})),
              QStringLiteral("501:173.66:0 411:0:173.66"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT VATBase || ':' || VATAmount || ':' || VATPercent FROM G_VATEntry "
                                            "WHERE Document_Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("144.72:28.94:20"));
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(Contragent_Id || ':' || Amount, ' ') FROM "
                                      "(SELECT * FROM dv_ContragentEntry WHERE Document_Id IN (?1, ?2) ORDER BY Id)"),
                       {Variant(inv), Variant(created[3])})),
        QStringLiteral("3:173.66 3:-173.66"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT DocumentNo || ':' || Amount || ':' || PaymentMethod_Id || ':' || "
                                            "AppliesToDoc_Id FROM G_LJnlLine_Archive WHERE Id = ?1"),
                             {Variant(created[3])})),
              QStringLiteral("2000000042/1:173.66:В БРОЙ:") + inv);

    // The document has left the documents being written.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'")).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0002'")).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SINV' AND BusinessGroup_Id = '1'"))
                  .ToInt64(),
              2000000042);
    // The server's posting log has it, with the session.
    EXPECT_EQ(
        VarToStr(value(
            QStringLiteral("SELECT Method || ':' || Doc_Id || ':' || User_Id || ':' || Session_Id || "
                           "':' || Params FROM S_PostingLog WHERE Method = 'PostSale' AND Doc_Id = 'SD-1-0002'"))),
        QStringLiteral("PostSale:SD-1-0002:DEMO:S-1:Invoice_Id=%1; DocumentNo=2000000042; Payments=%1-P1").arg(inv));
}

// Every refusal says why and leaves every table and the numbering counters as they were; the document stays.
TEST_F(Posting, ARefusedPostingChangesNothing)
{
    const Variant cashSplit = Variant(TVariantArray{
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(50.0), Variant(QStringLiteral("1"))}),
        Variant(TVariantArray{Variant(QStringLiteral("КАРТА")), Variant(QStringLiteral("19,59")), Variant(0)})});
    struct TCase {
        const char *setup;   // run before the posting
        const char *doc;
        Variant split;
        const char *why;
    } cases[] = {
        {"", "NO-SUCH", Variant::Null(), "няма документ за продажба \"NO-SUCH\""},
        {"", "SD-2-0001", Variant::Null(), "няма документ за продажба"},   // another company's
        {"DELETE FROM D_SaleLine WHERE Master_Id = 'SD-1-0003'", "SD-1-0003", Variant::Null(), "няма редове"},
        {"UPDATE D_SaleHeader SET DocumentDate = '20231231' WHERE Id = 'SD-1-0003'", "SD-1-0003", Variant::Null(),
         "Периодът до 31.12.2023 е приключен: документ ПД00000003 с дата 31.12.2023 не може да се осчетоводи или "
         "анулира."},
        // 42 in stock of A-2001
        {"UPDATE D_SaleLine SET Quantity = 43 WHERE Id = 'SL-1-0005'", "SD-1-0003", Variant::Null(),
         "Недостатъчна наличност на артикул A-2001: налични 42.000, за продажба 43.000"},
        // the stock of two lines of one item counts together: 40 + 1 + (2 of SD-1-0001 do not count: not posted)
        {"INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, UnitPrice_LCY, "
         "TotalValue_LCY) "
         "VALUES ('SL-X', '1', 'SD-1-0003', 2, 1, 'A-2001', 42, 0, 0)",
         "SD-1-0003", Variant::Null(), "налични 42.000, за продажба 43.000"},
        {"", "SD-1-0003", cashSplit, "Разпределението на плащането (69.59) не е равно на сумата на документа (69.60)"},
        {"", "SD-1-0003", Variant(QStringLiteral("x")), "не е списък от редове"},
        {"", "SD-1-0003",
         Variant(TVariantArray{Variant(TVariantArray{Variant(QStringLiteral("БАНКА")), Variant(QStringLiteral("x"))})}),
         "не е списък от редове"},
        {"UPDATE C_PostingSetup SET PostingSeries_Id = NULL WHERE Comp_Id = '1'", "SD-1-0003", Variant::Null(),
         "няма серия"},
        // Only a sale invoice (kind 2) posts: an offer or a credit memo is refused, naming its kind.
        {"UPDATE D_SaleHeader SET DocumentType = 0 WHERE Id = 'SD-1-0003'", "SD-1-0003", Variant::Null(),
         "Документ ПД00000003 е оферта, а не фактура за продажба"},
        {"UPDATE D_SaleHeader SET DocumentType = 3 WHERE Id = 'SD-1-0003'", "SD-1-0003", Variant::Null(),
         "Документ ПД00000003 е кредитно известие, а не фактура за продажба"},
        {"UPDATE D_SaleHeader SET DocumentType = 9 WHERE Id = 'SD-1-0003'", "SD-1-0003", Variant::Null(),
         "е документ от вид 9, а не фактура за продажба"},
    };
    for (const TCase &c : cases) {
        db.Close();
        open();
        if (*c.setup) db.ExecScript(QString::fromUtf8(c.setup));
        const QStringList before = counts();
        const QString why = refusal("srv_PostSale", {Variant(QString::fromLatin1(c.doc)), c.split});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.setup << " -> " << why.toStdString();
        EXPECT_EQ(counts(), before) << c.setup;
    }
}

// Company 2 allows negative stock; a split that adds up is taken row by row, cash rows getting payment documents.
TEST_F(Posting, ASplitPaymentAndANegativeStockWhereAllowedPost)
{
    company = QStringLiteral("2");
    db.ExecScript(QStringLiteral("UPDATE D_SaleLine SET Quantity = 100, TotalValue_LCY = 1490 WHERE Id = 'SL-2-0001'; "
                                 "UPDATE D_SaleHeader SET TotalValue_LCY = 1535, TotalVAT_LCY = 1842 "
                                 "WHERE Id = 'SD-2-0001'"));
    const Variant split = Variant(TVariantArray{
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(1000.0), Variant(1), Variant(0)}),
        Variant(TVariantArray{Variant(QStringLiteral("КАРТА")), Variant(800.0), Variant(0), Variant(1)}),
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(QStringLiteral("42.00")),
                              Variant(QStringLiteral("1")), Variant(0)})});
    const QStringList created = texts(post("SD-2-0001", split).value(1));
    ASSERT_EQ(created.size(), 4);
    EXPECT_EQ(created[2], QStringLiteral("3000000008"));
    EXPECT_EQ(created[3], created[0] + QStringLiteral("-P1;") + created[0] + QStringLiteral("-P2"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(Amount, ' ') FROM (SELECT Amount FROM "
                                            "G_LJnlLine_Archive WHERE AppliesToDoc_Id = ?1 ORDER BY Id)"),
                             {Variant(created[0])})),
              QStringLiteral("1000 42"));
    // 48 in stock, 100 sold.
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '2' AND Item_Id = 'P-0101'"))
                  .ToInt(),
              -52);
}

// A fault while the entries are written (here: the VAT entry is refused) undoes the invoice, the number and the
// entries written before it: the unit of work is all or nothing.
TEST_F(Posting, AFaultMidwayLeavesNothingPosted)
{
    const QStringList before = counts();
    db.ExecScript(QStringLiteral("CREATE TEMP TRIGGER fault BEFORE INSERT ON G_VATEntry "
                                 "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    EXPECT_TRUE(
        refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()}).contains("the disk is full"));
    EXPECT_EQ(counts(), before);
    db.ExecScript(QStringLiteral("DROP TRIGGER fault"));
    EXPECT_EQ(texts(post("SD-1-0002").value(1)).value(2), QStringLiteral("2000000042"));   // no number was lost
}

// A second posting of the same document is refused and changes nothing.
TEST_F(Posting, ADocumentPostsOnce)
{
    const QString inv = VarToStr(post("SD-1-0002").value(1).Elements().value(0));
    const QStringList after = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()})
                    .contains(QStringLiteral("осчетоводен вече: фактура 2000000042")));
    EXPECT_EQ(counts(), after);
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0002'")).ToInt(), 1);
    EXPECT_FALSE(inv.isEmpty());
}

// The annulment adds a reversing entry for every entry of the invoice and its payment: every sum comes back to 0 and
// the stock to what it was; a second annulment, and one of another company, are refused and change nothing.
TEST_F(Posting, AnAnnulmentReversesThePostingOnce)
{
    const QMap<QString, qint64> balances = ledger->Balances();
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(3);
    const QList<Variant> a = call("srv_AnnulDocument",
                                  {Variant(inv), Variant(2), Variant(QStringLiteral("Грешен клиент")),
                                   Variant(QStringLiteral("20240610")), Variant::Null()});
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].ToInt(), 0);
    EXPECT_DOUBLE_EQ(a[1].ToDouble(), 173.66);
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT Annulled || ':' || AnnulDescr || ':' || AnnulDate FROM "
                                            "D_SaleInvoiceHeader WHERE Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("1:Грешен клиент:20240610"));
    const QList<Variant> docs{Variant(inv), Variant(pay)};
    // Sums in cents (thousandths of the quantities), whole numbers.
    const char *const sums[] = {
        "SELECT count(*) || ':' || CAST(sum(round(Quantity * 1000)) AS INTEGER) FROM G_LItemEntry WHERE Document_Id IN "
        "(?1, ?2)",
        "SELECT count(*) || ':' || CAST(sum(round(CostAmount * 100)) AS INTEGER) || ':' || CAST(sum(round(SalesAmount "
        "* 100)) AS INTEGER) "
        "FROM G_ValueEntry WHERE Document_Id IN (?1, ?2)",
        "SELECT count(*) || ':' || CAST(sum(round(DebitAmount * 100)) AS INTEGER) || ':' || "
        "CAST(sum(round(CreditAmount * 100)) AS INTEGER) "
        "FROM G_LEntry WHERE Document_Id IN (?1, ?2)",
        "SELECT count(*) || ':' || CAST(sum(round(VATBase * 100)) AS INTEGER) || ':' || CAST(sum(round(VATAmount * "
        "100)) AS INTEGER) "
        "FROM G_VATEntry WHERE Document_Id IN (?1, ?2)",
        "SELECT count(*) || ':' || CAST(sum(round(Amount * 100)) AS INTEGER) FROM G_ContragentEntry WHERE Document_Id "
        "IN (?1, ?2)",
    };
    QStringList got;
    for (const char *sql : sums) got << VarToStr(value(QString::fromLatin1(sql), docs));
    EXPECT_EQ(got.join(u' '), QStringLiteral("4:0 4:0:0 10:0:0 2:0:0 4:0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Document_Id = ?1 AND Reversal = 1 AND "
                                   "PostingDate = '20240610'"),
                    {Variant(inv)})
                  .ToInt(),
              3);
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-1003'"))
                  .ToInt(),
              86);
    EXPECT_EQ(value(QStringLiteral("SELECT Annul FROM G_LJnlLine_Archive WHERE Id = ?1"), {Variant(pay)}).ToInt(), 1);
    EXPECT_EQ(ledger->Restored(balances), QStringList());

    const QStringList after = counts();
    EXPECT_TRUE(refusal("srv_AnnulDocument",
                        {Variant(inv), Variant(2), Variant(QStringLiteral("x")), Variant(QStringLiteral("20240611")),
                         Variant::Null()})
                    .contains(QStringLiteral("Фактура 2000000042 е анулирана вече")));
    EXPECT_TRUE(refusal("srv_AnnulDocument",
                        {Variant(QStringLiteral("SD-1-0002")), Variant(2), Variant(QString()), Variant::Null(),
                         Variant::Null()})
                    .contains(QStringLiteral("няма осчетоводена фактура \"SD-1-0002\"")));
    EXPECT_EQ(counts(), after);
}

TEST_F(Posting, AnotherCompanysInvoiceIsNotAnnulledAndAGuardedSessionPostsOnlyItsOwnCompany)
{
    const QString inv = VarToStr(post("SD-1-0002").value(1).Elements().value(0));
    company = QStringLiteral("2");
    const QStringList before = counts();
    EXPECT_TRUE(refusal("srv_AnnulDocument",
                        {Variant(inv), Variant(2), Variant(QStringLiteral("x")), Variant::Null(), Variant::Null()})
                    .contains(QStringLiteral("няма осчетоводена фактура")));
    Guard(QStringLiteral("1"));
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("SD-2-0001")), Variant::Null()}).contains("Refused"));
    EXPECT_EQ(counts(), before);
}

// The chain's counts in the order of its kinds of link: invoices, credit memos, debit memos, warehouse documents,
// item entries, value entries, ledger entries, VAT entries, contragent entries, their details, bank entries,
// payments, service orders.
TEST_F(Posting, TheChainCountsWhatItsListsShow)
{
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(3);
    struct TCase {
        QString doc;
        int side, kind;
        const char *counts;
    } cases[] = {
        {inv, 0, 0, "1 0 0 0 2 2 3 1 1 0 0 1 0"},
        {inv, 1, 0, "0 0 0 0 0 2 3 1 1 0 0 1 0"},   // the purchase side lists only what every side lists
        {inv, 0, 2, "0 0 0 0 2 2 3 1 1 0 0 1 0"},   // as a warehouse document: its own item entries
        {pay, 0, 3, "0 0 0 0 0 0 2 0 1 2 0 1 0"},   // a journal entry: the payment by its id, applied to the invoice
        {"SD-1-0001", 0, 0, "0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"", 0, 0, "0 0 0 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const TCase &c : cases) {
        const QList<Variant> a = call("srv_GetCountOfDocs",
                                      {Variant(c.doc), Variant(c.side), Variant(c.kind), Variant(QStringLiteral("3"))});
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0].ToInt(), 0);
        EXPECT_EQ(texts(a[1]).join(u' '), QString::fromLatin1(c.counts)) << c.side << " " << c.kind;
    }
    // After the annulment each entry has its reversal, applied against it.
    call("srv_AnnulDocument",
         {Variant(inv), Variant(2), Variant(QStringLiteral("x")), Variant::Null(), Variant::Null()});
    EXPECT_EQ(texts(call("srv_GetCountOfDocs", {Variant(inv), Variant(0), Variant(0), Variant(QString())}).value(1))
                  .join(u' '),
              QStringLiteral("1 0 0 0 4 4 6 2 2 2 0 1 0"));
    // Another company counts nothing of company 1.
    company = QStringLiteral("2");
    EXPECT_EQ(texts(call("srv_GetCountOfDocs", {Variant(inv), Variant(0), Variant(0), Variant(QString())}).value(1))
                  .join(u' '),
              QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 0"));
}

// Receipt lines [description, VAT group, unit price with VAT after the discount, quantity]: 14.90 less 5 % with
// 20 % = 16.986 -> 16.99; 2.80 less 6.31 % with 20 % = 3.147984 -> 3.15; the item's receipt name.
TEST_F(Posting, TheReceiptDataListsThePostedLinesOrOneLineOfTheAmount)
{
    const QString inv = VarToStr(post("SD-1-0002").value(1).Elements().value(0));
    struct TCase {
        const char *routine;
        QString id;
        double amount;
        QStringList lines;
    } cases[] = {
        // the prices add up to 173.72, not to the 173.66 paid: each line once at its share
        {"srv_RequestFiscalPrinterData",
         inv,
         173.66,
         {"Лепило плочки 25кг|135.87|1|20|Б", "Ръкавици работни|37.79|1|20|Б"}},
        // by the id of the document it was posted from, too
        {"srv_RequestFiscalPrinterData",
         "SD-1-0002",
         173.66,
         {"Лепило плочки 25кг|135.87|1|20|Б", "Ръкавици работни|37.79|1|20|Б"}},
        // a receipt whose prices add up to it lists the lines as they are
        {"srv_RequestFiscalPrinterData",
         inv,
         173.72,
         {"Лепило плочки 25кг|16.99|8|20|Б", "Ръкавици работни|3.15|12|20|Б"}},
        {"srv_RequestFiscalPrinterData", "", 25.5, {"Плащане|25.5|1|20|Б"}},
        // a document not posted yet: 9.60 x 1.2 = 11.52; 58.00 x 1.2 = 69.60
        {"srv_RequestFiscalPrinterDataNotInvoiced",
         "SD-1-0001",
         254.4,
         {"Цимент 25кг|11.52|10|20|Б", "Боя бяла 15л|69.6|2|20|Б"}},
        {"srv_RequestFiscalPrinterDataNotInvoiced", "", 10, {"Плащане|10|1|20|Б"}},
    };
    for (const TCase &c : cases) {
        const QList<Variant> a = call(c.routine, {Variant(c.id), Variant(c.amount)});
        ASSERT_EQ(a.size(), 2) << c.routine;
        EXPECT_EQ(a[0].ToInt(), 0);
        QStringList got;
        for (const Variant &line : a[1].Elements()) got << texts(line).join(u'|');
        EXPECT_EQ(got, c.lines) << c.routine << " " << c.id.toStdString();
    }
    EXPECT_TRUE(refusal("srv_RequestFiscalPrinterData", {Variant(QStringLiteral("SD-1-0001")), Variant(254.4)})
                    .contains(QStringLiteral("няма осчетоводена фактура")));
    EXPECT_TRUE(refusal("srv_RequestFiscalPrinterData", {Variant(QString()), Variant(0)}).contains("no amount"));
}

// The receipt confirmation of the payment journals takes one quoted id or a list of them ('Id1','Id2'): each payment
// line of the session's company is marked with the time and marks its invoice; an invoice's own id marks the invoice;
// ids the company does not have are passed over. Nothing marked answers -1 and writes nothing: an empty list,
// unbalanced quotes, anything but commas between the ids, only unknown or another company's ids. The list is parsed,
// never run: a quote inside an id is only a character of the id.
TEST_F(Posting, TheReceiptConfirmationsMarkThePaymentLinesListedAndTheirInvoices)
{
    const QStringList one = texts(post("SD-1-0002").value(1));
    const QString inv = one.value(0), pay = one.value(3);
    // SD-1-0003 (69.60) paid in two cash rows: two payment lines of one invoice.
    const Variant split = Variant(TVariantArray{
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(50.0), Variant(1), Variant(0)}),
        Variant(TVariantArray{Variant(QStringLiteral("В БРОЙ")), Variant(19.6), Variant(1), Variant(0)})});
    const QStringList two = texts(post("SD-1-0003", split).value(1));
    const QString inv2 = two.value(0);
    const QStringList pays2 = two.value(3).split(u';');
    ASSERT_EQ(pays2.size(), 2);
    // Per invoice "printed:count" and per payment line "printed:dated" (dated 1 when it carries a time).
    auto state = [&]() {
        return VarToStr(value(
            QStringLiteral(
                "SELECT (SELECT group_concat(s, ' ') FROM (SELECT h.FiscalCheckPrinted || ':' || h.N_Print_Check AS s "
                "FROM D_SaleInvoiceHeader h WHERE h.Id IN (?1, ?2) ORDER BY h.DocumentNo)) || ' | ' || "
                "(SELECT group_concat(s, ' ') FROM (SELECT p.FiscalCheckPrinted || ':' || "
                "(length(ifnull(p.FiscalCheckPrintedDate, '')) = 17) AS s FROM G_LJnlLine_Archive p "
                "WHERE p.AppliesToDoc_Id IN (?1, ?2) ORDER BY p.DocumentNo))"),
            {Variant(inv), Variant(inv2)}));
    };
    const QString untouched = QStringLiteral("0:0 0:0 | 0:0 0:0 0:0");
    EXPECT_EQ(state(), untouched);

    const QString q = QStringLiteral("'");
    struct TCase {
        QString list;
        int result;
        QString after;
    } cases[] = {
        // Nothing marked: writes nothing.
        {QString(), -1, untouched},
        {QStringLiteral("  "), -1, untouched},
        {QStringLiteral("''"), -1, untouched},
        {q + pay, -1, untouched},                                                // unbalanced
        {q + pay + q + QStringLiteral(",") + q + pays2[0], -1, untouched},       // the second unbalanced
        {q + pay + q + QStringLiteral(" ") + q + pays2[0] + q, -1, untouched},   // no comma between
        {q + pay + q + QStringLiteral(","), -1, untouched},                      // a comma ending the list
        {q + pay + q + QStringLiteral(";DELETE FROM D_SaleInvoiceHeader"), -1, untouched},
        {pay + QStringLiteral(",") + pays2[0], -1, untouched},   // unquoted ids in a list
        {QStringLiteral("'NO-SUCH','NOR-THIS'"), -1, untouched},
        {QStringLiteral("'x'') OR Comp_Id = ''1'' OR Id = ''x'"), -1, untouched},   // one id, with quotes in it
        // One id: the payment line and its invoice.
        {q + pay + q, 0, QStringLiteral("1:1 0:0 | 1:1 0:0 0:0")},
        // A list, with an unknown id passed over and spaces around the commas.
        {q + pays2[0] + QStringLiteral("' , 'NO-SUCH',  '") + pays2[1] + q, 0, QStringLiteral("1:1 1:2 | 1:1 1:1 1:1")},
        // An invoice's own id marks the invoice.
        {q + inv2 + q, 0, QStringLiteral("1:1 1:3 | 1:1 1:1 1:1")},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(call("srv_FiscalCheckPrinted", {Variant(c.list)}).value(0).ToInt(), c.result) << c.list.toStdString();
        EXPECT_EQ(state(), c.after) << c.list.toStdString();
    }
    // Another company's session: its ids of company 1 are not found, and nothing is marked again.
    company = QStringLiteral("2");
    const QString before = state();
    EXPECT_EQ(
        call("srv_FiscalCheckPrinted", {Variant(q + pay + QStringLiteral("','") + pays2[0] + q)}).value(0).ToInt(), -1);
    EXPECT_EQ(call("srv_FiscalCheckPrinted", {Variant(q + inv + q)}).value(0).ToInt(), -1);
    EXPECT_EQ(state(), before);
}

// The invoice's confirmation takes exactly one pair of single quotes off the id, or takes the id as it stands.
TEST_F(Posting, TheInvoiceReceiptConfirmationMarksTheInvoice)
{
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(3);
    auto printed = [&]() {
        return VarToStr(value(QStringLiteral("SELECT h.FiscalCheckPrinted || ':' || h.N_Print_Check || ':' || "
                                             "p.FiscalCheckPrinted FROM D_SaleInvoiceHeader h JOIN G_LJnlLine_Archive "
                                             "p ON p.AppliesToDoc_Id = h.Id WHERE h.Id = ?1"),
                              {Variant(inv)}));
    };
    struct TCase {
        QString id;
        int result;
        const char *after;
    } cases[] = {
        {"'" + inv + "'", 0, "1:1:0"},
        {"'" + pay + "'", -1, "1:1:0"},   // no invoice
        {inv, 0, "1:2:0"},                // no quotes: taken as it stands
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(call("srv_InvoiceFiscalCheckPrinted", {Variant(c.id)}).value(0).ToInt(), c.result)
            << c.id.toStdString();
        EXPECT_EQ(printed(), QString::fromLatin1(c.after)) << c.id.toStdString();
    }
    // Another company's session finds nothing of company 1.
    company = QStringLiteral("2");
    EXPECT_EQ(call("srv_InvoiceFiscalCheckPrinted", {Variant(inv)}).value(0).ToInt(), -1);
    EXPECT_EQ(printed(), QStringLiteral("1:2:0"));
}

// Invoices are numbered by the company's series whatever business group the session is in: three groups post three
// numbers in turn, a number an invoice holds already is passed over, and the groups' counters go on after them.
TEST_F(Posting, InvoicesFromThreeBusinessGroupsTakeTheSeriesNumbersInTurn)
{
    QStringList numbers;
    const char *docs[] = {"SD-1-0001", "SD-1-0002", "SD-1-0003"};
    for (int i = 0; i < 3; ++i) {
        group = QString::number(i + 1);
        if (i == 2)   // an invoice written before holds the next number
            db.ExecScript(QStringLiteral(
                "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate) VALUES "
                "('OLD', '1', '2000000044', '20240101', '20240101')"));
        const QList<Variant> a = call("srv_PostSale", {Variant(QString::fromLatin1(docs[i])), Variant::Null()});
        numbers << texts(a.value(1)).value(2);
    }
    EXPECT_EQ(numbers, QStringList({"2000000042", "2000000043", "2000000045"}));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(BusinessGroup_Id || ':' || LastNo, ' ') FROM (SELECT "
                                            "* FROM N_SeriesNo WHERE Serie_Id = 'SINV' ORDER BY BusinessGroup_Id)"))),
              QStringLiteral(":2000000045 1:2000000045"));
}

// Each refusal names the document and writes nothing: a user without the right, a document in the warehouse check,
// a line with a quantity below 0, a series of another company.
TEST_F(Posting, PostingIsRefusedToAUserWithoutTheRightAndForADocumentItCannotTake)
{
    struct TCase {
        const char *user;
        const char *setup;
        const char *why;
    } cases[] = {
        {"MARIA", "",
         "няма права за приключване на документи от текущия тип за форма с код : 10111. Документ "
         "ПД00000003 не е осчетоводен"},
        {"NOBODY", "", "няма права за приключване"},
        {"DEMO", "UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0003'",
         "Документ ПД00000003 е изпратен за проверка в склада"},
        {"DEMO",
         "UPDATE D_SaleLine SET Quantity = -1, TotalValue_LCY = -58 WHERE Id = 'SL-1-0005'; UPDATE D_SaleHeader SET "
         "TotalValue_LCY = -58, TotalVAT_LCY = -69.6 WHERE Id = 'SD-1-0003'",
         "Ред 1 (A-2001) на документ ПД00000003 е с отрицателно количество"},
        {"DEMO", "UPDATE C_PostingSetup SET PostingSeries_Id = 'SINV2' WHERE Comp_Id = '1'",
         "Серията SINV2 на фактурите не е на фирмата: документ ПД00000003 не е осчетоводен"},
        {"DEMO", "UPDATE N_Series SET Active = 0 WHERE Id = 'SINV'", "Серията SINV на фактурите не е активна"},
    };
    for (const TCase &c : cases) {
        db.Close();
        open();
        user = QString::fromLatin1(c.user);
        if (*c.setup) db.ExecScript(QString::fromUtf8(c.setup));
        const QStringList before = counts();
        const QString why = refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0003")), Variant::Null()});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.user << " " << c.setup << " -> " << why.toStdString();
        EXPECT_EQ(counts(), before) << c.setup;
    }
}

// Entries are dated by the document's day even when its date carries a time of day, and a line without a cost goes
// out at the item's cost (A-1003 costs 11.00).
TEST_F(Posting, EntriesCarryTheDayAndALineWithoutCostTakesTheItemsCost)
{
    db.ExecScript(QStringLiteral("UPDATE D_SaleHeader SET DocumentDate = '20240604 16:45:00' WHERE Id = 'SD-1-0002'; "
                                 "UPDATE D_SaleLine SET UnitCost_LCY = 0 WHERE Id = 'SL-1-0003'"));
    const QString inv = texts(post("SD-1-0002").value(1)).value(0);
    ASSERT_FALSE(inv.isEmpty());
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT '' || DocumentDate || '|' || PostingDate FROM D_SaleInvoiceHeader "
                                            "WHERE Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("20240604|20240604"));
    for (const char *table : {"G_LItemEntry", "G_ValueEntry", "G_LEntry", "G_VATEntry", "G_ContragentEntry"})
        EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(DISTINCT '' || PostingDate) FROM %1 WHERE "
                                                "Document_Id LIKE ?1 || '%'")
                                     .arg(QString::fromLatin1(table)),
                                 {Variant(inv)})),
                  QStringLiteral("20240604"))
            << table;
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT CostAmount FROM G_ValueEntry WHERE Document_Id = ?1 AND Item_Id = "
                                            "'A-1003'"),
                             {Variant(inv)})),
              QStringLiteral("-88"));
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT UnitCost_LCY FROM D_SaleInvoiceLine WHERE Master_Id = ?1 AND Code = "
                                      "'A-1003'"),
                       {Variant(inv)})),
        QStringLiteral("11"));
}

// The posting day the card carries dates the invoice and its entries; its document date stays the document's. A
// posting day in the closed period is refused though the document's day is open.
TEST_F(Posting, ThePostingDateOfTheCardDatesTheInvoiceAndItsEntries)
{
    db.ExecScript(QStringLiteral("UPDATE D_SaleHeader SET DocumentDate = '20240604', PostingDate = '20231220' "
                                 "WHERE Id = 'SD-1-0002'"));
    const QStringList before = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("SD-1-0002")), Variant::Null()})
                    .contains(QStringLiteral("Периодът до 31.12.2023 е приключен")));
    EXPECT_EQ(counts(), before);
    db.ExecScript(QStringLiteral("UPDATE D_SaleHeader SET PostingDate = '20240607 10:15:00' WHERE Id = 'SD-1-0002'"));
    const QString inv = texts(post("SD-1-0002").value(1)).value(0);
    ASSERT_FALSE(inv.isEmpty());
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT '' || DocumentDate || '|' || PostingDate FROM D_SaleInvoiceHeader "
                                            "WHERE Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("20240604|20240607"));
    for (const char *table : {"G_LItemEntry", "G_ValueEntry", "G_LEntry", "G_VATEntry", "G_ContragentEntry"})
        EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(DISTINCT '' || PostingDate) FROM %1 WHERE "
                                                "Document_Id LIKE ?1 || '%'")
                                     .arg(QString::fromLatin1(table)),
                                 {Variant(inv)})),
                  QStringLiteral("20240607"))
            << table;
}

// The annulment: refused to a user without the annul right and dated in a closed period (company 1 closed 2023), each
// naming the invoice and writing nothing; a date with a time of day annuls on its day.
TEST_F(Posting, AnAnnulmentIsRefusedWithoutTheRightOrInAClosedPeriodAndIsDatedByTheDay)
{
    const QString inv = texts(post("SD-1-0002").value(1)).value(0);
    const QStringList before = counts();
    auto annul = [&](const Variant &date) {
        return refusal("srv_AnnulDocument",
                       {Variant(inv), Variant(2), Variant(QStringLiteral("Грешка")), date, Variant::Null()});
    };
    user = QStringLiteral("MARIA");
    EXPECT_TRUE(annul(Variant(QStringLiteral("20240610"))).contains(QStringLiteral("няма права за анулиране")));
    user = QStringLiteral("DEMO");
    EXPECT_TRUE(annul(Variant(QStringLiteral("20231215")))
                    .contains(QStringLiteral("Периодът до 31.12.2023 е приключен: документ 2000000042 с дата "
                                             "15.12.2023 не може да се осчетоводи или анулира.")));
    EXPECT_TRUE(annul(Variant(QStringLiteral("вчера"))).contains(QStringLiteral("не е дата")));
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(annul(Variant(QStringLiteral("20240610 09:30:00"))).isEmpty());
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT '' || AnnulDate FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("20240610"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(DISTINCT '' || PostingDate) FROM G_LEntry WHERE "
                                            "Document_Id = ?1 AND Reversal = 1"),
                             {Variant(inv)})),
              QStringLiteral("20240610"));
}

// A receipt adds up to the amount paid: the whole amount shares it among the lines where their rounded prices do not
// add up to it; a part payment keeps the document's VAT groups (SD-1-0001 in company 1 at 20 %, with a 9 % line).
TEST_F(Posting, AReceiptAddsUpToTheAmountPaidAndKeepsTheVatGroups)
{
    const QString inv = texts(post("SD-1-0002").value(1)).value(0);
    auto receipt = [&](const char *routine, const QString &id, double amount) {
        QStringList got;
        const Variant lines = call(routine, {Variant(id), Variant(amount)}).value(1);
        for (const Variant &line : lines.Elements()) got << texts(line).join(u'|');
        return got;
    };
    // 16.99 x 8 + 3.15 x 12 = 173.72 against 173.66 paid.
    EXPECT_EQ(receipt("srv_RequestFiscalPrinterData", inv, 173.66),
              QStringList({"Лепило плочки 25кг|135.87|1|20|Б", "Ръкавици работни|37.79|1|20|Б"}));
    db.ExecScript(QStringLiteral("UPDATE D_SaleLine SET VATPercent = 9 WHERE Id = 'SL-1-0002'"));
    // 11.52 x 10 = 115.20 at 20 %, 63.22 x 2 = 126.44 at 9 %: 100.00 paid shares 47.67 and 52.33.
    EXPECT_EQ(receipt("srv_RequestFiscalPrinterDataNotInvoiced", QStringLiteral("SD-1-0001"), 100),
              QStringList({"Плащане|52.33|1|9|Г", "Плащане|47.67|1|20|Б"}));
}

}   // namespace PostingTestUnit

namespace PostingTestUnit {

// Totals a client stored against its lines are not posted as they stand: the server's recalculation runs first and
// the invoice carries its figures. A document with two VAT rates posts each rate's own VAT, the sum of which is the
// document's: no cent is moved from one rate to another.
TEST_F(Posting, TheServersRecalculationRunsFirstAndEachRatePostsItsOwnVAT)
{
    db.ExecScript(
        QStringLiteral("UPDATE D_SaleHeader SET TotalVAT_LCY = 69.62, TotalValue_LCY = 57.99 WHERE Id = 'SD-1-0003'; "
                       "UPDATE D_SaleLine SET TotalValue_LCY = 57.99 WHERE Id = 'SL-1-0005'"));
    const QString inv = texts(post("SD-1-0003").value(1)).value(0);
    ASSERT_FALSE(inv.isEmpty());
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT TotalValue_LCY || ' ' || TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                            "WHERE Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("58 69.6"));

    // SD-1-0001 made of five small lines: 20 % on 0.03 + 0.03 (0.06 -> VAT 0.01), 9 % on 0.07 + 0.07 + 0.07 (0.21 ->
    // VAT 0.02). Line by line the VAT would be 0.01 + 0.01 at 20 % and 0.01 x 3 at 9 %.
    db.ExecScript(QStringLiteral(
        "DELETE FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'; "
        "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, UnitPrice, VATPercent, "
        "PriceIncludingVAT) VALUES "
        "('T-1', '1', 'SD-1-0001', 1, 1, 'A-1001', 1, 0.03, 20, 0), ('T-2', '1', 'SD-1-0001', 2, 1, 'A-1001', 1, 0.03, "
        "20, 0), ('T-3', '1', 'SD-1-0001', 3, 1, 'A-1003', 1, 0.07, 9, 0), ('T-4', '1', 'SD-1-0001', 4, 1, 'A-1003', "
        "1, "
        "0.07, 9, 0), ('T-5', '1', 'SD-1-0001', 5, 1, 'A-1003', 1, 0.07, 9, 0)"));
    const QString two = texts(post("SD-1-0001").value(1)).value(0);
    ASSERT_FALSE(two.isEmpty());
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(VATPercent || ':' || VATBase || ':' || VATAmount, ' ') "
                                      "FROM (SELECT * FROM G_VATEntry WHERE Document_Id = ?1 ORDER BY "
                                      "VATPercent)"),
                       {Variant(two)})),
        QStringLiteral("9:0.21:0.02 20:0.06:0.01"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT TotalValue_LCY || ' ' || TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                            "WHERE Id = ?1"),
                             {Variant(two)})),
              QStringLiteral("0.27 0.3"));
}

// Payments of the invoice: one posted by a journal stands on its own and is annulled through its journal first; the
// invoice's annulment then takes back only what its posting wrote. SD-1-0003 (69.60, paid by bank transfer) stays
// open; a bank receipt of the receipts journal pays 20.00 of it.
TEST_F(Posting, AJournalsPaymentOfTheInvoiceIsAnnulledThroughItsJournalFirst)
{
    const QMap<QString, qint64> before = ledger->Balances();
    const QString inv = texts(post("SD-1-0003").value(1)).value(0);
    ASSERT_FALSE(inv.isEmpty());
    EXPECT_EQ(ledger->Faults(), QStringList());
    db.Query(QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, Line_No, "
                            "AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, Contragent_Id, PostingDate, "
                            "Amount, Amount_LCY, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo) VALUES "
                            "('JL-1', '1', '1', 'КАСА', 1, 3, 'БАНКА', 1, '5', '5', '20240606', 20, 20, ?1, 2, ?2)"),
             {Variant(inv),
              value(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(inv)})});
    user = QStringLiteral("SYSADMIN");
    const QList<Variant> paid = call("usp_PostPayJournal", {Variant(TVariantArray{Variant(QStringLiteral("JL-1"))})});
    ASSERT_EQ(paid.value(0).ToInt(), 1);
    const QString payment = VarToStr(paid.value(1).Elements().value(0).Elements().value(0));
    const QString paymentNo = VarToStr(paid.value(1).Elements().value(0).Elements().value(1));
    EXPECT_EQ(ledger->Faults(), QStringList());

    // Refused while the payment stands: nothing written.
    user = QStringLiteral("DEMO");
    const QStringList standing = counts();
    const QList<Variant> annulArgs{Variant(inv), Variant(2), Variant(QStringLiteral("Грешка")),
                                   Variant(QStringLiteral("20240610")), Variant::Null()};
    const QString why = refusal("srv_AnnulDocument", annulArgs);
    EXPECT_TRUE(why.contains(
        QStringLiteral("Фактура 2000000042 е платена с плащане %1: анулирайте първо плащането.").arg(paymentNo)))
        << why.toStdString();
    EXPECT_EQ(counts(), standing);
    EXPECT_EQ(value(QStringLiteral("SELECT Annul FROM G_LJnlLine_Archive WHERE Id = ?1"), {Variant(payment)}).ToInt(),
              0);

    // The payment annulled through its journal, then the invoice: every balance is back, each reversed once.
    user = QStringLiteral("SYSADMIN");
    call("srv_AnnulJournal",
         {Variant(payment), Variant(QStringLiteral("Грешна сума")), Variant(QStringLiteral("20240607"))});
    EXPECT_EQ(ledger->Faults(), QStringList());
    user = QStringLiteral("DEMO");
    EXPECT_EQ(call("srv_AnnulDocument", annulArgs).value(0).ToInt(), 0);
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(before), QStringList());
    // The payment keeps the reason and the day of its own annulment.
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT AnnulDescr || ':' || AnnulDate FROM G_LJnlLine_Archive WHERE Id = "
                                            "?1"),
                             {Variant(payment)})),
              QStringLiteral("Грешна сума:20240607"));
}

// The posting's own cash payment annulled on its own (on 960, as a receipt of the receipts journal) is not reversed a
// second time when its invoice is annulled: cash and the receivable come back to what they were.
TEST_F(Posting, ACashPaymentAnnulledOnItsOwnIsNotReversedAgainWithItsInvoice)
{
    const QMap<QString, qint64> before = ledger->Balances();
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(3);
    user = QStringLiteral("SYSADMIN");
    call("srv_AnnulJournal",
         {Variant(pay), Variant(QStringLiteral("Върнати пари")), Variant(QStringLiteral("20240605"))});
    EXPECT_EQ(ledger->Faults(), QStringList());
    user = QStringLiteral("DEMO");
    EXPECT_EQ(call("srv_AnnulDocument",
                   {Variant(inv), Variant(2), Variant(QStringLiteral("Грешка")), Variant(QStringLiteral("20240610")),
                    Variant::Null()})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(before), QStringList());
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM G_LEntry WHERE Document_Id = ?1 AND Reversal = 1"), {Variant(pay)})
            .ToInt(),
        2);
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT AnnulDescr FROM G_LJnlLine_Archive WHERE Id = ?1"), {Variant(pay)})),
        QStringLiteral("Върнати пари"));
}

// The posting's cash payment is a posted receipt of the receipts journal: it lists on 960 (journal type 1) with its
// kinds of account (the cash desk of the method, the customer), the invoice it pays (kind 2), its local amount and
// the receipt mode of its method, so that 960 reprints its receipt.
TEST_F(Posting, ThePostingsCashPaymentIsAReceiptOfTheReceiptsJournal)
{
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(3);
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT JournalType || '|' || JournalBatch_Id || '|' || AccountType || '|' "
                                            "|| Account_Id || '|' || Bal_AccountType || '|' || Bal_Account_Id || '|' "
                                            "|| AppliesToDoc_Id || '|' || AppliesToDoc_Type || '|' || Amount || '|' || "
                                            "Amount_LCY || '|' || AutoPrintFisCheck || '|' || ExternalDocumentNo "
                                            "FROM G_LJnlLine_Archive WHERE Id = ?1"),
                             {Variant(pay)})),
              QStringLiteral("1|КАСА|3|В БРОЙ|1|3|%1|2|173.66|173.66|2|2000000042").arg(inv));
    // The rows the posted receipts screen (960) reads: its catalogued query, in the server's dialect.
    QString q = VarToStr(value(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 960")));
    ASSERT_FALSE(q.isEmpty());
    q.replace(QStringLiteral("@Comp_Id"), QStringLiteral("'1'"));
    bool found = false;
    for (const auto &r : db.Execute(q).rows)
        for (const Variant &v : r) found = found || VarToStr(v) == pay;
    EXPECT_TRUE(found) << q.toStdString();
}

// A sale invoice in EUR (SD-1-0003, open after its posting): the customer's entry keeps its currency and its amount in
// it (the document's total with VAT in EUR), so that what stays open of it is revalued.
TEST_F(Posting, AForeignCurrencyInvoicesEntryKeepsItsCurrencyAmount)
{
    db.ExecScript(QStringLiteral("UPDATE D_SaleHeader SET Currency_Id = 'EUR', CurrencyFactor = 1.95583 WHERE Id = "
                                 "'SD-1-0003'"));
    const QString inv = texts(post("SD-1-0003").value(1)).value(0);
    ASSERT_FALSE(inv.isEmpty());
    const QString entry =
        VarToStr(value(QStringLiteral("SELECT Currency_Id || ' ' || printf('%.2f', Amount_ACY) || ' ' "
                                      "|| printf('%.2f', Amount) FROM G_ContragentEntry WHERE "
                                      "Document_Id = ?1"),
                       {Variant(inv)}));
    const QStringList parts = entry.split(u' ');
    ASSERT_EQ(parts.size(), 3) << entry.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("EUR"));
    EXPECT_GT(parts[1].toDouble(), 0);
    EXPECT_NEAR(parts[1].toDouble() * 1.95583, parts[2].toDouble(), 0.05) << entry.toStdString();
}

// An advance payment of customer 5 on account 412: an advance invoice (a Type 2 line above 0 under the advance) takes
// it, a later invoice deducts part of it with a line below 0 (its VAT with it), and a deduction above what is left is
// refused naming its line, with nothing written. The advance invoice cannot be annulled while a deduction stands;
// annulling the deduction gives the advance back.
TEST_F(Posting, AnAdvanceIsTakenDeductedNeverBelowZeroAndGivenBackOnAnnulment)
{
    db.ExecScript(QStringLiteral(
        "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id) VALUES "
        "('AV-5', '1', '412', 'Аванс клиент 5', 0, '5'), ('AV-3', '1', '412', 'Аванс клиент 3', 0, '3');"));
    // A document of customer 5 as SD-1-0003, with the lines given (Type, Code, price, dimension).
    auto document = [&](const QString &id, const QStringList &lines) {
        db.ExecScript(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, "
                           "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                           "PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, C_User_Id) VALUES ('%1', "
                           "'1', 2, '1', 'SAL', '%1', '20240610', 0, '5', 'БАНКА', 0, 0, 'BGN', 0, 0, 'DEMO');")
                .arg(id));
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'|');
            db.ExecScript(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                         "Description, Quantity, UnitPrice, UnitPrice_LCY, VATPercent, "
                                         "AccountDimension_Id) VALUES ('%1-%2', '1', '%1', %2, %3, '%4', '%4', 1, %5, "
                                         "%5, 20, %6);")
                              .arg(id)
                              .arg(++n)
                              .arg(f[0], f[1], f[2], f.value(3).isEmpty() ? QStringLiteral("NULL") : "'" + f[3] + "'"));
        }
    };
    auto left = [&] {
        return VarToStr(
            value(QStringLiteral("SELECT sum(CreditAmount) - sum(DebitAmount) FROM G_LEntry WHERE "
                                 "Comp_Id = '1' AND GLAccount_Id = '412' AND AccountDimension_Id = 'AV-5'")));
    };
    auto annul = [&](const QString &inv) {
        return refusal("srv_AnnulDocument",
                       {Variant(inv), Variant(2), Variant(QStringLiteral("x")), Variant(QStringLiteral("20240612")),
                        Variant::Null()});
    };

    document(QStringLiteral("ADV-1"), {QStringLiteral("2|412|100|AV-5")});
    const QString advance = texts(post("ADV-1").value(1)).value(0);
    ASSERT_FALSE(advance.isEmpty());
    EXPECT_EQ(left(), QStringLiteral("100"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                             {Variant(advance)})),
              QStringLiteral("120"));

    // 58.00 of paint less 50.00 of the advance: 8.00 and its VAT 1.60.
    document(QStringLiteral("DED-1"), {QStringLiteral("1|A-2001|58"), QStringLiteral("2|412|-50|AV-5")});
    const QString deduction = texts(post("DED-1").value(1)).value(0);
    ASSERT_FALSE(deduction.isEmpty());
    EXPECT_EQ(left(), QStringLiteral("50"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT TotalValue_LCY || '/' || TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                            "WHERE Id = ?1"),
                             {Variant(deduction)})),
              QStringLiteral("8/9.6"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || "
                                            "CreditAmount || ':' || ifnull(AccountDimension_Id, ''), ' ') FROM "
                                            "(SELECT * FROM G_LEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                             {Variant(deduction)})),
              QStringLiteral("411:9.6:0: 702:0:58: 412:50:0:AV-5 4532:0:1.6:"));
    // What the side panel shows of the customer's advances; none for a customer without one.
    auto advanceOf = [&](const char *contragent) {
        return VarToStr(db.Execute(QStringLiteral("SELECT COALESCE(ContragentAdvancePayment, 0.00) AS "
                                                  "ContragentAdvancePayment FROM "
                                                  "fn_GetContragentAdvancePayment('1', '%1', 0)")
                                       .arg(QString::fromLatin1(contragent)))
                            .rows.value(0)
                            .value(0));
    };
    EXPECT_EQ(advanceOf("5"), QStringLiteral("50"));
    EXPECT_EQ(advanceOf("1"), QStringLiteral("0"));

    // Refused, nothing written: 60.00 more of the 50.00 left (named by its line); an advance of another customer; a
    // deduction larger than the rest of the invoice; another line below 0 (an item's).
    const struct {
        const char *id;
        QStringList lines;
        const char *why;
    } refused[] = {
        {"DED-2",
         {"1|A-2001|116", "2|412|-60|AV-5"},
         "Ред 2 (412) на документ DED-2 приспада 60.00 от аванс AV-5, а "
         "по него остават 50.00"},
        {"DED-3", {"1|A-2001|58", "2|412|-10|AV-3"}, "Ред 2 (412) на документ DED-3 е по аванс AV-3"},
        {"DED-4", {"1|A-2001|20", "2|412|-40|AV-5"}, "Документ DED-4 е на стойност -24.00 под 0"},
        {"DED-5", {"1|A-2001|58", "1|A-2001|-10"}, "Ред 2 (A-2001) на документ DED-5 е с отрицателно"},
    };
    for (const auto &c : refused) {
        document(QString::fromLatin1(c.id), c.lines);
        const QStringList before = counts();
        const QString why = refusal("srv_PostSale", {Variant(QString::fromLatin1(c.id)), Variant::Null()});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.id << " -> " << why.toStdString();
        EXPECT_EQ(counts(), before) << c.id;
    }
    EXPECT_EQ(left(), QStringLiteral("50"));

    // The advance invoice stays while its deduction does; annulling the deduction gives the 50.00 back.
    const QStringList before = counts();
    EXPECT_TRUE(annul(advance).contains(QStringLiteral("е приспаднат вече с 50.00"))) << annul(advance).toStdString();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(annul(deduction), QString());
    EXPECT_EQ(left(), QStringLiteral("100"));
    EXPECT_EQ(annul(advance), QString());
    EXPECT_EQ(left(), QStringLiteral("0"));
}

// A line that charges a job entry to the customer: the posted invoice marks the entry invoiced by it, its annulment
// frees it for a later invoice. Refused with nothing written: an entry the company does not have (named by its line),
// an entry not chargeable, an entry another invoice has invoiced already.
TEST_F(Posting, AJobEntryChargedByAnInvoiceIsMarkedOnceAndFreedByItsAnnulment)
{
    ASSERT_FALSE(value(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'G_LJobEntry'")).IsNull())
        << "the jobs' tables are loaded with the packages";
    db.ExecScript(QStringLiteral(
        "INSERT INTO G_LJobEntry (Id, Comp_Id, Type, Code, Description, Contragent_Id, Quantity, Chargeable, Posted) "
        "VALUES ('JE-T1', '1', 0, 'A-2001', 'Работа', '5', 1, 1, 1), "
        "('JE-T2', '1', 0, 'A-2001', 'Работа', '5', 1, 0, 1);"));
    // A document of customer 5 with one line of paint at 58.00 charging the job entry given.
    auto document = [&](const QString &id, const QString &entry) {
        db.ExecScript(
            QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, "
                           "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                           "PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, C_User_Id) VALUES ('%1', "
                           "'1', 2, '1', 'SAL', '%1', '20240610', 0, '5', 'БАНКА', 0, 0, 'BGN', 0, 0, 'DEMO');"
                           "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                           "Quantity, UnitPrice, UnitPrice_LCY, VATPercent, JobEntry_Id) VALUES ('%1-1', '1', '%1', "
                           "1, 1, 'A-2001', 'Боя', 1, 58, 58, 20, '%2');")
                .arg(id, entry));
    };
    auto mark = [&](const char *entry) {
        return VarToStr(value(QStringLiteral("SELECT Invoiced || ':' || ifnull(SaleInvoice_Id, '') FROM G_LJobEntry "
                                             "WHERE Id = ?1"),
                              {Variant(QString::fromLatin1(entry))}));
    };

    document(QStringLiteral("JOB-1"), QStringLiteral("JE-T1"));
    const QString invoice = texts(post("JOB-1").value(1)).value(0);
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(mark("JE-T1"), QStringLiteral("1:") + invoice);
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT JobEntry_Id FROM D_SaleInvoiceLine WHERE Master_Id = ?1"),
                             {Variant(invoice)})),
              QStringLiteral("JE-T1"));

    const struct {
        const char *id, *entry, *why;
    } refused[] = {
        {"JOB-2", "JE-NONE", "Документ JOB-2, ред 1: фирмата няма запис за проект \"JE-NONE\""},
        {"JOB-3", "JE-T2", "не е платим"},
        {"JOB-4", "JE-T1", "фактуриран вече"},
    };
    for (const auto &c : refused) {
        document(QString::fromLatin1(c.id), QString::fromLatin1(c.entry));
        const QStringList before = counts();
        const QString why = refusal("srv_PostSale", {Variant(QString::fromLatin1(c.id)), Variant::Null()});
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.id << " -> " << why.toStdString();
        EXPECT_EQ(counts(), before) << c.id;
    }
    EXPECT_EQ(mark("JE-T1"), QStringLiteral("1:") + invoice);
    EXPECT_EQ(mark("JE-T2"), QStringLiteral("0:"));

    // Annulled, the invoice frees its entry; a new invoice takes it.
    EXPECT_EQ(refusal("srv_AnnulDocument",
                      {Variant(invoice), Variant(2), Variant(QStringLiteral("x")), Variant(QStringLiteral("20240612")),
                       Variant::Null()}),
              QString());
    EXPECT_EQ(mark("JE-T1"), QStringLiteral("0:"));
    const QString again = texts(post("JOB-4").value(1)).value(0);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(mark("JE-T1"), QStringLiteral("1:") + again);
}

}   // namespace PostingTestUnit
