// The CRM opportunities against the server program: the list and its card by their menu nodes' FormIDs, the
// probability kept between 0 and 100 (a value outside refused with the range message and the previous value put
// back, 0 on a new record), and the activities of an opportunity and a new one about it.
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "crm/opportunities/uBrOpportunity.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace OpportunityScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test starts from the program set up here. openCard goes through the list as a user would,
// so the card stands on a chosen record.
class OpportunityScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-opportunities"), ProgramBeside(), QString()); }
    // Makes the record with this Id current in the list, then runs the list's own card command.
    // Messages are processed after each request, before the new screen is looked for. The checks
    // are EXPECT_ because ASSERT_ needs a function returning void; a list that did not open
    // therefore ends in an explicit null, which the caller asserts.
    TfEdOpportunity *openCard(const char *id)
    {
        EXPECT_EQ(RequestForm(2890, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrOpportunity>();
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QString::fromLatin1(id)));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdOpportunity>();
    }
};
}   // namespace

TEST_F(OpportunityScreensTest, AProbabilityOutsideZeroToHundredIsRefusedAndThePreviousValuePutBack)
{
    login("DEMO", "demo", "1");
    TfEdOpportunity *card = openCard("OPP-1-0001");   // 60 %
    ASSERT_NE(card, nullptr);
    TField *p = card->cdsMaster->FieldByName(QStringLiteral("Probability"));
    ASSERT_EQ(p->AsFloat(), 60.0);
    card->cdsMaster->Edit();
    // The rows share one edit: 100 and then 0 are taken, yet 100.5 goes back to 60, not to 0. The
    // value put back is the one from before the edit, not the last accepted one.
    const struct {
        double typed, kept;
        bool refused;
    } cases[] = {{150, 60, true}, {-5, 60, true}, {100, 100, false}, {0, 0, false}, {100.5, 60, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Announced before the assignment, because the handler shows its message inside
        // SetAsFloat; no expectation left pending then proves it appeared.
        if (c.refused) ui.ExpectMessage(mrOk, s("извън допустимите граници"));
        p->SetAsFloat(c.typed);
        EXPECT_EQ(p->AsFloat(), c.kept);
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
    // A new opportunity has no previous value: 0.
    card->acInsertRecord->Execute();
    Application()->ProcessMessages();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    p = card->cdsMaster->FieldByName(QStringLiteral("Probability"));
    // ProbabilityOnChange lets a null pass, so no message is expected here; 150 then breaks the
    // upper bound and, the old value being null, becomes 0.
    p->Clear();
    ui.ExpectMessage(mrOk, s("извън допустимите граници"));
    p->SetAsFloat(150);
    EXPECT_EQ(p->AsFloat(), 0.0);
}

TEST_F(OpportunityScreensTest, TheOpportunitysActivitiesAndANewOneAboutIt)
{
    login("DEMO", "demo", "1");
    EXPECT_EQ(RequestForm(2890, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrOpportunity>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);   // company 1's
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("OPP-1-0002")));
    auto *create = dynamic_cast<TAction *>(list->FindComponent(QStringLiteral("miGenerateActivity")));
    ASSERT_NE(create, nullptr);
    create->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdActivities>();
    ASSERT_NE(card, nullptr);
    TDataSet *d = card->cdsMaster;
    // Both values come from the command's defaults: the kind is the constant 3, the name is read
    // from OpportunityName of the located record.
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 3);
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(), s("Годишен договор за доставки"));
    d->FieldByName(QStringLiteral("Subject"))->SetAsString(s("Подготовка на договора"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    card->Close();
    Application()->ProcessMessages();

    auto *activities = dynamic_cast<TAction *>(list->FindComponent(QStringLiteral("miActivity")));
    ASSERT_NE(activities, nullptr);
    activities->Execute();
    Application()->ProcessMessages();
    auto *related = FindOpenScreen<TfBrActivities>();
    ASSERT_NE(related, nullptr);
    // The single row is the activity saved above: the restriction asks for kind 3, Id OPP-1-0002
    // and the current company. The count relies on test data holding no other activity for this
    // opportunity.
    EXPECT_EQ(related->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(related->cdsMaster->FieldByName(QStringLiteral("Subject"))->AsString(), s("Подготовка на договора"));
}

}   // namespace OpportunityScreensTestUnit
