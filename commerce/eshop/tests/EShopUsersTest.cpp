// The e-shop accounts (10900) and their password (10890, srv_ChangeEShopPassword) against the server program: the
// password is stored only as a salted digest that no session but the administrators' reads and no screen's query
// names; an empty password, an account of another company and a user without the dialog's edit right are refused
// with nothing written; the dialog sends the new password trimmed, keeps open on a mismatch or a refusal, and the
// list refuses the account "SYSADMIN" to other users and an empty list.
#include "commerce/eshop/uBreShopUsers.h"
#include "commerce/eshop/uChangeeShopUserPass.h"

#include "base/connection/DataModule.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QCryptographicHash>
#include <gtest/gtest.h>

namespace EShopUsersTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class EShopUsersTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("commerce-eshop"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Whether the stored digest of the account is that of its salt and the password.
    bool storedFor(const char *account, const QString &password)
    {
        const QString row = stored(QStringLiteral("SELECT PasswordSalt || '|' || PasswordDigest FROM "
                                                  "N_ContragentEShopSettings WHERE Comp_Id = '1' AND Id = '%1'")
                                       .arg(QString::fromLatin1(account)));
        const QStringList parts = row.split(QLatin1Char('|'));
        if (parts.size() != 2 || parts[0].size() != 32) return false;
        return QString::fromLatin1(
                   QCryptographicHash::hash((parts[0] + password).toUtf8(), QCryptographicHash::Sha256).toHex()) ==
            parts[1];
    }
    std::unique_ptr<TTestClient> peek;
};

int change(TTestClient &c, const char *account, const QString &password)
{
    try {
        return c.S().ChangeEShopPassword(QString::fromLatin1(account), QStringLiteral("1"), password);
    } catch (const EServerError &) {
        return -1;
    }
}
}   // namespace

TEST_F(EShopUsersTest, ThePasswordIsStoredAsASaltedDigestNoScreenReadsAndBadChangesAreRefused)
{
    TTestClient demo(server->Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    TTestClient maria(server->Port());
    ASSERT_EQ(maria.LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
    TTestClient other(server->Port());
    ASSERT_EQ(other.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("2")), 0);
    const QString rows =
        QStringLiteral("SELECT group_concat(Id || '=' || ifnull(PasswordDigest, '-') || ifnull(C_User_Id, "
                       "'-'), ';') FROM N_ContragentEShopSettings");
    const QString before = stored(rows);
    const struct {
        const char *name;
        TTestClient *client;
        const char *account;
        QString password;
    } refused[] = {
        {"an empty password", &demo, "trakia", QString()},
        {"a password of blanks", &demo, "trakia", QStringLiteral("   ")},
        {"an account the company does not have", &demo, "nobody", QStringLiteral("abc")},
        {"another company's account", &other, "trakia", QStringLiteral("abc")},
        {"a user without the dialog's edit right", &maria, "trakia", QStringLiteral("abc")},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(change(*r.client, r.account, r.password), -1) << r.name;
        EXPECT_EQ(stored(rows), before) << r.name;
    }
    // Stored: a salt and the digest of salt and password, the same password twice under two salts; never the text.
    const QString typed = s("Тайна 'парола'; --");
    ASSERT_EQ(change(demo, "trakia", typed), 0);
    EXPECT_TRUE(storedFor("trakia", typed));
    const QString first =
        stored(QStringLiteral("SELECT PasswordDigest FROM N_ContragentEShopSettings WHERE Id = 'trakia'"));
    ASSERT_EQ(change(demo, "trakia", typed), 0);
    EXPECT_TRUE(storedFor("trakia", typed));
    EXPECT_NE(stored(QStringLiteral("SELECT PasswordDigest FROM N_ContragentEShopSettings WHERE Id = 'trakia'")),
              first);
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_ContragentEShopSettings WHERE PasswordDigest LIKE '%Тайна%' OR "
                       "PasswordSalt LIKE '%Тайна%'")),
              QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("SELECT C_User_Id FROM N_ContragentEShopSettings WHERE Id = 'trakia'")),
              QStringLiteral("DEMO"));
    // The digest reads as nothing to the sales user, and the list's query names neither column.
    EXPECT_TRUE(
        VarToStr(demo.Value(QStringLiteral("SELECT PasswordDigest FROM N_ContragentEShopSettings WHERE Id = 'trakia'")))
            .isEmpty());
    const QString query = stored(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Form_Id = 10900"));
    EXPECT_FALSE(query.contains(QLatin1String("PasswordDigest")) || query.contains(QLatin1String("PasswordSalt")) ||
                 query.contains(QLatin1String(".*")));
    EXPECT_TRUE(query.contains(QLatin1String("UserName")));
}

TEST_F(EShopUsersTest, TheDialogSendsTheTrimmedPasswordAndStaysOpenOnAMismatchOrARefusal)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(10900, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBreShopUsers>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(list->cdsMaster->FindField(QStringLiteral("PasswordDigest")), nullptr);
    EXPECT_EQ(list->cdsMaster->FindField(QStringLiteral("PasswordSalt")), nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("g.petrov")));

    // A mismatch, an empty password the server refuses, then the same text typed with blanks around it.
    ui.ExpectModal(
        [this](TCustomForm *form) {
            auto *d = dynamic_cast<TfChangeeShopUserPass *>(form);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->AccountId(), QStringLiteral("g.petrov"));
            EXPECT_EQ(d->Caption(), s("Смяна на парола за eShop потребител"));
            EXPECT_TRUE(d->ebxOldPass->Enabled());
            d->ebxOldPass->SetText(QStringLiteral("whatever"));
            d->ebxNewPass->SetText(QStringLiteral("abc1 "));
            d->ebxConfirmPass->SetText(QStringLiteral("abc2"));
            d->btnOk->Click();
            EXPECT_NE(d->ModalResult(), mrOk);
            d->ebxNewPass->SetText(QString());
            d->ebxConfirmPass->SetText(QStringLiteral("  "));
            d->btnOk->Click();
            EXPECT_NE(d->ModalResult(), mrOk);
            EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(PasswordDigest, '-') FROM N_ContragentEShopSettings WHERE "
                                            "Id = 'g.petrov'")),
                      QStringLiteral("-"));
            d->ebxNewPass->SetText(QStringLiteral("abc1 "));
            d->ebxConfirmPass->SetText(QStringLiteral(" abc1"));
            d->btnOk->Click();
            EXPECT_EQ(d->ModalResult(), mrOk);
            EXPECT_EQ(d->pblNewPass, QStringLiteral("abc1"));
        },
        QStringLiteral("TfChangeeShopUserPass"));
    ui.ExpectMessage(mrOk, s("не съвпада"));
    ui.ExpectMessage(mrOk, s("парол"));
    list->acChangePassExecute(list);
    Application()->ProcessMessages();
    EXPECT_TRUE(storedFor("g.petrov", QStringLiteral("abc1")));
    EXPECT_FALSE(storedFor("g.petrov", QStringLiteral("whatever")));

    // The account "SYSADMIN", in any letter case, is another user's to refuse; an empty list has nobody to set.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("INSERT INTO N_ContragentEShopSettings (Id, Comp_Id, "
                                                        "Contragent_Id, UserName) VALUES ('SysAdmin', '1', '3', 'x')")),
              0);
    list->acRefreshExecute(list);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("SysAdmin")));
    try {
        list->acChangePassExecute(list);
        ADD_FAILURE() << "the account SYSADMIN was not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(s("системния администратор"))) << e.Message().toStdString();
    }
    FreeScreens();
    ASSERT_EQ(RequestForm(10900, {so_Normal},
                          FilterRows().Where(QStringLiteral("N_ContragentEShopSettings.Contragent_Id"),
                                             QStringLiteral("="), Variant(QStringLiteral("2")))),
              0);
    list = FindOpenScreen<TfBreShopUsers>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
    try {
        list->acChangePassExecute(list);
        ADD_FAILURE() << "an empty list was not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(s("няма зададена парола"))) << e.Message().toStdString();
    }
}

}   // namespace EShopUsersTestUnit
