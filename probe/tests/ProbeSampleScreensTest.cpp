// The probe package against the server program as scripts/run.sh starts it, with this package's server folders
// added to the default ones: a client logs in through the data module, opens the sample list by its FormID, opens
// the card from the list's command row and reads the summary the package's server routine gave; a user without
// the right is refused the list.
#include "probe/samples/uBrProbeSampleList.h"
#include "probe/samples/uEdProbeSample.h"

#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProbeSampleScreensTestUnit {

namespace {
class ProbeSampleScreensTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("probe-samples"), QStringLiteral(CORVAN_APPSERVER_EXE),
                     QStringLiteral(CORVAN_TEST_SERVER_DIRS));
    }
};
}

TEST_F(ProbeSampleScreensTest, TheListOpensTheCardWhichShowsTheServerRoutinesSummary)
{
    login("DEMO", "demo", "1");
    ASSERT_NE(GetRegisterFormClass("TfBrProbeSampleList"), nullptr);
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrProbeSampleList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Active());
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);   // company 1 only
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->DisplayLabel(), "Наименование");
    EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), "П-001");   // ordered by code

    // Each sample's card, opened from the list's command row, shows what the routine summed of its readings.
    const struct {
        const char *code, *summary;
    } cases[] = {
        {"П-001", "Измервания: 3; сума: 22.75; последно: 11.04.2024"},
        {"П-002", "Измервания: 1; сума: 40.00; последно: 12.02.2024"},
        {"П-003", "Измервания: 0; сума: 0.00; последно: няма"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Code"), QString::fromUtf8(c.code)));
        ASSERT_TRUE(list->acOpenCard->Enabled());
        list->acOpenCard->Execute();
        auto *card = FindOpenScreen<TfEdProbeSample>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetFormCaller(), list);
        ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(card->cdsMaster->FieldByName("Code")->AsString(), QString::fromUtf8(c.code));
        EXPECT_EQ(card->lbSummary->Caption(), QString::fromUtf8(c.summary));
        card->Close();
        Application()->ProcessMessages();
        EXPECT_EQ(FindOpenScreen<TfEdProbeSample>(), nullptr);
    }
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ProbeSampleScreensTest, TheListIsRefusedToAUserWithoutTheRight)
{
    // The list is there for the sales role...
    login("DEMO", "demo", "1");
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    ASSERT_NE(FindOpenScreen<TfBrProbeSampleList>(), nullptr);
    FreeScreens();
    dm.reset();
    LocalData = TLocalData();
    // ...and refused to the store role, which has no probe screens.
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, "9510");
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrProbeSampleList>(), nullptr);
}
}
