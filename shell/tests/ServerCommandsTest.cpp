// The server's commands to a running client against the real server: an administrator sends them, they travel on
// the client's callback channel and take their effect on the UI thread; wrong ones are refused with a message and
// the client goes on.
#include "shell/ServerCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uMessageForm.h"
#include "base/connection/uServerMethods.h"
#include "platform/net/NetErrors.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServerCommandsTestUnit {

namespace {

// A main window that notes the order counts it is given.
class TOrdersWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    // One text for each call, as "count:rows"; 3 with "нови" is kept as "3:нови".
    QStringList Memos;
    void SetMemos(int Count, const Variant &Rows) override
    {
        Memos << QStringLiteral("%1:%2").arg(Count).arg(VarToStr(Rows));
    }
};

// Runs two clients of one server: the client under test, whose session is in LocalData, and admin,
// a second login that sends the commands. A command goes from admin through the server to the
// first client, whose TCorvanClientIntf carries it out on the window, the message form or OnQuit.
class ServerCommandsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("server-commands"));
        connectAs();
        // connectAs() can fail fatally and still return here; the rest needs its connection.
        if (HasFatalFailure()) return;
        window = new TOrdersWindow(nullptr);
        Application()->SetMainForm(window);
        intf = new TCorvanClientIntf(window);
        // Quitting is only counted, so the test can go on after Disconnect.
        intf->OnQuit = [this] { ++quits; };
        intf->Install();
        admin = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(admin->LogIn("SYSADMIN", "admin"), 0);
    }
    void TearDown() override
    {
        // The second client goes first, while the server it is logged in to still runs; the base
        // TearDown comes last.
        admin.reset();
        // Still null when SetUp stopped early.
        if (window) FreeComponentNow(window);
        Application()->SetMainForm(nullptr);
        if (fMessageForm) FreeComponentNow(fMessageForm);
        // The form is a global made on demand. Left pointing at the freed one, it would mislead
        // the next test that waits for a message.
        fMessageForm = nullptr;
        ScreenServerTest::TearDown();
    }
    bool send(const QString &command, const Variant &params)
    {
        // True says that the server passed the command on, not that the client accepted it:
        // commands with wrong arguments give true as well.
        return admin->S().SendCommandToClient(LocalData.SessionID, command, params);
    }
    // Runs the UI thread's queue until pred holds (at most 5 s).
    bool until(const std::function<bool()> &pred)
    {
        // The test itself runs on the UI thread, so a command takes effect only while the queue is
        // pumped here; a plain sleep would never show it.
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 5000) {
            Application()->ProcessMessages();
            QThread::msleep(5);
        }
        // Asked once more, so that an effect brought by the last pass still counts after the time
        // is up.
        return pred();
    }
    std::unique_ptr<TTestClient> admin;
    TOrdersWindow *window = nullptr;
    TCorvanClientIntf *intf = nullptr;
    int quits = 0;
};

}   // namespace

TEST_F(ServerCommandsTest, EachCommandTakesItsEffectOnTheClient)
{
    EXPECT_TRUE(send("WakeUpClient", VarArrayOf({})));
    ASSERT_TRUE(send("NotifyClient", VarArrayOf({Variant(QStringLiteral("Складът е затворен")), Variant(-1)})));
    // The form may not exist before the first notice, hence the null check ahead of Blocks().
    ASSERT_TRUE(until([] { return fMessageForm && !fMessageForm->Blocks().isEmpty(); }));
    EXPECT_EQ(fMessageForm->Blocks().last().Text, QStringLiteral("Складът е затворен"));
    EXPECT_EQ(fMessageForm->Blocks().last().Color, clRed);
    EXPECT_TRUE(until([&] { return logged.join('\n').contains(QStringLiteral("Складът е затворен")); }))
        << "a red message is logged";

    ASSERT_TRUE(send("ManageeShopOrders", VarArrayOf({Variant(3), Variant(QStringLiteral("нови"))})));
    ASSERT_TRUE(until([&] { return !window->Memos.isEmpty(); }));
    EXPECT_EQ(window->Memos, QStringList{QStringLiteral("3:нови")});

    ASSERT_TRUE(send("Disconnect", Variant::Null()));
    // Exactly one: a Disconnect carried out twice before the check would not pass.
    EXPECT_TRUE(until([&] { return quits == 1; }));
}

TEST_F(ServerCommandsTest, ACommandWithWrongArgumentsIsRefusedWithAMessageAndTheClientGoesOn)
{
    // Both the number and the types of the arguments are checked, and nothing is converted: the
    // text "3" is refused where an integer belongs. The message counts arguments from 1.
    struct Case {
        const char *command;
        Variant params;
        const char *says;
    } cases[] = {
        {"NotifyClient", VarArrayOf({Variant(QStringLiteral("само текст"))}), "came with 1 argument(s) instead of 2"},
        {"NotifyClient", VarArrayOf({Variant(5), Variant(0)}), "got an integer as argument 1, where a text belongs"},
        {"ManageeShopOrders", VarArrayOf({Variant(QStringLiteral("3")), Variant(QStringLiteral("x"))}),
         "got a text as argument 1, where a 32-bit integer belongs"},
        {"WakeUpClient", VarArrayOf({Variant(1)}), "came with 1 argument(s) instead of 0"},
    };
    for (const Case &c : cases) {
        // Without this the line of the case before would end the wait at once and be checked in
        // place of the new one.
        logged.clear();
        EXPECT_TRUE(send(QString::fromLatin1(c.command), c.params)) << c.command;
        ASSERT_TRUE(until([&] { return !logged.isEmpty(); })) << c.command;
        EXPECT_TRUE(logged.first().contains(QString::fromLatin1(c.command)) &&
                    logged.first().contains(QString::fromUtf8(c.says)))
            << logged.first().toStdString();
    }
    // Looked at after all four cases: none of the refused commands had a partial effect.
    EXPECT_TRUE(window->Memos.isEmpty());
    EXPECT_EQ(quits, 0);
    // The client still takes the next good command.
    ASSERT_TRUE(send("ManageeShopOrders", VarArrayOf({Variant(1), Variant(QStringLiteral("ok"))})));
    // Compares the whole list, so a late effect of a refused command would fail here too.
    EXPECT_TRUE(until([&] { return window->Memos == QStringList{QStringLiteral("1:ok")}; }));

    // The server sends only the four commands, only for its administrator.
    EXPECT_THROW(send("FormatDisk", Variant::Null()), Exception);
    // A login without administrator rights, sending a command that is itself valid and to a live
    // session, so only the sender can be the reason for the refusal.
    TTestClient user(server->Port());
    ASSERT_EQ(user.LogIn("IVAN", "ivan2024"), 0);
    EXPECT_THROW(user.S().SendCommandToClient(LocalData.SessionID, QStringLiteral("Disconnect"), Variant::Null()),
                 Exception);
    // A session the server does not know gives false, not an exception.
    EXPECT_FALSE(admin->S().SendCommandToClient(QStringLiteral("no-such-session"), QStringLiteral("WakeUpClient"),
                                                Variant::Null()));
}

TEST_F(ServerCommandsTest, TheClientTellsTheServerWhereItTakesTheCommands)
{
    QString message;
    // The result 0 together with an empty message means that the server had nothing against the
    // interface value and the version.
    EXPECT_EQ(dm->GetServerMethods()->UpdateClientInterface(TCorvanClientIntf::InterfaceValue(), ClientVersionText(),
                                                            message),
              0);
    EXPECT_TRUE(message.isEmpty());
    // Without the automation object the client refuses commands.
    FreeComponentNow(intf);
    logged.clear();
    // Still true: the server knows the session and passes the command on, though the client has
    // nothing left to carry it out.
    EXPECT_TRUE(send("ManageeShopOrders", VarArrayOf({Variant(1), Variant(QStringLiteral("x"))})));
    // There is no effect to wait for, so until() would use up its full 5 s; a fixed pause gives
    // the command time to arrive before the queue is run once.
    QThread::msleep(200);
    Application()->ProcessMessages();
    EXPECT_TRUE(window->Memos.isEmpty());
}
}
