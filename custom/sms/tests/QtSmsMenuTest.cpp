// The SMS dialog in the running client, opened by a click on its node of the sales menu, with the stand-in gateway
// over https trusted through the client ini: with no customer chosen, "Изпрати" refuses and names why, the gateway
// gets nothing and no history row is written; the cancel button closes the dialog. Pictures go to <build>/screenshots.
#include "custom/sms/uSendSMSCustom.h"
#include "base/forms/Base.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ClientFixture.h"
#include "testkit/LocalHttpService.h"
#include "testkit/PythonServer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>

namespace QtSmsMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The screens' test class here derives from ClientServerTest, so the using-declarations name the
// QtTest helpers in a struct of their own, where the lambdas below can call them as
// QtHelpers::name.
struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::typeText;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

// The newest shown window of class T (the SMS dialog is no data screen), or nullptr.
template <class T> T *findOpen()
{
    // The walk starts at the last form. Forms of another type and hidden ones are passed over, so
    // a closed dialog counts as gone even if its object still exists.
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// The client runs inside the test process and RunClient holds the test body until the client ends.
// The steps on the screens are therefore queued with poll() beforehand and run from the client's
// own event loop, while peek reads the database through a separate session.
class QtSmsMenuTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        // The base setup comes first: the lines below use its root folder and its server.
        SetUpClient(QStringLiteral("sms-menu-qt"));
        const QString pki = root + QStringLiteral("pki");
        QDir().mkpath(pki);
        ASSERT_TRUE(MakeTestCertificates(pki));
        gateway = std::make_unique<TPythonServer>(
            QStringLiteral(CORVAN_SOURCE_DIR "/custom/sms/tests/sms_gateway.py"),
            QStringList{pki + QStringLiteral("/server.pem"), pki + QStringLiteral("/server.key")});
        // A port of 0 or less means the gateway did not start. Stopping here, with its error
        // output, keeps a useless address out of the settings row.
        ASSERT_GT(gateway->port, 0) << gateway->Errors().toStdString();
        // The ini has to name the test authority before RunClient starts the client, otherwise the
        // gateway's certificate would have no trusted issuer.
        writeIni(QStringLiteral("[Services]\nCAFile=%1/ca.pem\n").arg(pki));
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(
            peek->S().ExecuteSQLScript(
                QStringLiteral("UPDATE C_ServiceSetup SET _SMSURL = 'https://127.0.0.1:%1/sms/send?' WHERE Id = '1'")
                    .arg(gateway->port)),
            0);
    }
    void TearDown() override
    {
        // The session and the gateway belong to this class and are released before the base class
        // takes down what it set up.
        peek.reset();
        gateway.reset();
        // Closing the client leaves the application marked as ended in this same process. Both the
        // mark and the exit code are put back so that a following test can run the client again.
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Calls step after 50 ms and queues itself again until step returns true. With tries = 600
    // that is at most 601 calls, about 30 seconds of waiting. The next call is queued only after
    // step has returned, so a step that itself waits and processes events is not entered twice.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0) {
                poll(step, tries - 1);
            } else {
                // Ending the event loop with code 1 lets RunClient return instead of waiting for a
                // window that does not come.
                ADD_FAILURE() << "the main window was never shown";
                QCoreApplication::exit(1);
            }
        });
    }
    // The lines the gateway printed for the requests it received.
    int gatewayRequests()
    {
        // Reading consumes the lines, so a second call counts only later requests. The loop ends
        // when no whole line is buffered and 50 ms pass without output; lines without the REQ
        // prefix are not counted.
        int n = 0;
        QProcess &p = gateway->p;
        p.waitForReadyRead(100);
        while (p.canReadLine() || p.waitForReadyRead(50))
            if (p.readLine().trimmed().startsWith("REQ ")) ++n;
        return n;
    }
    std::unique_ptr<TPythonServer> gateway;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtSmsMenuTest, FromTheMenuWithNoCustomerTheDialogRefusesToSendAndSaysWhy)
{
    // Taken before the client starts, so the comparison at the end does not depend on how many
    // rows the test database begins with.
    const QString historyBefore = VarToStr(peek->Value(QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa")));
    bool done = false;
    QString said;
    poll([&] {
        // Returning false makes poll() try again later. The order of the checks matters, because
        // fMain may still be null on the first calls.
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        done = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        // Each way out from here on goes through finish(): it closes the main window without the
        // exit question, which lets RunClient return, and its true stops poll().
        auto finish = [] {
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        };
        // ShowArea takes the position in Areas, not the TreeId, hence the search for the area that
        // holds tree 5.
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        // ASSERT macros return void and cannot be used in this lambda, so a failed precondition is
        // recorded by EXPECT and followed by an explicit return.
        if (!tw) return finish();
        // An item under a collapsed parent has no rectangle to click, so the tree is opened before
        // its position is asked for.
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Изпращане на СМС"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return finish();
        tw->scrollToItem(items.first());
        re::ProcessPending();
        // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and
        // not to the tree widget.
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfSendSMSCustom *dialog = nullptr;
        // The condition also assigns dialog on each try. The result of the wait is not used; the
        // pointer is checked right after it.
        QtHelpers::waitUntil(
            [&dialog] { return (dialog = findOpen<TfSendSMSCustom>()) != nullptr && re::IsWindowShown(dialog); },
            "the dialog shown");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return finish();
        EXPECT_TRUE(dialog->eSrvContr->Text().isEmpty());

        // A number and a text typed, then "Изпрати".
        EXPECT_TRUE(re::Click(dialog->ePhone));
        QtHelpers::typeText(TQtUIService::WidgetOf(dialog->ePhone), QStringLiteral("359888123456"));
        EXPECT_TRUE(re::Click(dialog->eSMSText));
        QtHelpers::typeText(TQtUIService::WidgetOf(dialog->eSMSText), QStringLiteral("Test"));
        re::ProcessPending();
        // Shows that the keys reached the field, so the refusal below cannot come from an empty
        // number.
        EXPECT_EQ(dialog->ePhone->Text(), "359888123456");
        // Registered before the click on btnSend, because a modal box runs its own event loop and
        // code after the click would come too late to answer it.
        QtHelpers::whenShown<QMessageBox>([&said](QMessageBox *box) {
            said = box->text();
            QtHelpers::save(box->grab().toImage(), QStringLiteral("sms_menu_no_customer"));
            // If there is no button or the click fails, the box is rejected, so it cannot stay
            // open and hold up the run.
            QAbstractButton *ok = box->buttons().isEmpty() ? nullptr : box->buttons().first();
            if (!ok || !re::ClickWidget(ok)) box->reject();
        });
        EXPECT_TRUE(re::Click(dialog->btnSend));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the answer shown"));
        // Still open, with what was typed; its cancel button closes it.
        EXPECT_EQ(findOpen<TfSendSMSCustom>(), dialog);
        // The check is repeated as a condition because EXPECT does not stop the step, and a dialog
        // that is already gone must not be dereferenced.
        if (findOpen<TfSendSMSCustom>() == dialog) {
            EXPECT_EQ(dialog->eSMSText->Text(), "Test");
            EXPECT_TRUE(re::Click(dialog->btnCancel));
            EXPECT_TRUE(
                QtHelpers::waitUntil([] { return findOpen<TfSendSMSCustom>() == nullptr; }, "closed by its button"));
        }
        return finish();
    });
    // Blocks until finish() closes the main window, so the locals captured by reference in the
    // step are still alive when it runs. The menu caption and the messages are compared in
    // Bulgarian, which goes with -l BUL.
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(said.contains(QStringLiteral("Не е избран клиент"))) << said.toStdString();
    EXPECT_EQ(gatewayRequests(), 0);
    EXPECT_EQ(VarToStr(peek->Value(QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa"))), historyBefore);
}

// From the menu, "..." beside "Клиент" opens the contragents' list; the customer chosen there by Enter fills the
// dialog; its number typed over and a text, "Изпрати" sends the message once through the gateway, writes it into
// that customer's history and closes the dialog.
TEST_F(QtSmsMenuTest, FromTheMenuACustomerChosenByItsButtonGetsTheMessageAndItsHistoryRow)
{
    // Counts the rows of customer 3 alone, so a message recorded for another customer would not
    // satisfy the final check.
    const QString history = QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa WHERE Contragent_Id = '3'");
    const QString historyBefore = VarToStr(peek->Value(history));
    bool done = false, chosen = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        done = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        auto finish = [] {
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        };
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return finish();
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Изпращане на СМС"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return finish();
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfSendSMSCustom *dialog = nullptr;
        QtHelpers::waitUntil(
            [&dialog] { return (dialog = findOpen<TfSendSMSCustom>()) != nullptr && re::IsWindowShown(dialog); },
            "the dialog shown");
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return finish();
        EXPECT_TRUE(dialog->btnContragent->Visible());
        // The list opens modally over the dialog: Агро Дунав (K-0003) is chosen in it by Enter.
        QtHelpers::when(
            [] {
                // The SMS dialog is not a TfBase, so the search gives the list and not the dialog
                // beneath it.
                TfBase *list = findOpen<TfBase>();
                return list && re::IsWindowShown(list) && list->cdsMaster && list->cdsMaster->Active() &&
                    list->cdsMaster->RecordCount() > 0;
            },
            [&chosen] {
                TfBase *list = findOpen<TfBase>();
                EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Code"), Variant(QStringLiteral("K-0003")), {}));
                // Enter takes the current row, which is why Locate has to move to K-0003 first.
                chosen = re::PressKey(list, Qt::Key_Return);
            },
            "the contragents' list shown");
        EXPECT_TRUE(re::Click(dialog->btnContragent));
        EXPECT_TRUE(
            QtHelpers::waitUntil([dialog] { return dialog->eSrvContr->Text() == QStringLiteral("Агро Дунав ЕООД"); },
                                 "the customer chosen"));
        // The same Id that the history query filters by, which ties the name shown to the row
        // counted at the end.
        EXPECT_EQ(dialog->pbllcContragent_Id, "3");
        // The number typed over the card's one, and a text; "Изпрати".
        EXPECT_TRUE(re::Click(dialog->ePhone));
        // Choosing the customer may have filled in the card's number; without clearing it the
        // typed digits would join it.
        dialog->ePhone->SetText(QString());
        QtHelpers::typeText(TQtUIService::WidgetOf(dialog->ePhone), QStringLiteral("359888123456"));
        EXPECT_TRUE(re::Click(dialog->eSMSText));
        QtHelpers::typeText(TQtUIService::WidgetOf(dialog->eSMSText), QStringLiteral("Test"));
        re::ProcessPending();
        EXPECT_EQ(dialog->ePhone->Text(), "359888123456");
        // The message box says the SMS went (any other text is a refusal); its OK closes it.
        auto said = std::make_shared<QString>();
        // The handler holds a shared copy of the pointer, so the string outlives this step even if
        // the box appears after it has ended.
        QtHelpers::whenShown<QMessageBox>([said](QMessageBox *box) {
            *said = box->text();
            box->accept();
        });
        EXPECT_TRUE(re::Click(dialog->btnSend));
        // After this wait dialog may point to a closed form, so it is not used again.
        EXPECT_TRUE(QtHelpers::waitUntil([] { return findOpen<TfSendSMSCustom>() == nullptr; }, "sent and closed"));
        EXPECT_EQ(*said, QStringLiteral("SMS-ът беше изпратен успешно!"));
        return finish();
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(done);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(code, 0);
    // Exactly one, so a message sent twice would fail here even if it left a single history row.
    EXPECT_EQ(gatewayRequests(), 1);
    EXPECT_EQ(VarToStr(peek->Value(history)).toInt(), historyBefore.toInt() + 1);
}

}   // namespace QtSmsMenuTestUnit
