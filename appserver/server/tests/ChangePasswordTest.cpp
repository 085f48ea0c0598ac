// ChangePassword checks the old password on the server: SYSADMIN sets any password of its company without it, every
// other user changes only his own and only with the digest of the old one.
#include "testkit/AppServerFixture.h"

#include "platform/rtl/Hash.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ChangePasswordTestUnit {

struct RefusedChange {
    const char *what;
    const char *session, *sessionPass;
    const char *user;
    QString oldPass;   // sent as it stands
    int expected;
};

TEST_F(AppServerTest, ChangePasswordRefusesAWrongOldPasswordAndAnotherUsersPasswordAndChangesNothing)
{
    const QString newDigest = MD5HexUtf8(QStringLiteral("changed"));
    const RefusedChange cases[] = {
        {"wrong old password", "DEMO", "demo", "DEMO", MD5HexUtf8(QStringLiteral("wrong")), -2},
        {"empty old password", "DEMO", "demo", "DEMO", QString(), -2},
        {"digest of the empty text", "DEMO", "demo", "DEMO", MD5HexUtf8(QString()), -2},
        {"old password not a digest", "DEMO", "demo", "DEMO", QStringLiteral("demo"), -2},
        {"another user's, with his right old password", "DEMO", "demo", "IVAN", MD5HexUtf8(QStringLiteral("ivan")), -1},
        {"SYSADMIN's, with its right old password", "DEMO", "demo", "SYSADMIN", MD5HexUtf8(QStringLiteral("admin")),
         -1},
        {"a user of another company, by SYSADMIN", "SYSADMIN", "admin", "NIKOLAY", QString(), -1},
    };
    for (const RefusedChange &k : cases) {
        auto c = LoggedIn(QLatin1String(k.session), QLatin1String(k.sessionPass));
        EXPECT_EQ(c->S().ChangePassword(newDigest, QLatin1String(k.user), k.oldPass), k.expected) << k.what;
    }
    // Nothing was stored: the old passwords still log in, the new one does not.
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("changed")), -1);
}

TEST_F(AppServerTest, ChangePasswordTakesTheUsersOwnWithTheRightOldPasswordInAnyLetterCase)
{
    auto c = LoggedIn(QStringLiteral("DEMO"), QStringLiteral("demo"));
    EXPECT_EQ(c->S().ChangePassword(MD5HexUtf8(QStringLiteral("changed")), QStringLiteral("demo"),
                                    MD5HexUtf8(QStringLiteral("demo")).toUpper()),
              0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), -1);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("changed")), 0);
    // The old password is now the new one: the previous one is wrong.
    EXPECT_EQ(c->S().ChangePassword(MD5HexUtf8(QStringLiteral("again")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("demo"))),
              -2);
    EXPECT_EQ(c->S().ChangePassword(MD5HexUtf8(QStringLiteral("demo")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("changed"))),
              0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
}

TEST_F(AppServerTest, ChangePasswordLetsSysadminSetAnyPasswordOfItsCompanyWithoutTheOldOne)
{
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_EQ(admin->S().ChangePassword(MD5HexUtf8(QStringLiteral("set-by-admin")), QStringLiteral("IVAN"),
                                        MD5HexUtf8(QString())),
              0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("IVAN"), QStringLiteral("set-by-admin")), 0);
    // Its own as well, whatever old password it sends.
    EXPECT_EQ(admin->S().ChangePassword(MD5HexUtf8(QStringLiteral("admin2")), QStringLiteral("SYSADMIN"),
                                        MD5HexUtf8(QStringLiteral("not the old one"))),
              0);
    EXPECT_EQ(Client()->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin2")), 0);
    // Only company 1's row changed: company 2's SYSADMIN keeps its password.
    EXPECT_EQ(
        Client()->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"), QStringLiteral("1"), QStringLiteral("2")),
        0);
}

}   // namespace ChangePasswordTestUnit
