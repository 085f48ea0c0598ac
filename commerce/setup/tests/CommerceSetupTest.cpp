// The e-shop setup (10920) against the server program: shown with the record's option (delivery by place: the rules'
// grid) without editing it; a click on another option edits the setup, keeps the option and hides the grid; typing
// into the rules edits the setup, and the rules and the option are saved.
#include "commerce/setup/uCommerceSetup.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace CommerceSetupTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class CommerceSetupTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("commerce-setup"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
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

TEST_F(CommerceSetupTest, TheOptionOfTheRecordIsShownAndAClickedOneIsKeptWithTheDeliveryRules)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(10920, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *setup = FindOpenScreen<TfCommerceSetup>();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("PromotionSeries_Id"))->AsString(), QStringLiteral("PROM1"));
    // Company 1 sends by delivery place: its rules shown, the record not edited.
    EXPECT_EQ(setup->ShownOption(), 2);
    EXPECT_TRUE(setup->pDetailHolder->Visible());
    EXPECT_EQ(setup->cdsMaster->State(), dsBrowse);
    ASSERT_TRUE(setup->cdsDetail->Active());
    EXPECT_EQ(setup->cdsDetail->RecordCount(), 2);

    // "Всички поръчки към:": the record edited, the option kept, the grid hidden, the database's editor shown.
    setup->rbAllOrdersTo->Click();
    EXPECT_EQ(setup->cdsMaster->State(), dsEdit);
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("SendOrderOption"))->AsInteger(), 1);
    EXPECT_FALSE(setup->pDetailHolder->Visible());
    auto *editor = dynamic_cast<TControl *>(setup->FindComponent(QStringLiteral("edAllOrdersTo")));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Visible());
    setup->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT SendOrderOption FROM C_CommerceSetup WHERE Id = '1'")),
              QStringLiteral("1"));

    // Back to delivery by place: a rule typed edits the setup, and both are saved.
    setup->rbDelivery->Click();
    EXPECT_TRUE(setup->pDetailHolder->Visible());
    EXPECT_FALSE(editor->Visible());
    setup->cdsDetail->Append();
    EXPECT_EQ(setup->cdsMaster->State(), dsEdit);
    setup->cdsDetail->FieldByName(QStringLiteral("City_Id"))->SetAsString(s("ПЛД"));
    setup->cdsDetail->FieldByName(QStringLiteral("SendTo"))->SetAsString(s("Склад Пловдив"));
    setup->cdsDetail->Post();
    setup->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT SendOrderOption FROM C_CommerceSetup WHERE Id = '1'")),
              QStringLiteral("2"));
    EXPECT_EQ(
        stored(s("SELECT Master_Id || '|' || Comp_Id FROM R_CommerceDeliveryRule WHERE SendTo = 'Склад Пловдив'")),
        QStringLiteral("1|1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM R_CommerceDeliveryRule WHERE Master_Id = '1'")),
              QStringLiteral("3"));
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

}   // namespace CommerceSetupTestUnit
