// The CRM target lists against the server program: the list and the card with its members; a member added on the
// card saved with its list; the mail composer's chooser of lists is this list, and the composer sends to the
// addresses of a chosen list's contacts and contragents; a list printed from the list or the card holds that list's
// members only.
#include "crm/targetlists/uBrTargetList.h"

#include "base/connection/DataModule.h"
#include "base/office/uSendMail.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>

namespace TargetListScreensTestUnit {

namespace {
// The print run lays its text out with the fonts of a GUI application.
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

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

namespace TargetListScreensTestUnit {
// The target list's print form, printed to a PDF from the list (its current row) and from the card of another list:
// each holds the caption and the members of the list printed, none of the other list's.
TEST_F(TargetListScreensTest, APrintedTargetListHoldsItsOwnMembersFromTheListAndFromTheCard)
{
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  s("INSERT INTO N_CRMTargetList (Id, Comp_Id, Caption) VALUES ('TL-1-0002', '1', 'Есенни посещения'); "
                    "INSERT INTO R_CRMTargetListDetail (Id, Comp_Id, Master_Id, TargetType, Target_Id) VALUES "
                    "('TL-1-0002-1', '1', 'TL-1-0002', 0, 'КТ000002')")),
              0);
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(2930, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrTargetList>();
    ASSERT_NE(list, nullptr);
    auto pdfText = [this](TfBase *screen, int form, const QString &name) {
        DM->RvSystem->DefaultDest = rdFile;
        DM->RvSystem->OutputFileName = root + name;
        screen->SetRaveProject(QString(), form, QString(), 1, QString());
        EXPECT_TRUE(QFile::exists(root + name)) << name.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), root + name, QStringLiteral("-")});
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("TL-1-0001")));
    const QString fromList = pdfText(list, 2930, QStringLiteral("list.pdf"));
    for (const char *part : {"ЦЕЛЕВИ СПИСЪК", "Пролетна промоция", "КТ000001", "КТ000004", "K-0003"})
        EXPECT_TRUE(fromList.contains(s(part))) << part << "\n" << fromList.toStdString();
    EXPECT_FALSE(fromList.contains(s("КТ000002"))) << fromList.toStdString();

    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("TL-1-0002")));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdTargetList>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("TL-1-0001")));   // the list moves on
    const QString fromCard = pdfText(card, 2931, QStringLiteral("card.pdf"));
    for (const char *part : {"Есенни посещения", "КТ000002"})
        EXPECT_TRUE(fromCard.contains(s(part))) << part << "\n" << fromCard.toStdString();
    EXPECT_FALSE(fromCard.contains(s("КТ000001"))) << fromCard.toStdString();
}
}   // namespace TargetListScreensTestUnit
