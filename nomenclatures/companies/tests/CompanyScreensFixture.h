// The organisation's screens against the real application server: a client logged in as the administrator of
// company 1 (or as another demo user) opening them as the menu does, and a session of its own reading what the
// database holds.
#pragma once

#include "nomenclatures/companies/uBrCompany.h"
#include "nomenclatures/companies/uBrCurrency.h"
#include "nomenclatures/companies/uCopyCompanyWizard.h"
#include "nomenclatures/companies/uCopyTables.h"
#include "nomenclatures/companies/uEdBGroups.h"
#include "nomenclatures/companies/uEdBankAccount.h"
#include "nomenclatures/companies/uEdCompany.h"
#include "nomenclatures/companies/uEdCompanySetup.h"
#include "nomenclatures/companies/uEdCurrencyRates.h"
#include "nomenclatures/companies/uEdSeriesNo.h"

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

class CompanyScreensServerTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("company-screens")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    void loginAdmin() { login("SYSADMIN", "admin", "1"); }
    // A new data module logged in as the user into the company and business group, with its menu tree.
    bool loginTo(const char *user, const char *password, const char *company, const char *group)
    {
        FreeScreens();
        dm.reset();
        dm = std::make_unique<TDM>();
        if (!dm->SetUpRemoteCon()) return false;
        SetLoginCommandLine({"-u", user, "-p", password, "-c", company, "-b", group, "-l", "BUL"});
        if (!dm->AutoServerLogin()) return false;
        dm->LoadLogInData();
        return true;
    }
    template <class T>
    T *opened(int formId, const TShowOption &options = {so_Normal}, const Variant &filter = Variant::Null())
    {
        RequestForm(formId, options, filter);
        return FindOpenScreen<T>();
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
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // The values of one field over the rows, in their order, joined by "|".
    static QString column(TDataSet *ds, const char *field)
    {
        QStringList values;
        ds->First();
        for (; !ds->Eof(); ds->Next()) values << text(ds, field);
        ds->First();
        return values.join(QLatin1Char('|'));
    }
    // The wizard's boxes filled for company "3" with user NOVA and the password typed twice.
    static void fillWizard(TfCopyCompanyWizard *w, const QString &password = QStringLiteral("nova2024"))
    {
        w->eCompanyCode->SetText(QStringLiteral("3"));
        w->eCompanyName->SetText(QStringLiteral("Нова Търговия ЕООД"));
        w->eBGCode->SetText(QStringLiteral("1"));
        w->eBGName->SetText(QStringLiteral("Централа Русе"));
        w->eBGType->SetText(QStringLiteral("ОФИС"));
        w->eBGCity->SetText(QStringLiteral("РУС"));
        w->eEmployee->SetText(QStringLiteral("Петър Колев"));
        w->eUser->SetText(QStringLiteral("nova"));
        w->ePassword->SetText(password);
        w->ePassword2->SetText(password);
    }

    std::unique_ptr<TTestClient> peek;
};
