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

}   // namespace PurchPostingServerTestUnit
