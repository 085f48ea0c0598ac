// The campaigns list and card in the running client, used through real window events, with a CRM setup that names
// no campaign series: the list opened by a click on its node of the area "Маркетинг", "Нов" (Ctrl+N) opens the card
// for a new campaign; a name typed and OK clicked without a code is refused with the reason, the name kept on the
// screen; a code typed and OK clicked saves the campaign and closes the card. The list's "Функции", "Създай Дейност"
// opens a new activity of the campaign, which closes by Esc; the list closes by its close button. The teams' list
// opened from the menu makes a new team by Ctrl+N, a caption typed and OK; the CRM setup from the menu shows the
// company's series and closes by Esc.
#include "crm/activities/uEdActivities.h"
#include "crm/campaigns/uEdCampaigns.h"
#include "crm/contacts/uBrContacts.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

namespace QtCampaignMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Typing : QtTest {
    using QtTest::typeText;
};

class QtCampaignMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("campaign-menu-qt"));
        writeIni();
    }
    // Clicks the card's box of the field and types the text into it.
    static void typeInto(TfBase *card, const char *field, const QString &text)
    {
        auto *box = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("ed") + QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr) << field;
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(box));
        ASSERT_NE(line, nullptr) << field;
        ASSERT_TRUE(re::Click(box));
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the box focused"));
        Typing::typeText(line, text);
    }
};
}   // namespace

TEST_F(QtCampaignMenuTest, WithoutASeriesANewCampaignWithoutACodeIsRefusedAndWithOneTypedIsSaved)
{
    execute(QStringLiteral("UPDATE C_CRMSetup SET CampaignsSeries_Id = NULL WHERE Id = '1'"));
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBrCampaigns>(11, s("Кампании"));
        ASSERT_NE(list, nullptr);
        // "Нов" (Ctrl+N) in the list.
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() >= 1; }, "the list"));
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_N, Qt::ControlModifier));
        TfEdCampaigns *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdCampaigns>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsInsert; }, "a new campaign"));
        typeInto(card, "Name", s("Пролетна промоция"));

        // Without a code: refused with the reason, the name kept.
        QString said;
        answer(QMessageBox::Ok, &said);
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
        EXPECT_TRUE(said.contains(s("няма серия за кампании"))) << said.toStdString();
        EXPECT_EQ(FindOpenScreen<TfEdCampaigns>(), card);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Name"))->AsString(), s("Пролетна промоция"));
        EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMCampaign WHERE Name = 'Пролетна промоция'")),
                  QStringLiteral("0"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("crm_campaign_card"));

        // A code typed: saved, the card closed.
        typeInto(card, "Id", QStringLiteral("KM-100"));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdCampaigns>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT Name FROM N_CRMCampaign WHERE Comp_Id = '1' AND Id = 'KM-100'")),
                  s("Пролетна промоция"));

        // The list's "Функции", "Създай Дейност": a new activity of the current campaign.
        const QString current = list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        bool chosen = false;
        whenMenu(s("Създай Дейност"), &chosen);
        ASSERT_TRUE(re::Click(list->btnFunctions.get()));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu's item chosen"));
        TfEdActivities *activity = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&activity] {
                return (activity = FindOpenScreen<TfEdActivities>()) != nullptr && re::IsWindowShown(activity);
            },
            "the activity card shown"));
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("Campaign_Id"))->AsString(), current);
        activity->cdsMaster->Cancel();
        EXPECT_TRUE(closeByEsc(activity));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

TEST_F(QtCampaignMenuTest, ATeamIsMadeFromItsListAndTheSetupShowsTheCompanysSeries)
{
    const bool ran = runClient([this] {
        auto *teams = openFromTree<TfBaseBrowseCardCRM>(11, s("Екипи"));
        ASSERT_NE(teams, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([teams] { return teams->cdsMaster->Active(); }, "the teams listed"));
        ASSERT_TRUE(re::Click(teams->dbgMaster));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(teams, Qt::Key_N, Qt::ControlModifier));
        TfEdTeam *team = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&team] { return (team = FindOpenScreen<TfEdTeam>()) != nullptr && re::IsWindowShown(team); },
            "the team card shown"));
        ASSERT_TRUE(QtHelpers::waitUntil([team] { return team->cdsMaster->State() == dsInsert; }, "a new team"));
        typeInto(team, "Caption", s("Южна България"));
        QtHelpers::save(TQtUIService::Grab(team), QStringLiteral("crm_team_card"));
        ASSERT_TRUE(re::Click(team->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdTeam>() == nullptr; }, "the team card closed by OK"));
        EXPECT_EQ(stored(s("SELECT count(*) FROM N_CRMTeam WHERE Comp_Id = '1' AND Caption = 'Южна България'")),
                  QStringLiteral("1"));
        EXPECT_TRUE(closeByButton(teams));

        auto *setup = openFromTree<TfCRMSetup>(11, s("Настройка на CRM"));
        ASSERT_NE(setup, nullptr);
        for (const auto &[box, series] :
             {std::pair{"edContactsSeries_Id", "CRMK1"}, {"edCampaignsSeries_Id", "CRMC1"}}) {
            auto *control = dynamic_cast<TControl *>(setup->FindComponent(QString::fromLatin1(box)));
            ASSERT_NE(control, nullptr) << box;
            auto *line = TQtUIService::WidgetOf(control)->findChild<QLineEdit *>();
            if (!line) line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(control));
            ASSERT_NE(line, nullptr) << box;
            EXPECT_EQ(line->text(), QString::fromLatin1(series)) << box;
        }
        QtHelpers::save(TQtUIService::Grab(setup), QStringLiteral("crm_setup"));
        EXPECT_TRUE(closeByEsc(setup));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtCampaignMenuTestUnit
