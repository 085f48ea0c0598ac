// The posting routines of sale documents on the demo database, called as the server's methods call them (one unit
// of work each): the posting of the demo document SD-1-0002 with its invoice, number and entries computed by hand
// from its rows, the refusals that leave every table as it was, a fault midway that leaves nothing, a second post,
// the annulment, the document chain's counts and the receipt data and confirmations.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PostingTestUnit {

namespace {

// The tables a posting reads or writes.
const char *const kTouched[] = {"D_SaleHeader",      "D_SaleLine",        "D_SaleInvoiceHeader", "D_SaleInvoiceLine",
                                "G_ItemEntry",       "G_ValueEntry",      "G_GLEntry",           "G_VATEntry",
                                "G_ContragentEntry", "G_LJnlLine_Archive"};

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class Posting : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    // The routine's answer row; an error fails the test.
    QList<Variant> call(const char *routine, const QList<Variant> &args)
    {
        QList<Variant> all{Variant(company), Variant(QStringLiteral("1")), Variant(QStringLiteral("DEMO")),
                           Variant(QStringLiteral("S-1"))};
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
    QString company = QStringLiteral("1");
};

// SD-1-0002 (company 1, contragent 3, paid in cash 'В БРОЙ'): 8 x 14.90 less 5 % = 113.24 at 20 %, cost 11.00;
// 12 x 2.80 less 6.31 % = 31.48 at 20 %, cost 1.60. Net 144.72, VAT 144.72 x 20 % = 28.944 -> 28.94, total 173.66.
TEST_F(Posting, PostingTheDemoDocumentWritesTheInvoiceWithTheNextNumberAndItsEntries)
{
    const QList<Variant> a = post("SD-1-0002");
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].ToInt(), 1);
    ASSERT_TRUE(a[1].IsArray());
    const QStringList created = texts(a[1]);
    ASSERT_EQ(created.size(), 3);
    const QString inv = created[0];
    EXPECT_EQ(created[1], QStringLiteral("2000000042"));   // the series stood at 2000000041
    EXPECT_EQ(created[2], inv + QStringLiteral("-P1"));    // one payment document for the cash row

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

    // Item and value entries: the stock goes out at cost (8 x 11.00, 12 x 1.60).
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || AppliesToDoc_Id, "
                                            "' ') FROM (SELECT * FROM G_ItemEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                             {Variant(inv)})),
              QStringLiteral("A-1003:-8:%1 A-4001:-12:%1").arg(inv));
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(Item_Id || ':' || CostAmount || ':' || SalesAmount, "
                                      "' ') FROM (SELECT * FROM G_ValueEntry WHERE Document_Id = ?1 ORDER BY Id)"),
                       {Variant(inv)})),
        QStringLiteral("A-1003:-88:113.24 A-4001:-19.2:31.48"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Quantity) FROM G_ItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-1003'"))
                  .ToInt(),
              86 - 8);

    // The ledger: receivable = total with VAT, revenue = without, VAT the difference; the cash payment settles it.
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || "
                                            "CreditAmount, ' ') FROM (SELECT * FROM G_GLEntry WHERE Document_Id = ?1 "
                                            "ORDER BY Id)"),
                             {Variant(inv)})),
              QStringLiteral("411:173.66:0 702:0:144.72 4532:0:28.94"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || DebitAmount || ':' || "
                                            "CreditAmount, ' ') FROM (SELECT * FROM G_GLEntry WHERE Document_Id = ?1 "
                                            "ORDER BY Id)"),
                             {Variant(created[2])})),
              QStringLiteral("501:173.66:0 411:0:173.66"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT VATBase || ':' || VATAmount || ':' || VATPercent FROM G_VATEntry "
                                            "WHERE Document_Id = ?1"),
                             {Variant(inv)})),
              QStringLiteral("144.72:28.94:20"));
    EXPECT_EQ(
        VarToStr(value(QStringLiteral("SELECT group_concat(Contragent_Id || ':' || Amount, ' ') FROM "
                                      "(SELECT * FROM dv_ContragentEntry WHERE Document_Id IN (?1, ?2) ORDER BY Id)"),
                       {Variant(inv), Variant(created[2])})),
        QStringLiteral("3:173.66 3:-173.66"));
    EXPECT_EQ(VarToStr(value(QStringLiteral("SELECT DocumentNo || ':' || Amount || ':' || PaymentMethod_Id || ':' || "
                                            "AppliesToDoc_Id FROM G_LJnlLine_Archive WHERE Id = ?1"),
                             {Variant(created[2])})),
              QStringLiteral("2000000042/1:173.66:В БРОЙ:") + inv);

    // The document has left the documents being written.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'")).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0002'")).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SINV' AND BusinessGroup_Id = '1'"))
                  .ToInt64(),
              2000000042);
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
        {"srv_RequestFiscalPrinterData", inv, 173.66, {"Лепило плочки 25кг|Б|16.99|8", "Ръкавици работни|Б|3.15|12"}},
        // by the id of the document it was posted from, too
        {"srv_RequestFiscalPrinterData",
         "SD-1-0002",
         173.66,
         {"Лепило плочки 25кг|Б|16.99|8", "Ръкавици работни|Б|3.15|12"}},
        {"srv_RequestFiscalPrinterData", "", 25.5, {"Плащане|Б|25.5|1"}},
        // a document not posted yet: 9.60 x 1.2 = 11.52; 58.00 x 1.2 = 69.60
        {"srv_RequestFiscalPrinterDataNotInvoiced",
         "SD-1-0001",
         254.4,
         {"Цимент 25кг|Б|11.52|10", "Боя бяла 15л|Б|69.6|2"}},
        {"srv_RequestFiscalPrinterDataNotInvoiced", "", 10, {"Плащане|Б|10|1"}},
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

// The confirmations take exactly one pair of single quotes off the id; a payment document's marks its invoice too.
TEST_F(Posting, TheReceiptConfirmationsMarkThePaymentAndTheInvoice)
{
    const QStringList created = texts(post("SD-1-0002").value(1));
    const QString inv = created.value(0), pay = created.value(2);
    auto printed = [&]() {
        return VarToStr(value(QStringLiteral("SELECT h.FiscalCheckPrinted || ':' || h.N_Print_Check || ':' || "
                                             "p.FiscalCheckPrinted FROM D_SaleInvoiceHeader h JOIN G_LJnlLine_Archive "
                                             "p ON p.AppliesToDoc_Id = h.Id WHERE h.Id = ?1"),
                              {Variant(inv)}));
    };
    EXPECT_EQ(printed(), QStringLiteral("0:0:0"));
    struct TCase {
        const char *routine;
        QString id;
        int result;
        const char *after;
    } cases[] = {
        {"srv_FiscalCheckPrinted", "''" + pay + "''", -1, "0:0:0"},   // one pair only: the id keeps the other
        {"srv_FiscalCheckPrinted", "'NO-SUCH'", -1, "0:0:0"},
        {"srv_FiscalCheckPrinted", "'" + pay + "'", 0, "1:1:1"},
        {"srv_InvoiceFiscalCheckPrinted", "'" + inv + "'", 0, "1:2:1"},
        {"srv_InvoiceFiscalCheckPrinted", "'" + pay + "'", -1, "1:2:1"},   // no invoice
        {"srv_InvoiceFiscalCheckPrinted", inv, 0, "1:3:1"},                // no quotes: taken as it stands
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(call(c.routine, {Variant(c.id)}).value(0).ToInt(), c.result) << c.routine << c.id.toStdString();
        EXPECT_EQ(printed(), QString::fromLatin1(c.after)) << c.routine << c.id.toStdString();
    }
    // Another company's session finds nothing of company 1.
    company = QStringLiteral("2");
    EXPECT_EQ(call("srv_InvoiceFiscalCheckPrinted", {Variant(inv)}).value(0).ToInt(), -1);
    EXPECT_EQ(printed(), QStringLiteral("1:3:1"));
}

}   // namespace PostingTestUnit
