// The dealer's account at the importer, read through the real application server from the demo data (the importer's
// connections of company 2) and the edition's setup (a test fixture until the setup table comes): one per business
// group, the other vendors' connections left aside, the password a secret column, and the error box of
// err_GetPartnerConnList when the group has none.
#include "appserver/db/PackageData.h"
#include "base/connection/LocalData.h"
#include "dealer/importer/ImporterAccount.h"
#include "testkit/ScreenFixture.h"

using namespace VostrelDMSAPI;

namespace ImporterAccountTestUnit {

class ImporterAccountTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/dealer/importer/tests/server")});
        SetUpScreens(QStringLiteral("importer-account"));
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    // Logs the user into company 2 (the dealer) and business group 1, with the log-in data (the message texts).
    void connectDealer(const char *user, const char *password)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "2", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        ASSERT_EQ(LocalData.CompanyID, QStringLiteral("2"));
        dm->LoadLogInData();
    }
    QStringList savedDirs;
};

TEST_F(ImporterAccountTest, EachBusinessGroupHasItsOneAccountAtTheImporter)
{
    connectDealer("SYSADMIN", "admin");
    const struct {
        const char *Group;
        const char *User;
        const char *Password;
    } cases[] = {{"1", "avtovitosha-salon", "Vs-2026-salon"}, {"2", "avtovitosha-servis", "Vs-2026-servis"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Group);
        QList<TImporterAccount> accounts;
        ASSERT_EQ(ReadImporterAccounts(QString::fromLatin1(c.Group), accounts), 1);
        EXPECT_EQ(accounts[0].UserName, QString::fromLatin1(c.User));
        EXPECT_EQ(accounts[0].Password, QString::fromLatin1(c.Password));
        EXPECT_EQ(accounts[0].Url, QStringLiteral("http://127.0.0.1:8070/CorvanAPI.svc/CorvanAPI"));
        TImporterAccount account;
        EXPECT_TRUE(GetImporterAccount(QString::fromLatin1(c.Group), account));
        EXPECT_EQ(account.UserName, QString::fromLatin1(c.User));
    }
}

TEST_F(ImporterAccountTest, AGroupWithoutAnAccountShowsTheMessageAndGivesNone)
{
    connectDealer("SYSADMIN", "admin");
    const QString text = dm->GetMessageText(QStringLiteral("err_GetPartnerConnList"));
    ASSERT_FALSE(text.isEmpty());
    ui.ExpectMessage(mrOk, text);
    TImporterAccount account{QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("kept")};
    EXPECT_FALSE(GetImporterAccount(QStringLiteral("3"), account));
    EXPECT_EQ(account.UserName, QStringLiteral("kept"));
    QList<TImporterAccount> accounts;
    EXPECT_EQ(ReadImporterAccounts(QStringLiteral("3"), accounts), 0);
}

TEST_F(ImporterAccountTest, ThePasswordIsASecretForARoleWithoutTheServicesScreens)
{
    connectDealer("DEMO", "demo");
    QList<TImporterAccount> accounts;
    ASSERT_EQ(ReadImporterAccounts(QStringLiteral("1"), accounts), 1);
    EXPECT_EQ(accounts[0].UserName, QStringLiteral("avtovitosha-salon"));
    EXPECT_TRUE(accounts[0].Password.isEmpty());
}

}   // namespace ImporterAccountTestUnit
