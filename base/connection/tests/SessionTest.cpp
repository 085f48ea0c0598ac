// The session: logins against the real application server (the dialog driven by the scripted UI service, and the
// command line), the session record, texts, pushed messages, user settings and the menu tree; and the pieces
// that need no server.
#include "base/update/uChangesLog.h"
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/SessionState.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uFingerPrintScanners.h"
#include "base/connection/uLogin.h"
#include "base/connection/uMessageForm.h"
#include "base/connection/uServerMethods.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdActns.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/Application.h"
#include "testkit/ClientFixture.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QCborMap>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SessionTestUnit {

namespace {

// Turns a UTF-8 literal into a QString. Cyrillic expected texts and the const char* fields of the
// case tables go through it, so that both sides of a comparison are decoded in the same way. An
// empty literal gives an empty string, which some cases use for "no value given".
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// A settings home of its own (documents, program folder), the scripted UI service, a manual clock for timers,
// the error log's messages collected, and a real server over fresh demo databases.
class SessionTest : public ClientServerTest {
protected:
    // AutoLoginData and doExit are globals that survive from one test to the next in the same
    // process. They are reset before the client is set up, because a test that cancels the dialog
    // leaves doExit true and one that logs in from the command line leaves its arguments behind.
    void SetUp() override
    {
        EnsureCoreApplication();
        AutoLoginData = TAutoLoginData();
        doExit = false;
        SetUpClient(QStringLiteral("session"));
    }
    // The order matters. The message window goes first, then the queue is drained while the
    // fixture's environment still stands, so that work posted by this test does not run in the
    // next one. A cancelled dialog leaves the application terminated, so that flag and the exit
    // code are cleared before the base class takes the rest down.
    void TearDown() override
    {
        if (fMessageForm) delete fMessageForm;
        Application()->ProcessMessages();
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Reads the section from the file again at each call, so a test sees what is on disk and not
    // what the client holds in memory. A count of 0 is how the tests recognise that no choices
    // were remembered.
    TStringList iniSection(const QString &section)
    {
        TStringList l;
        GetSectionFromIni(CorvanClientINIFileName, section, l);
        return l;
    }
    // A connected data module of the product.
    std::unique_ptr<TDM> connected()
    {
        // The quit handler and the wait settings are put in place before SetUpRemoteCon, so they
        // are in force from the first call to the server. The connection is checked with EXPECT
        // because ASSERT returns without a value and cannot be used in a function that returns
        // one; the module is therefore handed over even if connecting failed.
        auto dm = std::make_unique<TDM>();
        // A quit request is recorded instead of ending the test process. The lambda holds the
        // fixture's address, so the module must not outlive the fixture; the tests keep it in a
        // local variable, which is gone before TearDown.
        dm->Production()->Shell.OnQuitRequest = [this](int code) { quits << code; };
        // The server slows repeated failed logins down; the busy window is not what these tests look at.
        TNetWaitSettings wait;
        wait.BusyDelay = 30;
        // The cast is to a reference, so a connection of another class throws std::bad_cast here
        // instead of giving a null pointer.
        dynamic_cast<TDMSQLConnection &>(dm->dsConnection()).SetWaitSettings(wait);
        EXPECT_TRUE(dm->SetUpRemoteCon());
        return dm;
    }
    // The dialog's script: company, object, user and language chosen by id, the password typed, then a button.
    static std::function<void(TCustomForm *)> fill(const QString &company, const QString &object, const QString &user,
                                                   const QString &password,
                                                   const QString &language = QStringLiteral("BUL"),
                                                   TModalResult result = mrOk)
    {
        // The script runs later, when the dialog opens inside the login call, so it captures
        // copies of the arguments. A failed ASSERT in it leaves the script but not the test around
        // it.
        return [=](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(dlg, nullptr);
            // The order follows the dependencies of the lists: a change of company refills the
            // objects and empties the user, and a change of object refills the users. Choosing the
            // user earlier would have the choice wiped by the next step.
            for (auto [combo, id] : {std::pair{dlg->cbCompany, company}, std::pair{dlg->cbObject, object},
                                     std::pair{dlg->cbUser, user}, std::pair{dlg->cbLanguage, language}}) {
                // The index before the selection tells whether the choice moved. The change
                // handler is called by hand then, as for a choice made with the mouse. For the
                // user it is called even when the index stays the same, so that the fields
                // depending on the user's authentication type are brought up to date.
                const int before = combo->ItemIndex();
                TfLogin::SelectCombo(combo, id);
                if (combo->ItemIndex() != before || combo == dlg->cbUser) combo->OnChange(combo);
                // A user not in the list is typed.
                if (combo == dlg->cbUser && combo->ItemIndex() < 0) combo->SetText(id);
            }
            // The password comes after the combos because the change handlers of the company and
            // of the user empty this box. Typed earlier, it would be lost before the button is
            // pressed.
            dlg->ebPassword->SetText(password);
            // With mrNone no button is pressed and the dialog stays open with its fields filled,
            // so the calling script can do something first, such as stopping the server, and then
            // click by itself.
            if (result != mrNone) (result == mrOk ? dlg->btnOk : dlg->btnCancel)->Click();
        };
    }

    // The exit codes of the quit requests, in the order they came. Empty means that nothing asked
    // the program to end.
    QList<int> quits;
};

TEST_F(SessionTest, TheAdministratorLogsInThroughTheDialogAndTheSessionRecordIsFilled)
{
    writeIni();
    auto dm = connected();
    // Both lists are filled by the script while the dialog is up and compared after the login has
    // returned.
    QStringList companies, languages;
    // The expectation is registered before ManualServerLogin, because the dialog is modal: the
    // script runs inside that call, and after it there is no dialog left to drive.
    ui.ExpectModal(
        [&](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(dlg, nullptr);
            companies = dlg->cbCompany->Items()->ToStringList();
            languages = dlg->cbLanguage->Items()->ToStringList();
            // A first start: no remembered user, the language BUL, SYSADMIN typed.
            EXPECT_EQ(dlg->cbUser->Text(), QStringLiteral("SYSADMIN"));
            EXPECT_EQ(dlg->cbLanguage->Text(), u("БЪЛГАРСКИ"));
            EXPECT_EQ(dlg->ebPassword->PasswordChar(), QChar(0x2022));
            // fill only builds a script. Here it is called at once on the same form, after the
            // dialog's first state has been checked and before any choice can change it.
            fill(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("SYSADMIN"), QStringLiteral("admin"))(f);
        },
        QStringLiteral("TfLogin"));
    ASSERT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(companies, (QStringList{u("Демо Трейд ООД"), u("Автоцентър Витоша ЕАД")}));
    EXPECT_EQ(languages, (QStringList{u("БЪЛГАРСКИ"), QStringLiteral("ENGLISH")}));

    EXPECT_EQ(LocalData.UserId, QStringLiteral("SYSADMIN"));
    // After a login through the dialog the record holds the lowercase hexadecimal MD5 digest of
    // what was typed, not the text itself. The command line login differs: there the record keeps
    // the value as it was given.
    EXPECT_EQ(LocalData.LoginPass, QStringLiteral("21232f297a57a5a743894a0e4a801fc3"));
    EXPECT_EQ(LocalData.CompanyID, QStringLiteral("1"));
    EXPECT_EQ(LocalData.CompanyName, u("Демо Трейд ООД"));
    EXPECT_EQ(LocalData.BGId, QStringLiteral("2"));
    EXPECT_EQ(LocalData.BGName, u("Склад Пловдив"));
    EXPECT_EQ(LocalData.LanguageID, QStringLiteral("BUL"));
    EXPECT_EQ(LocalData.UserRightsId, QStringLiteral("ADMIN"));
    EXPECT_EQ(LocalData.ServerName, QStringLiteral("Corvan Demo Server"));
    EXPECT_EQ(LocalData.CurrentUserPersonName, u("Системен администратор"));
    EXPECT_EQ(LocalData.PrecisionAmount, 2);
    EXPECT_EQ(LocalData.PrecisionPrice, 4);
    EXPECT_EQ(LocalData.LocalCurrency, QStringLiteral("BGN"));
    EXPECT_TRUE(LocalData.SelectPrintForm);
    EXPECT_TRUE(LocalData.FiscPrintDocNo);
    EXPECT_TRUE(LocalData.ChangeCalculation);
    EXPECT_FALSE(LocalData.DBName.isEmpty());
    // The activity timer runs with the server's interval.
    EXPECT_EQ(LocalData.WakeUpTime, 60);
    EXPECT_TRUE(dm->tmrRegisterActivity()->Enabled());
    // The server gives the interval in seconds and the timer counts milliseconds: 60 * 1000 =
    // 60000.
    EXPECT_EQ(dm->tmrRegisterActivity()->Interval(), 60000);
    // The choices are remembered for the next start, in this order.
    EXPECT_EQ(iniSection(QStringLiteral("User")).ToStringList().mid(0, 4),
              (QStringList{"User=SYSADMIN", "Object=2", "Company=1", "Language=BUL"}));
    // The user's settings documents.
    ASSERT_NE(dm->xmlSettings(), nullptr);
    // The node of the settings document is read into a list of name=value lines, so one option is
    // then looked up by its name.
    TStringList ini;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("IniOptions"), ini);
    EXPECT_EQ(ini.Values(QStringLiteral("Grids")), QStringLiteral("1"));
    // Nothing logged: no step of the login failed.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    // The password never reaches the log or the server's log.
    EXPECT_FALSE(server->LogText().contains(QStringLiteral("admin\"")));
}

TEST_F(SessionTest, AStoreUserLogsInAndTheNextDialogOffersTheRememberedChoices)
{
    writeIni();
    auto dm = connected();
    ui.ExpectModal(fill(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("MARIA"), QStringLiteral("maria2024")),
                   QStringLiteral("TfLogin"));
    ASSERT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(LocalData.UserId, QStringLiteral("MARIA"));
    EXPECT_EQ(LocalData.UserRightsId, QStringLiteral("STORE"));
    EXPECT_EQ(LocalData.CurrentUserPersonName, u("Мария Христова Димитрова"));
    EXPECT_FALSE(LocalData.ConfirmPostingDoc);

    // A change of user: the dialog comes back with the last choices selected.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(TfLogin::Selected(dlg->cbCompany)->id, QStringLiteral("1"));
            EXPECT_EQ(TfLogin::Selected(dlg->cbObject)->id, QStringLiteral("2"));
            // Selected gives a null pointer when no entry of the list is chosen, so this is
            // checked before the id is read in the next line.
            ASSERT_NE(TfLogin::Selected(dlg->cbUser), nullptr);
            EXPECT_EQ(TfLogin::Selected(dlg->cbUser)->id, QStringLiteral("MARIA"));
            // Only MARIA and the administrator work in the Plovdiv store.
            EXPECT_EQ(dlg->cbUser->Items()->ToStringList(), (QStringList{"DEMO", "MARIA", "SYSADMIN"}));
            dlg->btnCancel->Click();
        },
        QStringLiteral("TfLogin"));
    // Cancelling ends the login: the call returns false, doExit is set and the application is
    // marked terminated. A refused login is different, since it brings the dialog back.
    EXPECT_FALSE(dm->ManualServerLogin());
    EXPECT_TRUE(doExit);
    EXPECT_TRUE(Application()->Terminated());
}

// One login that must fail. Company, object, user and language are the ids that fill looks up in
// the combos, and all strings are UTF-8 for u(). An empty user stands for a name that is not in
// the list.
struct RefusalCase {
    const char *name;
    const char *company, *object, *user, *password, *language;
    const char *text;   // the error box's text
};

TEST_F(SessionTest, RefusedLoginsShowThePartsTextInTheChosenLanguageAndOfferTheDialogAgain)
{
    // The expected texts are compared in full, line breaks included. Texts stored with a break
    // marker come out with \r\n, while the others carry \n\r as stored; making the two alike here
    // would break the comparison below.
    const RefusalCase cases[] = {
        {"wrong password", "1", "1", "DEMO", "wrong", "BUL", "Невалидно потребителско име или парола"},
        {"unknown user", "1", "1", "", "x", "BUL", "Невалидно потребителско име или парола"},
        {"wrong password, English", "1", "1", "DEMO", "wrong", "ENG", "Invalid user name or password"},
        {"inactive user", "2", "2", "NIKOLAY", "demo", "BUL",
         "Потребителя не е активен!\n\rМоля, обърнете се към системния администратор за отстраняване на проблема!"},
        // The stored text marks its line break ('+#13#10+'): the box shows a line break.
        {"an object that is not the user's", "1", "2", "IVAN", "ivan2024", "BUL",
         "Грешка при извличане на данни!\r\nМоля, проверете коректността на въведените данни!"},
        {"an object that is not the user's, English", "1", "2", "IVAN", "ivan2024", "ENG",
         "Error retrieving data!\r\nPlease check the data you entered!"},
        {"more sessions than the user may have", "1", "1", "DEMO", "demo", "BUL",
         "Превишен е броя на потребителските сесии !\n\rМоля, обърнете се към системния администратор за отстраняване "
         "на проблема!"},
    };
    writeIni();
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The user's sessions already open elsewhere, as many as the server allows (three for the demo users).
        std::vector<std::unique_ptr<TTestClient>> elsewhere;
        // The case is recognised by the beginning of its name. If the name were changed, the three
        // sessions would not be opened, the login would succeed and the expected error box would
        // not appear.
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("more sessions")))
            for (int i = 0; i < 3; ++i) {
                // The clients stay in the vector until the end of the iteration, so their sessions
                // are still open when the dialog logs in and makes the fourth one.
                elsewhere.push_back(std::make_unique<TTestClient>(server->Port()));
                ASSERT_EQ(elsewhere.back()->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
            }
        auto dm = connected();
        ui.ExpectModal(
            [&](TCustomForm *f) {
                // Capturing by reference is enough here, because both scripts run inside
                // ManualServerLogin while the loop's case is still in scope.
                fill(u(c.company), u(c.object), u(c.user), u(c.password), u(c.language))(f);
                if (QString::fromUtf8(c.user).isEmpty())
                    dynamic_cast<TfLogin *>(f)->cbUser->SetText(QStringLiteral("NOBODY"));
            },
            QStringLiteral("TfLogin"));
        // The expectations are queued in the order in which things appear within one login call:
        // the dialog, the error box, then the dialog again.
        ui.ExpectMessage(mrOk, u(c.text));
        // The dialog again, with the previous choices; this time the user gives up.
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *dlg = dynamic_cast<TfLogin *>(f);
                EXPECT_EQ(TfLogin::Selected(dlg->cbCompany)->id, u(c.company));
                EXPECT_EQ(TfLogin::Selected(dlg->cbObject)->id, u(c.object));
                dlg->btnCancel->Click();
            },
            QStringLiteral("TfLogin"));
        // The result is false because of the cancel in the second dialog. The refusal alone does
        // not end the call.
        EXPECT_FALSE(dm->ManualServerLogin());
        // The cancel marked the application as terminated. The flag is cleared so that the next
        // case starts with a running application.
        Application()->ClearTerminated();
        // The last item shown is the second dialog, so the one before it is the error box. With
        // the dialog, the box and the dialog as the last three items, size - 2 points at the
        // middle one.
        const TShownItem &box = ui.Shown().at(ui.Shown().size() - 2);
        EXPECT_EQ(box.Box.Text, u(c.text));
        EXPECT_EQ(box.Box.DlgType, mtError);
        // Nothing is remembered from a refused login.
        EXPECT_EQ(iniSection(QStringLiteral("User")).Count(), 0);
    }
    // The word looked for is the password typed in the first cases, so this checks that a refused
    // password does not end up in the error log.
    for (const QString &line : logged) EXPECT_FALSE(line.contains(QStringLiteral("wrong"))) << line.toStdString();
}

TEST_F(SessionTest, WithoutABusinessGroupOnlyTheAdministratorMayLogInAndAnyoneElseIsToldWhatIsMissing)
{
    writeIni();
    auto dm = connected();
    ui.ExpectModal(
        [](TCustomForm *f) {
            fill(QStringLiteral("1"), QString(), QStringLiteral("DEMO"), QStringLiteral("demo"))(f);
            // fill has already pressed OK when the object is taken away here. The choices are read
            // after the script has returned, so the login still sees no object, and the expected
            // outcome is the text about the missing object.
            dynamic_cast<TfLogin *>(f)->cbObject->SetItemIndex(-1);
        },
        QStringLiteral("TfLogin"));
    // What is missing, and the dialog again with the choices made, as after a wrong password; nothing reached
    // the server's login.
    ui.ExpectMessage(mrOk, u("Не е  избран обект!"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(TfLogin::Selected(dlg->cbCompany), nullptr);
            EXPECT_EQ(TfLogin::Selected(dlg->cbCompany)->id, QStringLiteral("1"));
            EXPECT_EQ(dlg->cbUser->Text(), QStringLiteral("DEMO"));
            fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo"))(f);
        },
        QStringLiteral("TfLogin"));
    // One call covers both dialogs: the first attempt stops at the missing object, the second is
    // complete, and the result is that of the second.
    EXPECT_TRUE(dm->ManualServerLogin());
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_EQ(LocalData.UserId, QStringLiteral("DEMO"));
    EXPECT_EQ(LocalData.BGId, QStringLiteral("1"));

    ui.ExpectModal(
        [](TCustomForm *f) {
            fill(QStringLiteral("1"), QString(), QStringLiteral("SYSADMIN"), QStringLiteral("admin"))(f);
            dynamic_cast<TfLogin *>(f)->cbObject->SetItemIndex(-1);
        },
        QStringLiteral("TfLogin"));
    // The same missing object does not stop the administrator. The login succeeds and both the id
    // and the name of the group stay empty in the session record, so code that reads them has to
    // cope with empty strings.
    EXPECT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(LocalData.BGId, QString());
    EXPECT_EQ(LocalData.BGName, QString());
}

TEST_F(SessionTest, TheDialogStaysUpWhenAskedToHideAndAChangeOfCompanyEmptiesTheUserAndPassword)
{
    writeIni();
    auto dm = connected();
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(dlg, nullptr);
            // The dialog is running modally at this point. Hide must leave it visible, and the
            // real way out, the cancel button, is checked at the end of the test.
            dlg->Hide();
            EXPECT_TRUE(dlg->Visible());
            fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo"),
                 QStringLiteral("BUL"), mrNone)(f);
            // The user's name is typed without calling the change handler, so the password entered
            // by fill is still there. The check that follows makes sure of that; otherwise an
            // empty password after the change of company would prove nothing.
            dlg->cbUser->SetText(QStringLiteral("IVAN"));
            ASSERT_EQ(dlg->ebPassword->Text(), QStringLiteral("demo"));
            // Selecting the entry and calling the handler are two steps, as in fill. It is the
            // handler that empties the user and the password, since the users offered belong to
            // the previous company.
            TfLogin::SelectCombo(dlg->cbCompany, QStringLiteral("2"));
            dlg->cbCompany->OnChange(dlg->cbCompany);
            EXPECT_EQ(dlg->cbUser->Text(), QString());
            EXPECT_EQ(dlg->ebPassword->Text(), QString());
            dlg->btnCancel->Click();
        },
        QStringLiteral("TfLogin"));
    // Cancel still ends the dialog.
    EXPECT_FALSE(dm->ManualServerLogin());
    EXPECT_TRUE(doExit);
}

TEST_F(SessionTest, TheCommandLineLogsInWithThePasswordOrItsDigestAndLogsARefusalWithoutThePassword)
{
    writeIni();
    {
        auto dm = connected();
        // The first switch is written in upper case on purpose: switches are recognised in either
        // case. AutoServerLogin takes its values from this command line, so it has to be set
        // before the call.
        SetLoginCommandLine({"-U", "DEMO", "-p", "demo", "-c", "1", "-b", "3", "-l", "ENG", "-f", "123"});
        ASSERT_TRUE(dm->AutoServerLogin());
        EXPECT_EQ(LocalData.UserId, QStringLiteral("DEMO"));
        // The password given in clear is kept in the record as it was typed, whereas a login
        // through the dialog leaves a digest there.
        EXPECT_EQ(LocalData.LoginPass, QStringLiteral("demo"));
        EXPECT_EQ(LocalData.BGName, u("Магазин Варна"));
        EXPECT_EQ(LocalData.CompanyName, u("Демо Трейд ООД"));
        EXPECT_EQ(LocalData.LanguageID, QStringLiteral("ENG"));
        EXPECT_EQ(AutoLoginData.InfoFileName, root + QStringLiteral("bin/123/Info_123.xml"));
        // Without an action on the command line the result is 1. The test of the transfer mode
        // shows the other outcome, 0, for an action that could not be carried out.
        EXPECT_EQ(dm->ProccessAplicationParams(), 1);
        // The automatic login writes nothing to the ini file.
        EXPECT_EQ(iniSection(QStringLiteral("User")).Count(), 0);
    }
    {
        auto dm = connected();
        // Here the password is given in the form of its digest, 32 lowercase hexadecimal digits,
        // and is accepted in place of the text.
        SetLoginCommandLine({"-u", "SYSADMIN", "-p", "21232f297a57a5a743894a0e4a801fc3", "-c", "2", "-b", "1"});
        EXPECT_TRUE(dm->AutoServerLogin());
        EXPECT_EQ(LocalData.CompanyName, u("Автоцентър Витоша ЕАД"));
    }
    {
        auto dm = connected();
        // Cleared so that the checks below speak of this attempt alone and not of the connection
        // made before it.
        logged.clear();
        // A wrong typed password is sent as its digest only (it has not the digest's form).
        SetLoginCommandLine({"-u", "DEMO", "-p", "secret-guess", "-c", "1", "-b", "1"});
        EXPECT_FALSE(dm->AutoServerLogin());
        ASSERT_FALSE(logged.isEmpty());
        // The user's name follows the fixed text directly, without a space between them. The line
        // identifies who was refused, and the loop below checks that the typed password is not in
        // any collected line.
        EXPECT_TRUE(logged.last().startsWith(QStringLiteral("Log is not successfulDEMO ")));
        for (const QString &line : logged)
            EXPECT_FALSE(line.contains(QStringLiteral("secret-guess"))) << line.toStdString();
    }
}

TEST_F(SessionTest, TheTransferModeWithoutItsInformationFileLogsThatAndWritesAnEmptyOne)
{
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-a", "xmlTransfer", "-f", "7"});
    ASSERT_TRUE(dm->AutoServerLogin());
    // The login is over and its lines are dropped, so the single line expected next can come from
    // ProccessAplicationParams only.
    logged.clear();
    EXPECT_EQ(dm->ProccessAplicationParams(), 0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("Info_7.xml")));
    // The set's answer: an information file without entries in the set's folder beside the program.
    QFile written(root + QStringLiteral("bin/7/Info_7.xml"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Both halves are needed: the root element proves that a document was really written, and the
    // absence of a table proves that it lists no results.
    EXPECT_TRUE(text.contains("<Info"));
    EXPECT_FALSE(text.contains("<Table"));
}

TEST_F(SessionTest, LoginDataLoadsTheMenuTreeAndTheTextTablesOnceAndReusesLoadedRows)
{
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "BUL"});
    ASSERT_TRUE(dm->AutoServerLogin());
    // The load follows a successful login, because the user, the company, the business group and
    // the language of the session decide which rows and texts are fetched.
    dm->LoadLogInData();
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    TIncClientDataSet *tree = dm->cdsTreeView();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->Active());
    // The count is kept as the reference for the second load. It must be above 0, since "no new
    // rows" would be trivially true for an empty tree.
    const int rows = tree->RecordCount();
    EXPECT_GT(rows, 0);
    const QString key = QStringLiteral("68_69_77_79_1_1");   // D E M O, company 1, group 1
    tree->First();
    EXPECT_EQ(tree->FieldByName(QStringLiteral("Owner"))->AsString(), key);
    // The tree keeps its rows without a provider.
    EXPECT_EQ(tree->ProviderName(), QString());
    // The texts of the session's language, line-break markers turned into line breaks.
    EXPECT_EQ(dm->GetMessageText(QStringLiteral("err_NoCorectLoginData")),
              u("Грешка при извличане на данни!\r\nМоля, проверете коректността на въведените данни!"));
    EXPECT_EQ(dm->GetMessageText(QStringLiteral("no_such_key"), QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(dm->GetMessageText(QStringLiteral("err_cantloginwithfingerprint")), QString());
    EXPECT_EQ(dm->GetCaptionText(QStringLiteral("TfLogin"), QStringLiteral("Label3")), u("Потребител"));

    // The same user, company and group again: the rows already loaded, no new ones.
    dm->LoadLogInData();
    EXPECT_EQ(tree->RecordCount(), rows);
    // A change of user to another business group: its rows are added and the filter shows only them.
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "3", "-l", "BUL"});
    // The second login uses the same data module, so the rows of group 1 are still held when those
    // of group 3 arrive. Owner keys keep the two sets apart: they end in _1_1 and _1_3.
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();
    EXPECT_TRUE(tree->Filtered());
    // Without this check the loop below would pass on an empty view as well.
    EXPECT_GT(tree->RecordCount(), 0);
    for (tree->First(); !tree->Eof(); tree->Next())
        EXPECT_EQ(tree->FieldByName(QStringLiteral("Owner"))->AsString(), QStringLiteral("68_69_77_79_1_3"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(SessionTest, SettingsWrittenAtLogOffAreReadBackAtTheNextLogin)
{
    writeIni();
    // Used for both sessions, so that the user, the company and the group are identical and the
    // second session looks for the settings that the first one saved.
    const auto login = [&](TDM &dm) {
        SetLoginCommandLine({"-u", "IVAN", "-p", "ivan2024", "-c", "1", "-b", "1"});
        ASSERT_TRUE(dm.AutoServerLogin());
    };
    {
        // The module lives in this inner scope because its destruction is part of the test: the
        // changed settings go to the server then. The second module is a new one and has no copy
        // in memory, so what it reads must have come from the server.
        auto dm = connected();
        login(*dm);
        ASSERT_NE(dm->xmlSettings(), nullptr);
        TStringList size;
        size.Add(QStringLiteral("FormWidth=812"));
        size.Add(QStringLiteral("FormHeight=604"));
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id401"), size, true);
        // A changed document makes the module offer an SQL script for saving it. The script starts
        // by asking whether the user already has a settings row. Before the first login there is
        // no document and the script is an empty string.
        EXPECT_TRUE(dm->GetUserDataForUpdate().startsWith(
            QStringLiteral("IF Exists (Select Id from s_UserSettings where Id = 'IVAN'")));
        EXPECT_EQ(dm->UserLogOff(), 0);
        // The program's end sends the changed settings.
    }
    auto dm = connected();
    login(*dm);
    TStringList read;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id401"), read);
    EXPECT_EQ(read.ToStringList(), (QStringList{"FormWidth=812", "FormHeight=604"}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(SessionTest, ASettingsTextThatIsNoXmlGivesEmptySettingsAndLosesNothingOnTheServer)
{
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        // The broken text is put into the row before the client logs in. The inner scope ends the
        // administrator's session, so that it plays no part in the login that follows.
        int result =
            admin.S().ExecuteSQLScript(QStringLiteral("UPDATE s_UserSettings SET Settings = '<Settings><broken' "
                                                      "WHERE Id = 'MARIA' AND Comp_Id = '1'"));
        ASSERT_EQ(result, 0);
    }
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "MARIA", "-p", "maria2024", "-c", "1", "-b", "2"});
    ASSERT_TRUE(dm->AutoServerLogin());
    ASSERT_NE(dm->xmlSettings(), nullptr);
    // A text that cannot be parsed leaves a document object without a root element. Callers can
    // rely on the pointer but must expect documentElement() to be null.
    EXPECT_TRUE(dm->xmlSettings()->documentElement().isNull());
    EXPECT_EQ(dm->cdsUserSettings()->FieldByName(QStringLiteral("Settings"))->AsString(),
              QStringLiteral("<Settings><broken"));
    // No pending change means that the unreadable text is not replaced by an empty document at log
    // off, so the row on the server stays as it was.
    EXPECT_EQ(dm->cdsUserSettings()->ChangeCount(), 0);
}

TEST_F(SessionTest, APushedMessageAndTheCloseCommandReachALoggedInClient)
{
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1"});
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();

    TTestClient admin(server->Port());
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    // Waits for something that arrives from outside the test's own calls. Each round sleeps 10 ms
    // and then runs the queue, without which the pushed work would not be carried out; 500 rounds
    // give a limit of about 5 seconds. The condition is evaluated once more at the end, so a
    // timeout reports the real state.
    const auto waitFor = [&](const std::function<bool()> &pred) {
        for (int i = 0; i < 500 && !pred(); ++i) {
            QThread::msleep(10);
            Application()->ProcessMessages();
        }
        return pred();
    };
    ASSERT_TRUE(
        admin.S().SendMessageToSomeClient(LocalData.SessionID, LocalData.ClientID, u("Складът затваря в 18:00"), 1));
    // The message window does not exist until the first message arrives, so the pointer is tested
    // before its blocks are looked at.
    ASSERT_TRUE(waitFor([] { return fMessageForm && fMessageForm->Blocks().size() == 1; }));
    EXPECT_EQ(fMessageForm->Blocks().first().Text, u("Складът затваря в 18:00"));
    // The message was sent with level 1, and a positive level is shown in green.
    EXPECT_EQ(fMessageForm->Blocks().first().Color, clGreen);
    EXPECT_TRUE(fMessageForm->Blocks().first().Heading.startsWith(u("[")));
    EXPECT_TRUE(fMessageForm->Blocks().first().Heading.endsWith(u("] Съобщение от сървъра: ")));
    // The block is added first and the window is shown later from the queue, so its visibility
    // needs a wait of its own.
    EXPECT_TRUE(waitFor([] { return fMessageForm->Visible(); }));

    ASSERT_TRUE(
        admin.S().SendMessageToSomeClient(LocalData.SessionID, LocalData.ClientID, QStringLiteral("$Close"), 0));
    EXPECT_TRUE(waitFor([&] { return !quits.isEmpty(); }));
    // The command asks for one quit with exit code 0. It is a command and not a text, which is why
    // the number of blocks in the window is still 1 afterwards.
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_EQ(fMessageForm->Blocks().size(), 1);
}

TEST_F(SessionTest, TheMessageWindowMailsItsTextWithTheLogsThroughTheServersMailAccount)
{
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1"});
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();
    // The message is handed to the module directly. The test needs a window with text in it, and
    // the way through the server is covered by another test.
    dm->ReciveMessage(u("Складът затваря в 18:00"), 0);
    ASSERT_NE(fMessageForm, nullptr);

    // The client's error log of today, to be attached as a copy beside the program.
    InitLog();
    // Writes an entry so that the log file really exists on disk; the mail can only attach a file
    // that is there.
    CreateException(QStringLiteral("an entry"), QStringLiteral("Test"));
    ASSERT_TRUE(QFile::exists(LogFileName()));

    QList<TServerMessageMail> sent;
    QStringList attachedContents;
    // Replaces the real sender for this test and keeps the old one, which is put back at the end.
    // The attachments are read inside the sender, because they are temporary copies that are
    // deleted once the sending is over.
    auto previous = SetServerMessageMailSender([&](const TServerMessageMail &mail, QString &) {
        sent << mail;
        for (const QString &a : mail.Attachments) {
            QFile f(a);
            // Twenty bytes are enough, since it matters only that the file can be opened at the
            // time of sending. A file that cannot be opened leaves the word "missing" in the list,
            // and the check below looks for it.
            attachedContents << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.read(20))
                                                             : QStringLiteral("missing"));
        }
        return true;
    });
    ui.ExpectMessage(mrOk, u("Изпращането беше успешно!"));
    fMessageForm->acSendEMail->Execute();
    ASSERT_EQ(sent.size(), 1);
    // A reference into the list, so it is valid until sent is cleared for the second mail. The
    // checks of the first mail have to stay before that point.
    const TServerMessageMail &m = sent.first();
    EXPECT_EQ(m.Host, QStringLiteral("mail.demotrade.bg"));
    EXPECT_EQ(m.Port, 587);
    EXPECT_EQ(m.From, QStringLiteral("corvan@demotrade.bg"));
    EXPECT_EQ(m.Password, QStringLiteral("DemoMail#2026"));
    EXPECT_EQ(m.To, QStringLiteral("support@demotrade.bg"));
    EXPECT_EQ(m.Subject, QStringLiteral("Corvan Report"));
    EXPECT_EQ(m.CharSet, QStringLiteral("Windows-1251"));
    EXPECT_TRUE(m.UseTLS);
    EXPECT_TRUE(
        m.Body.startsWith(u("Компания : Демо Трейд ООД \r\nОбект : Централен офис София \r\nПотребител : DEMO \r\n")))
        << m.Body.toStdString();
    // The body has two parts: the header with the company, the object and the user at the start,
    // and the text of the message window at the end.
    EXPECT_TRUE(m.Body.endsWith(u("Складът затваря в 18:00")));
    // The client's log and the server's log, both copied beside the program, and the copies gone afterwards.
    ASSERT_EQ(m.Attachments.size(), 2);
    EXPECT_EQ(m.Attachments[0], root + QStringLiteral("bin/") + QFileInfo(LogFileName()).fileName());
    EXPECT_TRUE(QFileInfo(m.Attachments[1]).fileName().startsWith(QStringLiteral("Srv_")));
    EXPECT_FALSE(attachedContents.contains(QStringLiteral("missing")));
    // The copies are checked after the sending, when they must be gone, although the sender could
    // still open them.
    for (const QString &a : m.Attachments) EXPECT_FALSE(QFile::exists(a)) << a.toStdString();

    // A file of the log's name already beside the program is not the log: no copy is made, so the mail carries
    // only the server's log, and that file is left as it was.
    const QString foreign = root + QStringLiteral("bin/") + QFileInfo(LogFileName()).fileName();
    {
        // The scope closes the file, so its content is on disk before the mail is put together.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the log");
    }
    // Cleared before the second sending, so that the first entry is the new mail and the count of
    // 1 applies to it alone.
    sent.clear();
    attachedContents.clear();
    ui.ExpectMessage(mrOk, u("Изпращането беше успешно!"));
    fMessageForm->acSendEMail->Execute();
    ASSERT_EQ(sent.size(), 1);
    ASSERT_EQ(sent.first().Attachments.size(), 1);
    EXPECT_TRUE(QFileInfo(sent.first().Attachments[0]).fileName().startsWith(QStringLiteral("Srv_")));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("not the log"));
    }
    QFile::remove(foreign);

    // A refused mail says so.
    SetServerMessageMailSender([](const TServerMessageMail &, QString &error) {
        error = QStringLiteral("550 relay denied");
        return false;
    });
    ui.ExpectMessage(mrOk, u("Изпращането не беше успешно!"));
    fMessageForm->acSendEMail->Execute();
    // The kept sender is the one from before the first replacement, so both replacements are
    // undone in one step. This must happen before the test returns, because the first lambda
    // refers to the test's local lists.
    SetServerMessageMailSender(previous);
    CloseLog();
}

TEST_F(SessionTest, ALoginThatTheServerNeverAnswersIsCancelledAtOnce)
{
    // A server with scripted answers takes the place of the real one, since a call that gets no
    // answer at all has to be produced on purpose. It is declared before the data module and
    // therefore outlives it.
    TScriptedServer hung;
    // The calls the dialog makes up to the login. The first five get an answer below, and LogIn is
    // the one that hangs.
    for (const char *name :
         {"GetSessionId", "GetCompaniesList", "GetBGroupsList", "GetUsersList", "GetLanguagesList", "LogIn"})
        hung.Publish(ServerMethod(ServerMethodIndex(name)));
    // One row [id, text] in a list of rows (built step by step: nested braces would copy the inner array).
    const auto rowsOf = [](const QCborValue &id, const QCborValue &text) {
        QCborArray row;
        row.append(id);
        row.append(text);
        QCborArray rows;
        rows.append(row);
        return rows;
    };
    // The answer's parameters: the list of rows as the last one, after the given leading ones.
    const auto params = [](int leading, const QCborArray &rows) {
        // Places before the list are filled with undefined values so that the list lands in its
        // own position: params(2, rows) gives [undefined, undefined, rows], which is the shape
        // used for the users, while the companies and languages need no leading place.
        QCborArray p;
        for (int i = 0; i < leading; ++i) p.append(QCborValue(QCborSimpleType::Undefined));
        p.append(rows);
        return p;
    };
    hung.On(QStringLiteral("GetSessionId"),
            [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
    hung.On(QStringLiteral("GetCompaniesList"), [=](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer(params(0, rowsOf(QStringLiteral("1"), QStringLiteral("Firm"))), 0);
    });
    hung.On(QStringLiteral("GetBGroupsList"), [=](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer(params(1, rowsOf(QStringLiteral("1"), QStringLiteral("Office"))), 0);
    });
    hung.On(QStringLiteral("GetUsersList"), [=](const TScriptedServer::TCall &) {
        // The second value of a user's row is the authentication type. 0 means password only, so
        // the password box of the dialog is usable for this user.
        return TScriptedServer::Answer(params(2, rowsOf(QStringLiteral("DEMO"), 0)), 0);
    });
    hung.On(QStringLiteral("GetLanguagesList"), [=](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer(params(0, rowsOf(QStringLiteral("BUL"), QStringLiteral("БЪЛГАРСКИ"))), 0);
    });
    // The request is accepted and left without an answer. The client has no error to react to, and
    // the only way out is the stop button of the busy window.
    hung.On(QStringLiteral("LogIn"), [](const TScriptedServer::TCall &) { return TScriptedServer::Hang(); });
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(hung.Port()).toUtf8());
    // The file is closed before the module is set up, so that the address and the port are on disk
    // when the client reads them.
    f.close();

    // Built directly and not through connected(), so the wait settings stay at their defaults.
    // connected() changes the busy delay, which would change what this test is about.
    TDM dm;
    ASSERT_TRUE(dm.SetUpRemoteCon());
    ui.ExpectModal(fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo")),
                   QStringLiteral("TfLogin"));
    QElapsedTimer t;
    // The second modal window of the same login call. It opens while LogIn is pending, and the
    // click on its stop button gives the call up.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            // The busy window of the hanging LogIn: before the login stopping is offered at once.
            t.start();
            auto *stop = dynamic_cast<TButton *>(form->FindComponent(QStringLiteral("btnStop")));
            ASSERT_NE(stop, nullptr);
            stop->Click();
        },
        QStringLiteral("TfWaitWindow"));
    ui.ExpectMessage(mrOk, u("Не е установена връзка към сървъра"));
    EXPECT_FALSE(dm.ManualServerLogin());
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(SessionTest, AnUnreadableClientIniLeavesTheDialogUsableAndIsNotOverwritten)
{
    writeIni(QStringLiteral("[User]\nUser=MARIA\nObject=2\nCompany=1\nLanguage=BUL\n"));
    auto dm = connected();
    // Connected; now the ini file cannot be read (a folder stands in its place while the file is away).
    const QString away = root + QStringLiteral("ini.away");
    // With the file moved away and a folder under its name, neither reading nor writing the ini
    // file can succeed. The original is kept aside, so that its content can be checked afterwards.
    ASSERT_TRUE(QFile::rename(iniPath(), away));
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            // Nothing remembered could be read: no company chosen, the lists still filled from the server.
            EXPECT_EQ(dlg->cbCompany->Items()->Count(), 2);
            fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo"))(f);
        },
        QStringLiteral("TfLogin"));
    // The login succeeds in spite of the ini file. The failures go to the log, which must not be
    // empty, and not to the user.
    EXPECT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(LocalData.UserId, QStringLiteral("DEMO"));
    EXPECT_FALSE(logged.isEmpty());
    // The remembered choices were not overwritten.
    ASSERT_TRUE(QDir(iniPath()).removeRecursively());
    // The folder has to be removed first, since its name is the one the file is given back. The
    // remembered user is then still the one from before the login, not the one who has just logged
    // in.
    ASSERT_TRUE(QFile::rename(away, iniPath()));
    EXPECT_EQ(iniSection(QStringLiteral("User")).Values(QStringLiteral("User")), QStringLiteral("MARIA"));
}

TEST_F(SessionTest, ARememberedLanguageNotInTheTableLeavesTheListEmptyAndTheLoginSendsBul)
{
    // Two entries are unusable: a language code the server does not list and a width that is no
    // number. The others are valid, so the test shows that one bad entry does not spoil the rest.
    writeIni(QStringLiteral("[User]\nUser=DEMO\nObject=1\nCompany=1\nLanguage=XYZ\nLogInWidth=abc\n"));
    auto dm = connected();
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            EXPECT_EQ(dlg->cbLanguage->ItemIndex(), -1);
            EXPECT_EQ(dlg->Width(), 372);   // a width that is no number changes nothing
            EXPECT_EQ(TfLogin::Selected(dlg->cbUser)->id, QStringLiteral("DEMO"));
            // No combo is touched and only the password is typed, so the login goes out with an
            // empty language choice. The record shows that BUL was used in its place.
            dlg->ebPassword->SetText(QStringLiteral("demo"));
            dlg->btnOk->Click();
        },
        QStringLiteral("TfLogin"));
    EXPECT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(LocalData.LanguageID, QStringLiteral("BUL"));
    // A language the server does not know is refused from the command line.
    auto other = connected();
    // The command line has no such fallback: the same unknown code is sent as it is, and the login
    // fails.
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1", "-l", "XYZ"});
    EXPECT_FALSE(other->AutoServerLogin());
}

TEST_F(SessionTest, TheStartOfTheDataModuleWithoutArgumentsLogsInThroughTheDialog)
{
    writeIni();
    {
        // connected() is not used here, because connecting is part of what DataModuleCreate itself
        // has to do. For the same reason the quit handler is set by hand.
        auto dm = std::make_unique<TDM>();
        dm->Production()->Shell.OnQuitRequest = [this](int code) { quits << code; };
        ui.ExpectModal(
            fill(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("IVAN"), QStringLiteral("ivan2024")),
            QStringLiteral("TfLogin"));
        // An empty command line is what leads to the dialog. It is set explicitly, since the
        // switches of an earlier test would otherwise log in without it.
        SetLoginCommandLine(QStringList());
        dm->DataModuleCreate(dm.get());
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_TRUE(dm->ConBroker().Connected());
        EXPECT_EQ(LocalData.UserId, QStringLiteral("IVAN"));
        EXPECT_EQ(LocalData.BGName, u("Магазин Варна"));
    }
}

TEST_F(SessionTest, AnUpdateIsOfferedOnlyWhenTheServerExpectsAnotherVersion)
{
    // Sets what the server tells clients about updates, through an administrator's session that
    // ends with the call. The ASSERTs leave this lambda only, so a failed statement is reported
    // and the test goes on.
    const auto setOptions = [&](const QString &version, const QString &ask) {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(
            admin.S().ExecuteSQLScript(
                QStringLiteral("UPDATE S_ServerOptions SET Value = '%1' WHERE Name = 'ClientVersion'").arg(version)),
            0);
        // The three rows are deleted and inserted again and not updated, because an update would
        // change nothing where a row does not exist yet. It also gives each case a known state
        // after the one before it.
        ASSERT_EQ(
            admin.S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_ServerOptions WHERE Name IN ('UpdateAsk', "
                                                      "'UpdateSource', 'UpdateManifestSha256');"
                                                      "INSERT INTO S_ServerOptions (Name, Value) VALUES "
                                                      "('UpdateAsk', '%1'), ('UpdateSource', 'ftp://127.0.0.1:1'), "
                                                      "('UpdateManifestSha256', '%2')")
                                           .arg(ask, QString(64, u'a'))),
            0);
    };
    writeIni();
    // The four ways through the offer: the same version gives neither question nor window; another
    // version with ask 1 gives the question, and "no" ends it there while "yes" opens the window;
    // another version with ask 0 opens the window without a question.
    struct Case {
        QString version, ask;
        TModalResult answer;   // to the question; mrNone: no question
        bool window;
    } cases[] = {{ClientVersionText(), QStringLiteral("1"), mrNone, false},
                 {QStringLiteral("9.9.9.9"), QStringLiteral("1"), mrNo, false},
                 {QStringLiteral("9.9.9.9"), QStringLiteral("1"), mrYes, true},
                 {QStringLiteral("9.9.9.9"), QStringLiteral("0"), mrNone, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE((c.version + u' ' + c.ask + u' ' + QString::number(int(c.answer))).toStdString());
        setOptions(c.version, c.ask);
        // Connected after the options have been stored, so the client gets the values of this
        // case.
        auto dm = connected();
        ui.ExpectModal(fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo")),
                       QStringLiteral("TfLogin"));
        if (c.answer != mrNone) ui.ExpectMessage(c.answer, u("Има нова версия на клиента"));
        QStringList source;
        if (c.window) {
            // The user closes the window before the update begins and confirms the stop.
            ui.ExpectModal(
                [&source](TCustomForm *f) {
                    auto *w = dynamic_cast<TfChangesLog *>(f);
                    ASSERT_NE(w, nullptr);
                    // The window's fields are copied out while it is open and compared after the
                    // login. The last one tells whether it was opened for an update or just to
                    // show the changes.
                    source = {w->FTPAddress, w->ManifestDigest, w->Update ? "update" : "show"};
                    w->SetModalResult(mrOk);
                },
                QStringLiteral("TfChangesLog"));
            ui.ExpectMessage(mrYes, u("прекъснете обновяването"));
        }
        EXPECT_TRUE(dm->ManualServerLogin());
        if (c.window)
            EXPECT_EQ(source, (QStringList{QStringLiteral("ftp://127.0.0.1:1"), QString(64, u'a'), "update"}));
        // The login goes on either way.
        EXPECT_EQ(LocalData.UserId, QStringLiteral("DEMO"));
    }
}

TEST_F(SessionTest, TheDialogsListsFollowTheCompanyAndTheUsersAuthenticationType)
{
    writeIni();
    auto dm = connected();
    // The dialog is created but not shown modally, so no script is needed. The test changes the
    // combos and calls their handlers itself, step by step.
    TfLogin dlg(dm.get());
    TfLogin::SelectCombo(dlg.cbCompany, QStringLiteral("2"));
    dlg.cbCompany->OnChange(dlg.cbCompany);
    // Company 2's groups, its workshop's transit group among them.
    EXPECT_EQ(dlg.cbObject->Items()->ToStringList(),
              (QStringList{u("Автосалон София"), u("Сервиз Младост"), u("Транзит сервиз")}));
    // No business group is chosen yet, so there are no users to offer.
    EXPECT_EQ(dlg.cbObject->ItemIndex(), -1);
    // The list of users depends on both the company and the object. After a change of company the
    // object is open again, so the list stays empty until one is chosen.
    EXPECT_EQ(dlg.cbUser->Items()->Count(), 0);
    TfLogin::SelectCombo(dlg.cbObject, QStringLiteral("1"));
    dlg.cbObject->OnChange(dlg.cbObject);
    EXPECT_EQ(dlg.cbUser->Items()->ToStringList(), (QStringList{"DEMO", "SYSADMIN"}));
    TfLogin::SelectCombo(dlg.cbObject, QStringLiteral("2"));
    dlg.cbObject->OnChange(dlg.cbObject);
    EXPECT_EQ(dlg.cbUser->Items()->ToStringList(), (QStringList{"DEMO", "NIKOLAY", "SYSADMIN"}));

    // The authentication type of the chosen user: 0 password, 1 fingerprint, 2 either; none or no number: 2.
    struct Case {
        const char *code;
        bool fingerprint, password;
    } cases[] = {{"0", false, true}, {"1", true, false}, {"2", true, true}, {"x", true, true}};
    // The entries of the list carry TIdStore objects allocated with new. They are deleted here,
    // before the loop clears the list and the pointers to them are gone. The loop does the same
    // for its own single entry.
    for (int i = 0; i < dlg.cbUser->Items()->Count(); ++i) delete dlg.cbUser->Items()->Objects(i);
    for (const Case &c : cases) {
        dlg.cbUser->Items()->Clear();
        // The second argument is the text of the authentication type. "x" is no number and has the
        // same effect as 2: both the fingerprint button and the password box are enabled.
        dlg.cbUser->Items()->AddObject(QStringLiteral("U"), new TIdStore(QStringLiteral("U"), u(c.code)));
        dlg.cbUser->SetItemIndex(0);
        // A text is put in first, so that the empty box after the handler shows that a change of
        // user really clears it.
        dlg.ebPassword->SetText(QStringLiteral("typed"));
        dlg.cbUser->OnChange(dlg.cbUser);
        EXPECT_EQ(dlg.btnFingerPrint->Enabled(), c.fingerprint) << c.code;
        EXPECT_EQ(dlg.ebPassword->Enabled(), c.password) << c.code;
        EXPECT_EQ(dlg.ebPassword->Text(), QString()) << c.code;
        delete dlg.cbUser->Items()->Objects(0);
    }
    dlg.cbUser->Items()->Clear();
    dlg.cbUser->SetItemIndex(-1);
    // Called with an empty list and no selection: a user without a known type gets the fingerprint
    // button enabled, as with type 2.
    dlg.ChangeAuthenticationType();
    EXPECT_TRUE(dlg.btnFingerPrint->Enabled());

    // F2 presses the fingerprint button: without a reader the reader says so, in the dialog's language.
    ui.ExpectMessage(mrOk, u("Няма инсталирано устройство за четене на пръстови отпечатъци."));
    // The key is passed by reference. A value of 0 afterwards means that the dialog has dealt with
    // it, so F2 is not processed any further.
    Word key = VK_F2;
    dlg.OnKeyDown(&dlg, key, TShiftState());
    EXPECT_EQ(key, 0);
    // The connection button opens the settings dialog limited to its connection page; "Изход" changes nothing.
    bool limited = false;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            // A page that is not there and a page whose tab is hidden both count as limited. The
            // test for the missing component comes first, because the cast pointer is used right
            // after it.
            limited = !form->FindComponent(QStringLiteral("tsDevices")) ||
                !static_cast<TTabSheet *>(form->FindComponent(QStringLiteral("tsDevices")))->TabVisible();
            form->SetModalResult(mrCancel);
        },
        QStringLiteral("TfSettings"));
    dlg.btnConnection->Click();
    EXPECT_TRUE(limited);
}

TEST_F(SessionTest, TheClientIniChoosesTheServersDatabaseAndItsPasswordIsNeitherLoggedNorShown)
{
    // The custom connection names the second database; the password is kept Base64-encoded in the ini file.
    writeIni(QStringLiteral("[DBServer]\nCustomConnection=1\nServerName=db.local\nDBName=second\n"
                            "Authentication=SQL Server Authentication\nLogin=corvan\nPassword=%1\n")
                 .arg(StrEncode(QStringLiteral("Db-Secret-77"), 912)));
    auto dm = connected();
    ui.ExpectModal(fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo")),
                   QStringLiteral("TfLogin"));
    ASSERT_TRUE(dm->ManualServerLogin());
    // The connection string recorded after the login shows which database the session uses. The
    // checks that follow look for the clear text of its password in the three places it could leak
    // to: this string, the client's log and the server's log.
    EXPECT_TRUE(LocalData.ConString.contains(QStringLiteral("Initial Catalog=second;")))
        << LocalData.ConString.toStdString();
    EXPECT_FALSE(LocalData.ConString.contains(QStringLiteral("Db-Secret-77")));
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(QStringLiteral("Db-Secret-77"))) << line.toStdString();
    EXPECT_FALSE(server->LogText().contains(QStringLiteral("Db-Secret-77")));
    // The ini file written after the login keeps the encoded password and is readable by its owner only.
    EXPECT_EQ(iniSection(QStringLiteral("DBServer")).Values(QStringLiteral("Password")),
              StrEncode(QStringLiteral("Db-Secret-77"), 912));
    // The mask keeps the group's and the others' read and write bits and leaves the owner's out.
    // The result must be empty: nobody but the owner may read or write the file.
    EXPECT_EQ(QFile::permissions(iniPath()) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // A database the server does not know: the login goes on in the standard one, without a message.
    auto other = std::make_unique<TDM>();
    // The ini file is replaced before SetUpRemoteCon of this second module, so the name of the
    // unknown database is the one it works with.
    writeIni(QStringLiteral("[DBServer]\nCustomConnection=1\nDBName=nowhere\n"));
    ASSERT_TRUE(other->SetUpRemoteCon());
    ui.ExpectModal(fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo")),
                   QStringLiteral("TfLogin"));
    EXPECT_TRUE(other->ManualServerLogin());
}

TEST_F(SessionTest, TheActivityTimerReportsToTheServerOrPollsTheShopOrders)
{
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1"});
    ASSERT_TRUE(dm->AutoServerLogin());
    logged.clear();
    // The array holds the interval in seconds and a flag: 0 reports activity, 1 polls the shop
    // orders. With 2 seconds, advancing the manual clock by 2000 ms gives one tick, and the 4000
    // ms below give two.
    dm->StartTimer(VarArrayOf({Variant(2), Variant(0)}));
    clock.Advance(2000);
    dm->StartTimer(VarArrayOf({Variant(2), Variant(1)}));
    clock.Advance(4000);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    // A failing tick is logged and the timer keeps running.
    dm->dsConnection().Close();
    // The connection was closed first and the server is stopped now, so the next tick has nothing
    // to reach and must fail. The timer has to stay enabled, so that reporting can resume when the
    // server is back.
    server->Stop();
    clock.Advance(2000);
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_TRUE(dm->tmrRegisterActivity()->Enabled());
    // The server belongs to the fixture and is started again, so that the test leaves it running
    // as it found it.
    server->Start();
}

TEST_F(SessionTest, AServerThatVanishesBeforeTheLoginEndsItWithTheNoConnectionText)
{
    writeIni();
    auto dm = connected();
    ui.ExpectModal(
        [&](TCustomForm *f) {
            // mrNone leaves the dialog open after filling. The server must still be running up to
            // here, because the lists come from it; it is stopped just before OK, so that the
            // login is what fails.
            fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo"),
                 QStringLiteral("BUL"), mrNone)(f);
            server->Stop();
            dynamic_cast<TfLogin *>(f)->btnOk->Click();
        },
        QStringLiteral("TfLogin"));
    ui.ExpectMessage(mrOk, u("Не е установена връзка към сървъра"));
    // A lost connection ends the login after one message. The dialog is not offered again, as it
    // is after a wrong password.
    EXPECT_FALSE(dm->ManualServerLogin());
    // Nothing remembered, the record not filled.
    EXPECT_EQ(iniSection(QStringLiteral("User")).Count(), 0);
    EXPECT_EQ(LocalData.UserId, QString());
    server->Start();

    // In English the text comes from the pre-login texts.
    writeIni();
    auto english = connected();
    // These texts are looked up as key, underscore, language code: err_NoConnToServer with ENG
    // gives err_NoConnToServer_ENG. They serve while no login has loaded the text tables.
    english->plbslLogCont = QStringList{QStringLiteral("err_NoConnToServer_ENG=There is no connection to the server")};
    ui.ExpectModal(
        [&](TCustomForm *f) {
            fill(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("DEMO"), QStringLiteral("demo"),
                 QStringLiteral("ENG"), mrNone)(f);
            server->Stop();
            dynamic_cast<TfLogin *>(f)->btnOk->Click();
        },
        QStringLiteral("TfLogin"));
    ui.ExpectMessage(mrOk, QStringLiteral("There is no connection to the server"));
    EXPECT_FALSE(english->ManualServerLogin());
    server->Start();
}

TEST_F(SessionTest, AnEmptyMenuTreeLeavesAnOpenTreeWithoutModulesAndTheTextsStillLoad)
{
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        // The tree is emptied in the database before the client connects. The administrator's
        // session ends with the inner scope.
        ASSERT_EQ(admin.S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_TreeView")), 0);
    }
    writeIni();
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1"});
    ASSERT_TRUE(dm->AutoServerLogin());
    dm->LoadLogInData();
    ASSERT_NE(dm->cdsTreeView(), nullptr);
    EXPECT_TRUE(dm->cdsTreeView()->Active());
    // Only the user's own favourites are left, and the rows of no tree that carry the rights of the screens without
    // a node (every screen now): no module node.
    TIncClientDataSet *tree = dm->cdsTreeView();
    // Nodes of modules have a TreeId above 0, so every row left must have 0 or less. On failure
    // the row's Id is printed.
    for (tree->First(); !tree->Eof(); tree->Next())
        EXPECT_LE(tree->FieldByName(QStringLiteral("TreeId"))->AsInteger(), 0)
            << tree->FieldByName(QStringLiteral("Id"))->AsInteger();
    EXPECT_EQ(dm->GetMessageText(QStringLiteral("err_Login_Invalid")), u("Невалидно потребителско име или парола"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(SessionTest, TheSessionRecordTakesTheWorkstationsDevicesAndLookFromTheClientIni)
{
    // Printer slots are told apart by a suffix: the first has none, the second ends in 2, the
    // third in 3. The third has a type but no name on purpose, and in [Style] the font size is
    // left out to see its default.
    writeIni(
        QStringLiteral("[Devices]\nFPName=Касов апарат\nFPType=TFPDatecs\nFiscalPrinterDublicate=1\nFPName2=Втори\n"
                       "FPType2=TFPEltrade\nFPMeth2='1';'2'\nFiscalPrinterDublicate2=0\nFPType3=TFPZeka\n"
                       "LabelPrinterName=Zebra\nPMixName=Миксер\nPMixType=TPaintMix\n"
                       "[Style]\nFontName=DejaVu Sans\nTablet=1\n[eDocuments]\neDocClassProvider=TeDocDemo\n"));
    auto dm = connected();
    SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "1", "-b", "1"});
    ASSERT_TRUE(dm->AutoServerLogin());
    // The suffixes map to array positions: no suffix is [0], 2 is [1], 3 is [2].
    const TFiscalPrinerData *p = LocalData.FiscalPrinters;
    EXPECT_EQ(p[0].FPName, u("Касов апарат"));
    EXPECT_EQ(p[0].FPType, QStringLiteral("TFPDatecs"));
    EXPECT_TRUE(p[0].FPDublicate);
    EXPECT_EQ(p[1].FPName, u("Втори"));
    EXPECT_EQ(p[1].FPType, QStringLiteral("TFPEltrade"));
    // The list of methods is kept as written, with its quotes and the semicolon, so whoever uses
    // it has to take it apart.
    EXPECT_EQ(p[1].FPMethods, QStringLiteral("'1';'2'"));
    EXPECT_FALSE(p[1].FPDublicate);
    // A slot without a name is not read, whatever its type.
    EXPECT_EQ(p[2].FPType, QString());
    EXPECT_EQ(LocalData.LabelPrinterName, QStringLiteral("Zebra"));
    EXPECT_EQ(LocalData.PaintMIXName, u("Миксер"));
    EXPECT_EQ(LocalData.PaintMIXType, QStringLiteral("TPaintMix"));
    EXPECT_EQ(LocalData.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(LocalData.FontSize, 0);   // missing: 0
    EXPECT_EQ(LocalData.DPI, 0);
    EXPECT_TRUE(LocalData.Tablet);
    EXPECT_EQ(LocalData.eDocClassProvider, QStringLiteral("TeDocDemo"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// ---- pieces without a server -------------------------------------------------------------------------------

TEST(SessionPieces, PasswordDigestIsLowercaseHexMd5)
{
    EXPECT_EQ(TDM::GetMD5String(QStringLiteral("admin")), QStringLiteral("21232f297a57a5a743894a0e4a801fc3"));
    // An empty password has a digest too: the result is 32 digits and not an empty string, so the
    // digest cannot be used to tell that nothing was typed.
    EXPECT_EQ(TDM::GetMD5String(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(TDM::GetMD5String(QStringLiteral("demo")), QStringLiteral("fe01ce2a7fbac8fafaed7c982a04e229"));
}

// The function maps the name of a language, as the dialog shows it, to the suffix of its text
// keys, and keeps the previous suffix when the name is not known.
TEST(SessionPieces, LanguageSuffixes)
{
    // previous is the suffix in force before the call. "KLINGON" is unknown and gives back "_DEU";
    // Bulgarian is known and replaces "_ENG" with the empty suffix. Macedonian counts only when
    // captions is true. The comparison is case-sensitive, so "english" is unknown and the empty
    // previous value comes back.
    struct Case {
        const char *text, *previous;
        bool captions;
        const char *suffix;
    } cases[] = {
        {"БЪЛГАРСКИ", "_ENG", false, ""},      {"ENGLISH", "", false, "_ENG"},     {"DEUTSCH", "", false, "_DEU"},
        {"FRANCAIS", "", false, "_FRA"},       {"ROMANA", "", false, "_RON"},      {"GREECE", "", false, "_GRE"},
        {"SRPSKI", "", false, "_SUR"},         {"TURKIYE", "", false, "_TUR"},     {"МАКЕДОНСКИ", "_ENG", true, "_MKD"},
        {"МАКЕДОНСКИ", "_ENG", false, "_ENG"}, {"KLINGON", "_DEU", false, "_DEU"}, {"english", "", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LanguageSuffixOf(u(c.text), u(c.previous), c.captions), u(c.suffix)) << c.text;

    TStringList ini;
    EXPECT_EQ(LanguageSuffixFromIni(ini), QString());
    ini.Add(QStringLiteral("User=DEMO"));
    ini.Add(QStringLiteral("Language=BUL"));
    EXPECT_EQ(LanguageSuffixFromIni(ini), QString());
    ini.SetValues(QStringLiteral("Language"), QStringLiteral("ENG"));
    EXPECT_EQ(LanguageSuffixFromIni(ini), QStringLiteral("_ENG"));
    // Inserted before the real entry, this line wins over Language=ENG. The name only has to
    // contain "Language" and the value only has to contain the code: xTURx gives _TUR.
    ini.Insert(0, QStringLiteral("OldLanguage=xTURx"));
    EXPECT_EQ(LanguageSuffixFromIni(ini), QStringLiteral("_TUR"));
}

TEST(SessionPieces, CommandLineSwitchesAreReadInPairs)
{
    // Seventeen arguments make eight pairs and one left over. "-A" and "-P" show that case does
    // not matter, and the unknown "-x" is skipped together with its value, so the pairs after it
    // stay aligned.
    const TAutoLoginArgs a = ParseAutoLoginArgs({"-A", "xmlTransfer", "-u", "DEMO", "-x", "ignored", "-P", "pw", "-c",
                                                 "1", "-l", "ENG", "-b", "2", "-f", "123", "-u"},
                                                QStringLiteral("/opt/corvan/"));
    EXPECT_EQ(a.Action, QStringLiteral("xmlTransfer"));
    EXPECT_EQ(a.UserName, QStringLiteral("DEMO"));   // the last "-u" has no value: ignored
    EXPECT_EQ(a.Password, QStringLiteral("pw"));
    EXPECT_EQ(a.CompanyID, QStringLiteral("1"));
    EXPECT_EQ(a.LanguageId, QStringLiteral("ENG"));
    EXPECT_EQ(a.BGId, QStringLiteral("2"));
    EXPECT_EQ(a.InfoFileName, QStringLiteral("/opt/corvan/123/Info_123.xml"));
    // A value that looks like a switch is still a value: pairs are taken by position.
    EXPECT_EQ(ParseAutoLoginArgs({"-u", "-p", "x"}, QString()).UserName, QStringLiteral("-p"));
}

TEST(SessionPieces, MessageLineBreakMarkers)
{
    // The marker #13#10 becomes one line break, and up to two characters on each side of it go
    // too, as they are normally the quote and the plus or space around it. They are dropped
    // whatever they are: in "#13#10xyz" nothing stands before the marker, and x and y after it are
    // lost, leaving a break and z.
    struct Case {
        const char *stored, *shown;
    } cases[] = {
        {"plain", "plain"},
        {"First line' #13#10 'second line", "First line\r\nsecond line"},
        {"a'+#13#10+'b'+#13#10+'c", "a\r\nb\r\nc"},
        {"ends'+#13#10+", "ends\r\n"},
        {"ends'+#13#10", "ends\r\n"},
        {"#13#10xyz", "\r\nz"},
    };
    for (const Case &c : cases) EXPECT_EQ(ExpandMessageLineBreaks(u(c.stored)), u(c.shown)) << c.stored;
}

TEST(SessionPieces, OwnerKeyOfTheMenuTree)
{
    // Each character of the user's name becomes its decimal code, A 65 and B 66, followed by the
    // company and the group, joined by underscores.
    EXPECT_EQ(OwnerKeyOf(QStringLiteral("AB"), QStringLiteral("1"), QStringLiteral("2")), QStringLiteral("65_66_1_2"));
    // A Cyrillic letter takes its single-byte Windows-1251 code, 223, and not its Unicode value
    // 1071. An empty group still gets its underscore, so the key ends with one.
    EXPECT_EQ(OwnerKeyOf(u("Я"), QStringLiteral("1"), QString()), QStringLiteral("223_1_"));
}

TEST(SessionPieces, BeforeTheFirstLoginEveryKeyGivesItsDefault)
{
    // A module that was neither connected nor logged in. The calls below must work without a
    // server, since forms may ask for texts this early.
    TDM dm;
    EXPECT_EQ(dm.GetMessageText(QStringLiteral("err_Login_Invalid"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(dm.GetMessageText(QStringLiteral("err_Login_Invalid")), QString());
    EXPECT_EQ(dm.GetCaptionText(QStringLiteral("TfLogin"), QStringLiteral("btnOk")), QString());
    EXPECT_EQ(dm.xmlSettings(), nullptr);
    EXPECT_EQ(dm.GetUserDataForUpdate(), QString());
    EXPECT_EQ(dm.UserLogOff(), 0);
}

class SessionTimerTest : public ::testing::Test {
protected:
    // The clock replaces the timer host before a test creates its module, and the previous host is
    // kept so that TearDown can put it back.
    void SetUp() override { previous = SetTimerHost(&clock); }
    void TearDown() override
    {
        // The host is put back while the clock still exists. LocalData is global and was filled by
        // the tests, so it is reset for those that follow.
        SetTimerHost(previous);
        LocalData = TLocalData();
    }
    TManualTimerHost clock;
    TTimerHost *previous = nullptr;
};

TEST_F(SessionTimerTest, TheLoginAnswerStartsOrStopsTheActivityTimer)
{
    // params is the value handed over by the login answer, wakeUp the expected interval in
    // seconds. Anything but an array of two integers counts as 0 and 0, even texts that look like
    // numbers.
    struct Case {
        const char *name;
        Variant params;
        int wakeUp;
        bool eShop, running;
    } cases[] = {
        {"stopped", VarArrayOf({Variant(0), Variant(0)}), 0, false, false},
        {"e-shop every five minutes", VarArrayOf({Variant(300), Variant(1)}), 300, true, true},
        {"activity every minute", VarArrayOf({Variant(60), Variant(0)}), 60, false, true},
        {"not an array", Variant(60), 0, false, false},
        {"texts are no integers", VarArrayOf({Variant(QStringLiteral("60")), Variant(QStringLiteral("1"))}), 0, false,
         false},
    };
    // One module serves all cases, so their order counts: the two malformed values come after a
    // case that left the timer running, and so prove that they stop it and do not merely fail to
    // start it.
    TDM dm;
    for (const Case &c : cases) {
        dm.StartTimer(c.params);
        EXPECT_EQ(LocalData.WakeUpTime, c.wakeUp) << c.name;
        EXPECT_EQ(LocalData.CheckEShopOrders, c.eShop) << c.name;
        EXPECT_EQ(dm.tmrRegisterActivity()->Enabled(), c.running) << c.name;
        // A stopped timer's interval has no meaning, so it is compared only while the timer runs:
        // 300 seconds are 300000 ms.
        if (c.running) {
            EXPECT_EQ(dm.tmrRegisterActivity()->Interval(), c.wakeUp * 1000) << c.name;
        }
    }
}

TEST(SessionPieces, TheCallbackQueuesMessagesAndRunsOnlyTheCloseCommand)
{
    QList<QPair<QString, int>> queued;
    int closes = 0;
    EnsureCoreApplication();
    // The callback gets two functions, one that queues a text with its level and one that closes
    // the program. The test counts the calls of both without a window or a server.
    TMyCallback cb([&](const QString &m, int l) { queued.append({m, l}); }, [&] { ++closes; });
    // Builds the object the server sends. The names of the two members are parameters because the
    // callback goes by position: first the text, then the level, whatever they are called.
    auto msg = [](const QString &a, const QString &b, const QCborValue &text, const QCborValue &level) {
        QCborMap m;
        m.insert(a, text);
        m.insert(b, level);
        return QCborValue(m);
    };
    EXPECT_EQ(cb.Execute(msg(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("hello"), QStringLiteral("1"))),
              QCborValue(true));
    EXPECT_EQ(
        cb.Execute(msg(QStringLiteral("Message"), QStringLiteral("Arg"), QStringLiteral("bad"), QStringLiteral("-5"))),
        QCborValue(true));
    // An unknown command is accepted with true but has no effect: it is missing from the queued
    // list below and does not close anything.
    EXPECT_EQ(cb.Execute(msg(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("$Other"), QStringLiteral("0"))),
              QCborValue(true));
    EXPECT_EQ(cb.Execute(msg(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("text"), QStringLiteral("high"))),
              QCborValue(false));
    EXPECT_EQ(cb.Execute(QCborValue(QStringLiteral("no object"))), QCborValue(false));
    // Only the two valid messages are queued, with their levels turned from text into numbers.
    // "high" is no number and the plain string is no object, so both were answered with false and
    // left nothing behind.
    EXPECT_EQ(queued, (QList<QPair<QString, int>>{{"hello", 1}, {"bad", -5}}));
    EXPECT_EQ(cb.Execute(msg(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("$Close"), QStringLiteral("0"))),
              QCborValue(true));
    EXPECT_EQ(closes, 0);   // queued to the UI thread
    // The close command was posted and not run inside Execute. Both the application's queue and
    // Qt's own events are worked off, so that it is run whichever of them carries it.
    Application()->ProcessMessages();
    QCoreApplication::processEvents();
    Application()->ProcessMessages();
    EXPECT_EQ(closes, 1);
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted service is installed before a test creates the window, so that nothing is
        // shown on a real screen.
        previousUI = SetUIService(&ui);
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        LocalData = TLocalData();
    }
    void TearDown() override
    {
        // The window is deleted while the scripted service is still installed, and deleting a null
        // pointer is harmless if no message came. The log hook refers to this fixture and is
        // removed before the fixture goes.
        delete fMessageForm;
        SetWriteToLogHook(nullptr);
        SetUIService(previousUI);
        LocalData = TLocalData();
    }
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
    QStringList logged;
};

TEST_F(MessageWindowTest, LevelsColoursSilenceAndTheErrorLog)
{
    TDM dm;
    // The sign of the level decides the colour: 0 is black, above 0 green, below 0 red. The size
    // of the number makes no difference to it.
    dm.ReciveMessage(QStringLiteral("notice"), 0);
    dm.ReciveMessage(QStringLiteral("done"), 3);
    dm.ReciveMessage(QStringLiteral("failed"), -5);
    ASSERT_NE(fMessageForm, nullptr);
    const auto &b = fMessageForm->Blocks();
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0].Color, clBlack);
    EXPECT_EQ(b[1].Color, clGreen);
    EXPECT_EQ(b[2].Color, clRed);
    // Blocks are separated by an empty line, each with its own heading.
    const QStringList lines = fMessageForm->mInfo->Text().split(QStringLiteral("\r\n"));
    // Three blocks of a heading and a text make six lines, and two empty lines separate them: 8.
    // So the texts stand at 1, 4 and 7 and the empty lines at 2 and 5.
    EXPECT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1], QStringLiteral("notice"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[4], QStringLiteral("done"));
    // Only the error goes to the log.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], u("Съобщение за грешка от сървъра \r\nfailed"));

    // The window shows when the queue runs; closing clears it and keeps the object.
    Application()->ProcessMessages();
    EXPECT_TRUE(fMessageForm->Visible());
    fMessageForm->btnClose->Click();
    EXPECT_FALSE(fMessageForm->Visible());
    EXPECT_EQ(fMessageForm->mInfo->Text(), QString());

    // The option holds back the message of level 1, but the one of level 0 still appears. Despite
    // the option's name, a message does not have to be an error to be shown.
    LocalData.ShowOnlyServerErrors = true;
    dm.ReciveMessage(QStringLiteral("hidden"), 1);
    EXPECT_TRUE(fMessageForm->Blocks().isEmpty());
    dm.ReciveMessage(QStringLiteral("shown"), 0);
    EXPECT_EQ(fMessageForm->Blocks().size(), 1);

    logged.clear();
    // Silence is stronger: even an error is neither shown nor logged, so the number of blocks
    // stays at 1 from the message before.
    dm.pblSilentServer = true;
    dm.ReciveMessage(QStringLiteral("silent"), -1);
    EXPECT_EQ(fMessageForm->Blocks().size(), 1);
    EXPECT_TRUE(logged.isEmpty());
}

// ---- captions in the user's language -----------------------------------------------------------------------

class TfBaseScreen : public TForm {
public:
    // The components get names because a caption row finds its target by component name. The two
    // radio items are there so that the row for Items[1] has an item to change.
    explicit TfBaseScreen(TComponent *o) : TForm(o)
    {
        lblName = new TLabel(this);
        lblName->SetName(QStringLiteral("lblName"));
        lblName->SetParent(this);
        cbKind = new TComboBox(this);
        cbKind->SetName(QStringLiteral("cbKind"));
        cbKind->SetParent(this);
        rgMode = new TRadioGroup(this);
        rgMode->SetName(QStringLiteral("rgMode"));
        rgMode->SetParent(this);
        rgMode->Items()->Add(QStringLiteral("a"));
        rgMode->Items()->Add(QStringLiteral("b"));
    }
    TLabel *lblName;
    TComboBox *cbKind;
    TRadioGroup *rgMode;
};
// Adds no components. It only puts a second class name into the chain, so that rows for the
// ancestor and rows for the screen itself can both apply to one label.
class TfOwnScreen : public TfBaseScreen {
public:
    using TfBaseScreen::TfBaseScreen;
};

TEST(MultiLangCaptions, AncestorsFirstThenTheScreensOwnRows)
{
    TClientDataSet captions;
    // The columns are created in the same order as the values of the rows below, because the loop
    // fills the fields by position.
    captions.FieldDefs().append(TPacketField{QStringLiteral("ClassName"), TFieldType::ftWideString, 40});
    captions.FieldDefs().append(TPacketField{QStringLiteral("ComponentClassName"), TFieldType::ftWideString, 40});
    captions.FieldDefs().append(TPacketField{QStringLiteral("ComponentName"), TFieldType::ftWideString, 60});
    captions.FieldDefs().append(TPacketField{QStringLiteral("Caption"), TFieldType::ftWideString, 200});
    captions.CreateDataSet();
    // The row of the screen's own class stands before that of its ancestor on purpose. Applied in
    // table order, the label would end up as "Base name"; taking the ancestors first gives "Own
    // name". The row for lblMissing has no component and must simply be passed over.
    const char *rows[][4] = {
        {"TfOwnScreen", "TLabel", "lblName", "Own name"},
        {"TfBaseScreen", "TLabel", "lblName", "Base name"},
        {"TfBaseScreen", "TComboBox", "cbKind", "Goods,Services"},
        {"TfBaseScreen", "TRadioGroup", "rgMode.Items[1]", "Second"},
        {"TfBaseScreen", "TRadioGroup", "rgMode", "Mode"},
        {"TfBaseScreen", "TLabel", "lblMissing", "Nobody"},
        {"TfOwnScreen", "TForm", "TfOwnScreen", "Own screen"},
    };
    for (auto &r : rows) {
        captions.Append();
        for (int i = 0; i < 4; ++i) captions.Fields().at(i)->SetAsString(QString::fromUtf8(r[i]));
        captions.Post();
    }
    TfOwnScreen screen(nullptr);
    ApplyMultiLangCaptions(&screen, &captions);
    EXPECT_EQ(screen.lblName->Caption(), QStringLiteral("Own name"));
    // The caption of a combo is a comma-separated list that becomes its items, and the first one
    // is selected.
    EXPECT_EQ(screen.cbKind->Items()->ToStringList(), (QStringList{"Goods", "Services"}));
    EXPECT_EQ(screen.cbKind->ItemIndex(), 0);
    EXPECT_EQ(screen.rgMode->Items()->ToStringList(), (QStringList{"a", "Second"}));
    EXPECT_EQ(screen.rgMode->Caption(), QStringLiteral("Mode"));
    EXPECT_EQ(screen.Caption(), QStringLiteral("Own screen"));
    // The table stays filtered on the screen's own class.
    EXPECT_TRUE(captions.Filtered());
    // Two of the seven rows carry the class TfOwnScreen, the label and the form's title, so these
    // are what the filter leaves visible.
    EXPECT_EQ(captions.RecordCount(), 2);
}

// A window with the plain components whose rows set a caption and nothing else, or a caption and a hint.
class TfFrameScreen : public TForm {
public:
    explicit TfFrameScreen(TComponent *o) : TForm(o)
    {
        auto named = [](TComponent *c, const char *name) { c->SetName(QString::fromLatin1(name)); };
        acFileExit = new TFileExit(this);
        named(acFileExit, "acFileExit");
        // The caption and the hint are set beforehand, so that the test can tell a hint that was
        // left alone from one that was overwritten. The save action starts with neither.
        acFileExit->SetCaption(QStringLiteral("Изход"));
        acFileExit->SetHint(QStringLiteral("Изход от програмата"));
        acSave = new TAction(this);
        named(acSave, "acSave");
        tab = new TAdvToolPanelTab(this);
        tab->SetParent(this);
        tpMenu = new TAdvToolPanel(this);
        named(tpMenu, "tpMenu");
        tpMenu->SetCaption(QStringLiteral("Меню"));
        // The panel is placed in a tab, so that the test can check that a new caption neither
        // moves it nor opens it.
        tab->InsertPanel(tpMenu);
        tbEdit = new TToolBar(this);
        named(tbEdit, "tbEdit");
        tbEdit->SetParent(this);
    }
    TFileExit *acFileExit;
    TAction *acSave;
    TAdvToolPanelTab *tab;
    TAdvToolPanel *tpMenu;
    TToolBar *tbEdit;
};

TEST(MultiLangCaptions, PlainRowsSetTheToolPanelsToolBarsAndActionsCaptions)
{
    TClientDataSet captions;
    for (const char *f : {"ClassName", "ComponentClassName", "ComponentName", "Caption"})
        captions.FieldDefs().append(TPacketField{QString::fromLatin1(f), TFieldType::ftWideString, 60});
    captions.CreateDataSet();
    const char *rows[][3] = {
        {"TFileExit", "acFileExit", "Exit"},
        {"TAction", "acSave", "Save"},
        {"TAdvToolPanel", "tpMenu", "Menu"},
        {"TToolBar", "tbEdit", "Print and edit"},
    };
    for (auto &r : rows) {
        captions.Append();
        captions.Fields().at(0)->SetAsString(QStringLiteral("TfFrameScreen"));
        // The rows hold three values, since the class name is the same for all and goes into field
        // 0. The rest are therefore shifted by one position.
        for (int i = 0; i < 3; ++i) captions.Fields().at(i + 1)->SetAsString(QString::fromUtf8(r[i]));
        captions.Post();
    }
    TfFrameScreen screen(nullptr);
    ApplyMultiLangCaptions(&screen, &captions);
    EXPECT_EQ(screen.tpMenu->Caption(), QStringLiteral("Menu"));
    EXPECT_EQ(screen.tbEdit->Caption(), QStringLiteral("Print and edit"));
    EXPECT_EQ(screen.acSave->Caption(), QStringLiteral("Save"));
    // An ordinary action takes the row's text for its hint as well as for its caption, unlike the
    // exit action below.
    EXPECT_EQ(screen.acSave->Hint(), QStringLiteral("Save"));
    // The exit action takes the caption only.
    EXPECT_EQ(screen.acFileExit->Caption(), QStringLiteral("Exit"));
    EXPECT_EQ(screen.acFileExit->Hint(), QStringLiteral("Изход от програмата"));
    // The panel's caption is all the row changes of it.
    EXPECT_EQ(screen.tpMenu->Tab(), screen.tab);
    EXPECT_FALSE(screen.tpMenu->RolledOut());
}

TEST(FingerPrint, WithoutAReaderTheReaderSaysSoAndNothingMatches)
{
    TScriptedUIService ui;
    // The scripted service reports unexpected windows through this handler. Turned into a test
    // failure, a surprise message box cannot go unnoticed.
    ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
    TUIService *previous = SetUIService(&ui);
    // Registered before the reader is created, so that the message is expected at whatever point
    // the reader reports the missing device. The text is the English one, since no dialog gives it
    // another language here.
    ui.ExpectMessage(mrOk, QStringLiteral("There is no installed device for reading fingerprints."));
    TFPScannerNITGEN_FDU01A reader(nullptr);
    EXPECT_FALSE(reader.SuccessCreated());
    // Without a device a comparison gives false and an enrolment gives an empty string, so callers
    // get a plain refusal and no template.
    EXPECT_FALSE(reader.CheckFingerPrintSignature(QStringLiteral("template")));
    EXPECT_EQ(reader.Enroll(), QString());
    // Nothing pending means that the expected message really was shown. Otherwise a silent reader
    // would pass the test too.
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The service is a local object of this test, so the previous one has to be back in place
    // before it is destroyed.
    SetUIService(previous);
}

}   // namespace
}
