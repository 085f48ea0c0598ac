// The contragent list and card against the real application server over loopback: logged in through the data
// module, opened through RequestForm, driven under the user's rights and closed; the failure paths of opening.
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentScreensTestUnit {

namespace {
class ContragentScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("contragents")); }
    template <class T> static T *open() { return FindOpenScreen<T>(); }
};
}

TEST_F(ContragentScreensTest, TheListAndTheCardOpenUnderTheUsersRightsAndClose)
{
    login("DEMO", "demo");
    ASSERT_NE(GetRegisterFormClass("TfBrContragentList"), nullptr);
    EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Visible());
    ASSERT_TRUE(list->cdsMaster->Active());
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);                                     // company 1 only
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->AsString(), "Агро Дунав ЕООД");   // ordered by name
    EXPECT_EQ(list->cdsMaster->FieldByName("BULSTAT")->DisplayLabel(), "Булстат");
    EXPECT_FALSE(list->cdsMaster->FieldByName("Id")->Visible());
    // The sales role may edit and insert contragents but not delete them.
    EXPECT_TRUE(list->pblFormRights.EditRight);
    EXPECT_FALSE(list->pblFormRights.DeleteRight);
    EXPECT_THROW(list->acDeleteRecordExecute(list), Exception);
    list->cdsMaster->Edit();
    EXPECT_TRUE(list->acSave->Enabled());
    list->cdsMaster->Cancel();
    EXPECT_FALSE(list->acSave->Enabled());

    // The card of the current row.
    list->cdsMaster->Next();   // Балкан Логистик ООД
    list->acShowCard->Execute();
    auto *card = open<TfEdContragent>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetFormCaller(), list);
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->Caption(), "Контрагент - K-0005 - Балкан Логистик ООД");
    EXPECT_EQ(static_cast<TCustomEdit *>(card->FieldLine("BankAccount")->Editor)->Text(), "BG05UNCR70001512345678");
    EXPECT_EQ(card->cdsMaster->FieldByName("C_User_Id")->Tag() & ftbReadOnly, ftbReadOnly);
    const QString provider = card->pblUsedCDS[0].ProviderName;
    ASSERT_FALSE(provider.isEmpty());
    // Esc closes the card; its provider on the server goes with it (deleting it again is refused).
    card->PressKey(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfEdContragent>(), nullptr);
    EXPECT_EQ(dm->GetServerMethods()->DeleteDynamicProvider(provider), -1);
    EXPECT_EQ(open<TfBrContragentList>(), list);
}

TEST_F(ContragentScreensTest, OpeningFailsWithoutTheReadRightOrForAnUnknownScreen)
{
    // The store role may read the contragents' list in the demo (its buyers choose vendors): here it may not.
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ExecuteSQLScript(
                      QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Master_Id = 'STORE' AND Object_Id = 410")),
                  0);
    }
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, "410");
    EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrContragentList>(), nullptr);
    ui.ExpectMessage(mrOk, "9999");
    EXPECT_EQ(RequestForm(9999, {so_Normal}), 0);
}
}
