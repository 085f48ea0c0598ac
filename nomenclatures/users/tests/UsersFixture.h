// The people screens against the server program itself (started over a fresh demo database with the packages of the
// tree): a client logged in as a demo user that opens the user list and card, the employee, sales person and e-mail
// account cards and the commissions through RequestForm, and a session of SYSADMIN's own that reads what the
// database holds and sets up rights for a case.
#pragma once

#include "nomenclatures/users/uBrUsers.h"
#include "nomenclatures/users/uEdEmailAccount.h"
#include "nomenclatures/users/uEdEmployee.h"
#include "nomenclatures/users/uEdSalesPerson.h"
#include "nomenclatures/users/uEdUsers.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

#include <memory>

class UsersServerTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("users-screens"), ProgramBeside(), QString());
        SetWriteToLogHook([this](const QString &m) { logged << m; });
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        SetWriteToLogHook(nullptr);
        ServerProgramTest::TearDown();
    }
    // Logs the user into company 1 and business group 1 unless another is given.
    void login(const char *user, const char *password, const char *group = "1")
    {
        ServerProgramTest::login(user, password, group);
    }
    // A log-in of another user through a new data module (the screens and the old one go first).
    void relogin(const char *user, const char *password, const char *group = "1")
    {
        FreeScreens();
        dm.reset();
        login(user, password, group);
    }
    // SYSADMIN's own session of company 1.
    TTestClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    // One value of the database, read by SYSADMIN's session.
    QString stored(const QString &select) { return VarToStr(admin().Value(select)); }
    // Gives a demo role of company 1 rights on a screen (read, edit, insert, delete as given).
    void grant(const char *role_, int formId, int edit, int insert, int del)
    {
        const QString role = QString::fromLatin1(role_);
        ASSERT_EQ(admin().S().ExecuteSQLScript(
                      QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = '%1' AND "
                                     "ObjectType = 0 AND Object_Id = %2")
                          .arg(role)
                          .arg(formId)),
                  0);
        ASSERT_EQ(
            admin().S().ExecuteSQLScript(
                QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, "
                               "InsertRight, DeleteRight, PrintRight) VALUES ('1', '%1', %2, 1, %3, %4, %5, 1)")
                    .arg(role)
                    .arg(formId)
                    .arg(edit)
                    .arg(insert)
                    .arg(del)),
            0);
    }
    // Opens the screen of the FormID (filtered on one field's value when given) and answers it.
    template <class T> T *open(int formId, const char *field = nullptr, const QString &value = QString())
    {
        const Variant filter = field ? FilterRows().Where(QString::fromLatin1(field), "=", value) : Variant::Null();
        RequestForm(formId, {so_Normal}, filter);
        T *screen = FindOpenScreen<T>();
        EXPECT_NE(screen, nullptr) << formId << ": " << logged.join(QLatin1Char('\n')).toStdString();
        return screen;
    }
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }
    static void setText(TDataSet *ds, const char *field, const QString &value)
    {
        ds->FieldByName(QString::fromLatin1(field))->SetAsString(value);
    }
    // The values of one field over the rows of the dataset, in their order, joined by "|".
    static QString column(TDataSet *ds, const char *field)
    {
        QStringList values;
        ds->First();
        for (; !ds->Eof(); ds->Next()) values << text(ds, field);
        ds->First();
        return values.join(QLatin1Char('|'));
    }
    // A log-in of its own (user, password, company): the server's answer.
    int tryLogIn(const char *user, const char *password, const char *company = "1", const char *group = "1")
    {
        TTestClient c(server->Port());
        return c.LogIn(QString::fromLatin1(user), QString::fromUtf8(password), QString::fromLatin1(group),
                       QString::fromLatin1(company));
    }

    std::unique_ptr<TTestClient> peek;
    // The messages of the client's error log.
    QStringList logged;
};
