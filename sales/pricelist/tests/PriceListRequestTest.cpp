// The interest request of the price list through the real server's methods, as the list sends it: every value is
// bound (a text holding quotes or SQL is stored as typed), the row is the session's company and user, the quantity
// its amount to two decimals; a request naming another user or company, a store of no company of the session's, no
// item, or a quantity that is zero or no number is refused and writes nothing.
#include "testkit/AppServerFixture.h"

#include "platform/net/NetErrors.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace PriceListRequestTestUnit {

namespace {

Variant request(const char *company, const char *user, const char *group, const QString &item, const Variant &quantity,
                const QString &comment = QStringLiteral("Цена"))
{
    return VarArrayOf({Variant(QString::fromUtf8(company)), Variant(QString::fromUtf8(user)),
                       Variant(QString::fromUtf8(group)), Variant(item),
                       Variant(QStringLiteral("Описание 'с' кавички")), Variant(QStringLiteral("3")), quantity,
                       Variant(comment)});
}

int call(TTestClient &c, const Variant &args)
{
    try {
        return c.S().ExecuteStoredProcedure(QStringLiteral("usp_PriceListRequestInterest"), args);
    } catch (const EServerError &) {
        return -1;
    }
}

}   // namespace

TEST_F(AppServerTest, ThePriceListsInterestRequestBindsItsValuesAndRefusesBadOnesWritingNothing)
{
    auto c = LoggedIn(QStringLiteral("DEMO"), QStringLiteral("demo"));
    const QString sly = QStringLiteral("A-1'); DELETE FROM N_Item; --");
    ASSERT_EQ(call(*c, request("1", "DEMO", "1", sly, Variant(-2.004), QStringLiteral("it's \"urgent\""))), 0);
    ASSERT_EQ(call(*c, request("1", "", "", QStringLiteral("A-2001"), Variant(QStringLiteral("1.5")))), 0);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM N_Item WHERE Comp_Id = '1'"))).toInt() > 0, true);
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral(
                  "SELECT Comp_Id || '|' || Item_Id || '|' || ItemDescription || '|' || Contragent_Id || '|' || "
                  "Quantity || '|' || C_BusinessGroup_Id || '|' || C_User_Id || '|' || InterestComment FROM "
                  "R_RequestedItems WHERE Item_Id LIKE 'A-1%'"))),
              QStringLiteral("1|") + sly + QStringLiteral("|Описание 'с' кавички|3|2|1|DEMO|it's \"urgent\""));
    EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT Quantity || '|' || ifnull(C_BusinessGroup_Id, '-') || '|' || "
                                               "C_User_Id FROM R_RequestedItems WHERE Item_Id = 'A-2001'"))),
              QStringLiteral("1.5|-|DEMO"));

    struct TCase {
        const char *name;
        Variant args;
    } refused[] = {
        {"another user named", request("1", "SYSADMIN", "1", QStringLiteral("A-1001"), Variant(1))},
        {"another company", request("2", "DEMO", "1", QStringLiteral("A-1001"), Variant(1))},
        {"a store of no company's", request("1", "DEMO", "99", QStringLiteral("A-1001"), Variant(1))},
        {"no item", request("1", "DEMO", "1", QStringLiteral("  "), Variant(1))},
        {"zero", request("1", "DEMO", "1", QStringLiteral("A-1001"), Variant(0.004))},
        {"no number", request("1", "DEMO", "1", QStringLiteral("A-1001"), Variant(QStringLiteral("две")))},
        {"no quantity", request("1", "DEMO", "1", QStringLiteral("A-1001"), Variant::Null())},
    };
    for (const TCase &k : refused) {
        EXPECT_NE(call(*c, k.args), 0) << k.name;
        EXPECT_EQ(VarToStr(c->Value(QStringLiteral("SELECT count(*) FROM R_RequestedItems"))), QStringLiteral("2"))
            << k.name;
    }
}

}   // namespace PriceListRequestTestUnit
