// The CRM campaigns, teams and setup against the server program, opened by the FormIDs of their menu nodes: a new
// campaign numbered from the setup's campaign series (a campaign with a code keeps it), its lines, a new activity
// of the campaign from the list; a team saved; the setup showing the company's series.
#include "crm/activities/uEdActivities.h"
#include "crm/campaigns/uEdCampaigns.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace CampaignScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class CampaignScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-campaigns"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // The FormID of the node of the area "Маркетинг" (tree 11) captioned `caption`; 0 when there is none.
    int menuForm(const char *caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("TreeId"))->AsInteger() == 11 &&
                tree->FieldByName(QStringLiteral("Caption"))->AsString() == s(caption))
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(CampaignScreensTest, ANewCampaignIsNumberedFromTheSetupsSeriesAndAnActivityOfItCarriesItsCode)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(menuForm("Кампании"), 2910);
    ASSERT_EQ(RequestForm(2910, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrCampaigns>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdCampaigns>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
    // A campaign with a code keeps it.
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Budget"))->SetAsFloat(5500);
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT Budget FROM N_CRMCampaign WHERE Comp_Id = '1' AND Id = 'КМ000001'")),
              QStringLiteral("5500"));
    // A new one takes the next number of the campaign series.
    card->acInsertRecord->Execute();
    Application()->ProcessMessages();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    card->cdsMaster->FieldByName(QStringLiteral("Name"))->SetAsString(s("Есенно изложение"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT Name FROM N_CRMCampaign WHERE Comp_Id = '1' AND Id = 'КМ000002'")),
              s("Есенно изложение"));

    // The list's "Създай Дейност": a new activity of the current campaign.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), s("КМ000001")));
    auto *create = dynamic_cast<TAction *>(list->FindComponent(QStringLiteral("miGenerateActivity")));
    ASSERT_NE(create, nullptr);
    create->Execute();
    Application()->ProcessMessages();
    auto *activity = FindOpenScreen<TfEdActivities>();
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->cdsMaster->State(), dsInsert);
    EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("Campaign_Id"))->AsString(), s("КМ000001"));
    EXPECT_TRUE(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->IsNull());
}

TEST_F(CampaignScreensTest, ATeamIsSavedAndTheSetupShowsTheCompanysSeries)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(menuForm("Екип"), 2941);
    ASSERT_EQ(RequestForm(2941, {so_Normal, so_NewRecord}), 0);
    Application()->ProcessMessages();
    auto *team = FindOpenScreen<TfEdTeam>();
    ASSERT_NE(team, nullptr);
    ASSERT_EQ(team->cdsMaster->State(), dsInsert);
    team->cdsMaster->FieldByName(QStringLiteral("Caption"))->SetAsString(s("Южна България"));
    team->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMTeam WHERE Comp_Id = '1' AND Caption = 'Южна България'")),
              QStringLiteral("1"));

    ASSERT_EQ(menuForm("Настройка на CRM"), 2950);
    ASSERT_EQ(RequestForm(2950, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *setup = FindOpenScreen<TfCRMSetup>();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("ContactsSeries_Id"))->AsString(), QStringLiteral("CRMK1"));
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("CampaignsSeries_Id"))->AsString(), QStringLiteral("CRMC1"));
}

}   // namespace CampaignScreensTestUnit
