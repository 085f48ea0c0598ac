// The employee, e-mail account and sales person cards against the real application server: blocking an employee's
// users (asked, at once, through the write guard by the employee card's right), the login refusing an inactive user,
// an e-mail account's password stored UU-encoded exactly once, the sales person's "Блокиран" the only change.
#include "UsersFixture.h"

#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"

namespace PeopleCardsTestUnit {

namespace {
class PeopleCardsTest : public UsersServerTest {
protected:
    // The employee card of the id, its "Блокиран" box clicked as the user does.
    TfEdEmployee *employee(const QString &id) { return open<TfEdEmployee>(415, "N_Employee.Id", id); }
    static void clickBlocked(TfEdEmployee *card)
    {
        auto *box = dynamic_cast<TDBCheckBox *>(card->FieldLine(QStringLiteral("Blocked"))->Editor);
        ASSERT_NE(box, nullptr);
        box->Click();
    }
    QString ivanActive()
    {
        return stored(QStringLiteral("SELECT Is_Active FROM N_Users WHERE Id = 'IVAN' AND Comp_Id = '1'"));
    }
};
}   // namespace

// Ticking "Блокиран": No leaves the users, Yes deactivates them at once, whatever becomes of the card; clearing the
// tick asks nothing. A user's activity changes only with the users' screen right: a role with the employee card's
// edit right alone, or without it, cannot write N_Users by the same statement.
TEST_F(PeopleCardsTest, TickingBlockedAsksAndOnYesDeactivatesTheEmployeesUsersAtOnce)
{
    struct Case {
        const char *user, *password;
        bool grantEdit;
        TModalResult answer;
        const char *activeAfter;
    };
    const Case cases[] = {
        {"SYSADMIN", "admin", false, mrNo, "1"},
        {"SYSADMIN", "admin", false, mrYes, "0"},
        // STORE given the card's and the users' list's edit rights: the guard lets it through
        {"MARIA", "maria2024", true, mrYes, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.answer == mrYes ? " yes" : " no"));
        ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET Is_Active = 1 WHERE Id = 'IVAN'")),
                  0);
        if (c.grantEdit) {
            grant("STORE", 415, 1, 0, 0);
            grant("STORE", 424, 1, 0, 0);
        }
        relogin(c.user, c.password, c.grantEdit ? "2" : "1");
        auto *card = employee(QStringLiteral("2"));
        ASSERT_NE(card, nullptr);
        ui.ExpectMessage(c.answer, QStringLiteral("блокирате"));
        clickBlocked(card);
        EXPECT_EQ(card->cdsMaster->State(), dsEdit);
        // Decided before the card is saved, and it stays when the card is cancelled.
        EXPECT_EQ(ivanActive(), c.activeAfter);
        card->acCancelExecute(card);
        EXPECT_EQ(ivanActive(), c.activeAfter);
        EXPECT_EQ(stored(QStringLiteral("SELECT Blocked FROM N_Employee WHERE Id = '2' AND Comp_Id = '1'")), "0");
        if (QString::fromLatin1(c.activeAfter) == QLatin1String("0")) {
            EXPECT_EQ(stored(QStringLiteral("SELECT C_User_Id FROM N_Users WHERE Id = 'IVAN' AND Comp_Id = '1'")),
                      QString::fromLatin1(c.user));
            // The login refuses the inactive user (-5, "err_UserIsNotActive").
            EXPECT_EQ(tryLogIn("IVAN", "ivan2024"), -5);
        }
        // The other company's users are not touched.
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Users WHERE Comp_Id = '2' AND Is_Active = 1")), "2");
        FreeScreens();
    }
    // Clearing the tick changes only the employee.
    relogin("SYSADMIN", "admin");
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral("UPDATE N_Employee SET Blocked = 1 WHERE Id = '6'")), 0);
    auto *card = employee(QStringLiteral("6"));
    ASSERT_NE(card, nullptr);
    clickBlocked(card);   // no question expected
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Blocked FROM N_Employee WHERE Id = '6' AND Comp_Id = '1'")), "0");
    // Without the card's edit right (the sales role reads it only) the statement is refused and nothing changes.
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral("UPDATE N_Users SET Is_Active = 1 WHERE Id = 'IVAN'")), 0);
    relogin("DEMO", "demo");
    EXPECT_NE(DM->GetServerMethods()->ExecuteSQLScript(TfEdEmployee::BlockUsersSql(QStringLiteral("2"))), 0);
    EXPECT_EQ(ivanActive(), "1");
    // The employee card's edit right alone does not change a user's activity.
    grant("STORE", 415, 1, 0, 0);
    grant("STORE", 424, 0, 0, 0);
    relogin("MARIA", "maria2024", "2");
    EXPECT_NE(DM->GetServerMethods()->ExecuteSQLScript(TfEdEmployee::BlockUsersSql(QStringLiteral("2"))), 0);
    EXPECT_EQ(ivanActive(), "1");
}

// Blocking an employee whose users include SYSADMIN blocks his other users and leaves SYSADMIN, whom no one else
// may change, as he is: the statement goes through for a user with the card's edit right and the users' screen's
// (a user's activity changes only with the latter).
TEST_F(PeopleCardsTest, BlockingAnEmployeeWithTheSystemAdministratorAmongHisUsersBlocksTheOthers)
{
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_Users SET Employee_Id = '1', Is_Active = 1 WHERE Id = 'IVAN' AND Comp_Id = '1'")),
              0);
    grant("STORE", 415, 1, 0, 0);
    grant("STORE", 424, 1, 0, 0);
    relogin("MARIA", "maria2024", "2");
    EXPECT_EQ(DM->GetServerMethods()->ExecuteSQLScript(TfEdEmployee::BlockUsersSql(QStringLiteral("1"))), 0);
    EXPECT_EQ(ivanActive(), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT Is_Active FROM N_Users WHERE Id = 'SYSADMIN' AND Comp_Id = '1'")), "1");
}

TEST_F(PeopleCardsTest, ANewEmployeeGetsAnIdAndIsSaved)
{
    login("SYSADMIN", "admin");
    auto *card = employee(QStringLiteral("2"));
    ASSERT_NE(card, nullptr);
    card->acInsertRecordExecute(card);
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    const QString id = text(card->cdsMaster, "Id");
    EXPECT_FALSE(id.isEmpty());
    setText(card->cdsMaster, "Name", QStringLiteral("Виктория Антонова Стоева"));
    setText(card->cdsMaster, "Job_Descr", QStringLiteral("Касиер"));
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM N_Employee WHERE Id = '%1' AND Comp_Id = '1'").arg(id)),
              "Виктория Антонова Стоева");
}

TEST_F(PeopleCardsTest, AnEmailAccountsPasswordIsStoredUUEncodedExactlyOnce)
{
    login("DEMO", "demo");
    auto *card = open<TfEdEmailAccount>(427);
    ASSERT_NE(card, nullptr);
    // Only DEMO's own accounts; the demo password reads back.
    ASSERT_EQ(card->cdsMaster->RecordCount(), 3);
    ASSERT_TRUE(
        card->cdsMaster->Locate(QStringLiteral("Account_Id"), Variant(QStringLiteral("demo@demotrade.bg")), {}));
    EXPECT_EQ(StrDecode(text(card->cdsMaster, "Password"), c_FormatUU), "poshta2024");
    auto *edit = dynamic_cast<TDBEdit *>(card->FieldLine(QStringLiteral("Password"))->Editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->PasswordChar(), QChar(u'*'));

    card->acInsertRecordExecute(card);
    setText(card->cdsMaster, "Host", QStringLiteral("smtp.demotrade.bg"));
    setText(card->cdsMaster, "Account_Id", QStringLiteral("sales@demotrade.bg"));
    setText(card->cdsMaster, "Password", QStringLiteral("Тайна-2024"));
    EXPECT_EQ(text(card->cdsMaster, "Password"), StrEncode(QStringLiteral("Тайна-2024"), c_FormatUU));
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    const QString kept =
        stored(QStringLiteral("SELECT Password FROM N_EMailAccount WHERE Account_Id = 'sales@demotrade.bg'"));
    EXPECT_EQ(kept, StrEncode(QStringLiteral("Тайна-2024"), c_FormatUU));
    EXPECT_EQ(StrDecode(kept, c_FormatUU), "Тайна-2024");
    EXPECT_EQ(StrDecode(kept, c_FormatUUAlt), "Тайна-2024");   // as the mail sending reads it
    EXPECT_EQ(stored(QStringLiteral("SELECT User_Id FROM N_EMailAccount WHERE Account_Id = 'sales@demotrade.bg'")),
              "DEMO");
}

TEST_F(PeopleCardsTest, TheSalesPersonCardChangesOnlyBlocked)
{
    login("SYSADMIN", "admin");
    auto *card = open<TfEdSalesPerson>(426, "N_SalesPerson.Id", QStringLiteral("ТП-02"));
    ASSERT_NE(card, nullptr);
    auto *name = dynamic_cast<TDBEdit *>(card->FieldLine(QStringLiteral("Name"))->Editor);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->ReadOnly());
    auto *blocked = dynamic_cast<TDBCheckBox *>(card->FieldLine(QStringLiteral("Blocked"))->Editor);
    ASSERT_NE(blocked, nullptr);
    blocked->Click();
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Blocked FROM N_SalesPerson WHERE Id = 'ТП-02'")), "1");
    // The demo sales role reads the card and changes nothing.
    relogin("DEMO", "demo");
    card = open<TfEdSalesPerson>(426, "N_SalesPerson.Id", QStringLiteral("ТП-02"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->pblFormRights.EditRight);
    EXPECT_FALSE(card->pblFormRights.InsertRight);
}

TEST_F(PeopleCardsTest, TheEmployeesCityAndAUsersRightsGroupAreChosenFromTheirLists)
{
    login("SYSADMIN", "admin");
    // The employee's city: a typed code of one city fills its name at once; saved with the card.
    auto *card = employee(QStringLiteral("2"));
    ASSERT_NE(card, nullptr);
    card->acEditRecordExecute(card);
    setText(card->cdsMaster, "City_Id", QStringLiteral("ВАР"));
    EXPECT_EQ(text(card->cdsMaster, "N_City_Name"), "Варна");
    card->acSaveExecute(card);
    ASSERT_TRUE(card->pblSuccessSave) << card->pblSaveError.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT City_Id FROM N_Employee WHERE Id = '2' AND Comp_Id = '1'")), "ВАР");
    FreeScreens();

    // A user's rights page: a typed group code fills the group's name; the new row saved with the card.
    const QString count = QStringLiteral(
        "SELECT count(*) FROM N_UserRightsUser WHERE Comp_Id = '1' AND User_Id = 'IVAN' AND UserRights_Id = 'STORE'");
    ASSERT_EQ(stored(count), "0");
    auto *user = open<TfEdUsers>(425, "N_Users.Id", QStringLiteral("IVAN"));
    ASSERT_NE(user, nullptr);
    user->cdsDetail->Append();
    setText(user->cdsDetail, "UserRights_Id", QStringLiteral("STORE"));
    EXPECT_EQ(text(user->cdsDetail, "N_UserRights_Name"), "Склад");
    user->acSaveExecute(user);
    ASSERT_TRUE(user->pblSuccessSave) << user->pblSaveError.toStdString();
    EXPECT_EQ(stored(count), "1");

    // The user's workshop resource shows its description; the start of another resource's name typed into it with the wildcard
    // chooses that one, saved as its code (the description itself is not a column of the user).
    EXPECT_EQ(text(user->cdsMaster, "N_Resource_Description"), "Васил Йорданов");
    user->acEditRecordExecute(user);
    setText(user->cdsMaster, "N_Resource_Description", QStringLiteral("Пламен%"));
    EXPECT_EQ(text(user->cdsMaster, "Resource_Id"), "1");
    EXPECT_EQ(text(user->cdsMaster, "N_Resource_Description"), "Пламен Костов");
    user->acSaveExecute(user);
    ASSERT_TRUE(user->pblSuccessSave) << user->pblSaveError.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Resource_Id FROM N_Users WHERE Comp_Id = '1' AND Id = 'IVAN'")), "1");
}

}   // namespace PeopleCardsTestUnit
