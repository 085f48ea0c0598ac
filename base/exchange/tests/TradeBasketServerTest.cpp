// The basket's server side against the running server: usp_AddBasketLine adds a line for the session's own
// company and user, and refuses every bad argument without writing; the partners' and the courier's passwords
// are answered only to sessions whose role reads a screen that uses the service (and to SYSADMIN), never to the
// free SQL of other sessions, not even through a comparison.
#include "testkit/AppServerFixture.h"

namespace TradeBasketServerTestUnit {

namespace {
class BasketServerTest : public AppServerTest {};

Variant args(const QStringList &values)
{
    QList<Variant> v;
    for (const QString &s : values) v.append(Variant(s));
    return VarArrayOf(v);
}
}   // namespace

TEST_F(BasketServerTest, AddBasketLineAddsGoodLinesAndRefusesBadOnes)
{
    auto demo = LoggedIn();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM D_OrderBasket");
    const struct {
        const char *Case;
        QStringList Values;
        int Result;
    } cases[] = {
        {"a line", {"1", "2", "G-00250", "2.5", "9.5", "10", "DEMO", "1"}, 0},
        {"a negative quantity", {"1", "2", "G-00500", "-1", "9.5", "10", "DEMO", "1"}, 0},
        {"empty prices", {"1", "5", "G-00500", "3", "", "", "DEMO", "1"}, 0},
        {"quantity 0", {"1", "2", "G-00250", "0", "9.5", "10", "DEMO", "1"}, -1},
        {"quantity no number", {"1", "2", "G-00250", "много", "9.5", "10", "DEMO", "1"}, -1},
        {"price no number", {"1", "2", "G-00250", "1", "1e999", "10", "DEMO", "1"}, -1},
        {"unknown item", {"1", "2", "NO-SUCH", "1", "9.5", "10", "DEMO", "1"}, -1},
        {"vendor without a connection", {"1", "3", "G-00250", "1", "9.5", "10", "DEMO", "1"}, -1},
        {"another company", {"2", "2", "G-00250", "1", "9.5", "10", "DEMO", "1"}, -1},
        {"another user", {"1", "2", "G-00250", "1", "9.5", "10", "IVAN", "1"}, -1},
    };
    int expected = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(demo->S().ExecuteStoredProcedure(QStringLiteral("usp_AddBasketLine"), args(c.Values)), c.Result);
        if (c.Result == 0) ++expected;
        EXPECT_EQ(VarToStr(demo->Value(count)), QString::number(expected));
    }
    EXPECT_EQ(
        VarToStr(demo->Value(QStringLiteral(
            "SELECT Contragent_Id || '/' || Item_Id || '/' || Quantity || '/' || UnitPrice || '/' || CustomerPrice "
            "|| '/' || User_Id || '/' || BusinessGroup_Id FROM D_OrderBasket WHERE Quantity = 2.5"))),
        QStringLiteral("2/G-00250/2.5/9.5/10/DEMO/1"));
}

TEST_F(BasketServerTest, SecretColumnsAreAnsweredOnlyToTheRolesOfTheirScreens)
{
    const QString partner =
        QStringLiteral("SELECT COALESCE(Password, '<hidden>') FROM N_PartnerConnectionList WHERE Id = 1");
    const QString courier =
        QStringLiteral("SELECT COALESCE(Password, '<hidden>') FROM C_EcontSetup WHERE Comp_Id = '1'");
    const QString probe = QStringLiteral("SELECT COUNT(*) FROM N_PartnerConnectionList WHERE Password = 'Dm-2024-si'");
    const struct {
        const char *User, *Password, *Group;
        const char *Partner, *Courier, *Probe;
    } cases[] = {
        {"SYSADMIN", "admin", "1", "Dm-2024-si", "demo", "1"},
        // SALES reads the basket screens, which read the passwords for their job; free SQL never does
        {"DEMO", "demo", "1", "<hidden>", "<hidden>", "0"},
        {"MARIA", "maria2024", "2", "<hidden>", "<hidden>", "0"},   // STORE reads none of them
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.User);
        auto s = Client();
        ASSERT_EQ(s->LogIn(QString::fromLatin1(c.User), QString::fromLatin1(c.Password), QString::fromLatin1(c.Group)),
                  0);
        EXPECT_EQ(VarToStr(s->Value(partner)), QString::fromLatin1(c.Partner));
        EXPECT_EQ(VarToStr(s->Value(courier)), QString::fromLatin1(c.Courier));
        EXPECT_EQ(VarToStr(s->Value(probe)), QString::fromLatin1(c.Probe));
        // The user name and address are no secrets.
        EXPECT_EQ(VarToStr(s->Value(QStringLiteral("SELECT UserName FROM N_PartnerConnectionList WHERE Id = 1"))),
                  QStringLiteral("demotrade"));
    }
    // Nobody but the administrators changes which columns are secret.
    auto maria = Client();
    ASSERT_EQ(maria->LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
    EXPECT_NE(maria->S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_SecretColumns")), 0);
    auto demo = LoggedIn();
    EXPECT_NE(
        demo->S().ExecuteSQLScript(QStringLiteral("INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES "
                                                  "('C_EcontSetup', 'Password', 2996)")),
        0);
    // The demo's rows stand: the basket's, the courier's (its screens' and the posted transfer shipment's card) and
    // the purchase orders' and buffers' (which send orders to the partner).
    EXPECT_EQ(VarToStr(LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"))
                           ->Value(QStringLiteral("SELECT COUNT(*) FROM S_SecretColumns WHERE TableName IN "
                                                  "('N_PartnerConnectionList', 'C_EcontSetup')"))),
              QStringLiteral("7"));
}

}   // namespace TradeBasketServerTestUnit
