// The posting and annulment of the demo service orders on the demo database: each kind of posting writes the posted
// order under the order's ids and the entries of its kind to the cent, the books have no fault after the posting and
// after the annulment, the annulment brings every balance back; every refusal says why and writes nothing.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServiceOrderPostingTestUnit {

namespace {

// The tables a posting or an annulment reads or writes.
const char *const kTouched[] = {"D_ServiceOrderHeader",   "D_ServiceOrderLine", "D_PostServiceOrderHeader",
                                "D_PostServiceOrderLine", "D_SaleHeader",       "D_SaleLine",
                                "D_SaleInvoiceHeader",    "D_SaleInvoiceLine",  "G_LItemEntry",
                                "G_ValueEntry",           "G_LEntry",           "G_VATEntry",
                                "G_ContragentEntry",      "G_LJnlLine_Archive", "S_PostingLog"};

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

}   // namespace

class ServiceOrderPosting : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    QList<Variant> call(const char *routine, const QString &company, const QString &user, const QList<Variant> &args)
    {
        QList<Variant> all{Variant(company), Variant(company), Variant(user), Variant(QStringLiteral("S-1"))};
        all += args;
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), all);
        EXPECT_EQ(r.rows.size(), 1) << routine;
        return r.rows.value(0);
    }
    QString refusal(const char *routine, const QString &company, const QString &user, const QList<Variant> &args)
    {
        try {
            call(routine, company, user, args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QList<Variant> post(const QString &company, const char *order, int kind, const Variant &split = Variant::Null())
    {
        return call("srv_PostServiceOrder", company, QStringLiteral("SYSADMIN"),
                    {Variant(QString::fromLatin1(order)), Variant(kind), split});
    }
    QString annulRefusal(const QString &company, const QString &user, const QString &doc)
    {
        return refusal("srv_AnnulServiceOrder", company, user,
                       {Variant(doc), Variant(QStringLiteral("Грешна поръчка")), Variant(QStringLiteral("20240401"))});
    }
    QString scalar(const QString &sql, const SqlParams &params = {})
    {
        return VarToStr(db.Query(sql, params).rows.value(0).value(0));
    }
    qint64 cents(const QString &sql, const SqlParams &params = {})
    {
        return db.Query(QStringLiteral("SELECT CAST(round((%1) * 100) AS INTEGER)").arg(sql), params)
            .rows.value(0)
            .value(0)
            .ToInt64();
    }
    QStringList counts()
    {
        QStringList out;
        for (const char *t : kTouched)
            out << QStringLiteral("%1=%2").arg(QString::fromLatin1(t),
                                               scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))));
        out << scalar(QStringLiteral("SELECT group_concat(Serie_Id || ':' || LastNo) FROM N_SeriesNo"));
        return out;
    }
};

// Kinds 0 and 1 invoice the order's parts and labour (246.83 without VAT, 296.20 with it): kind 0 paid in full by the
// order's method, kind 1 left on the customer's account; kind 2 takes the part out of the store at its cost with no
// invoice. After each posting and after its annulment the ledger checker finds nothing, and the annulment brings
// every balance back to what it was before the posting.
TEST_F(ServiceOrderPosting, EachKindPostsToTheCentAndTheAnnulmentUndoesIt)
{
    struct TCase {
        const char *order;
        int kind;
        qint64 net, gross;   // the invoice's, cents
        bool paid;
    } cases[] = {
        {"SO-2-1", 0, 24683, 29620, true},
        {"SO-2-1", 1, 24683, 29620, false},
        {"SO-2-2", 2, 0, 0, false},
    };
    const QString company = QStringLiteral("2");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        db.Close();
        OpenWith(BuiltPackages());
        // The workshop's own order: the dealer edition, when built, ties the demo's order to a reception of its own,
        // whose posting keeps the reception's number.
        if (!db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('D_ServiceOrderHeader') WHERE name = "
                                     "'ServiceMaster_Id'"))
                 .rows.isEmpty())
            db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET ServiceMaster_Id = NULL WHERE Id = ?1"),
                     {Variant(QString::fromLatin1(c.order))});
        TLedgerCheck ledger(db);
        const QMap<QString, qint64> before = ledger.Balances();
        const int lines = scalar(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = ?1"),
                                 {Variant(QString::fromLatin1(c.order))})
                              .toInt();
        const qint64 partCost =
            cents(QStringLiteral("SELECT sum(round(l.Quantity * i.UnitCost, 2)) FROM D_ServiceOrderLine l JOIN N_Item "
                                 "i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code WHERE l.Master_Id = ?1 AND l.Type = 1"),
                  {Variant(QString::fromLatin1(c.order))});
        const QList<Variant> answer = post(company, c.order, c.kind);
        ASSERT_EQ(answer.value(0).ToInt(), 0);
        const QStringList made = texts(answer.value(1));
        ASSERT_EQ(made.size(), 5);
        const QString invoice = made[0], posted = made[2], number = made[3], receipts = made[4];
        EXPECT_EQ(posted, QString::fromLatin1(c.order));
        EXPECT_FALSE(number.isEmpty());

        // The posted order under the order's ids, the open order gone.
        EXPECT_EQ(scalar(QStringLiteral("SELECT PostKind || '|' || DocumentNo || '|' || ifnull(Invoice_Id, '') || '|' "
                                        "|| ifnull(Receipts, '') FROM D_PostServiceOrderHeader WHERE Id = ?1"),
                         {Variant(posted)}),
                  QStringLiteral("%1|%2|%3|%4").arg(c.kind).arg(number, invoice, receipts));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderLine WHERE Master_Id = ?1 AND Id IN "
                                        "(SELECT Id FROM D_PostServiceOrderLine)"),
                         {Variant(posted)})
                      .toInt(),
                  lines);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = ?1"), {Variant(posted)}),
                  QStringLiteral("0"));
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id LIKE ?1 || '%'"), {Variant(posted)}),
            QStringLiteral("0"));

        if (c.kind == 2) {
            EXPECT_TRUE(invoice.isEmpty());
            EXPECT_TRUE(receipts.isEmpty());
            EXPECT_GT(partCost, 0);
            // The part leaves the order's store (its business group) at its cost; cost debit equals stock credit.
            EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(Item_Id || ':' || Quantity || ':' || "
                                            "BusinessGroup_Id) FROM G_LItemEntry WHERE Document_Id = ?1"),
                             {Variant(posted)}),
                      QStringLiteral("C-00005:-1:2"));
            EXPECT_EQ(cents(QStringLiteral("SELECT -sum(CostAmount) FROM G_ValueEntry WHERE Document_Id = ?1"),
                            {Variant(posted)}),
                      partCost);
            EXPECT_EQ(cents(QStringLiteral("SELECT sum(DebitAmount) FROM G_LEntry WHERE Document_Id = ?1"),
                            {Variant(posted)}),
                      partCost);
            EXPECT_EQ(cents(QStringLiteral("SELECT sum(CreditAmount) FROM G_LEntry WHERE Document_Id = ?1"),
                            {Variant(posted)}),
                      partCost);
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT count(*) FROM G_VATEntry WHERE Document_Id = ?1"), {Variant(posted)}),
                QStringLiteral("0"));
        } else {
            ASSERT_FALSE(invoice.isEmpty());
            EXPECT_EQ(cents(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                            {Variant(invoice)}),
                      c.net);
            EXPECT_EQ(
                cents(QStringLiteral("SELECT TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
                c.gross);
            // The invoice is the order's, numbered as the posted order.
            EXPECT_EQ(scalar(QStringLiteral("SELECT AppliesToDocId || '|' || DocumentNo FROM D_SaleInvoiceHeader WHERE "
                                            "Id = ?1"),
                             {Variant(invoice)}),
                      posted + u'|' + number);
            EXPECT_EQ(cents(QStringLiteral("SELECT sum(VATAmount) FROM G_VATEntry WHERE Document_Id = ?1"),
                            {Variant(invoice)}),
                      c.gross - c.net);
            // Two parts leave the store; the labour lines take nothing.
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Document_Id = ?1"), {Variant(invoice)}),
                QStringLiteral("2"));
            EXPECT_EQ(
                cents(QStringLiteral("SELECT Remaining FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
                c.paid ? 0 : c.gross);
            EXPECT_EQ(receipts.isEmpty(), !c.paid);
            if (c.paid) {
                EXPECT_EQ(cents(QStringLiteral("SELECT sum(DebitAmount) FROM G_LEntry WHERE Document_Id = ?1"),
                                {Variant(receipts)}),
                          c.gross);
            }
        }
        EXPECT_EQ(ledger.Faults(), QStringList());

        // Posted once: the second posting is refused and writes nothing.
        const QStringList afterPosting = counts();
        EXPECT_TRUE(refusal("srv_PostServiceOrder", company, QStringLiteral("SYSADMIN"),
                            {Variant(posted), Variant(c.kind), Variant::Null()})
                        .contains(QStringLiteral("приключена вече")));
        EXPECT_EQ(counts(), afterPosting);

        // The annulment.
        ASSERT_EQ(annulRefusal(company, QStringLiteral("SYSADMIN"), posted), QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT Annul || AnnulDate FROM D_PostServiceOrderHeader WHERE Id = ?1"),
                         {Variant(posted)}),
                  QStringLiteral("120240401"));
        if (!invoice.isEmpty()) {
            EXPECT_EQ(
                scalar(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
                QStringLiteral("1"));
        }
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_EQ(ledger.Balances(), before);
        // Annulled once.
        const QStringList afterAnnulment = counts();
        EXPECT_TRUE(
            annulRefusal(company, QStringLiteral("SYSADMIN"), posted).contains(QStringLiteral("анулирана вече")));
        EXPECT_EQ(counts(), afterAnnulment);
    }
}

// Kind 0 with a split over three methods (296.20: 150.00 in cash, 100.00 by card, 46.20 by bank): the cash row gets
// the one payment document (the receipt's), the card and bank rows stay on the customer's account; the books have no
// fault after the posting and after the annulment, which brings every balance back. A split that does not add up
// to the order's total is refused with nothing written.
TEST_F(ServiceOrderPosting, KindZeroPaysTheSplitsCashRowsAndTheAnnulmentUndoesThem)
{
    auto row = [](const char *method, double amount, int direct, int fiscal) {
        return VarArrayOf({Variant(QString::fromUtf8(method)), Variant(amount), Variant(direct), Variant(fiscal)});
    };
    const QString company = QStringLiteral("2");
    {
        const QStringList before = counts();
        const QString why =
            refusal("srv_PostServiceOrder", company, QStringLiteral("SYSADMIN"),
                    {Variant(QStringLiteral("SO-2-1")), Variant(0),
                     VarArrayOf({row("В БРОЙ", 150.00, 1, 0), row("КАРТА", 100.00, 0, 1), row("БАНКА", 46.00, 0, 3)})});
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(counts(), before);
    }
    TLedgerCheck ledger(db);
    const QMap<QString, qint64> before = ledger.Balances();
    const QList<Variant> answer =
        post(company, "SO-2-1", 0,
             VarArrayOf({row("В БРОЙ", 150.00, 1, 0), row("КАРТА", 100.00, 0, 1), row("БАНКА", 46.20, 0, 3)}));
    ASSERT_EQ(answer.value(0).ToInt(), 0);
    const QStringList made = texts(answer.value(1));
    ASSERT_EQ(made.size(), 5);
    const QString invoice = made[0], receipts = made[4];
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_FALSE(receipts.isEmpty());
    EXPECT_FALSE(receipts.contains(u';')) << receipts.toStdString();
    EXPECT_EQ(cents(QStringLiteral("SELECT Remaining FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
              14620);
    EXPECT_EQ(
        cents(QStringLiteral("SELECT sum(DebitAmount) FROM G_LEntry WHERE Document_Id = ?1"), {Variant(receipts)}),
        15000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Receipts FROM D_PostServiceOrderHeader WHERE Id = 'SO-2-1'")), receipts);
    EXPECT_EQ(ledger.Faults(), QStringList());
    ASSERT_EQ(annulRefusal(company, QStringLiteral("SYSADMIN"), QStringLiteral("SO-2-1")), QString());
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Balances(), before);
}

// An order sold at unit cost has its parts moved to the lines' sub-details before it is posted: the part line of
// SO-2-2 gets its item as one sub-line at the item's cost, with the business groups given; a second call adds none;
// an order the company does not have is refused with nothing written.
TEST_F(ServiceOrderPosting, AnOrderAtUnitCostHasItsPartsMovedToTheSubDetailsOnce)
{
    const QString company = QStringLiteral("2");
    const QList<Variant> args{Variant(company), Variant(QStringLiteral("SO-2-2")), Variant(QStringLiteral("ВЪТР")),
                              Variant(QStringLiteral("ВЪТР"))};
    const QString sublines = QStringLiteral(
        "SELECT group_concat(MasterLine_Id || ':' || Line_No || ':' || Type || ':' || Code || ':' || Quantity_Base || "
        "':' "
        "|| printf('%.2f', CostAmount) || ':' || GenBusPostGroup_Id || ':' || VATBusPostGroup_Id || ':' || C_User_Id) "
        "FROM D_ServiceOrderLineSubDetail WHERE Master_Id = 'SO-2-2'");
    const QString cost = scalar(QStringLiteral("SELECT printf('%.2f', UnitCost) FROM N_Item WHERE Comp_Id = '2' AND "
                                               "Id = 'C-00005'"));
    for (int call = 0; call < 2; ++call) {
        db.CallProcedure(QStringLiteral("usp_TransferServiceItemsToSubDetails"), args);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLineSubDetail WHERE Master_Id = 'SO-2-2'")),
                  QStringLiteral("1"))
            << call;
    }
    EXPECT_TRUE(scalar(sublines).startsWith(QStringLiteral("SOL-2-2-1:1:0:C-00005:1:%1:ВЪТР:ВЪТР").arg(cost)))
        << scalar(sublines).toStdString();
    const QStringList before = counts();
    QString why;
    try {
        db.CallProcedure(QStringLiteral("usp_TransferServiceItemsToSubDetails"),
                         {Variant(company), Variant(QStringLiteral("SO-1-1")), Variant(), Variant()});
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(why.contains(QStringLiteral("не е намерена"))) << why.toStdString();
    EXPECT_EQ(counts(), before);
}

// Every refusal names why and leaves every table and the numbering counters as they were.
TEST_F(ServiceOrderPosting, ARefusalWritesNothing)
{
    struct TCase {
        const char *setup;
        const char *company, *user, *order;
        int kind;
        const char *why;
    } cases[] = {
        {"", "2", "SYSADMIN", "NO-SUCH", 0, "не е намерена"},
        {"", "2", "SYSADMIN", "SO-1-1", 1, "не е намерена"},   // another company's order
        {"", "2", "SYSADMIN", "SO-2-1", 3, "Видът на приключване 3 не е известен"},
        {"", "2", "SYSADMIN", "SO-2-1", -1, "Видът на приключване -1 не е известен"},
        {"DELETE FROM D_ServiceOrderLine WHERE Master_Id = 'SO-2-1'", "2", "SYSADMIN", "SO-2-1", 1, "няма редове"},
        {"UPDATE D_ServiceOrderHeader SET CurrencyFactor = 0 WHERE Id = 'SO-2-1'", "2", "SYSADMIN", "SO-2-1", 0,
         "Курсът на валутата на поръчка СП00000001 е 0"},
        {"UPDATE D_ServiceOrderLine SET Quantity = -1 WHERE Id = 'SOL-2-1-3'", "2", "SYSADMIN", "SO-2-1", 1,
         "отрицателно количество"},
        // The store's role reads orders only.
        {"", "1", "MARIA", "SO-1-1", 1, "няма права за приключване на сервизни поръчки"},
        // The posting date counts, not the document's.
        {"UPDATE D_ServiceOrderHeader SET PostingDate = '20231231' WHERE Id = 'SO-1-1'", "1", "SYSADMIN", "SO-1-1", 1,
         "не може да се осчетоводи или анулира"},
        // A header its lines disagree with: a line whose VAT base was lost, a net total typed over.
        {"UPDATE D_ServiceOrderLine SET VATBaseAmount = 0 WHERE Id = 'SOL-2-1-1'", "2", "SYSADMIN", "SO-2-1", 2,
         "Сумите на поръчка СП00000001 (246.83 без ДДС, 49.37 ДДС) не отговарят на редовете ѝ (246.83 без ДДС, 42.99 "
         "ДДС)"},
        {"UPDATE D_ServiceOrderHeader SET TotalValue = 200 WHERE Id = 'SO-2-1'", "2", "SYSADMIN", "SO-2-1", 1,
         "не отговарят на редовете ѝ (246.83 без ДДС, 49.37 ДДС)"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.why);
        db.Close();
        OpenWith(BuiltPackages());
        if (*c.setup) db.ExecScript(QString::fromUtf8(c.setup));
        const QStringList before = counts();
        const QString why = refusal("srv_PostServiceOrder", QString::fromLatin1(c.company), QString::fromLatin1(c.user),
                                    {Variant(QString::fromLatin1(c.order)), Variant(c.kind), Variant::Null()});
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
        EXPECT_EQ(counts(), before);
    }
}

// An order copied from a posted one, saved (the server's recalculation after the card's save) and posted again
// invoices what the first invoice did, to the cent: the posted lines keep their VAT base for the copy.
TEST_F(ServiceOrderPosting, ACopyOfAPostedOrderSavedAndPostedInvoicesItsVatToTheCent)
{
    const QString company = QStringLiteral("2"), copy = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    TLedgerCheck ledger(db);
    const QStringList first = texts(post(company, "SO-2-1", 1).value(1));
    ASSERT_EQ(first.size(), 5);
    db.CallProcedure(QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder"),
                     {Variant(company), Variant(QStringLiteral("2")), Variant(QStringLiteral("SO-2-1")),
                      Variant(QStringLiteral("SYSADMIN")), Variant(copy)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(VATBaseAmount, '|') FROM (SELECT VATBaseAmount FROM "
                                    "D_ServiceOrderLine WHERE Master_Id = ?1 ORDER BY Line_No)"),
                     {Variant(copy)}),
              scalar(QStringLiteral("SELECT group_concat(VATBaseAmount, '|') FROM (SELECT VATBaseAmount FROM "
                                    "D_PostServiceOrderLine WHERE Master_Id = 'SO-2-1' ORDER BY Line_No)")));
    // Dated, and to be posted, today.
    EXPECT_EQ(scalar(QStringLiteral("SELECT (DocumentDate = strftime('%Y%m%d', 'now', 'localtime')) || '|' || "
                                    "(PostingDate = DocumentDate) FROM D_ServiceOrderHeader WHERE Id = ?1"),
                     {Variant(copy)}),
              QStringLiteral("1|1"));
    db.CallProcedure(QStringLiteral("srv_RecalcDocument_2"), {Variant(company), Variant(copy)});
    const QStringList second = texts(post(company, copy.toLatin1().constData(), 1).value(1));
    ASSERT_EQ(second.size(), 5);
    for (const QString &invoice : {first[0], second[0]}) {
        SCOPED_TRACE(invoice.toStdString());
        EXPECT_EQ(
            cents(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
            24683);
        EXPECT_EQ(
            cents(QStringLiteral("SELECT TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(invoice)}),
            29620);
    }
    EXPECT_EQ(cents(QStringLiteral("SELECT TotalVAT FROM D_PostServiceOrderHeader WHERE Id = ?1"), {Variant(copy)}),
              29620);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The posted order keeps the order's diagnostics (under its id, where the posted card reads them) and the header's
// work and sale fields, with the order's own user and the one who posted it; a copy of it into a new order takes the
// sale fields but neither the absolute number nor the hours of the old work.
TEST_F(ServiceOrderPosting, ThePostedOrderKeepsTheDiagnosticsAndTheHeadersWorkAndSaleFields)
{
    const QString company = QStringLiteral("2");
    const Variant order(QStringLiteral("SO-2-1"));
    const QString diagnostics =
        QStringLiteral("SELECT group_concat(Line_No || ':' || Description || ':' || Result, '|') FROM (SELECT * FROM "
                       "D_ServiceOrderDiagnostic WHERE Comp_Id = '2' AND Master_Id = ?1 ORDER BY Line_No)");
    const QString before = scalar(diagnostics, {order});
    ASSERT_EQ(before.count(u'|'), 1) << before.toStdString();
    struct TColumn {
        const char *name, *value;
        bool copied;   // into a new order made from the posted one
    } columns[] = {
        {"Receiver", "Мария Колева", true},    {"Location", "Канал 1", true},         {"SalesPerson_Id", "ПК-01", true},
        {"LedgerSubjectType", "Клиент", true}, {"DeliveryAddress_Id", "ADR-1", true}, {"BankAccount_Id", "BA-1", true},
        {"InnerComment", "Вътрешно", true},    {"OrderTime", "08:10", false},         {"StartDate", "20240315", false},
        {"StartTime", "09:00", false},         {"FinishDate", "20240316", false},     {"FinishTime", "17:30", false},
        {"AbsoluteNo", "4711", false},
    };
    for (const TColumn &c : columns)
        db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET %1 = ?2 WHERE Id = ?1").arg(QLatin1String(c.name)),
                 {order, Variant(QString::fromUtf8(c.value))});
    db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET User_Id = 'DEMO' WHERE Id = ?1"), {order});
    ASSERT_EQ(texts(post(company, "SO-2-1", 1).value(1)).value(2), QStringLiteral("SO-2-1"));

    EXPECT_EQ(scalar(diagnostics, {order}), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT User_Id || '|' || PostUser_Id FROM D_PostServiceOrderHeader WHERE Id = ?1"),
                     {order}),
              QStringLiteral("DEMO|SYSADMIN"));
    for (const TColumn &c : columns)
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 || '' FROM D_PostServiceOrderHeader WHERE Id = ?1")
                             .arg(QLatin1String(c.name)),
                         {order}),
                  QString::fromUtf8(c.value))
            << c.name;

    const QString copy = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    db.CallProcedure(
        QStringLiteral("usp_CopyInvoicedSrvOrderToNewSrvOder"),
        {Variant(company), Variant(QStringLiteral("2")), order, Variant(QStringLiteral("SYSADMIN")), Variant(copy)});
    for (const TColumn &c : columns)
        EXPECT_EQ(scalar(QStringLiteral("SELECT ifnull(%1 || '', '') FROM D_ServiceOrderHeader WHERE Id = ?1")
                             .arg(QLatin1String(c.name)),
                         {Variant(copy)}),
                  c.copied ? QString::fromUtf8(c.value) : QString())
            << c.name;
}

// The posting is dated by the order's posting date, not by its document date: the invoice, the entries and the
// posted order of each kind.
TEST_F(ServiceOrderPosting, ThePostingIsDatedByTheOrdersPostingDate)
{
    struct TCase {
        const char *order;
        int kind;
    } cases[] = {{"SO-2-1", 1}, {"SO-2-2", 2}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.kind);
        db.Close();
        OpenWith(BuiltPackages());
        const Variant order(QString::fromLatin1(c.order));
        db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET PostingDate = '20240402' WHERE Id = ?1"), {order});
        const QStringList made = texts(post(QStringLiteral("2"), c.order, c.kind).value(1));
        ASSERT_EQ(made.size(), 5);
        const Variant invoice(made[0]);
        auto day = [](const char *column) {
            return QStringLiteral("replace(substr(%1, 1, 10), '-', '')").arg(QLatin1String(column));
        };
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT %1 FROM D_PostServiceOrderHeader WHERE Id = ?1").arg(day("PostingDate")),
                   {order}),
            QStringLiteral("20240402"));
        if (c.kind == 1)
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 || '|' || %2 FROM D_SaleInvoiceHeader WHERE Id = ?1")
                                 .arg(day("DocumentDate"), day("PostingDate")),
                             {invoice}),
                      QStringLiteral("20240402|20240402"));
        const QString entries =
            QStringLiteral("SELECT group_concat(DISTINCT %1) FROM %2 WHERE Document_Id IN (?1, ?2)");
        for (const char *table : {"G_LEntry", "G_LItemEntry"})
            EXPECT_EQ(scalar(entries.arg(day("PostingDate"), QLatin1String(table)), {order, invoice}),
                      QStringLiteral("20240402"))
                << table;
    }
}

// The annulment takes the annul right of the posted orders' screens (the sellers have none) and a posted order of the
// session's company.
TEST_F(ServiceOrderPosting, AnAnnulmentWithoutTheRightOrOfAnotherCompanyIsRefused)
{
    const QString posted = texts(post(QStringLiteral("1"), "SO-1-1", 1).value(1)).value(2);
    ASSERT_EQ(posted, QStringLiteral("SO-1-1"));
    TLedgerCheck ledger(db);
    const QStringList before = counts();
    EXPECT_TRUE(annulRefusal(QStringLiteral("1"), QStringLiteral("DEMO"), posted)
                    .contains(QStringLiteral("няма права за анулиране на приключени сервизни поръчки")));
    EXPECT_TRUE(annulRefusal(QStringLiteral("2"), QStringLiteral("SYSADMIN"), posted)
                    .contains(QStringLiteral("не е намерена")));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace ServiceOrderPostingTestUnit
