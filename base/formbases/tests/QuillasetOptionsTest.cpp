// The automatic e-mail settings card against the real application server: the one settings record edited, a
// first record inserted only while there is none, never deleted; the password typed is kept UU-encoded, saved and
// read back; only an administrator opens or writes the settings; the typed password reaches no log.
#include "base/formbases/uEdQuillasetOptions.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsEncode.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QuillasetOptionsTestUnit {

namespace {

// Each test logs in, opens the card through open(), works its dataset and actions, and then checks
// the result through stored(). stored() reads over a second connection with its own SYSADMIN
// login, so it shows what the server holds rather than what the card has in memory, also while the
// logged-in user is DEMO.
class QuillasetOptionsTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("quillaset-options")); }
    void TearDown() override
    {
        // The screens go first and the second client next, while the server they are connected to
        // is still up; the base class tears down the rest.
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfEdQuillasetOptions *open()
    {
        // Frees a card left from an earlier call, so that FindOpenScreen cannot return the old
        // one. The result may be null, which the callers assert before using it.
        FreeScreens();
        EXPECT_EQ(RequestForm(2691, {so_Normal}), 0);
        auto *card = FindOpenScreen<TfEdQuillasetOptions>();
        EXPECT_NE(card, nullptr);
        return card;
    }
    // Connects and logs in on the first call and returns the same client afterwards, so a test
    // that never reads the server pays for no second login.
    TTestClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    QString stored(const char *select) { return VarToStr(admin().Value(QString::fromUtf8(select))); }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(QuillasetOptionsTest, ThePasswordTypedIsKeptUUEncodedSavedAndReadBack)
{
    login("SYSADMIN", "admin");
    TfEdQuillasetOptions *card = open();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->dbeHost->Field()->AsString(), "mail.demotrade.bg");
    EXPECT_EQ(StrDecode(card->cdsMaster->FieldByName("MailFromPassword")->AsString(), 21845), "DemoMail#2026");
    EXPECT_EQ(card->dbePassword->PasswordChar(), QChar(u'*'));
    // The last value typed must stay "a": the check after the loop reopens the card and expects
    // it.
    for (const char *typed : {"S3cret!pass", "Пощенска парола 7", "a"}) {
        SCOPED_TRACE(typed);
        const QString password = QString::fromUtf8(typed);
        card->acEditRecord->Execute();
        TField *field = card->cdsMaster->FieldByName("MailFromPassword");
        field->SetAsString(password);
        // The field already reads back encoded right after the assignment, before any save, so the
        // plain text does not stay in the dataset.
        EXPECT_EQ(field->AsString(), StrEncode(password, 21845));
        EXPECT_NE(field->AsString(), password);
        card->cdsMaster->FieldByName("MailHost")->SetAsString(QStringLiteral("smtp.example.bg"));
        card->acSave->Execute();
        ASSERT_EQ(card->cdsMaster->State(), dsBrowse);
        const QString onServer = stored("SELECT MailFromPassword FROM S_Quillaset WHERE Id = 1");
        EXPECT_EQ(onServer, StrEncode(password, 21845));
        EXPECT_EQ(StrDecode(onServer, 21845), password);
        EXPECT_EQ(stored("SELECT MailHost FROM S_Quillaset WHERE Id = 1"), "smtp.example.bg");
        // This looks for the password as a substring of each log line; in the round that types
        // "a", one logged line with that letter fails the test.
        for (const QString &line : logged) EXPECT_FALSE(line.contains(password)) << line.toStdString();
    }
    // Opened again, the card shows the saved (encoded) password, which decodes to what was typed last.
    card = open();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(StrDecode(card->cdsMaster->FieldByName("MailFromPassword")->AsString(), 21845), "a");
}

TEST_F(QuillasetOptionsTest, ASecondRecordIsRefusedAndTheRecordIsNeverDeleted)
{
    login("SYSADMIN", "admin");
    TfEdQuillasetOptions *card = open();
    ASSERT_NE(card, nullptr);
    // The third flag asks about inserting: refused here with one record present, allowed in the
    // test that empties the table first.
    EXPECT_TRUE(card->CheckDataModification(true, false, false));
    EXPECT_FALSE(card->CheckDataModification(false, false, true));
    EXPECT_FALSE(card->CheckDataModification(false, true, false));
    card->UpdateActionState();
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    EXPECT_FALSE(card->acDeleteRecord->Enabled());
    // Inserting straight on the dataset goes round the disabled action, so the dataset itself has
    // to throw, and it must not be left in dsInsert.
    EXPECT_ANY_THROW(card->cdsMaster->Insert());
    EXPECT_NE(card->cdsMaster->State(), dsInsert);
    // The handler is called directly, since the action is disabled; the refusal has to come from
    // the handler too, and the count on the server stays 1.
    EXPECT_ANY_THROW(card->acDeleteRecordExecute(card));
    EXPECT_EQ(stored("SELECT count(*) FROM S_Quillaset"), "1");
}

TEST_F(QuillasetOptionsTest, WithoutSettingsAFirstRecordIsInserted)
{
    // The row is deleted before the card is opened, so the card loads an empty dataset and allows
    // the insert.
    ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_Quillaset")), 0);
    login("SYSADMIN", "admin");
    TfEdQuillasetOptions *card = open();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 0);
    EXPECT_TRUE(card->CheckDataModification(false, false, true));
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    card->cdsMaster->FieldByName("Id")->SetAsInteger(1);
    card->cdsMaster->FieldByName("MailHost")->SetAsString(QStringLiteral("mail.example.bg"));
    card->cdsMaster->FieldByName("MailFrom")->SetAsString(QStringLiteral("robot@example.bg"));
    card->cdsMaster->FieldByName("MailFromPassword")->SetAsString(QStringLiteral("first-Pass"));
    card->cdsMaster->FieldByName("MailTo")->SetAsString(QStringLiteral("office@example.bg"));
    card->cdsMaster->FieldByName("SMTPPort")->SetAsInteger(465);
    // After this save the same card, without being reopened, must refuse another insert: the
    // answer follows the present records, not those found on opening.
    card->acSave->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored("SELECT MailHost || ' ' || MailTo || ' ' || SMTPPort FROM S_Quillaset"),
              "mail.example.bg office@example.bg 465");
    EXPECT_EQ(StrDecode(stored("SELECT MailFromPassword FROM S_Quillaset"), 21845), "first-Pass");
    // Now there is one: a second is refused.
    EXPECT_FALSE(card->CheckDataModification(false, false, true));
}

TEST_F(QuillasetOptionsTest, OnlyAnAdministratorOpensOrWritesTheSettings)
{
    login("DEMO", "demo");
    // The expected message is set up before the request, because the refusal is shown while the
    // request runs.
    ui.ExpectMessage(mrOk, QStringLiteral("2691"));
    // The request returns 0 for a refused user as well, so this result alone does not tell whether
    // the card opened.
    EXPECT_EQ(RequestForm(2691, {so_Normal}), 0);
    Application()->ProcessMessages();
    TfEdQuillasetOptions *refused = FindOpenScreen<TfEdQuillasetOptions>();
    // Either outcome passes: no card at all, or one that was created but is not visible.
    EXPECT_TRUE(!refused || !refused->Visible());
    // The same user's connection sends the update without the card, so here the server has to
    // refuse it; a non-zero result is the failure, and the administrator's client then confirms
    // the old value.
    EXPECT_NE(
        dm->GetServerMethods()->ExecuteSQLScript(QStringLiteral("UPDATE S_Quillaset SET MailTo = 'x@evil.example'")),
        0);
    EXPECT_EQ(stored("SELECT MailTo FROM S_Quillaset"), "support@demotrade.bg");
}

}   // namespace
}   // namespace QuillasetOptionsTestUnit
