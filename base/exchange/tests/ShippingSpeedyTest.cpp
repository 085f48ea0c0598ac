// The courier's SOAP table: its envelopes taken by a second implementation (spyne, validating them against its own
// schema) and its answers read; records nest in the service's namespace; the failures of the layer (a fault with
// the service's message, an HTTP error page, a wrong namespace, a silent service) come back as failures with
// nothing read.
#include "base/exchange/SoapTypeCheck.h"
#include "base/exchange/SpeedyService.h"
#include "base/services/SoapService.h"
#include "base/services/tests/ServicesFixture.h"
#include "testkit/LocalHttpService.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace ShippingSpeedyTestUnit {

namespace {
// Runs the Python service as a child process for the life of the object. The constructor learns
// the port from the first line the child prints, and the destructor ends the child, so a local
// variable in a test is enough to manage it.
class TSpyne {
public:
    TSpyne()
    {
        // The script is found beside this source file through __FILE__, so the source tree has to
        // be there when the test runs.
        const QString script =
            QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/b2b_standin.py");
        // The system's Python is preferred, and otherwise the one found on the PATH.
        m_process.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3"),
                        {script, QStringLiteral("speedy")});
        // A failed start leaves the port at 0, which the test checks before it calls anything.
        if (!m_process.waitForStarted(10000)) return;
        // Waits for a complete line, since a part of one could give a wrong port: at most 200
        // rounds of 100 ms, about 20 seconds.
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        // toUShort() gives 0 for an empty line, for text that is no number and for values above
        // 65535, so these count as not started too.
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    ~TSpyne()
    {
        // Closing the child's input comes first and leaves it 5 seconds to end by itself; after
        // that it is killed and waited for, so that QProcess isn't destroyed with the process
        // still running.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    quint16 Port() const { return m_port; }
    // Reading drains the buffer, so a second call returns just what was written since the first.
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    // 0 stands for no port learned.
    quint16 m_port = 0;
};

// Gives the tests a services folder whose setting allows 5 seconds for a call;
// FailuresComeBackWithNothingRead replaces it with a short one.
class SpeedyServiceTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        writeServices({QStringLiteral("SpeedyTimeoutMs=5000")});
    }
};
}   // namespace

// Goes through a plain login, a flag, a record parameter and a refusal against the same running
// process, which ends with the test's scope.
TEST_F(SpeedyServiceTest, ASecondImplementationTakesTheEnvelopes)
{
    TSpyne spyne;
    // Fatal, because the calls below would have no address; the child's error output explains why
    // it didn't start.
    ASSERT_NE(spyne.Port(), 0) << spyne.Errors().toStdString();
    const TSoapService &s = SpeedyService();

    // The ampersand and bracket in the password must arrive as typed: the service is expected to
    // refuse a different password further down.
    const TSoapAnswer login = SoapCallAt(s, spyne.Url(), QStringLiteral("login"),
                                         {{QStringLiteral("username"), QStringLiteral("demo")},
                                          {QStringLiteral("password"), QStringLiteral("courier&<pass>")}});
    ASSERT_TRUE(login.Ok()) << login.Message().toStdString();
    // The answer's element is named return, and a record in it becomes a map keyed by field name.
    const QVariantMap result = login.Values.value(QStringLiteral("return")).toMap();
    EXPECT_EQ(result.value(QStringLiteral("sessionId")).toString(), QStringLiteral("S-demo"));
    // The id is larger than 32 bits can hold, so it is compared as text, digit for digit.
    EXPECT_EQ(result.value(QStringLiteral("clientId")).toString(), QStringLiteral("1234567890123"));

    const TSoapAnswer active =
        SoapCallAt(s, spyne.Url(), QStringLiteral("isSessionActive"),
                   {{QStringLiteral("sessionId"), QStringLiteral("S-demo")}, {QStringLiteral("refreshSession"), true}});
    ASSERT_TRUE(active.Ok()) << active.Message().toStdString();
    EXPECT_TRUE(active.Bool(QStringLiteral("return")));

    // A record parameter: its fields in element order, in the service's namespace, the left-out ones not sent.
    const TSoapAnswer serialized =
        SoapCallAt(s, spyne.Url(), QStringLiteral("serializeAddress"),
                   {{QStringLiteral("sessionId"), QStringLiteral("S-demo")},
                    {QStringLiteral("address"),
                     QVariantMap{{QStringLiteral("siteId"), 68134},
                                 {QStringLiteral("siteName"), QStringLiteral("София")},
                                 {QStringLiteral("streetNo"), QStringLiteral("12")},
                                 {QStringLiteral("addressNote"), QStringLiteral("вход „А“ & <2>")}}}});
    ASSERT_TRUE(serialized.Ok()) << serialized.Message().toStdString();
    // The service joins the fields it received, so this one string shows the number, the Cyrillic
    // text and the decoded special characters arriving in their right fields.
    EXPECT_EQ(serialized.Text(QStringLiteral("return")), QStringLiteral("68134|София|12|вход „А“ & <2>"));

    const TSoapAnswer refused = SoapCallAt(
        s, spyne.Url(), QStringLiteral("login"),
        {{QStringLiteral("username"), QStringLiteral("demo")}, {QStringLiteral("password"), QStringLiteral("wrong")}});
    // A refusal by the service itself is a Fault, whose text becomes the message; trouble with the
    // transport or the reply's form is an Error, as in FailuresComeBackWithNothingRead.
    EXPECT_EQ(refused.Status, TSoapStatus::Fault);
    EXPECT_EQ(refused.Message(), QStringLiteral("Грешно потребителско име или парола"));
    EXPECT_TRUE(refused.Values.isEmpty());
}

// Nothing is sent here: the envelopes are built from the table and searched as bytes.
TEST_F(SpeedyServiceTest, TheCallersRequestsFitTheTable)
{
    // Every record and list a waybill screen sends is written from the table (a wrong value or type is refused).
    const TSoapService &s = SpeedyService();
    // The weight is passed as text, so it reaches the envelope as 0.25 without going through a
    // floating-point number.
    const QVariantMap parcel{{QStringLiteral("seqNo"), 1},
                             {QStringLiteral("parcelId"), -1},
                             {QStringLiteral("weight"), QStringLiteral("0.25")}};
    // The list nests records in a record, the deepest structure in these requests.
    const QVariantMap calculation{{QStringLiteral("senderId"), QStringLiteral("1234567890123")},
                                  {QStringLiteral("serviceTypeId"), 505},
                                  {QStringLiteral("takingDate"), QDate(2024, 5, 6)},
                                  {QStringLiteral("documents"), false},
                                  {QStringLiteral("parcelsCount"), 1},
                                  {QStringLiteral("parcels"), QVariantList{parcel}}};
    const QByteArray env = SoapEnvelope(
        s, *s.Operation(QStringLiteral("calculate")),
        {{QStringLiteral("sessionId"), QStringLiteral("S")}, {QStringLiteral("calculation"), calculation}});
    // The field takes a date with time, so a plain QDate is written as midnight, without a time
    // zone.
    EXPECT_TRUE(env.contains("<tns:takingDate>2024-05-06T00:00:00</tns:takingDate>")) << env.constData();
    // A list is an outer element with one inner element of the same name per item. The field order
    // comes from the table: QVariantMap sorts its keys and would put parcelId before seqNo.
    EXPECT_TRUE(env.contains("<tns:parcels><tns:parcels><tns:seqNo>1</tns:seqNo><tns:parcelId>-1</tns:parcelId>"
                             "<tns:weight>0.25</tns:weight></tns:parcels></tns:parcels>"))
        << env.constData();
    // Exponent notation isn't part of the XML Schema decimal type, so 1e3 must raise while the
    // envelope is being built, before there is anything to send.
    EXPECT_THROW(SoapEnvelope(s, *s.Operation(QStringLiteral("calculate")),
                              {{QStringLiteral("calculation"),
                                QVariantMap{{QStringLiteral("weightDeclared"), QStringLiteral("1e3")}}}}),
                 Exception);
    // The ids exceed the 32-bit range, hence the qlonglong. type_ comes before ids here as well,
    // although the map sorts them the other way round.
    const QByteArray pdf = SoapEnvelope(
        s, *s.Operation(QStringLiteral("createPDF")),
        {{QStringLiteral("sessionId"), QStringLiteral("S")},
         {QStringLiteral("params"),
          QVariantMap{{QStringLiteral("type_"), 20},
                      {QStringLiteral("ids"), QVariantList{qlonglong(4000000000001), qlonglong(4000000000002)}}}}});
    EXPECT_TRUE(pdf.contains("<tns:type_>20</tns:type_><tns:ids><tns:ids>4000000000001</tns:ids><tns:ids>"
                             "4000000000002</tns:ids></tns:ids>"))
        << pdf.constData();
    // Looks the operations up by name alone, so one dropped from the table or misspelt shows here
    // with its name, even if no test calls it.
    for (const char *name : {"login",
                             "isSessionActive",
                             "listServicesForSites",
                             "getAllowedDaysForTaking",
                             "listSitesEx",
                             "getSiteById",
                             "listQuarters",
                             "listStreets",
                             "listOfficesEx",
                             "getClientById",
                             "validateAddress",
                             "serializeAddress",
                             "deserializeAddress",
                             "calculate",
                             "createBillOfLading",
                             "getPickingParcels",
                             "createPDF",
                             "trackPickingEx",
                             "createOrder",
                             "invalidatePicking"})
        EXPECT_NE(s.Operation(QString::fromLatin1(name)), nullptr) << name;
}

// Failures are returned, not raised: a call gives a status and a message, and its values must be
// empty whatever went wrong.
TEST_F(SpeedyServiceTest, FailuresComeBackWithNothingRead)
{
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    // Kept as QByteArray so that + can join them with the literals in the rows; two plain literals
    // can't be added.
    const QByteArray head = "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<S:Body>";
    const QByteArray tail = "</S:Body></S:Envelope>";
    // The first two rows share HTTP status 500: with a SOAP fault in the body the result is Fault
    // and carries the service's text, with an HTML page it is Error and names the HTTP status. The
    // namespace row has the right element name in the wrong namespace, and the row after it the
    // right namespace without the required return.
    const struct {
        const char *Case;
        TLocalHttpAnswer Answer;
        TSoapStatus Status;
        const char *MessagePart;
    } cases[] = {
        {"fault with its detail",
         {500,
          "Internal Server Error",
          {{"Content-Type", "text/xml"}},
          head +
              "<S:Fault><faultcode>S:Server</faultcode><faultstring>Invalid session</faultstring><detail><a>1</a>"
              "</detail></S:Fault>" +
              tail},
         TSoapStatus::Fault,
         "Invalid session"},
        {"HTTP 500 with an HTML page",
         {500, "Internal Server Error", {}, "<html><body>oops</body></html>"},
         TSoapStatus::Error,
         "HTTP 500"},
        {"wrong namespace",
         {200,
          "OK",
          {},
          head +
              "<isSessionActiveResponse xmlns=\"http://other/\"><return>true</return>"
              "</isSessionActiveResponse>" +
              tail},
         TSoapStatus::Error,
         "пространството"},
        {"missing required result",
         {200, "OK", {}, head + "<isSessionActiveResponse xmlns=\"http://ws.courier.corvan.bg/\"/>" + tail},
         TSoapStatus::Error,
         "return"},
        {"silent service",
         [] {
             // The delay is set after the braces have filled the other members. The client gives
             // up before the body could matter.
             TLocalHttpAnswer a{200, "OK", {}, "x"};
             a.DelayMs = 3000;
             return a;
         }(),
         TSoapStatus::Error, "127.0.0.1"},
    };
    // Replaces the fixture's 5000 ms, which would outlast the 3000 ms delay, so the last row would
    // get its answer instead of a timeout.
    writeServices({QStringLiteral("SpeedyTimeoutMs=300")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // One path serves the rows in turn, its answer replaced before each call.
        service.SetAnswer("/eps", c.Answer);
        const TSoapAnswer a =
            SoapCallAt(SpeedyService(), service.Url(QStringLiteral("/eps")), QStringLiteral("isSessionActive"),
                       {{QStringLiteral("sessionId"), QStringLiteral("S")}, {QStringLiteral("refreshSession"), true}});
        EXPECT_EQ(a.Status, c.Status);
        // For the silent row this is the host's address, so a timeout message has to say which
        // service was meant.
        EXPECT_TRUE(a.Message().contains(QString::fromUtf8(c.MessagePart))) << a.Message().toStdString();
        EXPECT_TRUE(a.Values.isEmpty());
    }
}

// Works on CheckSoapValue directly, without an envelope or a service, first on simple types and
// then on a record and lists.
TEST(SoapTypeCheck, ValuesAreCheckedAgainstTheirTypes)
{
    const TSoapService &s = SpeedyService();
    // The rows sit at the edges of the types: 2147483648 is one above the largest int while
    // -2147483648 is still allowed, and 256 is one above the largest unsignedByte. A blank before
    // a number is accepted, and a null value passes or fails by Nillable alone.
    const struct {
        const char *Type;
        QVariant Value;
        bool Nillable;
        bool Ok;
    } cases[] = {
        {"decimal", QStringLiteral("12.50"), false, true},
        {"decimal", QStringLiteral("-.5"), false, true},
        {"decimal", QStringLiteral("1E3"), false, false},
        {"decimal", QStringLiteral("1.2.3"), false, false},
        {"decimal", QStringLiteral(" 1"), false, true},
        {"int", QStringLiteral("2147483648"), false, false},
        {"int", QStringLiteral("-2147483648"), false, true},
        {"unsignedByte", QStringLiteral("256"), false, false},
        {"boolean", QStringLiteral("yes"), false, false},
        {"dateTime", QStringLiteral("2024-05-06T10:00:00Z"), false, true},
        {"dateTime", QStringLiteral("06.05.2024"), false, false},
        {"long", QVariant(), false, false},
        {"long", QVariant(), true, true},
    };
    for (const auto &c : cases) {
        // A copy, because the check takes the value by reference and may rewrite it, as the record
        // and list cases below show.
        QVariant v = c.Value;
        // An empty result means the value fits, otherwise it is the text of the complaint;
        // isEmpty() is therefore compared with Ok.
        EXPECT_EQ(CheckSoapValue(s, QString::fromLatin1(c.Type), v, QStringLiteral("x"), c.Nillable).isEmpty(), c.Ok)
            << c.Type << " " << c.Value.toString().toStdString();
    }
    // A record keeps only its fields; an array's items become a list, one or many.
    QVariant address =
        QVariantMap{{QStringLiteral("siteId"), QStringLiteral("5")}, {QStringLiteral("junk"), QStringLiteral("j")}};
    // The unknown field isn't an error: the check succeeds and removes junk from the map, leaving
    // siteId.
    EXPECT_TRUE(CheckSoapValue(s, QStringLiteral("paramAddress"), address, QStringLiteral("a"), true).isEmpty());
    EXPECT_EQ(address.toMap().keys(), QStringList{QStringLiteral("siteId")});
    // A single item arrives as a plain value under its name, not as a list. The check turns it
    // into a list of one, so callers handle one item and many alike.
    QVariant ids = QVariantMap{{QStringLiteral("ids"), QStringLiteral("7")}};
    EXPECT_TRUE(CheckSoapValue(s, QStringLiteral("idList"), ids, QStringLiteral("i"), true).isEmpty());
    EXPECT_EQ(ids.toList(), QVariantList{QStringLiteral("7")});
    // The first item is a number, the second isn't, and one bad item is enough to refuse the whole
    // list.
    QVariant badIds = QVariantMap{{QStringLiteral("ids"), QVariantList{QStringLiteral("7"), QStringLiteral("x")}}};
    EXPECT_FALSE(CheckSoapValue(s, QStringLiteral("idList"), badIds, QStringLiteral("i"), true).isEmpty());
}

}   // namespace ShippingSpeedyTestUnit
