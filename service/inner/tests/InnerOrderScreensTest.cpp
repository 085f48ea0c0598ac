// The inner orders against the server program: the list opened from its menu node with the company's inner orders,
// the card of company 1's inner order from it; its marked line sent into the service order goes in once as a part
// line priced as a typed code, and is marked sent; sent again, nothing more goes in. The card's edit takes the
// server's lock of the inner order: another user's lock is named in a question whose Cancel ends the edit, and the
// card's save and cancel give its own lock back.
#include "service/inner/uInnerOrder.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace InnerOrderScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
}   // namespace

class InnerOrderScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-inner"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    void login()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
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

TEST_F(InnerOrderScreensTest, TheMarkedLineGoesIntoTheServiceOrderOnce)
{
    login();
    const int form = menuForm(s("Вътрешни поръчки"));
    ASSERT_EQ(form, 11470);
    ASSERT_EQ(RequestForm(form, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrInnerOrder>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IO-1-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdInnerOrder>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 2);

    const QString parts = QStringLiteral("SELECT count(*) || ':' || ifnull(group_concat(printf('%.3f/%.2f', Quantity, "
                                         "UnitPrice), ','), '') FROM (SELECT * FROM D_ServiceOrderLine WHERE "
                                         "Master_Id = 'SO-1-1' AND Code = 'A-3001' ORDER BY Line_No)");
    const QString before = stored(parts);
    ASSERT_TRUE(before.startsWith(QStringLiteral("1:"))) << before.toStdString();
    const QString price = stored(QStringLiteral("SELECT printf('%.2f', UnitPrice) FROM N_Item WHERE Comp_Id = '1' AND "
                                                "Id = 'A-3001'"));
    ui.ExpectMessage(mrYes, s("сервизна"));
    ui.ExpectMessage(mrOk, s("успешно"));
    card->acAddToSrvOrder->Execute();
    Application()->ProcessMessages();
    // One more A-3001 line, the inner order's quantity at the item's price, and the line marked sent.
    const QString after = stored(parts);
    EXPECT_TRUE(after.startsWith(QStringLiteral("2:"))) << after.toStdString();
    EXPECT_TRUE(after.endsWith(QStringLiteral(",1.000/") + price)) << after.toStdString() << " " << price.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || '=' || AddToSrvOrder, ',') FROM (SELECT * FROM "
                                    "D_InnerOrderLine WHERE Master_Id = 'IO-1-1' ORDER BY Line_No)")),
              QStringLiteral("IOL-1-1-1=1,IOL-1-1-2=0"));

    // Sent again: the line went already, nothing more goes in.
    ui.ExpectMessage(mrYes, s("сервизна"));
    ui.ExpectMessage(mrOk, s("успешно"));
    card->acAddToSrvOrder->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(parts), after);
}

TEST_F(InnerOrderScreensTest, TheCardsEditLocksTheInnerOrderAndAnotherUsersLockIsAsked)
{
    login();
    ASSERT_EQ(RequestForm(11470, {so_Normal}), 0);
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrInnerOrder>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("IO-1-1"))));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdInnerOrder>();
    ASSERT_NE(card, nullptr);
    TTestClient other(server->Port());
    ASSERT_EQ(other.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    QString holder;
    ASSERT_EQ(other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, holder), 0);

    // Held by the other user: asked with the holder's name; Cancel ends the edit, OK goes on.
    for (const TModalResult answer : {mrCancel, mrOk}) {
        ui.ExpectMessage(answer, QStringLiteral("SYSADMIN"));
        card->cdsMaster->Edit();
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(card->cdsMaster->State() == dsEdit, answer == mrOk);
    }
    card->acCancel->Execute();
    Application()->ProcessMessages();
    ASSERT_EQ(other.S().CheckInDocument(QStringLiteral("IO-1-1")), 0);

    // Free: the edit takes the lock without a question, and the save and the cancel give it back.
    for (const bool save : {true, false}) {
        card->cdsMaster->Edit();
        card->cdsMaster->FieldByName(QStringLiteral("Comment"))->SetAsString(save ? s("спешно") : s("отказано"));
        EXPECT_EQ(other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, holder), -2);
        EXPECT_EQ(holder, QStringLiteral("DEMO"));
        (save ? card->acSave : card->acCancel)->Execute();
        Application()->ProcessMessages();
        EXPECT_NE(card->cdsMaster->State(), dsEdit);
        EXPECT_EQ(other.S().CheckOutDocument(QStringLiteral("IO-1-1"), 0, holder), 0) << save;
        ASSERT_EQ(other.S().CheckInDocument(QStringLiteral("IO-1-1")), 0);
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_InnerOrderHeader WHERE Id = 'IO-1-1'")), s("спешно"));
}

}   // namespace InnerOrderScreensTestUnit
