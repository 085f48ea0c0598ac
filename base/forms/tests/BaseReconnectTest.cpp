// A screen across a lost connection, against the real application server: its providers are let go, the client
// logs in again on a new connection, and the screen binds its datasets to new providers, loads its data again
// and keeps the unsaved edit and the pending insert it had, which can then be saved.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uReconnect.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseReconnectTestUnit {

// The contragents of the company as a list screen that counts the updates of its action state.
class TfReconnectProbe : public TfBase {
public:
    using TfBase::TfBase;
    void UpdateActionState() override
    {
        ++Updates;
        TfBase::UpdateActionState();
    }
    int Updates = 0;
};
static const TScreenDeclaration ReconnectProbeDecl(typeid(TfReconnectProbe), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

namespace {
class ReconnectTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("reconnect"));
        registerProbes<TfReconnectProbe>();
    }
    void login()
    {
        ScreenServerTest::login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // The contragent card's query (every column of the table) on the probe screen.
        catalogueContragents(411, QStringLiteral("TfReconnectProbe"), QStringLiteral("Контрагенти"),
                             QStringLiteral("Code"));
    }
    TfReconnectProbe *open()
    {
        EXPECT_EQ(RequestForm(411, {so_Normal}), 0);
        return FindScreen<TfReconnectProbe>();
    }
    QString serverText(const QString &select)
    {
        Variant v;
        dm->GetServerMethods()->RequestValue(-1, select, QString(), Variant::Null(), v, false);
        return VarToStr(v);
    }
};
}

TEST_F(ReconnectTest, TheScreenReloadsOnNewProvidersAndKeepsItsPendingChanges)
{
    login();
    TfReconnectProbe *f = open();
    ASSERT_NE(f, nullptr);
    TClientDataSet *m = f->cdsMaster;
    ASSERT_EQ(m->RecordCount(), 6);
    EXPECT_EQ(m->FieldByName("Code")->DisplayLabel(), "Код");
    // An edit kept in the change log, and a new record still being entered.
    ASSERT_TRUE(m->Locate("Code", Variant(QStringLiteral("K-0002"))));
    m->Edit();
    m->FieldByName("Name")->SetAsString(QStringLiteral("Стройинвест Варна АД – клон Бургас"));
    m->Post();
    m->Append();
    m->FieldByName("Id")->SetAsString(QStringLiteral("100"));
    m->FieldByName("Comp_Id")->SetAsString(QStringLiteral("1"));
    m->FieldByName("Code")->SetAsString(QStringLiteral("K-0100"));
    m->FieldByName("Name")->SetAsString(QStringLiteral("Родопа Мебел ООД"));
    ASSERT_EQ(m->State(), dsInsert);
    const QString before = f->pblUsedCDS[0].ProviderName;
    ASSERT_FALSE(before.isEmpty());

    // The connection goes: the screen lets go of its providers and sends nothing.
    ASSERT_TRUE(f->DeleteDynamicProviders());
    EXPECT_TRUE(f->pblUsedCDS[0].ProviderName.isEmpty());
    EXPECT_TRUE(m->ProviderName().isEmpty());
    dm->dsConnection().Close();
    // A new connection and session; meanwhile another change reached the server.
    ASSERT_TRUE(dm->AutoServerLogin());
    EXPECT_EQ(dm->GetServerMethods()->DeleteDynamicProvider(before), -1);   // the old session's provider is gone
    ASSERT_EQ(dm->GetServerMethods()->ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_Contragent SET Address = 'бул. Христо Ботев 8' WHERE Comp_Id = '1' AND Code = 'K-0005'")),
              0);

    logged.clear();
    ASSERT_TRUE(f->RecreateDynamicProviders());
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    const QString after = f->pblUsedCDS[0].ProviderName;
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
    EXPECT_EQ(m->ProviderName(), after);
    EXPECT_FALSE(f->pblShowOption.Contains(so_ReconnectForm));
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->FindComponent("cdsMaster_tmp"), nullptr);   // the copy is gone
    // The data came again (the other change with it), the descriptions applied, the pending changes kept.
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_EQ(m->ChangeCount(), 2);
    EXPECT_EQ(m->RecordCount(), 7);
    EXPECT_EQ(m->FieldByName("Code")->DisplayLabel(), "Код");
    ASSERT_TRUE(m->Locate("Code", Variant(QStringLiteral("K-0002"))));
    EXPECT_EQ(m->FieldByName("Name")->AsString(), "Стройинвест Варна АД – клон Бургас");
    ASSERT_TRUE(m->Locate("Code", Variant(QStringLiteral("K-0100"))));
    EXPECT_EQ(m->FieldByName("Name")->AsString(), "Родопа Мебел ООД");
    EXPECT_TRUE(f->acSave->Enabled());

    // They are saved through the new provider.
    ASSERT_EQ(m->ApplyUpdates(0), 0);
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Code = 'K-0002'")),
              "Стройинвест Варна АД – клон Бургас");
    EXPECT_EQ(serverText(QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Code = 'K-0100'")),
              "Родопа Мебел ООД");
    m->Refresh();
    ASSERT_TRUE(m->Locate("Code", Variant(QStringLiteral("K-0005"))));
    EXPECT_EQ(m->FieldByName("Address")->AsString(), "бул. Христо Ботев 8");
}

TEST_F(ReconnectTest, AScreenWithoutChangesLoadsItsDataAgain)
{
    login();
    TfReconnectProbe *f = open();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->DeleteDynamicProviders());
    ASSERT_TRUE(dm->AutoServerLogin());
    ASSERT_TRUE(f->RecreateDynamicProviders());
    EXPECT_EQ(f->cdsMaster->RecordCount(), 6);
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);
    EXPECT_TRUE(f->Visible());
}

TEST_F(ReconnectTest, ANewRecordThatCannotBePostedFailsTheReloadAndStaysAsItWas)
{
    login();
    TfReconnectProbe *f = open();
    ASSERT_NE(f, nullptr);
    TClientDataSet *m = f->cdsMaster;
    m->Append();
    m->FieldByName("Id")->SetAsString(QStringLiteral("101"));
    m->FieldByName("Code")->SetAsString(QStringLiteral("K-0101"));   // no name: the record cannot be posted
    ASSERT_TRUE(f->DeleteDynamicProviders());
    ASSERT_TRUE(dm->AutoServerLogin());
    ui.ExpectMessage(mrOk, "Име");
    logged.clear();
    EXPECT_FALSE(f->RecreateDynamicProviders());
    EXPECT_FALSE(logged.isEmpty());
    // Nothing was thrown away: the new record is still being entered, the rows are there.
    EXPECT_EQ(m->State(), dsInsert);
    EXPECT_EQ(m->FieldByName("Code")->AsString(), "K-0101");
    EXPECT_EQ(m->RecordCount(), 6);
    EXPECT_TRUE(f->pblShowOption.Contains(so_ReconnectForm));
    // Once the name is there, the next attempt reloads the screen with the record kept.
    m->FieldByName("Name")->SetAsString(QStringLiteral("Пирин Строй ЕООД"));
    ASSERT_TRUE(f->RecreateDynamicProviders());
    EXPECT_FALSE(f->pblShowOption.Contains(so_ReconnectForm));
    EXPECT_EQ(m->ChangeCount(), 1);
    ASSERT_TRUE(m->Locate("Code", Variant(QStringLiteral("K-0101"))));
    EXPECT_EQ(m->FieldByName("Name")->AsString(), "Пирин Строй ЕООД");
}

TEST_F(ReconnectTest, WhileTheReconnectionDialogIsOpenActivatingAScreenOnlyBringsTheDialogForward)
{
    login();
    TfReconnectProbe *f = open();
    ASSERT_NE(f, nullptr);
    server->Stop();   // the attempts fail: the dialog stays
    int during = -1;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            EXPECT_EQ(static_cast<TCustomForm *>(dm->pblReconnectFrm), form);
            const int before = f->Updates;
            f->FormActivate(f);
            during = f->Updates - before;
            static_cast<TfReconnect *>(form)->btnCancelClick(form);
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();
    EXPECT_EQ(during, 0);
    EXPECT_EQ(dm->pblReconnectFrm, nullptr);
    // Without the dialog the activation goes on to the screen's own steps.
    const int before = f->Updates;
    f->FormActivate(f);
    EXPECT_EQ(f->Updates, before + 1);
}
}
