// The people screens against the real application server: each screen opened from the menu with the demo data and
// from the screens that call it; SYSADMIN's record protected on the card, its rights page and its password; a new
// user with the digest of the empty password who then logs in; copy as new with the rights groups and without the
// e-mail accounts; one's own options taken at once; the user's sales rights reaching the next login.
#include "UsersFixture.h"

#include "base/formbases/uChangePass.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

namespace UsersScreensTestUnit {

namespace {
class UsersScreensTest : public UsersServerTest {};
}   // namespace

TEST_F(UsersScreensTest, EachScreenOpensFromTheMenuAndFromItsCallerWithTheDemoData)
{
    login("SYSADMIN", "admin");
    auto *list = open<TfBrUsers>(424);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(column(list->cdsMaster, "Id"), "DEMO|IVAN|MARIA|SYSADMIN");   // company 1 only
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IVAN")), {}));
    EXPECT_EQ(text(list->cdsMaster, "N_Employee_Name"), "Иван Петров Георгиев");
    EXPECT_EQ(list->cdsMaster->FieldByName("Is_Active")->DisplayLabel(), "Активен");

    // The card of the current row shows its rights groups and e-mail accounts on their pages.
    list->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdUsers>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Caption(), "Потребител - IVAN - Иван Петров Георгиев");
    EXPECT_EQ(text(card->cdsMaster, "is_Cashier"), "1");
    EXPECT_EQ(column(card->cdsDetail, "UserRights_Id"), "SALES");
    EXPECT_EQ(column(card->cdsDetail, "N_UserRights_Name"), "Продажби");
    EXPECT_EQ(column(card->cdsEmailAccounts, "Account_Id"), "i.georgiev@demotrade.bg");
    EXPECT_EQ(card->cdsEmailAccounts->FindField(QStringLiteral("Password")), nullptr);   // not on the user card
    EXPECT_FALSE(card->dbgDetail->ReadOnly());
    // The master moves: the pages follow.
    card->Close();
    Application()->ProcessMessages();
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DEMO")), {}));
    list->acShowCard->Execute();
    card = FindOpenScreen<TfEdUsers>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsEmailAccounts->RecordCount(), 3);   // two of its own, the office's the mail composer uses
    EXPECT_TRUE(
        card->cdsEmailAccounts->Locate(QStringLiteral("Account_Id"), Variant(QStringLiteral("demo.trade@abv.bg")), {}));
    card->Close();
    list->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfBrUsers>(), 0) << logged.join(QLatin1Char('\n')).toStdString();

    auto *employee = open<TfEdEmployee>(415, "N_Employee.Id", QStringLiteral("2"));
    ASSERT_NE(employee, nullptr);
    EXPECT_EQ(text(employee->cdsMaster, "Name"), "Иван Петров Георгиев");
    EXPECT_EQ(text(employee->cdsMaster, "IDCardUnit"), "МВР София");
    EXPECT_EQ(employee->cdsMaster->FieldByName("VIESCapacityOf")->DisplayLabel(), "В качество на");
    employee->Close();

    // The sales person card opens the commissions filtered on its sales person, a new row taking it.
    auto *person = open<TfEdSalesPerson>(426, "N_SalesPerson.Id", QStringLiteral("ТП-01"));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(text(person->cdsMaster, "Team_Caption"), "Столица");
    EXPECT_EQ(person->cdsMaster->FieldByName("Name")->Tag() & ftbReadOnly, ftbReadOnly);
    EXPECT_EQ(person->cdsMaster->FieldByName("Blocked")->Tag() & ftbReadOnly, 0);
    person->acCommissions->Execute();
    auto *commissions = FindOpenScreen<TfSalesPersonCommission>();
    ASSERT_NE(commissions, nullptr);
    EXPECT_EQ(column(commissions->cdsMaster, "Id"), "SPC-0001|SPC-0002");
    commissions->cdsMaster->Append();
    EXPECT_EQ(text(commissions->cdsMaster, "SalesPerson_Id"), "ТП-01");
    commissions->cdsMaster->Cancel();
    commissions->Close();
    person->Close();

    // Only the logged-in user's own e-mail accounts.
    auto *account = open<TfEdEmailAccount>(427);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->cdsMaster->RecordCount(), 1);   // SYSADMIN has the office's only
    account->Close();
    Application()->ProcessMessages();
}

// Who edits SYSADMIN's card, its rights-group rows and its password: SYSADMIN only. DEMO gets the rights on the
// user screens for the case.
TEST_F(UsersScreensTest, OnlySysAdminEditsSysAdminsCardRightsRowsAndPassword)
{
    grant("SALES", 424, 1, 1, 1);
    grant("SALES", 425, 1, 1, 1);
    struct Case {
        const char *user, *password, *target;
        bool allowed;
    };
    const Case cases[] = {
        {"DEMO", "demo", "SYSADMIN", false},
        {"DEMO", "demo", "IVAN", true},
        {"SYSADMIN", "admin", "SYSADMIN", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " on " + c.target);
        relogin(c.user, c.password);
        auto *card = open<TfEdUsers>(425, "N_Users.Id", QString::fromLatin1(c.target));
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
        const QString refusal = QStringLiteral("системния администратор");
        // The edit command.
        if (c.allowed) {
            card->acEditRecordExecute(card);
            EXPECT_EQ(card->cdsMaster->State(), dsEdit);
            card->cdsMaster->Cancel();
        } else {
            try {
                card->acEditRecordExecute(card);
                ADD_FAILURE() << "the edit went through";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(refusal)) << e.Message().toStdString();
            }
            EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
            // The master put into edit another way: a message, and the change is cancelled.
            ui.ExpectMessage(mrOk, refusal);
            card->cdsMaster->Edit();
            EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
            // A rights-page row of SYSADMIN: the same.
            ui.ExpectMessage(mrOk, refusal);
            ASSERT_EQ(card->cdsDetail->RecordCount(), 1);
            card->cdsDetail->Edit();
            EXPECT_EQ(card->cdsDetail->State(), dsBrowse);
            // The password button.
            EXPECT_THROW(card->btnPassClick(card), Exception);
        }
        card->Close();
        Application()->ProcessMessages();
        FreeScreens();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Users WHERE Id = 'SYSADMIN' AND Comp_Id = '1' AND "
                                    "C_DateTime = '20240108'")),
              "1");
}

TEST_F(UsersScreensTest, ANewUserHoldsTheEmptyPasswordsDigestAndLogsInWithoutAPasswordUntilOneIsSet)
{
    login("SYSADMIN", "admin");
    auto *card = open<TfEdUsers>(425, "N_Users.Id", QStringLiteral("IVAN"));
    ASSERT_NE(card, nullptr);
    card->acInsertRecordExecute(card);
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    // The server hands no digest out: the card has no LoginPass and the new row takes the column's default.
    EXPECT_EQ(card->cdsMaster->FindField(QStringLiteral("LoginPass")), nullptr);
    EXPECT_EQ(text(card->cdsMaster, "Is_Active"), "1");
    setText(card->cdsMaster, "Id", QStringLiteral("PETAR"));
    setText(card->cdsMaster, "Employee_Id", QStringLiteral("5"));
    // A rights group typed into the rights page before the save.
    card->cdsDetail->Append();
    setText(card->cdsDetail, "UserRights_Id", QStringLiteral("SALES"));
    card->cdsDetail->Post();
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Employee_Id FROM N_Users WHERE Id = 'PETAR' AND Comp_Id = '1'")), "5");
    EXPECT_EQ(stored(QStringLiteral("SELECT UserRights_Id FROM N_UserRightsUser WHERE User_Id = 'PETAR'")), "SALES");
    // The card gave him the business group his maker is logged in to; the stored digest of the empty text lets him
    // in with an empty password.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(BusinessGroup_Id) FROM R_UserBusinessGroups WHERE "
                                    "User_Id = 'PETAR' AND Comp_Id = '1'")),
              "1");
    EXPECT_EQ(tryLogIn("PETAR", ""), 0);
    EXPECT_EQ(tryLogIn("PETAR", "x"), -1);
    // A user with the user card's rights may insert users but give none a digest of his choice.
    grant("SALES", 425, 1, 1, 0);
    TTestClient demo(server->Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    EXPECT_NE(
        demo.S().ExecuteSQLScript(QStringLiteral(
            "INSERT INTO N_Users (Id, Comp_Id, LoginPass) VALUES ('EVE', '1', '21232f297a57a5a743894a0e4a801fc3')")),
        0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Users WHERE Id = 'EVE'")), "0");
    EXPECT_EQ(demo.S().ExecuteSQLScript(QStringLiteral("INSERT INTO N_Users (Id, Comp_Id) VALUES ('EVE', '1')")), 0);
    EXPECT_EQ(tryLogIn("EVE", ""), -4);   // in with the empty password, but in no business group
}

TEST_F(UsersScreensTest, CopyAsNewAsksTheCodeAndCopiesTheRightsGroupsButNoEmailAccount)
{
    login("SYSADMIN", "admin");
    auto *card = open<TfEdUsers>(425, "N_Users.Id", QStringLiteral("DEMO"));
    ASSERT_NE(card, nullptr);
    // An empty code, and a cancelled input: nothing.
    ui.ExpectInput(true, QString(), QStringLiteral("код на новия"));
    card->acCopyNewExecute(card);
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    ui.ExpectInput(false);
    card->acCopyNewExecute(card);
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    const int defaults = int(card->pblDefaultValues.size());

    ui.ExpectInput(true, QStringLiteral("DEMO2"));
    card->acCopyNewExecute(card);
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->pblDefaultValues.size(), defaults);   // taken out again
    EXPECT_EQ(text(card->cdsMaster, "Id"), "DEMO2");
    EXPECT_EQ(text(card->cdsMaster, "Employee_Id"), "4");
    EXPECT_EQ(column(card->cdsDetail, "User_Id"), "DEMO2");
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(UserRights_Id) FROM N_UserRightsUser WHERE User_Id = 'DEMO2' "
                                    "AND Comp_Id = '1'")),
              "SALES");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_EMailAccount WHERE User_Id = 'DEMO2'")), "0");
    // The copy may log in to DEMO's business groups, with the empty password, not with DEMO's.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(BusinessGroup_Id) FROM (SELECT BusinessGroup_Id FROM "
                                    "R_UserBusinessGroups WHERE User_Id = 'DEMO2' AND Comp_Id = '1' ORDER BY 1)")),
              "1,2,3");
    EXPECT_EQ(tryLogIn("DEMO2", ""), 0);
    EXPECT_EQ(tryLogIn("DEMO2", "demo"), -1);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_UserRightsUser WHERE User_Id = 'DEMO' AND Comp_Id = '1'")),
              "1");
}

TEST_F(UsersScreensTest, SavingOnesOwnCardSetsTheSessionsOptionsAndTheSalesRightsReachTheNextLogin)
{
    login("SYSADMIN", "admin");
    auto *card = open<TfEdUsers>(425, "N_Users.Id", QStringLiteral("DEMO"));
    ASSERT_NE(card, nullptr);
    const bool print = LocalData.SelectPrintForm, change = LocalData.ShowChangeForm;
    // Another user's card leaves the session's options.
    card->acEditRecordExecute(card);
    setText(card->cdsMaster, "SelectPrintForm", QStringLiteral("%1").arg(print ? 0 : 1));
    setText(card->cdsMaster, "ShowChangeForm", QStringLiteral("%1").arg(change ? 0 : 1));
    setText(card->cdsMaster, "is_Cashier", QStringLiteral("1"));
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(LocalData.SelectPrintForm, print);
    EXPECT_EQ(LocalData.ShowChangeForm, change);
    card->Close();
    Application()->ProcessMessages();
    FreeScreens();

    // One's own card: at once.
    card = open<TfEdUsers>(425, "N_Users.Id", QStringLiteral("SYSADMIN"));
    ASSERT_NE(card, nullptr);
    card->acEditRecordExecute(card);
    setText(card->cdsMaster, "SelectPrintForm", QStringLiteral("%1").arg(print ? 0 : 1));
    setText(card->cdsMaster, "ShowChangeForm", QStringLiteral("%1").arg(change ? 0 : 1));
    setText(card->cdsMaster, "CheckDocumentDate", QStringLiteral("0"));
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(LocalData.SelectPrintForm, !print);
    EXPECT_EQ(LocalData.ShowChangeForm, !change);
    EXPECT_FALSE(LocalData.CheckDocumentDate);

    // DEMO's next login: a cashier now, the actions read being the card's columns.
    relogin("DEMO", "demo");
    EXPECT_TRUE(UserIsCashier());
    EXPECT_TRUE(stored(QStringLiteral("SELECT UserActions FROM s_UserActions WHERE Id = 'DEMO' AND Comp_Id = '1'"))
                    .contains(QStringLiteral("<is_Cashier>1</is_Cashier>")));
}

}   // namespace UsersScreensTestUnit

namespace UsersScreensTestUnit {

// "Парола" of the list opens the password dialog for the current user: SYSADMIN sets DEMO's password without the
// old one, and DEMO logs in with it; the card's button does the same, and the screen reads its record again.
TEST_F(UsersScreensTest, ThePasswordCommandsOpenTheDialogForTheCurrentUser)
{
    login("SYSADMIN", "admin");
    auto *list = open<TfBrUsers>(424);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DEMO")), {}));
    auto setTo = [](const QString &password) {
        return [password](TCustomForm *f) {
            auto *d = dynamic_cast<TfChangePass *>(f);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->UserId(), "DEMO");
            EXPECT_FALSE(d->ebxOldPass->Enabled());   // SYSADMIN sets it without the old one
            d->ebxNewPass->SetText(password);
            d->ebxConfirmPass->SetText(password);
            d->btnOk->Click();
            EXPECT_EQ(d->ModalResult(), mrOk);
        };
    };
    ui.ExpectModal(setTo(QStringLiteral("nova-2024")), QStringLiteral("TfChangePass"));
    list->acChangePass->Execute();
    EXPECT_EQ(tryLogIn("DEMO", "nova-2024"), 0);
    EXPECT_EQ(tryLogIn("DEMO", "demo"), -1);
    EXPECT_EQ(text(list->cdsMaster, "Id"), "DEMO");   // read again, on the same user

    list->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdUsers>();
    ASSERT_NE(card, nullptr);
    ui.ExpectModal(setTo(QStringLiteral("treta-2024")), QStringLiteral("TfChangePass"));
    card->btnPass->Click();
    EXPECT_EQ(tryLogIn("DEMO", "treta-2024"), 0);
}

}   // namespace UsersScreensTestUnit
