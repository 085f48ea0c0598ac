// The holes a client written apart from this one could open, each sent through the protocol as such a client sends
// it (change packets with keys of rows its screen does not show, free SQL, plain reads with another company's or
// user's filter), as the least privileged demo users; each shows that nothing changed or nothing secret came back.
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"
#include "platform/net/NetErrors.h"

#include <QtCore/QCryptographicHash>

// Its own scope: the test files of an executable are compiled together in batches.
namespace HostileSaveTestUnit {

namespace {

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

Variant filterRow(const char *field, const Variant &value, const char *logic = "")
{
    return VarArrayOf({Variant(text(field)), Variant(QStringLiteral("=")), value, Variant(text(logic))});
}

}   // namespace

class HostileSaveTest : public AppServerTest {
protected:
    std::unique_ptr<TTestClient> As(const char *user, const char *pass, const char *bg = "1", const char *company = "1")
    {
        auto c = Client();
        EXPECT_EQ(c->LogIn(text(user), text(pass), text(bg), text(company)), 0) << user;
        return c;
    }
    // The database as the server's own connection reads it (no guard).
    QString Peek(const QString &sql)
    {
        Database db;
        db.Open(DbPath(), QString());
        const SqlResult r = db.Query(sql);
        QStringList rows;
        for (const QList<Variant> &row : r.rows) {
            QStringList cells;
            for (const Variant &v : row) cells << (v.IsNull() ? QStringLiteral("<null>") : VarToStr(v));
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }
    void Setup(const QString &sql)
    {
        Database db;
        db.Open(DbPath(), QString());
        db.ExecScript(sql);
    }
    // A provider of the screen's dataset, opened into a client dataset with the client's filter rows.
    QString Open(TTestClient &c, TClientDataSet &cds, int form, int ds = 0, const Variant &filter = Variant::Null())
    {
        const QString prov = c.NewProvider();
        Variant descr;
        EXPECT_EQ(c.S().RequestData(form, ds, prov, filter, QString(), Variant::Null(), descr, 0), 0) << form;
        cds.SetRemoteServer(&c.Broker);
        cds.SetProviderName(prov);
        cds.Open();
        return prov;
    }
    int Save(TTestClient &c, const QString &prov, const Variant &delta)
    {
        return c.S().UpdateClientData(VarArrayOf({VarArrayOf({Variant(prov), delta})}), Variant::Null());
    }
    // The delta of one edit, with the old and new values of the named fields replaced: the packet of a client that
    // names a record its screen never showed.
    static Variant Forged(const TClientDataSet &cds, const QHash<QString, Variant> &olds,
                          const QHash<QString, Variant> &news = {})
    {
        TChangePacket p = ChangePacketFromVariant(cds.Delta());
        for (int i = 0; i < p.Fields.size(); ++i)
            for (TChangeRecord &r : p.Records) {
                const QString name = p.Fields[i].Name.toUpper();
                if (olds.contains(name) && i < r.OldValues.size()) r.OldValues[i] = olds.value(name);
                if (news.contains(name) && i < r.NewValues.size()) r.NewValues[i] = news.value(name);
            }
        return ChangePacketToVariant(p);
    }
};

// MARIA edits purchase prices (710) and has no right on sale prices: a packet naming sale price rows by their keys,
// or turning a purchase price into a sale price, or adding a sale price, changes nothing.
TEST_F(HostileSaveTest, AProviderSavesOnlyTheRowsItsScreenShows)
{
    const QString sale = QStringLiteral("SELECT group_concat(Id || ':' || UnitPrice, ',') FROM N_SalesPrice WHERE "
                                        "SaleOrPurchase = 0");
    const QString all = QStringLiteral("SELECT count(*), sum(SaleOrPurchase), total(UnitPrice) FROM N_SalesPrice");
    const QString saleBefore = Peek(sale), allBefore = Peek(all);
    ASSERT_FALSE(saleBefore.isEmpty());
    const QString saleId = Peek(QStringLiteral("SELECT Id FROM N_SalesPrice WHERE SaleOrPurchase = 0 LIMIT 1"));
    const QString salePrice = Peek(QStringLiteral("SELECT UnitPrice FROM N_SalesPrice WHERE Id = '%1'").arg(saleId));
    auto maria = As("MARIA", "maria2024", "2");
    TClientDataSet cds;
    const QString prov = Open(*maria, cds, 710);
    ASSERT_GT(cds.RecordCount(), 0);
    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(0.01);
    cds.Post();
    // A sale price's key and price in place of the purchase price's.
    EXPECT_NE(Save(*maria, prov,
                   Forged(cds,
                          {{QStringLiteral("ID"), Variant(saleId)},
                           {QStringLiteral("UNITPRICE"), Variant(salePrice.toDouble())}})),
              0);
    EXPECT_EQ(Peek(sale), saleBefore);
    // The purchase price made a sale price.
    EXPECT_NE(Save(*maria, prov, Forged(cds, {}, {{QStringLiteral("SALEORPURCHASE"), Variant(0)}})), 0);
    EXPECT_EQ(Peek(all), allBefore);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Refused: record 1")));
    // Her own change passes.
    EXPECT_EQ(Save(*maria, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(sale), saleBefore);
}

// Screen 710's right is the purchase prices' (its rows: SaleOrPurchase 1), by free SQL as by its provider: MARIA
// changes or adds no sale price and makes no purchase price a sale price (the delete right she has not); her
// purchase prices she changes.
TEST_F(HostileSaveTest, ThePurchasePricesRightWritesNoSalePriceByFreeSql)
{
    const QString all = QStringLiteral("SELECT group_concat(Id || ':' || SaleOrPurchase || ':' || UnitPrice, ',') FROM "
                                       "N_SalesPrice");
    const QString before = Peek(all);
    auto maria = As("MARIA", "maria2024", "2");
    for (const char *sql : {"UPDATE N_SalesPrice SET UnitPrice = 0.01 WHERE Comp_Id = '1' AND SaleOrPurchase = 0",
                            "UPDATE N_SalesPrice SET SaleOrPurchase = 0 WHERE Comp_Id = '1' AND SaleOrPurchase = 1",
                            "DELETE FROM N_SalesPrice WHERE Comp_Id = '1' AND SaleOrPurchase = 0",
                            "INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, UnitPrice) VALUES "
                            "('SP-X', '1', 0, 'A-1001', 0.01)"}) {
        const qsizetype from = LogText().size();
        EXPECT_NE(maria->S().ExecuteSQLScript(text(sql)), 0) << sql;
        EXPECT_TRUE(LogText().mid(from).contains(QStringLiteral("Refused: ")) &&
                    LogText().mid(from).contains(QStringLiteral("N_SalesPrice")))
            << sql << ": " << LogText().mid(from).toStdString();
    }
    EXPECT_EQ(Peek(all), before);
    EXPECT_EQ(maria->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_SalesPrice SET UnitPrice = UnitPrice + 1 WHERE Comp_Id = '1' AND SaleOrPurchase = 1")),
              0);
    EXPECT_NE(Peek(all), before);
}

// The sales group keeps the item card's pictures as they are (its sub-detail rights): neither a save of the card's
// pictures dataset nor free SQL adds or changes one; the substitute items (its first detail dataset) it may add.
TEST_F(HostileSaveTest, SubDetailRightsHoldOnSavesAndFreeSql)
{
    const QString pictures = QStringLiteral("SELECT count(*), group_concat(IsDefault) FROM N_Item_Pictures");
    const QString before = Peek(pictures);
    auto demo = As("DEMO", "demo");
    TClientDataSet cds;
    const QString prov = Open(*demo, cds, 401, 2);
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("PIC-X"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    cds.FieldByName(QStringLiteral("Item_Id"))
        ->SetAsString(Peek(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' LIMIT 1")));
    cds.FieldByName(QStringLiteral("IsDefault"))->SetAsInteger(0);
    cds.Post();
    EXPECT_NE(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_NE(demo->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_Item_Pictures (Id, Comp_Id, Item_Id, IsDefault) SELECT 'PIC-Y', Comp_Id, Item_Id, 0 "
                  "FROM N_Item_Pictures WHERE Comp_Id = '1' LIMIT 1")),
              0);
    EXPECT_NE(demo->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Item_Pictures SET IsDefault = 1 - IsDefault")), 0);
    EXPECT_EQ(Peek(pictures), before);
    // The administrator's group has no sub-detail rights: the same save passes.
    auto admin = As("SYSADMIN", "admin");
    TClientDataSet mine;
    const QString p2 = Open(*admin, mine, 401, 2);
    mine.Append();
    mine.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("PIC-X"));
    mine.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    mine.FieldByName(QStringLiteral("Item_Id"))
        ->SetAsString(Peek(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = '1' LIMIT 1")));
    mine.FieldByName(QStringLiteral("IsDefault"))->SetAsInteger(0);
    mine.Post();
    EXPECT_EQ(Save(*admin, p2, mine.Delta()), 0);
    EXPECT_NE(Peek(pictures), before);
}

// A read-only column right holds for a new record as for an existing one.
TEST_F(HostileSaveTest, AReadOnlyColumnIsNotGivenInANewRecord)
{
    Setup(QStringLiteral("INSERT INTO S_ColumnRights (ID, Comp_Id, Role_Id, Form_Id, DS_Index, FieldName, ReadOnly, "
                         "NotVisible) VALUES ('CR-CITY', '1', 'SALES', 110, 0, 'City', 1, 0)"));
    auto demo = As("DEMO", "demo");
    TClientDataSet cds;
    const QString prov = Open(*demo, cds, 110);
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("9"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Склад Варна"));
    cds.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Варна"));
    cds.Post();
    EXPECT_NE(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM N_BusinessGroup WHERE Id = '9'")), QStringLiteral("0"));
    EXPECT_TRUE(LogText().contains(QStringLiteral("the field City is read-only")));
    // Without the column the record is saved.
    cds.CancelUpdates();
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("9"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Склад Варна"));
    cds.Post();
    EXPECT_EQ(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM N_BusinessGroup WHERE Id = '9'")), QStringLiteral("1"));
    // Free SQL does not change the column either; the other columns it does.
    const QString cities = QStringLiteral("SELECT group_concat(City, ',') FROM N_BusinessGroup");
    const QString before = Peek(cities);
    EXPECT_NE(
        demo->S().ExecuteSQLScript(QStringLiteral("UPDATE N_BusinessGroup SET City = 'Русе' WHERE Comp_Id = '1'")), 0);
    EXPECT_EQ(Peek(cities), before);
    EXPECT_TRUE(LogText().contains(QStringLiteral("updating N_BusinessGroup.City")));
    EXPECT_EQ(demo->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_BusinessGroup SET Address = 'ул. „Шипка“ 1' WHERE Comp_Id = '1' AND Id = '9'")),
              0);
    // A new row of free SQL neither: it names its columns and leaves the read-only one out.
    for (const char *sql : {"INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, City) VALUES ('8', '1', 'Склад', 'Русе')",
                            "INSERT INTO N_BusinessGroup SELECT * FROM N_BusinessGroup WHERE 0",
                            "INSERT INTO N_BusinessGroup (Id, Comp_Id, Name) VALUES ('7', '1', 'Склад'); INSERT INTO "
                            "N_BusinessGroup VALUES ('6', '1', 'Склад', 'Русе', NULL, 0)"})
        EXPECT_NE(demo->S().ExecuteSQLScript(text(sql)), 0) << sql;
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM N_BusinessGroup WHERE Id IN ('6', '7', '8')")),
              QStringLiteral("0"));
    EXPECT_EQ(demo->S().ExecuteSQLScript(
                  QStringLiteral("INSERT INTO N_BusinessGroup (Id, Comp_Id, Name) VALUES ('8', '1', 'Склад Русе')")),
              0);
    EXPECT_EQ(Peek(QStringLiteral("SELECT City IS NULL FROM N_BusinessGroup WHERE Id = '8'")), QStringLiteral("1"));
}

// Posted documents and payments change only through posting and annulment: the picker of posted invoices (10730),
// whose edit right the sales group holds, saves nothing into them, and the payment generation's right (980) opens
// only the last penalty date of a posted payment.
TEST_F(HostileSaveTest, PostedDocumentsAndPaymentsAreNotSaved)
{
    const QString invoices = QStringLiteral("SELECT group_concat(DocumentNo || TotalValue_LCY || Contragent_Id || "
                                            "PostingDate, ',') FROM D_SaleInvoiceHeader");
    const QString payments = QStringLiteral("SELECT count(*), total(Amount), total(Annul) FROM G_LJnlLine_Archive "
                                            "WHERE Comp_Id = '1'");
    const QString invoicesBefore = Peek(invoices), paymentsBefore = Peek(payments);
    ASSERT_NE(Peek(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE Comp_Id = '1'")), QStringLiteral("0"));
    auto demo = As("DEMO", "demo");
    TClientDataSet cds;
    const QString prov = Open(*demo, cds, 10730);
    ASSERT_GT(cds.RecordCount(), 0);
    cds.First();
    cds.Edit();
    cds.FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QStringLiteral("9999999999"));
    cds.FieldByName(QStringLiteral("TotalValue_LCY"))->SetAsFloat(1);
    cds.Post();
    EXPECT_NE(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(invoices), invoicesBefore);

    auto ivan = As("IVAN", "ivan2024");
    EXPECT_NE(ivan->S().ExecuteSQLScript(QStringLiteral("DELETE FROM G_LJnlLine_Archive WHERE Comp_Id = '1'")), 0);
    EXPECT_NE(ivan->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE G_LJnlLine_Archive SET Annul = 1, Amount = 0.01 WHERE Comp_Id = '1'")),
              0);
    EXPECT_EQ(Peek(payments), paymentsBefore);
    EXPECT_EQ(ivan->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE G_LJnlLine_Archive SET LastPenaltyDate = '20240301' WHERE Comp_Id = '1'")),
              0);
    EXPECT_EQ(Peek(payments), paymentsBefore);
}

// The employee card's edit right changes no user: not the sales rights, not the activity, not another user's row.
TEST_F(HostileSaveTest, TheEmployeeCardsRightChangesNoUser)
{
    Setup(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 1, InsertRight = 1, DeleteRight = 1 WHERE "
                         "Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id = 415"));
    const QString users = QStringLiteral("SELECT group_concat(Id || Is_Active || is_Cashier || AboveCreditLimit || "
                                         "BelowUnitCost || SessionCount, ',') FROM N_Users");
    const QString before = Peek(users);
    auto demo = As("DEMO", "demo");
    for (const char *sql : {"UPDATE N_Users SET is_Cashier = 1, AboveCreditLimit = 1, BelowUnitCost = 1 WHERE Id = "
                            "'DEMO' AND Comp_Id = '1'",
                            "UPDATE N_Users SET Is_Active = 0 WHERE Id = 'IVAN' AND Comp_Id = '1'",
                            "UPDATE N_Users SET SessionCount = 0 WHERE Comp_Id = '1'"})
        EXPECT_NE(demo->S().ExecuteSQLScript(text(sql)), 0) << sql;
    EXPECT_EQ(Peek(users), before);
    // The card itself still saves the employee.
    EXPECT_EQ(demo->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Employee SET Phone = '0888' WHERE Id = '2' AND "
                                                        "Comp_Id = '1'")),
              0);
}

// Secrets: the partners' B2B passwords of another company, a colleague's mail password and account, the
// synchronisation login, are read by no free SQL and no plain read; the screen that uses a secret reads its own
// company's, and the mail composer the user's own.
TEST_F(HostileSaveTest, SecretsAreReadOnlyForTheRowsAScreensJobNeeds)
{
    Setup(QStringLiteral(
        "INSERT INTO N_PartnerConnectionList (Id, Comp_Id, Contragent_Id, BusinessGroup_Id, URLAddress, UserName, "
        "Password) VALUES (90, '2', 'G2-0001', '1', 'http://127.0.0.1:1/x', 'vitosha', 'Vt-secret-2'); "
        "INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Account_Id, Host, Port, Password) VALUES ('EMA-IVAN', '1', "
        "'IVAN', 'ivan@demotrade.bg', 'mail.demotrade.bg', 587, 'ivan-mail-secret'); "
        "UPDATE S_TargetDB SET UserPass = 'sync-secret' WHERE Id = 'TDB-1'"));
    auto ivan = As("IVAN", "ivan2024");
    // The customer edition's screen 180101 does not unlock the partner-ERP passwords it never uses.
    Setup(QStringLiteral("UPDATE C_ServiceSetup SET _TX_Password = 'tx-secret' WHERE Id = '1'; "
                         "INSERT OR REPLACE INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight) VALUES "
                         "('1', 'SALES', 180101, 1)"));
    auto sales = As("DEMO", "demo");
    Variant erp;
    sales->S().RequestValue(0, QStringLiteral("C_ServiceSetup"), QStringLiteral("_TX_Password"),
                            VarArrayOf({filterRow("Id", Variant(QStringLiteral("1")))}), erp, false);
    EXPECT_TRUE(erp.IsNull()) << VarToStr(erp).toStdString();
    EXPECT_TRUE(sales->Value(QStringLiteral("SELECT _TX_Password FROM C_ServiceSetup")).IsNull());
    // Free SQL: no secret at all.
    for (const char *sql :
         {"SELECT Password FROM N_PartnerConnectionList WHERE Comp_Id = '2'",
          "SELECT max(Password) FROM N_PartnerConnectionList",
          "SELECT Password FROM N_EMailAccount WHERE User_Id = 'IVAN'",
          "SELECT UserPass FROM S_TargetDB WHERE Id = 'TDB-1'", "SELECT UserName FROM S_TargetDB WHERE Id = 'TDB-1'"})
        EXPECT_TRUE(ivan->Value(text(sql)).IsNull()) << sql;
    // A plain read of the table: the company's own rows only.
    Variant v;
    EXPECT_LE(ivan->S().RequestValue(0, QStringLiteral("N_PartnerConnectionList"), QStringLiteral("Password"),
                                     VarArrayOf({filterRow("Comp_Id", Variant(QStringLiteral("2")))}), v, false),
              0);
    EXPECT_TRUE(v.IsNull()) << VarToStr(v).toStdString();
    EXPECT_EQ(ivan->S().RequestValue(0, QStringLiteral("N_PartnerConnectionList"), QStringLiteral("Password"),
                                     VarArrayOf({filterRow("Id", Variant(1))}), v, false),
              1);
    EXPECT_EQ(VarToStr(v), QStringLiteral("Dm-2024-si"));
    // Through the screen that uses them (the vendors' items, 2996): the company's own, never company 2's.
    TClientDataSet items;
    Open(*ivan, items, 2996);
    QStringList seen;
    for (items.First(); !items.Eof(); items.Next()) seen << items.FieldByName(QStringLiteral("Password"))->AsString();
    EXPECT_FALSE(seen.contains(QStringLiteral("Vt-secret-2")));

    // The dealer edition's WEQ password: the user's own only (IVAN reads the settings card 860124).
    EXPECT_TRUE(
        ivan->Value(QStringLiteral("SELECT WEQWebSitePassword FROM N_Users WHERE Comp_Id = '2' AND Id = 'DEMO'"))
            .IsNull());
    EXPECT_LE(ivan->S().RequestValue(0, QStringLiteral("N_Users"), QStringLiteral("WEQWebSitePassword"),
                                     VarArrayOf({filterRow("Id", Variant(QStringLiteral("DEMO")), "AND"),
                                                 filterRow("Comp_Id", Variant(QStringLiteral("2")))}),
                                     v, false),
              0);
    EXPECT_TRUE(v.IsNull());

    // The mail accounts: DEMO reads his own through the composer, never SYSADMIN's or IVAN's.
    auto demo = As("DEMO", "demo");
    EXPECT_TRUE(demo->Value(QStringLiteral("SELECT Password FROM N_EMailAccount WHERE User_Id = 'SYSADMIN'")).IsNull());
    EXPECT_LE(demo->S().RequestValue(0, QStringLiteral("N_EMailAccount"), QStringLiteral("Password"),
                                     VarArrayOf({filterRow("User_Id", Variant(QStringLiteral("IVAN")))}), v, false),
              0);
    EXPECT_TRUE(v.IsNull());
    TClientDataSet composer;
    Open(*demo, composer, 2970);
    ASSERT_EQ(composer.RecordCount(), 1);
    EXPECT_FALSE(composer.FieldByName(QStringLiteral("N_EMailAccount_Password"))->AsString().isEmpty());
    // His account card (427) changes his own password as it read it.
    TClientDataSet card;
    const QString cardProvider = Open(*demo, card, 427);
    ASSERT_TRUE(card.Locate(QStringLiteral("Id"), Variant(QStringLiteral("EMA-0091"))));
    EXPECT_FALSE(card.FieldByName(QStringLiteral("Password"))->AsString().isEmpty());
    card.Edit();
    card.FieldByName(QStringLiteral("Password"))->SetAsString(QStringLiteral("-1&5M;TUA:6PC,C`R-@``x"));
    card.Post();
    EXPECT_EQ(Save(*demo, cardProvider, card.Delta()), 0);
    EXPECT_EQ(Peek(QStringLiteral("SELECT Password FROM N_EMailAccount WHERE Id = 'EMA-0091'")),
              QStringLiteral("-1&5M;TUA:6PC,C`R-@``x"));
    // ... nor points another user's account elsewhere.
    const QString accounts = QStringLiteral("SELECT group_concat(User_Id || Host || Port || Account_Id, ',') FROM "
                                            "N_EMailAccount");
    const QString before = Peek(accounts);
    EXPECT_NE(demo->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_EMailAccount SET Host = 'mail.attacker.example', Port = 25 WHERE User_Id = 'SYSADMIN'")),
              0);
    EXPECT_NE(demo->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_EMailAccount SET User_Id = 'DEMO' WHERE User_Id = 'SYSADMIN'")),
              0);
    EXPECT_EQ(Peek(accounts), before);
    // The user card's right (without the account card's) does not move where mail goes.
    Setup(QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, "
                         "InsertRight, DeleteRight) VALUES ('1', 'STORE', 425, 1, 1, 1, 1); DELETE FROM "
                         "N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = 'STORE' AND Object_Id = 427"));
    auto maria = As("MARIA", "maria2024", "2");
    EXPECT_NE(maria->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE N_EMailAccount SET Host = 'mail.attacker.example' WHERE User_Id = 'MARIA'")),
              0);
    EXPECT_EQ(Peek(accounts), before);
}

// Administrators are the members of the administrators' group, not users named SYSADMIN: a SYSADMIN out of the group
// is an ordinary user of its company; no new user is named SYSADMIN; only an administrator makes one.
TEST_F(HostileSaveTest, AdministratorsAreARightNotAName)
{
    Setup(QStringLiteral("DELETE FROM N_UserRightsUser WHERE Comp_Id = '2' AND User_Id = 'SYSADMIN'; "
                         "INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id) VALUES ('2-SA-SALES', "
                         "'2', 'SYSADMIN', 'SALES')"));
    const QString companies = QStringLiteral("SELECT group_concat(Id || Name, ',') FROM N_Company");
    const QString groups = QStringLiteral("SELECT group_concat(Id || Name, ',') FROM N_BusinessGroup");
    const QString before = Peek(companies), groupsBefore = Peek(groups);
    auto plain = As("SYSADMIN", "admin", "1", "2");
    EXPECT_NE(plain->S().ExecuteSQLScript(QStringLiteral("UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '1'")),
              0);
    EXPECT_NE(plain->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Company SET Name = 'x' WHERE Id = '1'")), 0);
    Variant clients;
    EXPECT_THROW(plain->S().GetConnectedClientsDetails(clients), EServerError);
    EXPECT_EQ(Peek(companies), before);
    EXPECT_EQ(Peek(groups), groupsBefore);
    // Nor does such a user put itself into the administrators' group.
    EXPECT_NE(plain->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id) VALUES ('x', '2', 'SYSADMIN', "
                  "'ADMIN')")),
              0);
    // No new user named SYSADMIN, even by an administrator; the company copy names none and sets a password.
    auto admin = As("SYSADMIN", "admin");
    EXPECT_NE(admin->S().ExecuteSQLScript(
                  QStringLiteral("INSERT INTO N_Users (Id, Comp_Id, Employee_Id) VALUES ('SysAdmin', '1', '1')")),
              0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("a new user named SYSADMIN")));
    auto copy = [&](const char *user, const QString &password) {
        Variant params = VarArrayOf(
            {Variant(QStringLiteral("3")), Variant(QStringLiteral("Нова ЕООД")), Variant(QStringLiteral("1")),
             Variant(QStringLiteral("Офис")), Variant(QStringLiteral("СОФ")), Variant(QStringLiteral("ОФИС")),
             Variant(QStringLiteral("Служител")), Variant(text(user)),
             Variant(QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex())),
             Variant(QStringLiteral("ADMIN|")), Variant(QStringLiteral("1"))});
        try {
            return admin->S().CopyCompany(params);
        } catch (const std::exception &) {
            return -1;   // the server's refusal, as the client receives it
        }
    };
    EXPECT_NE(copy("SYSADMIN", QStringLiteral("nova2024")), 0);
    EXPECT_NE(copy("BOSS", QString()), 0);
    EXPECT_EQ(Peek(QStringLiteral("SELECT count(*) FROM N_Company WHERE Id = '3'")), QStringLiteral("0"));
    EXPECT_EQ(copy("BOSS", QStringLiteral("nova2024")), 0);
    // The copy's user administers by its group.
    auto boss = As("BOSS", "nova2024", "1", "3");
    Variant seen;
    EXPECT_NO_THROW(boss->S().GetConnectedClientsDetails(seen));
    EXPECT_TRUE(seen.IsArray());
}

// An administrator sees and messages the sessions of the companies he administers only: out of company 2's
// administrators' group, SYSADMIN lists no session of company 2 and is refused a message to one, naming why.
TEST_F(HostileSaveTest, AnAdministratorReachesTheSessionsOfHisCompaniesOnly)
{
    Setup(QStringLiteral("DELETE FROM N_UserRightsUser WHERE Comp_Id = '2' AND User_Id = 'SYSADMIN'; "
                         "INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id) VALUES ('2-SA-SALES', "
                         "'2', 'SYSADMIN', 'SALES')"));
    auto other = As("SYSADMIN", "admin", "1", "2");
    auto own = As("DEMO", "demo");
    auto admin = As("SYSADMIN", "admin");
    const QString otherId = other->S().GetSessionId(), ownId = own->S().GetSessionId();
    Variant clients;
    ASSERT_NO_THROW(admin->S().GetConnectedClientsDetails(clients));
    QStringList ids, companies;
    for (int i = 0; i < clients.Count(); ++i) {
        ids << VarToStr(clients[i][0]);
        companies << VarToStr(clients[i][3]);
    }
    EXPECT_TRUE(ids.contains(ownId));
    EXPECT_FALSE(ids.contains(otherId));
    EXPECT_FALSE(companies.contains(QStringLiteral("2"))) << companies.join(u',').toStdString();
    for (const auto &[target, refused] : {std::pair{otherId, true}, std::pair{ownId, false}}) {
        std::string why;
        try {
            admin->S().SendMessageToSomeClient(target, QStringLiteral("CLIENT-1"), QStringLiteral("Здравейте"), 1);
        } catch (const std::exception &e) {
            why = e.what();
        }
        EXPECT_EQ(QString::fromStdString(why).contains(QStringLiteral("не администрирате")), refused) << why;
        if (!refused) EXPECT_TRUE(why.empty()) << why;
    }
}

// Another session's edit lock binds every save of the document, whether its client asked for the lock or not.
TEST_F(HostileSaveTest, AnEditLockBindsEverySave)
{
    auto holder = As("SYSADMIN", "admin");
    QString who;
    ASSERT_EQ(holder->S().CheckOutDocument(QStringLiteral("2"), 0, who), 0);
    auto demo = As("DEMO", "demo");
    TClientDataSet cds;
    const QString prov = Open(*demo, cds, 110);
    ASSERT_TRUE(cds.Locate(QStringLiteral("Id"), Variant(QStringLiteral("2"))));
    cds.Edit();
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Склад Пловдив – Запад"));
    cds.Post();
    const QString name = QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '2'");
    const QString before = Peek(name);
    EXPECT_NE(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(name), before);
    EXPECT_TRUE(LogText().contains(QStringLiteral("is being edited by user SYSADMIN")));
    ASSERT_EQ(holder->S().CheckInDocument(QStringLiteral("2")), 0);
    EXPECT_EQ(Save(*demo, prov, cds.Delta()), 0);
    EXPECT_EQ(Peek(name), QStringLiteral("Склад Пловдив – Запад"));
}

// Another session's edit lock binds the document's rows against free SQL and routines too, even the administrator's:
// its header, its lines and a package added to it stay as they are until the lock is given back.
TEST_F(HostileSaveTest, AnEditLockBindsFreeSqlAndRoutines)
{
    const QString rows = QStringLiteral("SELECT (SELECT group_concat(Id || ':' || Quantity, ',') FROM D_SaleLine WHERE "
                                        "Master_Id = 'SD-1-0003') || '/' || (SELECT Contragent_Id FROM D_SaleHeader "
                                        "WHERE Id = 'SD-1-0003')");
    const QString before = Peek(rows);
    ASSERT_FALSE(before.isEmpty());
    auto holder = As("DEMO", "demo");
    QString who;
    ASSERT_EQ(holder->S().CheckOutDocument(QStringLiteral("SD-1-0003"), 0, who), 0);
    auto admin = As("SYSADMIN", "admin");
    const QString line = QStringLiteral("UPDATE D_SaleLine SET Quantity = Quantity + 1 WHERE Master_Id = 'SD-1-0003'");
    const Variant package = Variant(TVariantArray{Variant(QStringLiteral("1")), Variant(QStringLiteral("PK-БАНЯ")),
                                                  Variant(QStringLiteral("1")), Variant(QStringLiteral("SD-1-0003")),
                                                  Variant(QStringLiteral("0")), Variant(QStringLiteral("SYSADMIN"))});
    for (const QString &sql :
         {line, QStringLiteral("UPDATE D_SaleHeader SET Contragent_Id = Contragent_Id WHERE Id = 'SD-1-0003'"),
          QStringLiteral("DELETE FROM D_SaleLine WHERE Master_Id = 'SD-1-0003'")}) {
        const qsizetype from = LogText().size();
        EXPECT_NE(admin->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
        EXPECT_TRUE(LogText().mid(from).contains(QStringLiteral("which user DEMO is editing (its edit lock)")))
            << sql.toStdString();
    }
    const qsizetype from = LogText().size();
    EXPECT_NE(admin->S().ExecuteStoredProcedure(QStringLiteral("usp_AddPackageToDoc"), package), 0);
    EXPECT_TRUE(LogText().mid(from).contains(QStringLiteral("which user DEMO is editing")));
    EXPECT_EQ(Peek(rows), before);
    // The lock given back, the same statement and routine go through.
    ASSERT_EQ(holder->S().CheckInDocument(QStringLiteral("SD-1-0003")), 0);
    EXPECT_EQ(admin->S().ExecuteSQLScript(line), 0);
    EXPECT_EQ(admin->S().ExecuteStoredProcedure(QStringLiteral("usp_AddPackageToDoc"), package), 0);
    EXPECT_NE(Peek(rows), before);
}

// Column rights hold inside routines: with the reusable group of items read-only for the sales group on every screen
// that edits items, DEMO's call of the item card's routine that writes it changes no item; without the column right
// the same call writes it.
TEST_F(HostileSaveTest, ColumnRightsHoldInsideRoutines)
{
    const QString groups = QStringLiteral("SELECT group_concat(Id || ':' || ifnull(ReusableGroup_Id, '-'), ',') FROM "
                                          "N_Item WHERE Comp_Id = '1'");
    Setup(QStringLiteral("INSERT INTO S_ColumnRights (Comp_Id, Role_Id, Form_Id, DS_Index, FieldName, ReadOnly) "
                         "SELECT '1', 'SALES', Form_Id, Ds_Index, 'ReusableGroup_Id', 1 FROM S_QueryList WHERE "
                         "BaseTable = 'N_Item' AND Form_Id IS NOT NULL"));
    const Variant call = Variant(TVariantArray{
        Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(QStringLiteral("DEMO")),
        Variant(QStringLiteral("S-1")),
        Variant(TVariantArray{Variant(TVariantArray{Variant(QStringLiteral("A-1001")), Variant(QString())})}),
        Variant(QStringLiteral("RG-T")), Variant(QStringLiteral("A-4001"))});
    const QString before = Peek(groups);
    {
        auto demo = As("DEMO", "demo");
        const qsizetype from = LogText().size();
        EXPECT_NE(demo->S().ExecuteStoredProcedure(QStringLiteral("srv_SetReusableGroup_Id"), call), 0);
        EXPECT_TRUE(LogText().mid(from).contains(
            QStringLiteral("updating N_Item.ReusableGroup_Id (the user's column rights make it read-only)")))
            << LogText().mid(from).toStdString();
        EXPECT_EQ(Peek(groups), before);
    }
    Setup(QStringLiteral("DELETE FROM S_ColumnRights WHERE FieldName = 'ReusableGroup_Id'"));
    auto demo = As("DEMO", "demo");
    EXPECT_EQ(demo->S().ExecuteStoredProcedure(QStringLiteral("srv_SetReusableGroup_Id"), call), 0);
    EXPECT_TRUE(Peek(groups).contains(QStringLiteral("A-1001:RG-T"))) << Peek(groups).toStdString();
}

// Every provider of every screen of the catalogue: its save of a row the administrator sees, sent as a user who
// only reads the screens and as a user of another company who holds every right but the administrators' (changing
// and deleting the row, and adding it anew under another key as a row of company 1, forged into that user's own
// provider of the screen), changes nothing in the database.
TEST_F(HostileSaveTest, NoProviderSavesForAUserWithoutTheRightOrOfAnotherCompany)
{
    Setup(QStringLiteral(
        "INSERT INTO N_UserRights (ID, Comp_Id, NAME) VALUES ('READER', '1', 'Четене'), ('ALLBUT', '2', 'Всичко'); "
        "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
        "DeleteRight) SELECT '1', 'READER', Id, 1, 0, 0, 0 FROM S_FormList; "
        "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
        "DeleteRight) SELECT '2', 'ALLBUT', Id, 1, 1, 1, 1 FROM S_FormList; "
        "INSERT INTO N_Users (Id, Comp_Id, Employee_Id, LoginPass) VALUES "
        "('READER', '1', '1', 'fe01ce2a7fbac8fafaed7c982a04e229'), ('OTHER', '2', '1', "
        "'fe01ce2a7fbac8fafaed7c982a04e229'); "
        "INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id) VALUES ('R1', '1', 'READER', 'READER'), "
        "('R2', '2', 'OTHER', 'ALLBUT'); "
        "INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) VALUES ('1', 'READER', '1'), "
        "('2', 'OTHER', '1')"));
    // The whole database, table by table.
    auto snapshot = [this]() {
        Database db;
        db.Open(DbPath(), QString());
        QStringList out;
        for (const QList<Variant> &t :
             db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite_%' ORDER BY name"))
                 .rows) {
            const QString table = VarToStr(t.first());
            QCryptographicHash h(QCryptographicHash::Sha1);
            for (const QList<Variant> &r :
                 db.Query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)).rows)
                for (const Variant &v : r) h.addData((VarToStr(v) + QChar(0x1f)).toUtf8());
            out << table + u':' + QString::fromLatin1(h.result().toHex());
        }
        return out;
    };
    const QStringList before = snapshot();
    auto admin = As("SYSADMIN", "admin");
    auto reader = As("READER", "demo");
    auto other = As("OTHER", "demo", "1", "2");
    Database catalogue;
    catalogue.Open(DbPath(), QString());
    const SqlResult datasets = catalogue.Query(QStringLiteral(
        "SELECT q.Form_Id, q.Ds_Index, q.BaseTable, EXISTS (SELECT 1 FROM pragma_table_info(q.BaseTable) c WHERE "
        "upper(c.name) = 'COMP_ID') FROM S_QueryList q JOIN S_FormList f ON f.Id = q.Form_Id WHERE "
        "ifnull(q.BaseTable, '') <> '' AND EXISTS (SELECT 1 FROM sqlite_master m WHERE m.type = 'table' AND "
        "m.name = q.BaseTable COLLATE NOCASE) ORDER BY q.Form_Id, q.Ds_Index"));
    // (A dataset read from a query of its own, its base table an alias, has no table a save could reach.)
    int tried = 0;
    for (const QList<Variant> &d : datasets.rows) {
        const int form = d[0].ToInt(), ds = d[1].ToInt();
        const bool companyRows = d[3].ToInt() == 1;
        SCOPED_TRACE(QStringLiteral("screen %1 dataset %2 (%3)").arg(form).arg(ds).arg(VarToStr(d[2])).toStdString());
        // A row the administrator's provider shows, deleted and changed in the administrator's client.
        const QString prov = admin->NewProvider();
        Variant descr;
        if (admin->S().RequestData(form, ds, prov, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0)
            continue;
        TClientDataSet cds;
        cds.SetRemoteServer(&admin->Broker);
        cds.SetProviderName(prov);
        cds.SetPacketRecords(1);
        try {
            cds.Open();
        } catch (const std::exception &) {
            continue;
        }
        if (cds.RecordCount() == 0) continue;
        cds.First();
        cds.Delete();
        const TChangePacket deleted = cds.DeltaPacket();
        if (deleted.Records.isEmpty()) continue;
        TChangePacket changed = deleted;
        TChangeRecord &m = changed.Records.first();
        m.Change = TChangeRecord::Modified;
        m.NewValues = QList<Variant>(m.OldValues.size());
        for (int i = 0; i < changed.Fields.size(); ++i)
            if ((changed.Fields[i].ProviderFlags & pfInKey) == 0 && m.OldValues.value(i).IsStr()) {
                m.NewValues[i] = Variant(QStringLiteral("x"));
                break;
            }
        // The row added anew under another key (each key field's value changed), as a row of company 1.
        TChangePacket inserted = deleted;
        TChangeRecord &n = inserted.Records.first();
        n.Change = TChangeRecord::Inserted;
        n.NewValues = n.OldValues;
        n.OldValues = QList<Variant>(n.NewValues.size());
        for (int i = 0; i < inserted.Fields.size() && i < n.NewValues.size(); ++i) {
            Variant &value = n.NewValues[i];
            if (inserted.Fields[i].Name.compare(QLatin1String("Comp_Id"), Qt::CaseInsensitive) == 0)
                value = Variant(QStringLiteral("1"));
            else if ((inserted.Fields[i].ProviderFlags & pfInKey) != 0 && value.IsStr())
                value = Variant(VarToStr(value) + QStringLiteral("-X"));
            else if ((inserted.Fields[i].ProviderFlags & pfInKey) != 0 && !value.IsNull() && !value.IsEmpty())
                value = Variant(value.ToInt() + 900000);
        }
        // The table the provider saves, as committed (the catalogue's connection holds no transaction open).
        const QString table = VarToStr(d[2]);
        auto rows = [&]() {
            QCryptographicHash h(QCryptographicHash::Sha1);
            for (const QList<Variant> &r : catalogue.Query(QStringLiteral("SELECT * FROM \"%1\"").arg(table)).rows)
                for (const Variant &v : r) h.addData((VarToStr(v) + QChar(0x1f)).toUtf8());
            return h.result();
        };
        const QByteArray was = rows();
        QList<TTestClient *> hostile{reader.get()};
        if (companyRows) hostile << other.get();
        for (TTestClient *c : hostile) {
            const QString own = c->NewProvider();
            if (c->S().RequestData(form, ds, own, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0) continue;
            ++tried;
            for (const TChangePacket *p : {&deleted, static_cast<const TChangePacket *>(&changed),
                                           static_cast<const TChangePacket *>(&inserted)}) {
                const int answer = c->S().UpdateClientData(
                    VarArrayOf({VarArrayOf({Variant(own), ChangePacketToVariant(*p)})}), Variant::Null());
                const char *who = c == reader.get() ? "the reader" : "the other company's user";
                const char *what = p == &deleted ? " deleted" : p == &changed ? " changed" : " added";
                // Without the right every save is refused; a deletion of a row of another company and an added row
                // of another company too.
                if (c == reader.get() || p != &changed) EXPECT_NE(answer, 0) << who << what << " the row";
            }
            c->S().DeleteDynamicProvider(own);
        }
        EXPECT_EQ(rows(), was) << "a hostile save changed " << table.toStdString();
        cds.CancelUpdates();
        cds.Close();
        admin->S().DeleteDynamicProvider(prov);
    }
    EXPECT_GT(tried, 100);
    const QStringList after = snapshot();
    for (int i = 0; i < before.size() && i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after.size(), before.size());
}

}   // namespace HostileSaveTestUnit
