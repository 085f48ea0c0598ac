// The posting of a purchase invoice through the real server's methods, as the client calls them: PostPurchase with its
// created documents, a second post refused with its reason, and the annulment through AnnulDocument; the books of the
// server's database balance after each step, and the annulment restores them.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

namespace PurchPostingServerTestUnit {

// A purchase invoice of Стройинвест Варна АД being written: 10 x A-1001 at 7.35, VAT 20 %: 73.50 + 14.70 = 88.20.
const char *const kDocument =
    "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, DueDate, "
    "Contragent_Id, VendorInvoiceNo, PayMethod_Id, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, TotalValue, "
    "VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, C_User_Id) VALUES ('PD-S-1', '1', 2, '1', "
    "'ДП00000951', '20240614', '20240714', '2', '0000004801', 'БАНКА', 'BGN', 1, 'ВЪТР', 73.50, 14.70, 88.20, 73.50, "
    "14.70, 88.20, 'SYSADMIN');"
    "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, Quantity, "
    "Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, "
    "VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, Currency_Id) VALUES "
    "('PL-S-1', '1', 'PD-S-1', 1, 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 10, 7.35, 7.35, 7.35, "
    "73.50, 20, 73.50, 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 'СТОКИ', 'BGN');";

class PurchPostingServer : public AppServerTest {};

TEST_F(PurchPostingServer, AnInvoiceIsPostedOnceAndAnnulledThroughTheServersMethods)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    Database db;
    db.Open(DbPath(), QString());
    db.ExecScript(QString::fromUtf8(kDocument));
    TLedgerCheck books(db);
    const QMap<QString, qint64> before = books.Balances();

    Variant created;
    ASSERT_EQ(c->S().PostPurchase(QStringLiteral("PD-S-1"), created), 1);
    ASSERT_TRUE(created.IsArray());
    const QString invoice = VarToStr(created.Elements().value(0));
    EXPECT_EQ(VarToStr(created.Elements().value(3)), QStringLiteral("ДП00000951"));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Id FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PD-S-1'"))),
              invoice);
    EXPECT_EQ(books.Faults(), QStringList());
    EXPECT_EQ(books.Restored(before).filter(QStringLiteral("GL 1/401")),
              QStringList{QStringLiteral("GL 1/401: -5587.20 before, -5675.40 now")});

    // The same document again: refused with the reason, nothing posted twice.
    Variant again;
    try {
        c->S().PostPurchase(QStringLiteral("PD-S-1"), again);
        ADD_FAILURE() << "a second posting went through";
    } catch (const EServerError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("осчетоводен вече"))) << e.what();
    }
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = "
                                               "'PD-S-1'"))),
              QStringLiteral("1"));

    Variant reversed;
    ASSERT_EQ(c->S().AnnulDocument(invoice, 0, QStringLiteral("Грешна доставка"), EncodeDate(2024, 6, 20),
                                   Variant::Null(), reversed),
              0);
    // Nothing of it was paid in cash: no cash comes back.
    EXPECT_TRUE(reversed.IsNull()) << VarToStr(reversed).toStdString();
    EXPECT_EQ(books.Restored(before), QStringList());
    EXPECT_EQ(books.Faults(), QStringList());
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Annul FROM D_PurchInvoiceHeader WHERE Id = '%1'").arg(invoice))),
              QStringLiteral("1"));
}

// An invoice of 10 x A-1001 at 7.35 and a transport charge of 12.00 (VAT 20 %): 85.50 + 17.10 = 102.60. The charge
// line PL-S-2 is spread by the tests' shares.
const char *const kChargedDocument =
    "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, DueDate, "
    "Contragent_Id, VendorInvoiceNo, PayMethod_Id, Currency_Id, CurrencyFactor, GenBusPostGroup_Id, TotalValue, "
    "VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, C_User_Id) VALUES ('PD-S-2', '1', 2, '1', "
    "'ДП00000952', '20240614', '20240714', '2', '0000004802', 'БАНКА', 'BGN', 1, 'ВЪТР', 85.50, 17.10, 102.60, 85.50, "
    "17.10, 102.60, 'SYSADMIN');"
    "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, Quantity, "
    "Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, "
    "VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, GenProdPostGroup_Id, Currency_Id) VALUES "
    "('PL-S-1', '1', 'PD-S-2', 1, 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 10, 7.35, 7.35, 7.35, "
    "73.50, 20, 73.50, 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 'СТОКИ', 'BGN'), "
    "('PL-S-2', '1', 'PD-S-2', 2, 2, 3, 'ТРАНСПОРТ', 'Транспорт', 1, 1, 12, 12, 12, 12, 20, 12, 12, 2.40, 14.40, 12, "
    "2.40, 14.40, 'СТОКИ', 'BGN');";

// The share rows of the charge line: Id, the document's line it lands on (or Null), an item entry (or Null), amount.
QString share(const QString &id, const QString &line, const QString &entry, const QString &amount)
{
    return QStringLiteral("INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, "
                          "AppliesToDoc_Id, AppliesToDocLine_Id, AppliesToItemEntry_Id, ItemCharge_Id, Item_Id, "
                          "UnitCost, QtyToAssign, AmountToAssign) VALUES ('%1', '1', 0, 'PD-S-2', 'PL-S-2', "
                          "'PD-S-2', %2, %3, 'ТРАНСПОРТ', 'A-1001', 12, 0.5, %4);")
        .arg(id, line, entry, amount);
}

// What a posting writes, counted: a refused one leaves each as it was.
QString written(TTestClient &c)
{
    QStringList out;
    for (const char *table : {"G_LItemEntry", "G_ValueEntry", "G_LEntry", "G_VATEntry", "D_PurchInvoiceHeader",
                              "D_PostItemChargeAssigment", "D_ItemChargeAssignment", "D_PurchaseLine"})
        out << QString::fromLatin1(table) + u'=' +
                VarToStr(c.Value(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))));
    return out.join(u' ');
}

// The charge spread over the invoice's own cement line and over a cement receipt posted before: its shares become
// value entries of the invoice on those item entries, so the goods' cost takes the charge. A charge not spread,
// spread short, or spread over an entry that brought no goods in, is refused and nothing is written.
TEST_F(PurchPostingServer, AnInvoicesItemChargeGoesIntoTheCostOfTheGoodsItIsSpreadOver)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    Database db;
    db.Open(DbPath(), QString());
    db.ExecScript(QString::fromUtf8(kChargedDocument));
    // An entry of goods received earlier (a purchase entry of the demo).
    const QString earlier = VarToStr(c->Value(
        QStringLiteral("SELECT min(Id) FROM G_LItemEntry WHERE Comp_Id = '1' AND EntryType = 0 AND Quantity > 0")));
    ASSERT_FALSE(earlier.isEmpty());
    const QString earlierItem =
        VarToStr(c->Value(QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Id = %1").arg(earlier)));
    const QString earlierCost = VarToStr(
        c->Value(QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE ItemEntry_Id = %1")
                     .arg(earlier)));
    const QString sale =
        VarToStr(c->Value(QStringLiteral("SELECT min(Id) FROM G_LItemEntry WHERE Comp_Id = '1' AND EntryType = 1")));
    ASSERT_FALSE(sale.isEmpty());
    TLedgerCheck books(db);
    const QMap<QString, qint64> before = books.Balances();

    struct TCase {
        const char *what;
        QString shares, said;
    };
    const QList<TCase> refused = {
        {"no share", QString(), QStringLiteral("не е разпределен върху стоките")},
        {"shares short of the charge",
         share(QStringLiteral("ICA-S-1"), QStringLiteral("'PL-S-1'"), QStringLiteral("NULL"), QStringLiteral("8")) +
             share(QStringLiteral("ICA-S-2"), QStringLiteral("NULL"), earlier, QStringLiteral("3.99")),
         QStringLiteral("разпределените суми (11.99) не са равни на допълнителния разход (12.00)")},
        {"a share on a sale's entry",
         share(QStringLiteral("ICA-S-1"), QStringLiteral("'PL-S-1'"), QStringLiteral("NULL"), QStringLiteral("8")) +
             share(QStringLiteral("ICA-S-2"), QStringLiteral("NULL"), sale, QStringLiteral("4")),
         QStringLiteral("ред без получена стока")},
        {"a share on another document's line",
         share(QStringLiteral("ICA-S-1"), QStringLiteral("'PL-OTHER'"), QStringLiteral("NULL"), QStringLiteral("12")),
         QStringLiteral("ред без получена стока")},
    };
    for (const TCase &t : refused) {
        db.ExecScript(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Document_Id = 'PD-S-2';") + t.shares);
        const QString was = written(*c);
        Variant created;
        try {
            c->S().PostPurchase(QStringLiteral("PD-S-2"), created);
            ADD_FAILURE() << t.what << ": posted";
        } catch (const EServerError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(t.said)) << t.what << ": " << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ДП00000952"))) << e.what();
        }
        EXPECT_EQ(written(*c), was) << t.what;
        EXPECT_EQ(books.Restored(before), QStringList()) << t.what;
    }

    // Spread whole: 8.00 on the invoice's own cement, 4.00 on the earlier receipt.
    db.ExecScript(
        QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Document_Id = 'PD-S-2';") +
        share(QStringLiteral("ICA-S-1"), QStringLiteral("'PL-S-1'"), QStringLiteral("NULL"), QStringLiteral("8")) +
        share(QStringLiteral("ICA-S-2"), QStringLiteral("NULL"), earlier, QStringLiteral("4")));
    Variant created;
    ASSERT_EQ(c->S().PostPurchase(QStringLiteral("PD-S-2"), created), 1);
    const QString invoice = VarToStr(created.Elements().value(0));
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(books.Faults(), QStringList());
    // The invoice's value entries: the cement at its price, then the two shares of the charge.
    EXPECT_EQ(VarToStr(c->Value(
                  QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.3f', Quantity) || ':' || "
                                 "printf('%.2f', CostAmount), '|') FROM (SELECT * FROM G_ValueEntry WHERE Document_Id "
                                 "= '%1' ORDER BY Id)")
                      .arg(invoice))),
              QStringLiteral("A-1001:10.000:73.50|A-1001:0.000:8.00|%1:0.000:4.00").arg(earlierItem));
    // The goods' cost: the invoice's cement at 81.50 for 10 (8.15 a bag), the earlier receipt 4.00 dearer.
    const QString cement = VarToStr(c->Value(
        QStringLiteral("SELECT Id FROM G_LItemEntry WHERE Document_Id = '%1' AND Item_Id = 'A-1001'").arg(invoice)));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) || '/' || printf('%.3f', "
                                               "(SELECT Quantity FROM G_LItemEntry WHERE Id = %1)) FROM G_ValueEntry "
                                               "WHERE ItemEntry_Id = %1")
                                    .arg(cement))),
              QStringLiteral("81.50/10.000"));
    EXPECT_EQ(VarToStr(c->Value(
                  QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE ItemEntry_Id = %1")
                      .arg(earlier))),
              QString::number(earlierCost.toDouble() + 4.0, 'f', 2));
    // The shares are kept posted with their value entries and leave the document.
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT group_concat(Id || ':' || printf('%.2f', AmountToAssign) || ':' "
                                               "|| (ValueEntry_Id IS NOT NULL), '|') FROM (SELECT * FROM "
                                               "D_PostItemChargeAssigment WHERE PostedDocument_Id = '%1' ORDER BY Id)")
                                    .arg(invoice))),
              QStringLiteral("ICA-S-1:8.00:1|ICA-S-2:4.00:1"));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = "
                                               "'PD-S-2'"))),
              QStringLiteral("0"));
    // The ledger: the charge debited with the goods, the payable the whole.
    EXPECT_EQ(books.Restored(before).filter(QStringLiteral("GL 1/401")),
              QStringList{QStringLiteral("GL 1/401: -5587.20 before, -5689.80 now")});

    // Annulled, the charge leaves the earlier receipt's cost with the rest of the invoice.
    Variant reversed;
    ASSERT_EQ(c->S().AnnulDocument(invoice, 0, QStringLiteral("Грешна доставка"), EncodeDate(2024, 6, 20),
                                   Variant::Null(), reversed),
              0);
    EXPECT_EQ(VarToStr(c->Value(
                  QStringLiteral("SELECT printf('%.2f', sum(CostAmount)) FROM G_ValueEntry WHERE ItemEntry_Id = %1")
                      .arg(earlier))),
              earlierCost);
    EXPECT_EQ(books.Restored(before), QStringList());
    EXPECT_EQ(books.Faults(), QStringList());
}

}   // namespace PurchPostingServerTestUnit
