// The CRM target lists against the server program: the list and the card with its members; a member added on the
// card saved with its list; the mail composer's chooser of lists is this list, and the composer sends to the
// addresses of a chosen list's contacts and contragents.
#include "crm/targetlists/uBrTargetList.h"

#include "base/connection/DataModule.h"
#include "base/office/uSendMail.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace TargetListScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class TargetListScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-targetlists"), ProgramBeside(), QString()); }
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

TEST_F(TargetListScreensTest, TheCardShowsTheMembersAndSavesOneAdded)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(2930, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrTargetList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Caption"))->AsString(), s("Пролетна промоция"));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdTargetList>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 3);
    card->cdsDetail->Append();
    card->cdsDetail->FieldByName(QStringLiteral("TargetType"))->SetAsInteger(0);
    card->cdsDetail->FieldByName(QStringLiteral("Target_Id"))->SetAsString(s("КТ000002"));
    card->cdsDetail->Post();
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT count(*) FROM R_CRMTargetListDetail WHERE Master_Id = 'TL-1-0001' AND Comp_Id = '1'")),
              QStringLiteral("4"));
}

TEST_F(TargetListScreensTest, TheComposerSendsToTheAddressesOfAChosenListsContactsAndContragents)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(2970, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *composer = FindOpenScreen<TfSendMail>();
    ASSERT_NE(composer, nullptr);
    composer->edtTargetListMail->SetText(s("Пролетна промоция"));
    EXPECT_EQ(composer->GetToMailList(),
              QStringLiteral("n.stoyanov@trakia-trade.bg;s.todorova@balkanlog.bg;agro@dunav.bg"));
}

}   // namespace TargetListScreensTestUnit
