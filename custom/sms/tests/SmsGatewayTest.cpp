// The SMS routine against the real server and the stand-in gateway over https: every query value arrives as the
// text's own characters, the CRM history is written only for a message the gateway accepted (without the key), a
// refusal, an error page, an empty reply and a silent gateway each give their result with exactly one request, and
// missing or unsafe settings stop before anything is sent.
#include "custom/sms/tests/SmsFixture.h"

#include "custom/sms/uSmsGateway.h"

#include <QtCore/QCryptographicHash>

namespace SmsGatewayTestUnit {

namespace {
// Calls the SMS routines directly, without a dialog. A test sends, then compares three things: the
// returned flag and text, what the gateway printed, and the rows in the history table.
class SmsGatewayTest : public SmsServerTest {
protected:
    void SetUp() override
    {
        // The short limit of 700 ms keeps the case of the silent gateway quick; the log text
        // expected there, 0.7 s, follows from this number.
        SetUpGateway(QStringLiteral("sms-gateway"), 700);
        if (HasFatalFailure()) return;
        login("DEMO", "demo");
    }
    struct TResult {
        bool Failed = false;
        QString Msg;
    };
    // The routine answers through two reference parameters, which are gathered here into one
    // value. Failed starts as false, so a true seen by a test was set by the routine.
    TResult send(const QString &phone, const QString &text, const QString &customer = QStringLiteral("4"))
    {
        TResult r;
        r.Failed = false;
        SendClientSMSBySMSPay(phone, text, customer, r.Failed, r.Msg);
        return r;
    }
    // Counts the rows of all customers, so a row written for the wrong one is noticed too.
    int history() { return stored(QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa")).toInt(); }
};
}   // namespace

TEST_F(SmsGatewayTest, EveryValueArrivesAsTypedAndTheAcceptedMessageIsInTheHistory)
{
    ASSERT_FALSE(HasFatalFailure());
    // The first text holds the characters with a meaning in a query: & and = separate values, #
    // starts a fragment, + can be read as a space and % starts an escape. The second has an e
    // followed by a combining accent, which must arrive as two characters and not be composed into
    // one; the third is Cyrillic.
    const QString texts[] = {QStringLiteral("A&B=C #1 + 2%"), QStringLiteral("Zdraveite, cafe\u0301 & naïve?x=1"),
                             QStringLiteral("Здравейте")};
    // Message numbers start at 1 in the test's database, so the three texts get ids 1, 2 and 3.
    int expectedId = 0;
    for (const QString &text : texts) {
        ++expectedId;
        const TResult r = send(QStringLiteral("359888123456"), text);
        EXPECT_FALSE(r.Failed) << text.toStdString();
        EXPECT_EQ(r.Msg, QStringLiteral("OK"));
        // requests() takes the lines out of the pipe, so this list holds just the request of the
        // current text.
        const QList<TGatewayRequest> got = requests();
        // Fatal, because the lines below index got[0].
        ASSERT_EQ(got.size(), 1) << text.toStdString();
        EXPECT_EQ(got[0].Path, QStringLiteral("/sms/send"));
        // Compares the order of the names as well as their presence.
        EXPECT_EQ(got[0].Names(),
                  (QStringList{QStringLiteral("apikey"), QStringLiteral("msisdn"), QStringLiteral("text"),
                               QStringLiteral("id")}))
            << got[0].Query.toStdString();
        EXPECT_EQ(got[0].Value(QStringLiteral("apikey")), QStringLiteral("demo-key-1"));
        EXPECT_EQ(got[0].Value(QStringLiteral("msisdn")), QStringLiteral("359888123456"));
        EXPECT_EQ(got[0].Value(QStringLiteral("text")), text);
        EXPECT_EQ(got[0].Value(QStringLiteral("id")), QString::number(expectedId));
        // No character of the text stands bare in the query.
        EXPECT_FALSE(got[0].Query.contains(u'#') || got[0].Query.contains(u'+') || got[0].Query.contains(u' '))
            << got[0].Query.toStdString();
    }
    ASSERT_EQ(history(), 3);
    const QString first = QStringLiteral(" FROM C_CntrCRM_Tarvessa WHERE Message_Id = '1'");
    // One comparison covers six columns. User_Id is the user logged in by SetUp, the customer 4 is
    // the default of send(), and Kind 0 tells an SMS from a mail, which is recorded with kind 1.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT Comp_Id || '|' || Contragent_Id || '|' || Phone || '|' || User_Id || '|' || "
                              "BusinessGroup_Id || '|' || Kind") +
               first),
        QStringLiteral("1|4|359888123456|DEMO|1|0"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Body") + first), texts[0]);
    // The address before encoding with the message id, the key left out.
    EXPECT_EQ(stored(QStringLiteral("SELECT Request") + first),
              gatewayUrl() + QStringLiteral("apikey=&msisdn=359888123456&text=A&B=C #1 + 2%&id=1&MessageID=1"));
    // Looks through all three rows, not just the first one.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa WHERE Request LIKE '%demo-key-1%'")),
              QStringLiteral("0"));
}

TEST_F(SmsGatewayTest, AGatewayThatRefusesOrFailsGetsOneRequestAndNothingIsWrittenToTheHistory)
{
    ASSERT_FALSE(HasFatalFailure());
    // Each phone number makes the gateway answer in a different way; Msg is the whole text that
    // the caller must get back. The empty reply is a failure with an empty Msg, so Failed, not
    // Msg, tells whether the message went.
    struct TCase {
        const char *Phone;
        const char *Msg;
    } cases[] = {
        {"359880000001", "ERR 21 invalid number"},   // the gateway's refusal, whole
        {"359880000002", "SendError"},               // HTTP 500 with an HTML page
        {"359880000004", ""},                        // an empty reply
        {"359880000003", "SendError"},               // no answer within the configured 700 ms
        // A refusal of 200 KB: one line of 200 characters and a word that it was shortened.
        {"359880000005",
         "ERR 99 line 0 of the gateway's page line 1 of the gateway's page line 2 of the gateway's "
         "page line 3 of the gateway's page line 4 of the gateway's page line 5 of the gateway's page "
         "line 6 of the gatew… (отговорът на услугата е съкратен)"},
    };
    int id = 0;
    for (const TCase &c : cases) {
        const TResult r = send(QString::fromLatin1(c.Phone), QStringLiteral("Text"));
        EXPECT_TRUE(r.Failed) << c.Phone;
        // The shortened refusal holds an ellipsis and Cyrillic letters, so the expected text is
        // read as UTF-8; the phone numbers are plain digits and Latin-1 is enough.
        EXPECT_EQ(r.Msg, QString::fromUtf8(c.Msg)) << c.Phone;
        const QList<TGatewayRequest> got = requests();
        // One request for each case also shows that a timeout or an error 500 is not followed by
        // another try, which could send a message twice.
        ASSERT_EQ(got.size(), 1) << c.Phone;
        // Message ids are consumed also by refused messages.
        EXPECT_EQ(got[0].Value(QStringLiteral("id")), QString::number(++id));
    }
    EXPECT_EQ(history(), 0);
    // The transport failures are logged, naming the gateway by host and port only, never with the key.
    const QString log = logged.join(u'\n');
    // The caller is told just SendError for both transport failures; the log is where error 500
    // and the timeout can be told apart.
    EXPECT_TRUE(log.contains(QStringLiteral("отговори с грешка 500"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("не отговори в рамките на 0.7 s"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("demo-key-1"))) << log.toStdString();
}

TEST_F(SmsGatewayTest, MissingOrUnsafeSettingsStopBeforeAnythingIsSent)
{
    ASSERT_FALSE(HasFatalFailure());
    // Script spoils the settings row, Message is part of the box the user must see, or empty when
    // no box is expected, and Msg is the text returned to the caller.
    struct TCase {
        QString Script, Message, Msg;
    } cases[] = {
        {QStringLiteral("UPDATE C_ServiceSetup SET _Service_id = NULL"),
         QStringLiteral("Не са въведени настройки за изпращане на СМС!"), QStringLiteral("-1")},
        {QStringLiteral("UPDATE C_ServiceSetup SET _SMSUserName = ''"),
         QStringLiteral("Не са въведени настройки за изпращане на СМС!"), QStringLiteral("-1")},
        {QStringLiteral("DELETE FROM C_ServiceSetup"), QStringLiteral("Не са въведени настройки за изпращане на СМС!"),
         QStringLiteral("-1")},
        {QStringLiteral("UPDATE C_ServiceSetup SET _SMSURL = 'http://127.0.0.1:%1/sms/send?'").arg(gateway->port),
         QStringLiteral("ключът за достъп не се изпраща по некриптирана връзка"), QStringLiteral("-1")},
        {QStringLiteral("UPDATE C_ServiceSetup SET _SMSUserName = 'NOSUCH'"), QString(),
         QStringLiteral("Не може да бъде получен номер на SMS!")},
    };
    // The row is deleted and inserted anew for each case, so a deleted row or an emptied column
    // does not carry over into the next one.
    for (const TCase &c : cases) {
        sql(QStringLiteral("DELETE FROM C_ServiceSetup; INSERT INTO C_ServiceSetup (Id, _SMSURL, _Service_id, "
                           "_SMSUserName) VALUES ('1', '%1', 'demo-key-1', 'SMS')")
                .arg(gatewayUrl()));
        sql(c.Script);
        // The box comes up during send(), so the expected answer has to be registered beforehand.
        // The last case expects none: its settings are filled in, but no message number can be
        // obtained for NOSUCH, and the reason comes back in Msg instead of -1.
        if (!c.Message.isEmpty()) ui.ExpectMessage(mrOk, c.Message);
        const TResult r = send(QStringLiteral("359888123456"), QStringLiteral("Text"));
        EXPECT_TRUE(r.Failed) << c.Script.toStdString();
        EXPECT_EQ(r.Msg, c.Msg) << c.Script.toStdString();
        // Zero pending expectations proves that the announced box really appeared.
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.Script.toStdString();
        EXPECT_TRUE(requests().isEmpty()) << c.Script.toStdString();
    }
    EXPECT_EQ(history(), 0);
}

TEST_F(SmsGatewayTest, TheOlderGatewaySignsItsRequestAndReadsItsStatusReply)
{
    ASSERT_FALSE(HasFatalFailure());
    // _Service_id keeps the value it already had. The sender KANTO and the user name kanto differ
    // only in case, so swapping the two columns would show in the values checked below.
    sql(QStringLiteral("UPDATE C_ServiceSetup SET _SMSURL = 'https://127.0.0.1:%1/old?', _User_id = 'KANTO', "
                       "_SMSPass = 'p&ss', _SMSUserName = 'kanto'")
            .arg(gateway->port));
    bool failed = false;
    QString msg;
    const QString text = QStringLiteral("Hi & bye=#+");
    SendClientSMS(QStringLiteral("359888123456"), text, QStringLiteral("4"), failed, msg);
    EXPECT_FALSE(failed);
    EXPECT_EQ(msg, QStringLiteral("OK"));
    QList<TGatewayRequest> got = requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].Value(QStringLiteral("Serviceid")), QStringLiteral("demo-key-1"));
    EXPECT_EQ(got[0].Value(QStringLiteral("gsmfrom")), QStringLiteral("KANTO"));
    EXPECT_EQ(got[0].Value(QStringLiteral("message")), text);
    EXPECT_EQ(got[0].Value(QStringLiteral("username")), QStringLiteral("kanto"));
    // The signature is the MD5, in lowercase hex, of the values joined without separators: service
    // id, sender, phone, text, user name, password. The text goes in as typed, in UTF-8, before
    // any encoding for the query; hashing the encoded form would give another sum.
    EXPECT_EQ(got[0].Value(QStringLiteral("md5sum")),
              QString::fromLatin1(
                  QCryptographicHash::hash(QStringLiteral("demo-key-1KANTO359888123456Hi & bye=#+kantop&ss").toUtf8(),
                                           QCryptographicHash::Md5)
                      .toHex()));
    EXPECT_EQ(history(), 1);
    // The same variables are passed again, so failed has to be changed from false to true by this
    // call.
    SendClientSMS(QStringLiteral("359880000001"), text, QStringLiteral("4"), failed, msg);
    EXPECT_TRUE(failed);
    EXPECT_EQ(msg, QStringLiteral("bad sender"));
    EXPECT_EQ(requests().size(), 1);
    // Still the one row of the accepted message: the refused one reached the gateway but left
    // nothing in the history.
    EXPECT_EQ(history(), 1);
}

}   // namespace SmsGatewayTestUnit
