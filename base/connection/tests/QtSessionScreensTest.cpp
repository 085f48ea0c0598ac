// The login dialog and the message window drawn by the Qt renderer offscreen, filled from the real server; the
// pictures go to <build>/screenshots.
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/connection/uMessageForm.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/qt/QtConvert.h"
#include "testkit/QtFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSessionScreensTestUnit {

namespace {

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Gives each test its own folder, ini file and running server. SetUp points the process-wide paths
// and the ini name at the folder, and TearDown puts the paths and LocalData back so that the next
// test in the executable does not inherit them.
class SessionScreensTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        tmp = MakeTestFolder(QStringLiteral("screens"));
        ASSERT_TRUE(tmp->isValid());
        const QString root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        // With this override the documents folder lies inside the temporary one, so the ini has to
        // be written to docs/Corvan under the name set in CorvanClientINIFileName.
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(server->IsValid());
        server->Start();
        // Written only after the server has started, because its port goes into ServerPort. The
        // local QFile closes and flushes when SetUp returns, before a test body creates its TDM.
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n[User]\nUser=DEMO\nObject=1\nCompany=1\n"
                           "Language=BUL\nLogInWidth=372\n")
                .arg(server->Port())
                .toUtf8());
    }
    void TearDown() override
    {
        // The form is reached through a global pointer, not owned by the fixture; deleting a null
        // pointer does nothing.
        delete fMessageForm;
        server->Stop();
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
        QtTest::TearDown();
    }
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestAppServer> server;
};

TEST_F(SessionScreensTest, TheLoginDialogShowsTheServersListsAndItsCaptionsInTheChosenLanguage)
{
    // On the stack, so it outlives the dialog built on it: dlg is freed on the test's last line,
    // before dm is destroyed.
    TDM dm;
    ASSERT_TRUE(dm.SetUpRemoteCon());
    auto *dlg = new TfLogin(&dm);
    dlg->Show();
    // WindowOf can still be null at first, so the condition tests the pointer before asking for
    // visibility.
    ASSERT_TRUE(waitUntil([&] { return TQtUIService::WindowOf(dlg) && TQtUIService::WindowOf(dlg)->isVisible(); },
                          "the login dialog is shown"));
    settle();
    auto *company = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(dlg->cbCompany));
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->count(), 2);
    EXPECT_EQ(company->currentText(), QStringLiteral("Демо Трейд ООД"));
    auto *user = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(dlg->cbUser));
    ASSERT_NE(user, nullptr);
    // DEMO is also the User value that SetUp wrote to the ini.
    EXPECT_EQ(user->currentText(), QStringLiteral("DEMO"));
    auto *password = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(dlg->ebPassword));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    save(TQtUIService::Grab(dlg), QStringLiteral("login_dialog"));

    // English chosen: the captions come from the server's caption table.
    TfLogin::SelectCombo(dlg->cbLanguage, QStringLiteral("ENG"));
    // The handler is called directly with the combo as its sender, and settle then lets the
    // interface catch up before the captions are read.
    dlg->cbLanguage->OnChange(dlg->cbLanguage);
    settle();
    auto *label = qobject_cast<QLabel *>(TQtUIService::WidgetOf(dlg->Label3));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("User"));
    auto *cancel = qobject_cast<QPushButton *>(TQtUIService::WidgetOf(dlg->btnCancel));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    save(TQtUIService::Grab(dlg), QStringLiteral("login_dialog_english"));
    dlg->Free();
}

TEST_F(SessionScreensTest, TheMessageWindowShowsTheServersMessagesInOrder)
{
    // No connection is set up here: the messages are handed straight to ReciveMessage, the second
    // argument being the level (0, 1 and -1).
    TDM dm;
    dm.ReciveMessage(QStringLiteral("Складът в Пловдив затваря в 18:00 часа."), 0);
    dm.ReciveMessage(QStringLiteral("Ценовата листа е обновена."), 1);
    dm.ReciveMessage(QStringLiteral("Неуспешно осчетоводяване на фактура 1000000058."), -1);
    ASSERT_NE(fMessageForm, nullptr);
    ASSERT_TRUE(waitUntil(
        [] { return TQtUIService::WindowOf(fMessageForm) && TQtUIService::WindowOf(fMessageForm)->isVisible(); },
        "the message window is shown"));
    settle();
    auto *text = qobject_cast<QTextEdit *>(TQtUIService::WidgetOf(fMessageForm->mInfo));
    ASSERT_NE(text, nullptr);
    const QString shown = text->toPlainText();
    // One word stands for each message. A missing second or third word gives index -1, which fails
    // the comparison in which it is the right-hand side.
    EXPECT_LT(shown.indexOf(QStringLiteral("затваря")), shown.indexOf(QStringLiteral("обновена")));
    EXPECT_LT(shown.indexOf(QStringLiteral("обновена")), shown.indexOf(QStringLiteral("Неуспешно")));
    EXPECT_TRUE(text->isReadOnly());
    // Each block in its level's colour: green for a positive level, red for a negative one.
    auto colourAt = [text](int pos) {
        QTextCursor cur(text->document());
        // charFormat describes the character before the cursor, hence the + 1: for a word starting
        // at index 0 the cursor goes to position 1 and reports the colour of character 0.
        cur.setPosition(pos + 1);
        return cur.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt(shown.indexOf(QStringLiteral("обновена"))), qtconv::ToQColor(clGreen));
    EXPECT_EQ(colourAt(shown.indexOf(QStringLiteral("Неуспешно"))), qtconv::ToQColor(clRed));
    save(TQtUIService::Grab(fMessageForm), QStringLiteral("message_window"));
    fMessageForm->btnClose->Click();
    // A window that is gone counts as hidden, as does one that still exists but is invisible.
    EXPECT_TRUE(waitUntil(
        [] { return !TQtUIService::WindowOf(fMessageForm) || !TQtUIService::WindowOf(fMessageForm)->isVisible(); },
        "the message window is hidden"));
}

}   // namespace
}
