// The small dialogs of the screen bases against the real application server: the weight-barcode template dialog
// (4100), the codes' screen that stores its template (4101) and the password dialog (10860), with the database
// read through an administrator's session of its own.
#pragma once

#include "base/formbases/uChangePass.h"
#include "base/formbases/uComplianceItems.h"

#include "base/connection/DataModule.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

class DialogsServerTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("base-dialogs")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfComplianceItems *complianceItems()
    {
        RequestForm(4101, {so_Normal});
        return FindOpenScreen<TfComplianceItems>();
    }
    // One value of the database, read by SYSADMIN's own session.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Whether the password logs the user in (a session of its own).
    bool logsIn(const QString &user, const QString &password)
    {
        TTestClient c(server->Port());
        return c.LogIn(user, password) == 0;
    }
    // SYSADMIN puts a password back.
    void restorePassword(const QString &user, const QString &password)
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ChangePassword(TDM::GetMD5String(password), user, TDM::GetMD5String(QString())), 0);
    }

    std::unique_ptr<TTestClient> peek;
};
