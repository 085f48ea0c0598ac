// The opportunities list and card in the running client, used through real window events: the list opened by a click
// on its node of the area "Маркетинг", an opportunity's row clicked and Enter pressed opens its card, its campaign
// shown by name; 150 typed into "Вероятност %" and Tab pressed shows the range error and puts the previous value
// back, 100 is taken; "Функции", "Създай Дейност" opens a new activity about the opportunity. The activity card
// closes by Esc, the opportunity card by "Отказ" and "No" to the question whether to save (its change not kept), the
// list by its close button.
#include "crm/activities/uEdActivities.h"
#include "crm/opportunities/uBrOpportunity.h"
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

namespace QtOpportunityMenuTestUnit {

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

class QtOpportunityMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("opportunity-menu-qt"));
        writeIni();
    }
};
}   // namespace

TEST_F(QtOpportunityMenuTest, AProbabilityAboveHundredIsPutBackAndAnActivityAboutTheOpportunityIsOpened)
{
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBrOpportunity>(11, s("Възможности"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("OPP-1-0001")) break;
        ASSERT_FALSE(d->Eof());
        d->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdOpportunity *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdOpportunity>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        TField *p = card->cdsMaster->FieldByName(QStringLiteral("Probability"));
        ASSERT_EQ(p->AsFloat(), 60.0);
        // The campaign by its name.
        auto *campaign = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edN_CRMCampaign_Name")));
        ASSERT_NE(campaign, nullptr);
        auto *campaignLine = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(campaign));
        ASSERT_NE(campaignLine, nullptr);
        EXPECT_EQ(campaignLine->text(), s("Пролетна промоция на стелажи"));
        EXPECT_TRUE(campaignLine->isReadOnly());

        // "Вероятност %": each value typed over the box's text and left by Tab.
        auto *box = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edProbability")));
        ASSERT_NE(box, nullptr);
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(box));
        ASSERT_NE(line, nullptr);
        const struct {
            const char *typed;
            double kept;
            bool refused;
        } cases[] = {{"150", 60, true}, {"100", 100, false}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            ASSERT_TRUE(re::Click(box));
            ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the box focused"));
            ASSERT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
            Typing::typeText(line, s(c.typed));
            QString said;
            if (c.refused) answer(QMessageBox::Ok, &said);
            ASSERT_TRUE(re::PressKey(card, Qt::Key_Tab));
            if (c.refused) {
                ASSERT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the range error"));
                EXPECT_TRUE(said.contains(s("извън допустимите граници"))) << said.toStdString();
            }
            ASSERT_TRUE(QtHelpers::waitUntil([p, c] { return p->AsFloat() == c.kept; }, "the value kept"));
        }
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("crm_opportunity_card"));

        // "Функции", "Създай Дейност": a new activity about the opportunity.
        bool chosen = false;
        whenMenu(s("Създай Дейност"), &chosen);
        ASSERT_TRUE(re::Click(card->btnFunction.get()));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu's item chosen"));
        TfEdActivities *activity = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&activity] {
                return (activity = FindOpenScreen<TfEdActivities>()) != nullptr && re::IsWindowShown(activity);
            },
            "the activity card shown"));
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 3);
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(),
                  QStringLiteral("OPP-1-0001"));
        EXPECT_EQ(activity->cdsMaster->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(),
                  s("Стелажи за новия склад"));
        activity->cdsMaster->Cancel();
        EXPECT_TRUE(closeByEsc(activity));

        // "Отказ": asked whether to save the change, "No" drops it and closes the card.
        QString asked, buttons;
        QtHelpers::whenShown<QMessageBox>([&asked, &buttons](QMessageBox *box) {
            asked = box->text();
            QAbstractButton *no = nullptr;
            for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                buttons += b->text() + u'|';
                if (box->buttonRole(b) == QMessageBox::NoRole) no = b;
            }
            if (!no || !re::ClickWidget(no)) box->reject();
        });
        ASSERT_TRUE(re::Click(card->btnCancel));
        ASSERT_TRUE(QtHelpers::waitUntil([&asked] { return !asked.isEmpty(); }, "the question"));
        EXPECT_TRUE(asked.contains(s("запишете промените"))) << asked.toStdString() << buttons.toStdString();
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdOpportunity>() == nullptr; },
                                         "the card closed by Отказ"));
        EXPECT_EQ(stored(QStringLiteral("SELECT Probability FROM N_CRMOpportunity WHERE Id = 'OPP-1-0001'")),
                  QStringLiteral("60"));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtOpportunityMenuTestUnit
