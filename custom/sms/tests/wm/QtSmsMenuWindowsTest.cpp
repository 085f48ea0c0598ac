// The SMS dialog opened from the main window's "Съобщения до клиенти" menu under a real window manager (openbox on the
// virtual display of the label "xvfb"), against the server program and the stand-in gateway, by a user of the sales
// group: "..." opens the contragents' list in front, a click on a customer's row and "Избор" fill "Клиент" and
// "Телефон", a text typed and "Изпрати" send it: the gateway gets it, the customer's history holds it, and the user
// reads "SMS-ът беше изпратен успешно!" before the dialog closes. Pictures go to <build>/screenshots.
#include "custom/sms/uSendSMSCustom.h"

#include "appserver/db/Database.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/PythonServer.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QFile>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidget>

namespace QtSmsMenuWindowsTestUnit {

namespace {

// Built during static initialisation, so the virtual display is registered before main starts the
// tests. GoogleTest owns the environment from then on, and nothing here may delete it.
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The using-declaration makes typeText a public member of this struct, so a test from another
// fixture family can call it as Kit::typeText without deriving from QtTest.
struct Kit : QtTest {
    using QtTest::typeText;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::poll;
};

}   // namespace

class QtSmsMenuWindowsTest : public ServerMenuRunTest {
protected:
    // The order matters: the program's setup comes first because the certificates and the ini file
    // live under root, the certificates must exist before the gateway starts, and the gateway must
    // run before its port can be written to the database.
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("sms-menu-wm"), ProgramBeside(), QString());
        // A fatal assertion inside SetUpProgram returns only from that function, so without this
        // check the setup would go on with a program that did not come up.
        if (HasFatalFailure()) return;
        pki = root + QStringLiteral("pki");
        QDir().mkpath(pki);
        ASSERT_TRUE(MakeTestCertificates(pki));
        // The gateway serves with the certificate and key just made in pki. Its port is read back
        // from the object, so no fixed port is needed.
        gateway = std::make_unique<TPythonServer>(
            QStringLiteral(CORVAN_SOURCE_DIR "/custom/sms/tests/sms_gateway.py"),
            QStringList{pki + QStringLiteral("/server.pem"), pki + QStringLiteral("/server.key")});
        ASSERT_GT(gateway->port, 0) << gateway->Errors().toStdString();
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        // Append keeps the settings already in the file; the leading line break starts the new
        // section on its own line even if the file does not end with one.
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Services]\nCAFile=%1/ca.pem\nSMSGatewayTimeoutMs=5000\n").arg(pki).toUtf8());
        ini.close();
        // The port is known only now that the gateway runs, so the address is patched into the
        // service setup here and not earlier.
        execute(QStringLiteral("UPDATE C_ServiceSetup SET _SMSURL = 'https://127.0.0.1:%1/sms/send?' WHERE Id = '1'")
                    .arg(gateway->port));
    }
    // The gateway goes before the base fixture cleans up, because its certificate files lie under
    // the base's root.
    void TearDown() override
    {
        gateway.reset();
        ServerMenuRunTest::TearDown();
    }
    // Runs a script directly on the server's database file, through a connection that lives only
    // for this call.
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(sql);
    }
    // Clicks the node of the menu tree.
    static bool clickNode(int treeId, const QString &node)
    {
        // The area is found by its tree's id and shown first, because a click needs a visible tree
        // with a finished layout.
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        if (!tw) return false;
        // An item under a collapsed parent has an empty visual rectangle, so everything is
        // expanded before the position is asked for.
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        // No match and several matches both fail, so a duplicated caption is not settled by
        // clicking whichever came first.
        if (items.size() != 1) return false;
        // visualItemRect is relative to the viewport, so the scrolling and its events must be done
        // before the rectangle is read.
        tw->scrollToItem(items.first());
        re::ProcessPending();
        return re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center());
    }
    // The SMS dialog while it is shown.
    static TfSendSMSCustom *shownDialog()
    {
        // Searched from the last form back. A null result means that no such dialog is visible,
        // which the test uses both to wait for the opening and to detect the closing.
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfSendSMSCustom *>(Screen()->Forms(i)); f && f->Visible()) return f;
        return nullptr;
    }
    static TCustomForm *mdiScreen(int formId)
    {
        // With no main form the loop does not run and the result is null, so this can be polled at
        // any time.
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return fMain->MDIChildren(i);
        return nullptr;
    }

    QString pki;
    std::unique_ptr<TPythonServer> gateway;
};

TEST_F(QtSmsMenuWindowsTest, TheDialogFromTheMenuChoosesTheCustomerSendsAndSaysSo)
{
    const QString customer = QStringLiteral("3");
    const QString name = stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '%1'").arg(customer));
    const QString phone = stored(QStringLiteral("SELECT PhoneNo FROM N_Contragent WHERE Id = '%1'").arg(customer));
    // With an empty stored phone the later comparison with ePhone would pass even if the dialog
    // had filled in nothing.
    ASSERT_FALSE(phone.isEmpty());
    const QString history =
        QStringLiteral("SELECT count(*) FROM C_CntrCRM_Tarvessa WHERE Contragent_Id = '%1'").arg(customer);
    // The customer may already have history, so the check at the end is on the growth and not on
    // the total.
    const QString before = stored(history);
    QStringList said;
    // A failed ASSERT inside this lambda leaves only the lambda; the expectations after
    // runClientAs are still evaluated.
    const bool ran = runClientAs("DEMO", "demo", [&] {
        ASSERT_TRUE(clickNode(5, QStringLiteral("Изпращане на СМС")));
        TfSendSMSCustom *dialog = nullptr;
        ASSERT_TRUE(
            QtHelpers::waitUntil([&dialog] { return (dialog = shownDialog()) != nullptr && re::IsWindowShown(dialog); },
                                 "the dialog shown"));
        EXPECT_TRUE(dialog->eSrvContr->Text().isEmpty());
        ASSERT_TRUE(dialog->btnContragent->Visible());
        QtHelpers::save(TQtUIService::Grab(dialog), QStringLiteral("sms_menu_dialog"));

        // "..." opens the contragents' list (modal, in front); the customer's row clicked and "Избор".
        bool chosen = false;
        // Registered before the button is clicked, because the list is modal and the click may not
        // return until the list has closed.
        QtHelpers::when(
            [] {
                // The list is looked for among the MDI children first and then among all forms.
                // Waiting for more than one record keeps the click from coming before the rows are
                // loaded.
                auto *list = dynamic_cast<TfBase *>(mdiScreen(410));
                if (!list) {
                    for (int i = Screen()->FormCount() - 1; i >= 0 && !list; --i)
                        if (auto *b = Supports<IBaseIntf>(Screen()->Forms(i)); b && b->CheckQueryFormID(410))
                            list = dynamic_cast<TfBase *>(Screen()->Forms(i));
                }
                return list && re::IsWindowShown(list) && list->cdsMaster->RecordCount() > 1;
            },
            [&] {
                TfBase *list = dynamic_cast<TfBase *>(mdiScreen(410));
                for (int i = Screen()->FormCount() - 1; i >= 0 && !list; --i)
                    if (auto *b = Supports<IBaseIntf>(Screen()->Forms(i)); b && b->CheckQueryFormID(410))
                        list = dynamic_cast<TfBase *>(Screen()->Forms(i));
                auto *grid = dynamic_cast<TwwDBGrid *>(re::FindControl(list, QStringLiteral("dbgMaster")));
                TDataSet *rows = list->cdsMaster;
                // Counts the steps from the first record to the customer: if the customer is
                // third, Next runs twice and row is 2, a zero-based index.
                int row = 0;
                for (rows->First(); !rows->Eof(); rows->Next(), ++row)
                    if (rows->FieldByName(QStringLiteral("Id"))->AsString() == customer) break;
                EXPECT_FALSE(rows->Eof()) << "the customer among the first rows";
                // Back to the first record, so that the grid is at its top when the row's spot is
                // computed and only the click can move the cursor to the customer.
                rows->First();
                re::ProcessPending();
                EXPECT_TRUE(grid && qtinput::Click(qtinput::SpotOfRow(grid, row)));
                re::ProcessPending();
                EXPECT_EQ(rows->FieldByName(QStringLiteral("Id"))->AsString(), customer);
                TControl *select = re::FindControl(list, QStringLiteral("btnOk"));
                if (!select) select = re::FindControl(list, QStringLiteral("btnOK"));
                EXPECT_NE(select, nullptr);
                // Set only when the button was found and clicked; otherwise the wait for "the
                // customer picked" fails.
                chosen = select && re::Click(select);
            },
            "the contragents' list");
        ASSERT_TRUE(re::Click(dialog->btnContragent.get()));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the customer picked"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return dialog->eSrvContr->Text() == name; }, "the customer chosen"));
        EXPECT_EQ(dialog->ePhone->Text(), phone);

        // The text typed and "Изпрати": the user is told it went.
        ASSERT_TRUE(re::Click(dialog->eSMSText.get()));
        Kit::typeText(TQtUIService::WidgetOf(dialog->eSMSText.get()), QStringLiteral("Vashata kola e gotova"));
        re::ProcessPending();
        // Also registered before the click that causes it, since a message box runs its own event
        // loop.
        QtHelpers::whenShown<QMessageBox>([&said](QMessageBox *box) {
            said << box->text();
            // Without a standard Ok button the first one with the accept role is taken. If none
            // can be clicked the box is rejected, so it cannot block the run.
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (!ok)
                for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                    if (!ok && box->buttonRole(b) == QMessageBox::AcceptRole) ok = b;
            if (!ok || !re::ClickWidget(ok)) box->reject();
        });
        ASSERT_TRUE(re::Click(dialog->btnSend.get()));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return shownDialog() == nullptr; }, "sent, closed"));
    });
    EXPECT_TRUE(ran);
    // Compares the whole list, so a missing message or a different text fails.
    EXPECT_EQ(said, QStringList{QStringLiteral("SMS-ът беше изпратен успешно!")});
    // Exactly one new history row is expected: with 4 before, there must be 5.
    EXPECT_EQ(stored(history).toInt(), before.toInt() + 1);
}

}   // namespace QtSmsMenuWindowsTestUnit
