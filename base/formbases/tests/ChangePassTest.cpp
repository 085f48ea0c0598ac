// The password dialog against the real application server: which logins are asked the old password, a user
// changing his own (a wrong old password refused with err_BadPass, the right one accepted and logging in), the
// confirmation compared trimmed while the digest sent is that of the text as typed, SYSADMIN setting another
// user's without the old one, and the refusal of a user without the right.
#include "DialogsFixture.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ChangePassTestUnit {

namespace {
TDialogParams passParams(const Variant &storedDigest)
{
    TDialogParams p;
    p.BorderStyle = bsDialog;
    p.DefValues.append({QStringLiteral("LoginPass"), storedDigest, 0, false});
    return p;
}

void type(TfChangePass *d, const QString &oldPass, const QString &newPass, const QString &confirm)
{
    if (d->ebxOldPass->Enabled()) d->ebxOldPass->SetText(oldPass);
    d->ebxNewPass->SetText(newPass);
    d->ebxConfirmPass->SetText(confirm);
}
}   // namespace

class ChangePassModelTest : public UiTest {};

TEST_F(ChangePassModelTest, TheOldPasswordIsAskedUnlessTheLoginIsSysadminOrTheStoredDigestIsThatOfTheEmptyText)
{
    const QString savedUser = LocalData.UserId;
    auto *d = New<TfChangePass>(nullptr);
    struct TCase {
        const char *login;
        QString stored;
        bool asked;
    } cases[] = {
        {"DEMO", QString(), true},   // the normal case: no digest handed out, the server decides
        {"DEMO", TDM::GetMD5String(QStringLiteral("demo")), true},
        {"DEMO", TDM::GetMD5String(QString()), false},
        {"SYSADMIN", QString(), false},
        {"SYSADMIN", TDM::GetMD5String(QStringLiteral("demo")), false},
        {"sysadmin", TDM::GetMD5String(QStringLiteral("demo")), true},
        {"Sysadmin", QString(), true},
    };
    for (const TCase &c : cases) {
        LocalData.UserId = QString::fromLatin1(c.login);
        d->pblOldPass = c.stored;
        EXPECT_EQ(d->AsksOldPassword(), c.asked) << c.login << " " << c.stored.toStdString();
    }
    LocalData.UserId = savedUser;
    FreeComponentNow(d);
}

TEST_F(DialogsServerTest, ADemoUserChangesHisOwnPasswordOnlyWithTheRightOldOne)
{
    login("DEMO", "demo");
    auto *d = New<TfChangePass>(nullptr);
    TWeak<TfChangePass> weak(d);
    // The users list's right on the dialog stands in for the caller's.
    d->pblFormRights.ReadRight = true;
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfChangePass *>(f);
            EXPECT_EQ(d->UserId(), "DEMO");
            EXPECT_EQ(d->Caption(), "Смяна на парола");
            ASSERT_TRUE(d->ebxOldPass->Enabled());
            EXPECT_TRUE(d->lbOldPass->Enabled());
            // A wrong old password: the server refuses, the box says so, the dialog stays.
            type(d, QStringLiteral("wrong"), QStringLiteral("secret "), QStringLiteral("secret"));
            d->btnOk->Click();
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_EQ(d->pblServerAnswer, -2);
            // A confirmation that differs: refused before the server is asked.
            type(d, QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("other"));
            d->btnOk->Click();
            EXPECT_EQ(d->ModalResult(), mrNone);
            // The right one, the new password with a trailing blank confirmed without it.
            type(d, QStringLiteral("demo"), QStringLiteral("secret "), QStringLiteral("secret"));
            d->btnOk->Click();
            EXPECT_EQ(d->ModalResult(), mrOk);
            EXPECT_EQ(d->pblServerAnswer, 0);
            EXPECT_EQ(d->pblNewPass, "secret");
        },
        QStringLiteral("TfChangePass"));
    ui.ExpectMessage(mrOk, QStringLiteral("Невалидна парола"));
    ui.ExpectMessage(mrOk, QStringLiteral("Нова парола (проверка)"));
    Variant user(QStringLiteral("DEMO"));
    const TDialogParams params = passParams(Variant::Null());
    EXPECT_EQ(d->DoShowForm(10860, {so_ShowModal}, params, &user), mrOk);
    Application()->ProcessMessages();
    EXPECT_FALSE(weak) << "the dialog frees itself when closed";
    const auto errors = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].Box.DlgType, mtError);

    // The digest stored is that of the text as typed, with its blank.
    EXPECT_TRUE(logsIn(QStringLiteral("DEMO"), QStringLiteral("secret ")));
    EXPECT_FALSE(logsIn(QStringLiteral("DEMO"), QStringLiteral("secret")));
    EXPECT_FALSE(logsIn(QStringLiteral("DEMO"), QStringLiteral("demo")));
    restorePassword(QStringLiteral("DEMO"), QStringLiteral("demo"));
    EXPECT_TRUE(logsIn(QStringLiteral("DEMO"), QStringLiteral("demo")));
}

TEST_F(DialogsServerTest, SysadminSetsAnotherUsersPasswordWithoutTheOldOne)
{
    login("SYSADMIN", "admin");
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfChangePass *>(f);
            EXPECT_FALSE(d->ebxOldPass->Enabled());
            EXPECT_FALSE(d->lbOldPass->Enabled());
            type(d, QString(), QStringLiteral("ivan-new"), QStringLiteral("ivan-new"));
            d->btnOk->Click();
        },
        QStringLiteral("TfChangePass"));
    Variant user(QStringLiteral("IVAN"));
    TDialogParams params = passParams(Variant::Null());
    EXPECT_EQ(RequestForm(10860, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                          nullptr, nullptr, &params, &user),
              mrOk);
    EXPECT_TRUE(logsIn(QStringLiteral("IVAN"), QStringLiteral("ivan-new")));
    EXPECT_TRUE(logsIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")));
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfChangePass>(), 0);
}

TEST_F(DialogsServerTest, AUserWithoutTheRightIsRefusedAndNothingIsShown)
{
    login("DEMO", "demo");
    ui.ExpectMessage(mrOk, QStringLiteral("10860"));
    Variant user(QStringLiteral("DEMO"));
    TDialogParams params = passParams(Variant::Null());
    EXPECT_EQ(RequestForm(10860, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                          nullptr, nullptr, &params, &user),
              0);
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    EXPECT_EQ(CountScreens<TfChangePass>(), 0);
    EXPECT_TRUE(logsIn(QStringLiteral("DEMO"), QStringLiteral("demo")));
}

}   // namespace ChangePassTestUnit
