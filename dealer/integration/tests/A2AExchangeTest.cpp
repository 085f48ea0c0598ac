// The vehicle-data request over the A2A gateway against an asyncio stand-in of the gateway (a2a_standin.py): the
// request byte by byte, the answer document without its envelope, the criteria list it opens on the real server,
// and every failure with the message the user sees: a silent gateway, an answer split at every byte, a start tag
// that never ends, a refused or failed return code, no status, a document that is not XML, no gateway at all.
// While the exchange waits the event loop turns: a zero-delay timer posted before the call fires before it returns.
#include "dealer/integration/uBrQXTCriteria.h"
#include "dealer/integration/uEdVostrelSettings.h"
#include "dealer/integration/uVostrelDMSUtils.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/PythonServer.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace A2AExchangeTestUnit {

namespace {

const char *const kVin = "VF1KESTRA00012345";

class A2AExchangeTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("a2a"));
        if (HasFatalFailure()) return;
        registerProbes<TfBrQXTCriteria, TfEdVostrelSettings>();
        folder = root + QStringLiteral("gateway");
        QDir().mkpath(folder);
        mode(QStringLiteral("ok"));
        gateway = std::make_unique<TPythonServer>(
            QStringLiteral(CORVAN_SOURCE_DIR "/dealer/integration/tests/a2a_standin.py"), QStringList{folder});
        ASSERT_NE(gateway->port, 0) << gateway->Errors().toStdString();
        dms(QString::number(gateway->port));
    }
    void TearDown() override
    {
        gateway.reset();
        ScreenServerTest::TearDown();
    }
    // The read time-out is the whole answer's: 400 ms, or readMs for an answer the gateway spreads out.
    void dms(const QString &port, const QString &host = QStringLiteral("127.0.0.1"), int readMs = 400)
    {
        writeIni(QStringLiteral("[DMS]\nA2AServerIp=%1\nA2AServerPort=%2\nDealer_Id=BG0002\nA2AReadTimeoutMs=%3\n")
                     .arg(host, port)
                     .arg(readMs));
    }
    void mode(const QString &m)
    {
        QFile f(folder + QStringLiteral("/mode.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(m.toUtf8());
    }
    QByteArray request() const
    {
        QFile f(folder + QStringLiteral("/request.bin"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // GetQXTXml with a zero-delay timer posted before it; fired tells whether it ran before the call returned.
    std::unique_ptr<QDomDocument> ask(const QString &vin, bool &fired)
    {
        fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        auto doc = vostrel::GetQXTXml(vin);
        const bool firedBeforeReturn = fired;
        QCoreApplication::processEvents();   // a timer that did not fire goes now, not into the next case
        fired = firedBeforeReturn;
        return doc;
    }

    QString folder;
    std::unique_ptr<TPythonServer> gateway;
};

}   // namespace

TEST_F(A2AExchangeTest, TheRequestIsThePartsTextWithTheVinAndTheDealer)
{
    const QString expected = QStringLiteral(
        "<A2A returnCode=\"0000\" cache=\"yes\" country=\"BG\" userId=\"q318426\" service=\"b24\" application=\"dms\" "
        "requester=\"007\" key=\"%1\" dealerId=\"BG0002\"><?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
        "<!DOCTYPE Request SYSTEM \"request.dtd\"><Request timestamp=\"2003-07-24 16:00:00.000\"><MQ_Request "
        "option=\"vin\" version=\"6.0.8\" langue=\"EN\"><Clef>%1</Clef><CodeFormatCriteres>OF</CodeFormatCriteres>"
        "<EtatPrecedent><Status>0</Status><Doc>OK</Doc><Timestamp>2002-01-01 01:00:00.100</Timestamp>"
        "</EtatPrecedent></MQ_Request></Request></A2A>");
    EXPECT_EQ(vostrel::BuildQXTRequest(QLatin1String(kVin), QStringLiteral("BG0002")),
              expected.arg(QLatin1String(kVin)));
    const QString reception =
        vostrel::BuildQXTRequest(QLatin1String(kVin), QStringLiteral("BG0002"), vostrel::TQXTVariant::Reception);
    EXPECT_TRUE(reception.contains(QLatin1String("<Request timestamp=\"2013-09-12 16:00:00.000\"><MQ_Request "
                                                 "option=\"vin\" version=\"6.0.5\" langue=\"GB\">")));
    EXPECT_TRUE(reception.contains(QLatin1String("<Timestamp>2013-09-12 01:00:00.100</Timestamp>")));

    login();
    for (const char *vin : {kVin, ""}) {   // an empty VIN is sent all the same
        SCOPED_TRACE(vin);
        bool fired = false;
        auto doc = ask(QLatin1String(vin), fired);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(QString::fromLatin1(request()), expected.arg(QLatin1String(vin)));
        // The document is what stood inside the envelope.
        EXPECT_EQ(doc->documentElement().tagName(), "Response");
        EXPECT_FALSE(doc->toString().contains(QLatin1String("A2A")));
        EXPECT_TRUE(fired);
    }
}

TEST_F(A2AExchangeTest, AnAnswerSplitAtEveryByteIsReadWholeWhileTheWindowStaysLive)
{
    login();
    mode(QStringLiteral("bytewise"));
    dms(QString::number(gateway->port), QStringLiteral("127.0.0.1"), 30000);
    bool fired = false;
    auto doc = ask(QLatin1String(kVin), fired);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(fired);
    const TDefaultValues values = vostrel::CriteriaDefaultValues(*doc);
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(values[4].FieldName, "codeObjet");
    EXPECT_FALSE(values[4].SameLine);
    EXPECT_EQ(VarToStr(values[5].Value), "MODELE");
    EXPECT_EQ(VarToStr(values[6].Value), "Model");
    EXPECT_EQ(VarToStr(values[7].Value), "Kestra & Co");
    EXPECT_TRUE(values[7].SameLine);
    EXPECT_EQ(VarToStr(values[2].Value), QStringLiteral("Марка"));
}

TEST_F(A2AExchangeTest, EveryFailureShowsItsMessageAndGivesNoDocument)
{
    login();
    const QString connectError = QStringLiteral("Грешка при свързване с A2A сървър!");
    struct TCase {
        const char *mode;
        QString message;
    } cases[] = {
        {"silent", connectError},        // the read time-out
        {"noseparator", connectError},   // the start tag never ends: the time-out
        {"close", connectError},         // nothing read
        {"code0105", connectError},      // the gateway refuses
        {"nostatus", QStringLiteral("Не е намерен автомобил с този VIN!")},
        {"notxml", QStringLiteral("A2A:")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.mode);
        mode(QLatin1String(c.mode));
        ui.ExpectMessage(mrOk, c.message);
        bool fired = false;
        EXPECT_EQ(ask(QLatin1String(kVin), fired), nullptr);
        EXPECT_TRUE(fired);
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
    // No gateway: a closed port, an empty address.
    for (const QString &port : {QStringLiteral("1"), QString()}) {
        dms(port);
        ui.ExpectMessage(mrOk, connectError);
        bool fired = false;
        EXPECT_EQ(ask(QLatin1String(kVin), fired), nullptr);
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
}

TEST_F(A2AExchangeTest, TheCriteriaOfAnAnswerOpenTheListOneRecordEach)
{
    login();
    bool fired = false;
    auto doc = ask(QLatin1String(kVin), fired);
    ASSERT_NE(doc, nullptr);
    vostrel::GetCriteriaInfo(*doc, nullptr);
    auto *list = FindOpenScreen<TfBrQXTCriteria>();
    ASSERT_NE(list, nullptr);
    TClientDataSet *cds = list->cdsMaster;
    ASSERT_EQ(cds->RecordCount(), 3);
    cds->First();
    QStringList rows;
    while (!cds->Eof()) {
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(cds->FieldByName(QStringLiteral("codeObjet"))->AsString(),
                         cds->FieldByName(QStringLiteral("codeCritere"))->AsString(),
                         cds->FieldByName(QStringLiteral("libelle"))->AsString(),
                         cds->FieldByName(QStringLiteral("Critere"))->AsString());
        cds->Next();
    }
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("V01|MARQUE|Марка|VOSTREL"), QStringLiteral("V01|MODELE|Model|Kestra & Co"),
                           QStringLiteral("V02|ENERGIE|Fuel|Diesel")}));
    EXPECT_EQ(cds->ChangeCount(), 0);   // nothing to save
    FreeScreens();

    // An answer without criteria opens nothing; one without the criteria's path is logged, not shown.
    QDomDocument empty;
    ASSERT_TRUE(empty.setContent(QByteArrayLiteral("<Response><MQ_Response status=\"0000\"><Donnees><TousLesCriteres/>"
                                                   "</Donnees></MQ_Response></Response>")));
    vostrel::GetCriteriaInfo(empty, nullptr);
    QDomDocument other;
    ASSERT_TRUE(other.setContent(QByteArrayLiteral("<Response/>")));
    vostrel::GetCriteriaInfo(other, nullptr);
    EXPECT_EQ(FindOpenScreen<TfBrQXTCriteria>(), nullptr);
    EXPECT_TRUE(logged.filter(QStringLiteral("MQ_Response")).size() == 1) << logged.join('\n').toStdString();
}

TEST_F(A2AExchangeTest, TheSettingsTestClassifiesTheGatewaysAnswer)
{
    struct TCase {
        const char *mode;
        QString text;
        bool error;
    } cases[] = {
        {"ok", QStringLiteral("Връзката е успешна"), false},
        {"code0105", QStringLiteral("Неправилно настроено Id на дилър в корван!"), true},
        {"code0201", QStringLiteral("Несъответствие между Id на дилър в корван и A2A !"), true},
        {"silent", QStringLiteral("IP адресът ви не е добавен в A2A сървъра!"), true},
        {"close", QStringLiteral("IP адресът ви не е добавен в A2A сървъра!"), true},
        // Another service on the port answers: no success.
        {"banner", QStringLiteral("На този адрес и порт не отговаря A2A сървър."), true},
        {"http", QStringLiteral("На този адрес и порт не отговаря A2A сървър."), true},
        {"trickle", QStringLiteral("На този адрес и порт не отговаря A2A сървър."), true},
        {"hugehead", QStringLiteral("На този адрес и порт не отговаря A2A сървър."), true},
    };
    const QString port = QString::number(gateway->port);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.mode);
        mode(QLatin1String(c.mode));
        const vostrel::TA2ATestResult r =
            vostrel::TestA2AConnection(QStringLiteral(" 127.0.0.1 "), port, QStringLiteral("BG0002"), 300, 300);
        EXPECT_EQ(r.Text, c.text);
        EXPECT_EQ(r.Error, c.error);
        if (QLatin1String(c.mode) == QLatin1String("ok")) {
            EXPECT_TRUE(request().contains("key=\"1\" dealerId=\"BG0002\""));
            EXPECT_TRUE(request().contains("<Clef>1</Clef>"));
        }
    }
    const vostrel::TA2ATestResult refused =
        vostrel::TestA2AConnection(QStringLiteral("127.0.0.1"), QStringLiteral("1"), QString(), 300, 300);
    EXPECT_EQ(refused.Text, QStringLiteral("Грешка при свързване с A2A сървър"));
}

// The read time-out is a total: a gateway that sends a byte every 50 ms, never ending the start tag, is given up
// after it; an answer without end is read no further than the client's bounds; the user's cancel and the
// application's end stop a wait whose time-out is ten minutes.
TEST_F(A2AExchangeTest, TheExchangeEndsByItsTotalTimeOutItsBoundsOrTheUsersStop)
{
    const QString port = QString::number(gateway->port);
    const QByteArray request = "<A2A key=\"1\"></A2A>";
    {
        mode(QStringLiteral("trickle"));
        const vostrel::TA2AExchange x =
            vostrel::RunA2AExchange(QStringLiteral("127.0.0.1"), port, request, 600, 0, true);
        EXPECT_TRUE(x.Connected);
        EXPECT_FALSE(x.HeadComplete);
        EXPECT_EQ(x.Failure, QStringLiteral("read time-out"));
    }
    for (const char *m : {"hugehead", "hugebody"}) {
        SCOPED_TRACE(m);
        mode(QLatin1String(m));
        const vostrel::TA2AExchange x =
            vostrel::RunA2AExchange(QStringLiteral("127.0.0.1"), port, request, 60000, 0, false);
        EXPECT_TRUE(x.TooLong);
        EXPECT_FALSE(x.BodyComplete);
        EXPECT_LE(x.Head.size(), vostrel::kA2AMaxHead + 2);
        EXPECT_LE(x.Body.size(), vostrel::kA2AMaxAnswer);
        EXPECT_EQ(x.HeadComplete, QLatin1String(m) == QLatin1String("hugebody"));
    }
    mode(QStringLiteral("silent"));
    {
        bool cancel = false;
        QTimer::singleShot(100, [&cancel] { cancel = true; });
        const vostrel::TA2AExchange x = vostrel::RunA2AExchange(QStringLiteral("127.0.0.1"), port, request, 600000, 0,
                                                                true, [&cancel] { return cancel; });
        EXPECT_TRUE(x.Stopped);
        EXPECT_FALSE(x.HeadComplete);
        const vostrel::TA2ATestResult r = vostrel::TestA2AConnection(
            QStringLiteral("127.0.0.1"), port, QStringLiteral("BG0002"), 600000, 600000, [] { return true; });
        EXPECT_TRUE(r.Text.isEmpty()) << r.Text.toStdString();
    }
    {
        QTimer::singleShot(100, [] { Application()->Terminate(); });
        const vostrel::TA2AExchange x =
            vostrel::RunA2AExchange(QStringLiteral("127.0.0.1"), port, request, 600000, 0, true);
        Application()->ClearTerminated();
        EXPECT_TRUE(x.Stopped);
    }
}

}   // namespace A2AExchangeTestUnit
