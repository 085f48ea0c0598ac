// The partners' B2B client against stand-ins of the service on this machine: a scripted one (testkit's local
// service), whose answers cover the good, the missing and the bad, and whose records show what the client sent;
// and a second implementation made with spyne (b2b_standin.py), which validates the client's envelopes against
// its own schema and answers from its own serializer. Every failure leaves the out parameters as they were.
#include "base/exchange/CorvanAPI.h"
#include "base/exchange/OrderXml.h"
#include "base/services/SoapService.h"
#include "base/services/tests/ServicesFixture.h"
#include "testkit/LocalHttpService.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QXmlStreamReader>

#include <functional>

namespace TradePartnerApiTestUnit {

namespace {

// The prefix "i" is declared on the envelope, so the bodies below can write i:nil without
// declaring it themselves. The head is also used alone, as the start of an oversized answer.
const QByteArray kEnvelopeHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                                 " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>";
const QByteArray kEnvelopeTail = "</s:Body></s:Envelope>";

// The body is inserted as it is, without escaping, so callers must pass well-formed XML.
QByteArray envelope(const QByteArray &body)
{
    return kEnvelopeHead + body + kEnvelopeTail;
}

// A GetItemQty answer with the given items (each the inner XML of an ItemQty).
QByteArray itemQtyAnswer(const QByteArray &result, const QList<QByteArray> &items, const QByteArray &errMsg = "",
                         const QByteArray &ns = "http://www.corvan.bg/CorvanAPI")
{
    // The namespace applies to the response element and, by inheritance, to its result, items and
    // errMsg. It is a parameter so that a test can answer in a wrong one, while the item records
    // keep their data namespace under the prefix "a".
    QByteArray b = "<GetItemQtyResponse xmlns=\"" + ns + "\"><GetItemQtyResult>" + result +
        "</GetItemQtyResult><items xmlns:a=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\">";
    for (const QByteArray &i : items) b += "<a:ItemQty>" + i + "</a:ItemQty>";
    b += "</items><errMsg>" + errMsg + "</errMsg></GetItemQtyResponse>";
    return envelope(b);
}

// Any status other than 200 gets the reason phrase of a 500, so another code would need its own
// phrase here. The content type stays text/xml for errors too, as SOAP faults are sent that way.
TLocalHttpAnswer xml(const QByteArray &body, int status = 200)
{
    return {status,
            status == 200 ? QByteArray("OK") : QByteArray("Internal Server Error"),
            {{"Content-Type", "text/xml; charset=utf-8"}},
            body};
}

// The text of the element of that local name and namespace in a request body, with whether it was there.
struct TFound {
    // Tells an element that is there but empty from one that is missing; Text is empty in both
    // cases.
    bool Present = false;
    QString Text;
};
// Finds the first element whose local name and namespace both match, whatever prefix the client
// chose. Text comes back with its entities decoded. Malformed XML ends the loop, since the reader
// is at its end after an error, and gives "not present" unless the element was met before the
// error.
TFound element(const QByteArray &body, const QString &ns, const QString &name)
{
    QXmlStreamReader r(body);
    while (!r.atEnd()) {
        // Child elements are included because the operation's own element has children; the
        // default mode would treat them as an error.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name && r.namespaceUri() == ns)
            return {true, r.readElementText(QXmlStreamReader::IncludeChildElements)};
    }
    return {};
}

class CorvanAPITest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before writeServices() is called. The assertion after
        // it keeps the test body from running against a service that does not listen.
        ServicesFolderTest::SetUp();
        ASSERT_TRUE(service.IsListening());
        // Five seconds is the time limit for ordinary tests; the time-out test writes the setting
        // again with a shorter one.
        writeServices({QStringLiteral("CorvanAPITimeoutMs=5000")});
    }
    // Part of the fixture, so it is made anew for each test and its list of requests starts empty.
    // That is why first() is a test's own request.
    TLocalHttpService service;
};

}   // namespace

TEST_F(CorvanAPITest, ItemQtyComesBackFieldByFieldAndTheRequestCarriesTheContract)
{
    // The first item has six fields filled in. The second has Currency_Id as nil and leaves out
    // DiscountedPrice, FreeQtyBG and Price, so one answer covers filled, nil and absent fields.
    service.SetAnswer(
        "/api",
        xml(itemQtyAnswer("0",
                          {"<a:Currency_Id>EUR</a:Currency_Id><a:DiscountedPrice>9.5000</a:DiscountedPrice>"
                           "<a:FreeQty>12.500</a:FreeQty><a:FreeQtyBG>4</a:FreeQtyBG>"
                           "<a:ItemId>G-00250</a:ItemId><a:Price>10</a:Price>",
                           "<a:Currency_Id i:nil=\"true\"/><a:FreeQty>-3</a:FreeQty><a:ItemId>G-00250</a:ItemId>"})));
    TCorvanRecords items;
    // Starts with a text so that the empty value checked below must have come from the answer's
    // empty errMsg.
    QString errMsg = QStringLiteral("left");
    // The password holds the five characters XML treats specially. Sent without proper escaping,
    // it would break the envelope or arrive changed.
    const int result = GetICorvanAPI(false, service.Url(QStringLiteral("/api")))
                           .GetItemQty(QStringLiteral("demotrade"), QStringLiteral("p<&>\"'"),
                                       QStringLiteral("G-00250"), items, errMsg);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errMsg, QString());
    ASSERT_EQ(items.size(), 2);
    // Values are kept as the texts received: "12.500" does not turn into 12.5, so no digits are
    // lost or added through a floating-point number.
    EXPECT_EQ(items[0].value(QStringLiteral("FreeQty")).toString(), QStringLiteral("12.500"));
    EXPECT_EQ(items[0].value(QStringLiteral("DiscountedPrice")).toString(), QStringLiteral("9.5000"));
    EXPECT_EQ(items[0].value(QStringLiteral("Currency_Id")).toString(), QStringLiteral("EUR"));
    // Nil (a string field): present and Null; left out: not present at all.
    EXPECT_TRUE(items[1].contains(QStringLiteral("Currency_Id")));
    // A nil field has its key in the map with an invalid value, while an absent one has no key.
    // Code that must tell them apart has to ask contains(), as value() gives an invalid variant
    // for both.
    EXPECT_FALSE(items[1].value(QStringLiteral("Currency_Id")).isValid());
    EXPECT_FALSE(items[0].contains(QStringLiteral("VatPercent")));
    EXPECT_FALSE(items[1].contains(QStringLiteral("Price")));
    EXPECT_FALSE(items[1].contains(QStringLiteral("FreeQtyBG")));
    EXPECT_EQ(items[1].value(QStringLiteral("FreeQty")).toString(), QStringLiteral("-3"));

    // One call makes one HTTP request, with no extra fetch or repetition, and first() below relies
    // on it.
    ASSERT_EQ(service.Requests().size(), 1);
    const TLocalHttpRequest r = service.Requests().first();
    EXPECT_EQ(r.Method, QByteArray("POST"));
    // SOAP 1.1 sends the action in quotes; here it is the service namespace, a slash and the
    // operation's name.
    EXPECT_EQ(r.Header("SOAPAction"), QByteArray("\"http://www.corvan.bg/CorvanAPI/GetItemQty\""));
    EXPECT_TRUE(r.Header("Content-Type").startsWith("text/xml"));
    const QString ns = kCorvanAPINamespace;
    EXPECT_TRUE(element(r.Body, ns, QStringLiteral("GetItemQty")).Present);
    EXPECT_EQ(element(r.Body, ns, QStringLiteral("username")).Text, QStringLiteral("demotrade"));
    // element() has already decoded the entities, so equality shows that the password was escaped
    // once and not twice.
    EXPECT_EQ(element(r.Body, ns, QStringLiteral("password")).Text, QStringLiteral("p<&>\"'"));
    EXPECT_EQ(element(r.Body, ns, QStringLiteral("itemId")).Text, QStringLiteral("G-00250"));
}

TEST_F(CorvanAPITest, InvoiceLinesReadTypeAsTheElementTypeAndKeepDecimalTexts)
{
    // The record's namespace is declared as a default on InvoiceLine here, without the "a" prefix
    // of the other answers. The client must therefore match by namespace and local name. The
    // surrounding invoiceLines still belongs to the service namespace.
    service.SetAnswer(
        "/api",
        xml(envelope("<GetInvoiceLinesResponse xmlns=\"http://www.corvan.bg/CorvanAPI\">"
                     "<GetInvoiceLinesResult>0</GetInvoiceLinesResult><invoiceLines>"
                     "<InvoiceLine xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\">"
                     "<Code>G-1</Code><ExpiryDate i:nil=\"true\"/><LineNo>3</LineNo><Quantity>0.001</Quantity>"
                     "<Type>2</Type><UnitCost>.5</UnitCost></InvoiceLine></invoiceLines><errMsg/>"
                     "</GetInvoiceLinesResponse>")));
    TCorvanRecords lines;
    QString errMsg;
    EXPECT_EQ(GetICorvanAPI(false, service.Url(QStringLiteral("/api")))
                  .GetInvoiceLines(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("Ф-17"), lines, errMsg),
              0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(QStringLiteral("Type")).toString(), QStringLiteral("2"));
    // A decimal without a leading zero is accepted and kept as ".5"; it is not rewritten to "0.5".
    EXPECT_EQ(lines[0].value(QStringLiteral("UnitCost")).toString(), QStringLiteral(".5"));
    EXPECT_EQ(lines[0].value(QStringLiteral("LineNo")).toString(), QStringLiteral("3"));
    EXPECT_FALSE(lines[0].value(QStringLiteral("ExpiryDate")).isValid());
    // The Cyrillic letter in the number shows that the request's text arrives in the right
    // encoding.
    EXPECT_EQ(element(service.Requests().first().Body, kCorvanAPINamespace, QStringLiteral("documentNo")).Text,
              QStringLiteral("Ф-17"));
}

TEST_F(CorvanAPITest, ARefusedCallIsAResultWithItsMessageNotAnException)
{
    // The call itself succeeds with HTTP 200 and a readable answer; the refusal is only the result
    // 1 together with the message. Callers must therefore look at the result as well as catch
    // exceptions.
    service.SetAnswer("/api", xml(itemQtyAnswer("1", {}, "Непознат клиент")));
    TCorvanRecords items;
    QString errMsg;
    EXPECT_EQ(GetICorvanAPI(false, service.Url(QStringLiteral("/api")))
                  .GetItemQty(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("x"), items, errMsg),
              1);
    EXPECT_EQ(errMsg, QStringLiteral("Непознат клиент"));
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(CorvanAPITest, BadAnswersRaiseAndLeaveTheOutputsAsTheyWere)
{
    // Used in cases whose error lies outside the items, so that the item itself cannot be the
    // cause of the refusal.
    const QByteArray goodItem = "<a:FreeQty>1</a:FreeQty>";
    // Each row pairs a bad answer with the kind of exception and a piece of the message that names
    // the trouble, such as the field whose value does not fit its type.
    const struct {
        const char *Case;
        TLocalHttpAnswer Answer;
        // True where EBaseFault is expected, which carries extra fields; false where a plain
        // ECorvanAPIError must be raised.
        bool Fault;
        // A fragment is enough, so the rest of the wording may change without breaking the test.
        const char *MessagePart;
    } cases[] = {
        {"fault with a BaseFault detail",
         xml(envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>boom</faultstring><detail>"
                      "<BaseFault xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.Faults\">"
                      "<AdditionalData>extra</AdditionalData><FaultMessage>Складът е заключен</FaultMessage>"
                      "<FaultType>Lock</FaultType></BaseFault></detail></s:Fault>"),
             500),
         true, "Складът е заключен"},
        {"HTTP 500 with an HTML page",
         {500, "Internal Server Error", {{"Content-Type", "text/html"}}, "<html><body><h1>Error</h1></body></html>"},
         false,
         "HTTP 500"},
        {"answer in a wrong namespace", xml(itemQtyAnswer("0", {goodItem}, "", "http://www.other.bg/CorvanAPI")), false,
         "пространството"},
        {"decimal with an exponent", xml(itemQtyAnswer("0", {"<a:FreeQty>1E3</a:FreeQty>"})), false, "FreeQty"},
        {"result that is no integer", xml(itemQtyAnswer("zero", {goodItem})), false, "GetItemQtyResult"},
        {"nil where the field is not nillable", xml(itemQtyAnswer("0", {"<a:Price i:nil=\"true\"/>"})), false, "Price"},
        {"answer without its result",
         xml(envelope("<GetItemQtyResponse xmlns=\"http://www.corvan.bg/CorvanAPI\">"
                      "<errMsg/></GetItemQtyResponse>")),
         false, "GetItemQtyResult"},
        {"answer that is no SOAP", xml("<html>not soap</html>"), false, "SOAP"},
        {"20 MB answer",
         [] {
             // The answer begins as a proper envelope, so its opening gives no ground for refusal.
             TLocalHttpAnswer a = xml(kEnvelopeHead);
             // 20 * 1024 * 1024 is 20,971,520 bytes, asked for as a count so that the table need
             // not hold a body of that size.
             a.StreamBytes = qint64(20) * 1024 * 1024;
             return a;
         }(),
         false, "127.0.0.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        service.SetAnswer("/api", c.Answer);
        // The outputs start with known contents inside the loop, so each case begins alike. An
        // item list of one record with FreeQty 7 would show clearing, appending and overwriting
        // alike.
        TCorvanRecords items{QVariantMap{{QStringLiteral("FreeQty"), QStringLiteral("7")}}};
        QString errMsg = QStringLiteral("as before");
        // Two flags, because an EBaseFault has to be told from the plain error and both from a
        // call that returns normally.
        bool raised = false, fault = false;
        QString message;
        try {
            GetICorvanAPI(false, service.Url(QStringLiteral("/api")))
                .GetItemQty(QStringLiteral("u"), QStringLiteral("secret-pass"), QStringLiteral("G-1"), items, errMsg);
        } catch (const EBaseFault &e) {
            // AdditionalData and FaultType are taken from the elements of the fault's detail. The
            // message must carry the detail's FaultMessage, not merely the faultstring "boom".
            raised = fault = true;
            message = e.Message();
            EXPECT_EQ(e.AdditionalData, QStringLiteral("extra"));
            EXPECT_EQ(e.FaultType, QStringLiteral("Lock"));
        } catch (const ECorvanAPIError &e) {
            raised = true;
            message = e.Message();
        }
        EXPECT_TRUE(raised);
        // Catches a plain error raised where the detail should have been read, and an EBaseFault
        // raised where there was none.
        EXPECT_EQ(fault, c.Fault);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.MessagePart))) << message.toStdString();
        // The password was part of the request, and error messages may end up in logs or on
        // screens, so it must not be repeated in them.
        EXPECT_FALSE(message.contains(QStringLiteral("secret-pass")));
        ASSERT_EQ(items.size(), 1);
        // The old record is intact even where the answer had a good item and failed elsewhere, so
        // outputs are assigned after the whole answer has been accepted.
        EXPECT_EQ(items[0].value(QStringLiteral("FreeQty")).toString(), QStringLiteral("7"));
        EXPECT_EQ(errMsg, QStringLiteral("as before"));
    }
}

TEST_F(CorvanAPITest, AServiceThatDoesNotAnswerEndsAtTheConfiguredTimeOut)
{
    // Replaces the fixture's 5000 ms and must be written before the API object is made and called.
    writeServices({QStringLiteral("CorvanAPITimeoutMs=300")});
    // This is an answer to GetItemQty although PlaceOrder is called; its contents do not matter
    // because the call has to end before it arrives.
    TLocalHttpAnswer slow = xml(itemQtyAnswer("0", {}));
    // Ten times the limit of 300 ms, so a slow machine does not blur the difference between a
    // time-out and a late answer.
    slow.DelayMs = 3000;
    service.SetAnswer("/api", slow);
    QString documentNo = QStringLiteral("none"), errMsg = QStringLiteral("none");
    EXPECT_THROW(GetICorvanAPI(false, service.Url(QStringLiteral("/api")))
                     .PlaceOrder(QStringLiteral("eA=="), documentNo, errMsg),
                 ECorvanAPIError);
    // After a time-out the caller cannot tell from the outputs whether the order was taken; they
    // keep the values from before the call.
    EXPECT_EQ(documentNo, QStringLiteral("none"));
    EXPECT_EQ(errMsg, QStringLiteral("none"));
}

// No request is sent here; the test looks at the address alone and needs neither the fixture nor a
// listening service.
TEST(CorvanAPIAddress, AnEmptyAddressTakesTheBuiltInEndpoint)
{
    EXPECT_EQ(GetICorvanAPI(false, QString()).Url(),
              kCorvanAPIDefaultHost + QStringLiteral("/CorvanAPI.svc/CorvanAPI"));
    // With an empty address the first argument selects between the service's own path (false) and
    // its WSDL (true).
    EXPECT_EQ(GetICorvanAPI(true, QString()).Url(), kCorvanAPIDefaultHost + QStringLiteral("/CorvanAPI.svc?wsdl"));
    EXPECT_TRUE(GetICorvanAPI(false, QString()).Url().contains(QStringLiteral(":8078/")));
    // An address that is given is used unchanged, with no path added to it.
    EXPECT_EQ(GetICorvanAPI(false, QStringLiteral("https://b2b.example/x")).Url(),
              QStringLiteral("https://b2b.example/x"));
}

TEST(CorvanOrderXml, IsFlatUtf8InBase64WithTheOrderNamespace)
{
    TOrderXml order;
    order.Username = QStringLiteral("demotrade");
    order.Password = QStringLiteral("a<b&c");
    order.ContragentOrderNo = QStringLiteral("П-7");
    // The line break is removed and nothing is put in its place, so the two parts of the comment
    // end up joined as "Спешно,до петък".
    order.Comment = QStringLiteral("Спешно,\r\nдо петък");
    order.Items = {{QStringLiteral("G-00250"), QStringLiteral("2.5")},
                   {QStringLiteral("G-00500"), QStringLiteral("-1")}};
    const QString b64 = OrderXmlBase64(order);
    // Some encoders wrap Base64 into lines; the text must be one unbroken line.
    EXPECT_FALSE(b64.contains(u'\n'));
    // With this option a character outside the Base64 alphabet makes the decoding fail and return
    // nothing, so the assertion below also checks that the text is valid.
    const QByteArray utf8 = QByteArray::fromBase64(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_FALSE(utf8.isEmpty());
    EXPECT_EQ(QString::fromLatin1(utf8.toBase64()), b64);   // standard alphabet with its padding
    const QString text = QString::fromUtf8(utf8);
    // The Base64 form is the UTF-8 of the plain XML and nothing more, so the checks on the text
    // below hold for what is sent.
    EXPECT_EQ(text, OrderXmlText(order));
    // The credentials are the first child of the root and no white space stands between the
    // elements.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Order xmlns=\"") +
                                kCorvanOrderNamespace + QStringLiteral("\"><Credentials><Username>demotrade")));
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_FALSE(text.contains(u'\n'));
    // The element is left out entirely by default, not written empty; the end of the test switches
    // it on.
    EXPECT_FALSE(text.contains(QStringLiteral("SubDocumentTypeId")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Comment>Спешно,до петък</Comment>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Password>a&lt;b&amp;c</Password>")));
    // Quantities go out as the texts given, a negative one included, and the items keep their
    // order.
    EXPECT_TRUE(text.contains(QStringLiteral("<Items><Item><Code>G-00250</Code><Quantity>2.5</Quantity></Item><Item>"
                                             "<Code>G-00500</Code><Quantity>-1</Quantity></Item></Items></Order>")));
    // With the flag set and no value given, the element is written empty, and its place is between
    // Comment and Items.
    order.WriteSubDocumentTypeId = true;
    EXPECT_TRUE(OrderXmlText(order).contains(QStringLiteral("<Comment>Спешно,до петък</Comment><SubDocumentTypeId>"
                                                            "</SubDocumentTypeId><Items>")));
}

// ---- the second implementation ----

namespace {
// The spyne stand-in of b2b_standin.py (its kind), started for one test and stopped with it.
class TSpyneStandIn {
public:
    // Starts the script and waits for its first output line, which holds the port it listens on.
    // Failures are not raised: the port stays 0, and the tests assert on that and print the
    // script's error output.
    explicit TSpyneStandIn(const char *kind)
    {
        // The script is looked for beside this source file, by the path known at compile time, so
        // the sources must still be there when the test runs.
        const QString script =
            QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/b2b_standin.py");
        // The system's interpreter is preferred, and the first python3 on the search path is used
        // where it does not exist.
        m_process.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3"),
                        {script, QString::fromLatin1(kind)});
        if (!m_process.waitForStarted(10000)) return;
        // Waits for a whole line, in up to 200 steps of 100 ms, so about 20 seconds at most. A
        // process that ends early makes the waits return at once.
        for (int i = 0; i < 200 && !m_process.canReadLine(); ++i) m_process.waitForReadyRead(100);
        // Text that is not a number in the port range converts to 0, so a script that prints
        // something else is treated like one that did not start.
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toUShort();
    }
    // Closing the script's input is the request to stop. If it has not ended after 5 seconds it is
    // killed and given 2 more, so the process does not outlive the test.
    ~TSpyneStandIn()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    // Zero means that the script is not usable; check it before using Url().
    quint16 Port() const { return m_port; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Reading takes the text out of the buffer, so a second call returns just what has been
    // written since.
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
}   // namespace

TEST_F(CorvanAPITest, ASecondImplementationTakesTheEnvelopesAndItsAnswersAreRead)
{
    TSpyneStandIn spyne("corvan");
    // Without the script there is nothing to test against, and its error output usually names the
    // reason, such as a missing Python module.
    ASSERT_NE(spyne.Port(), 0) << spyne.Errors().toStdString();
    TCorvanAPI api = GetICorvanAPI(false, spyne.Url());

    TCorvanRecords items;
    QString errMsg;
    ASSERT_EQ(api.GetItemQty(QStringLiteral("demotrade"), QStringLiteral("s3cret<&>"), QStringLiteral("G-00250"), items,
                             errMsg),
              0)
        << errMsg.toStdString();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value(QStringLiteral("ItemId")).toString(), QStringLiteral("G-00250"));
    // This service writes 12.5 where the scripted one wrote 12.500; in both cases the text is
    // passed on as the sender formed it.
    EXPECT_EQ(items[0].value(QStringLiteral("FreeQty")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(items[0].value(QStringLiteral("DiscountedPrice")).toString(), QStringLiteral("9.50"));
    // A wrong password gives a negative result instead of an exception, so callers should test for
    // "not 0" and not for "greater than 0".
    EXPECT_EQ(
        api.GetItemQty(QStringLiteral("demotrade"), QStringLiteral("wrong"), QStringLiteral("G-1"), items, errMsg), -1);
    EXPECT_EQ(errMsg, QStringLiteral("Грешна парола за demotrade"));

    TOrderXml order;
    order.Username = QStringLiteral("demotrade");
    order.Password = QStringLiteral("pw");
    order.ContragentOrderNo = QStringLiteral("П-7");
    // Holds a line break and markup characters together, to show through a foreign parser that the
    // first is dropped and the others survive.
    order.Comment = QStringLiteral("ред 1\nред 2 & <край>");
    order.Items = {{QStringLiteral("G-00250"), QStringLiteral("2.5")},
                   {QStringLiteral("G-00500"), QStringLiteral("1")}};
    QString documentNo;
    ASSERT_EQ(api.PlaceOrder(OrderXmlBase64(order), documentNo, errMsg), 0) << errMsg.toStdString();
    EXPECT_EQ(documentNo, QStringLiteral("П-7;demotrade;ред 1ред 2 & <край>;G-00250=2.5|G-00500=1"));
}

TEST_F(CorvanAPITest, TheVendorsInvoicesOfTheAskedDaysAndTheirLinesAreReadFromTheSecondImplementation)
{
    TSpyneStandIn spyne("corvan");
    ASSERT_NE(spyne.Port(), 0) << spyne.Errors().toStdString();
    TCorvanAPI api = GetICorvanAPI(false, spyne.Url());
    const QString u = QStringLiteral("demotrade"), p = QStringLiteral("s3cret<&>");
    TCorvanRecords rows;
    // Starts at a value no count can have, so the 2 below must come from the answer.
    int total = -1;
    QString errMsg, upper, bottom, left;
    // The month's two invoices (the 1st of the month and today); one asked by its number; none of days long past; a
    // wrong password is refused with the vendor's words.
    const QDate today = QDate::currentDate();
    // Both ends are midnights, and the range includes its last day, since today's invoice is
    // expected too. On the first of a month both ends are the same day.
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(0, 0)), last(today, QTime(0, 0));
    ASSERT_EQ(api.GetInvoiceList(u, p, 0, QString(), first, last, rows, total, errMsg, upper, bottom, left), 0)
        << errMsg.toStdString() << spyne.Errors().toStdString();
    EXPECT_EQ(total, 2);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("0000004711"));
    EXPECT_EQ(rows[0].value(QStringLiteral("TotalVAT")).toString(), QStringLiteral("1185.12"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Payment")).toString(), QStringLiteral("БАНКА"));
    // The day alone is compared, so the time part the other side appends does not matter.
    EXPECT_TRUE(
        rows[0].value(QStringLiteral("DocumentDate")).toString().startsWith(first.date().toString(Qt::ISODate)));
    EXPECT_TRUE(
        rows[0].value(QStringLiteral("DueDate")).toString().startsWith(first.date().addDays(30).toString(Qt::ISODate)));
    EXPECT_EQ(rows[1].value(QStringLiteral("Downloaded")).toString(), QStringLiteral("1"));
    EXPECT_EQ(upper, spyne.Url() + QStringLiteral("banners/upper.png"));
    EXPECT_TRUE(bottom.isEmpty());
    // The same range with a number added narrows the two invoices to one. The list is replaced and
    // not added to, or it would hold three.
    ASSERT_EQ(api.GetInvoiceList(u, p, 0, QStringLiteral("0000004790"), first, last, rows, total, errMsg, upper, bottom,
                                 left),
              0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("0000004790"));
    ASSERT_EQ(api.GetInvoiceList(u, p, 0, QString(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                 QDateTime(QDate(2020, 1, 31), QTime(0, 0)), rows, total, errMsg, upper, bottom, left),
              0);
    // An empty period is a success with result 0; total and rows are both reset from the previous
    // call's values.
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(rows.isEmpty());
    // Null variants stand for dates that are not given.
    EXPECT_EQ(api.GetInvoiceList(u, QStringLiteral("x"), 0, QString(), QVariant(), QVariant(), rows, total, errMsg,
                                 upper, bottom, left),
              -1);
    EXPECT_EQ(errMsg, QStringLiteral("Грешна парола за demotrade"));

    // The lines of one invoice, their kind read from the element "Type"; an unknown number is refused.
    ASSERT_EQ(api.GetInvoiceLines(u, p, QStringLiteral("0000004711"), rows, errMsg), 0) << spyne.Errors().toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(QStringLiteral("Code")).toString(), QStringLiteral("A-2001"));
    EXPECT_EQ(rows[1].value(QStringLiteral("Type")).toString(), QStringLiteral("1"));
    // The trailing zero of "42.10" is part of the received text and is kept.
    EXPECT_EQ(rows[1].value(QStringLiteral("SinglePriceWithoutVAT")).toString(), QStringLiteral("42.10"));
    EXPECT_EQ(rows[1].value(QStringLiteral("Quantity")).toString(), QStringLiteral("6"));
    // An unknown number gives 1 where a wrong password gave -1, so the codes are passed through as
    // sent and the message has to be read for the reason.
    EXPECT_EQ(api.GetInvoiceLines(u, p, QStringLiteral("0000009999"), rows, errMsg), 1);
    EXPECT_EQ(errMsg, QStringLiteral("Няма фактура с номер 0000009999"));
}

TEST_F(CorvanAPITest, EveryOtherOperationTakesItsParametersAndReadsItsTypesFromTheSecondImplementation)
{
    TSpyneStandIn spyne("corvan");
    ASSERT_NE(spyne.Port(), 0) << spyne.Errors().toStdString();
    TCorvanAPI api = GetICorvanAPI(false, spyne.Url());
    const QString u = QStringLiteral("demotrade"), p = QStringLiteral("s3cret<&>");
    // The start has a time of day, 08:15, so that a client which sent the date alone would be
    // noticed in the answer.
    const QDateTime from(QDate(2024, 3, 1), QTime(8, 15, 0)), to(QDate(2024, 3, 31), QTime(0, 0, 0));
    QString errMsg;

    int total = -5;
    TCorvanRecords rows;
    // The answer repeats what was asked: both numbers and both dates come back in separate fields,
    // so parameters that were swapped or left out would show in the checks below.
    ASSERT_EQ(
        api.GetCreditMemoList(u, p, 3, QStringLiteral("КИ-7"), QStringLiteral("Ф-17"), from, to, total, rows, errMsg),
        0)
        << errMsg.toStdString() << spyne.Errors().toStdString();
    EXPECT_EQ(total, 31);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("КИ-7"));
    EXPECT_EQ(rows[0].value(QStringLiteral("ToInvoiceNo")).toString(), QStringLiteral("Ф-17"));
    EXPECT_TRUE(
        rows[0].value(QStringLiteral("DocumentDate")).toString().startsWith(QStringLiteral("2024-03-01T08:15")));
    EXPECT_TRUE(rows[0].value(QStringLiteral("ToInvoiceDate")).toString().startsWith(QStringLiteral("2024-03-31")));
    EXPECT_EQ(rows[0].value(QStringLiteral("TotalValue")).toString(), QStringLiteral("15.00"));
    EXPECT_EQ(api.GetCreditMemoList(u, QStringLiteral("x"), 0, QString(), QString(), QVariant(), QVariant(), total,
                                    rows, errMsg),
              -1);
    EXPECT_EQ(errMsg, QStringLiteral("Грешна парола"));

    // The start date is given and the end date is Null, which covers both ways of sending a date
    // in one call.
    ASSERT_EQ(
        api.GetOrderList(u, p, QStringLiteral("П-1"), QStringLiteral("O-9"), from, QVariant(), 4, total, rows, errMsg),
        0)
        << errMsg.toStdString() << spyne.Errors().toStdString();
    EXPECT_EQ(total, 5);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("OrderNo")).toString(), QStringLiteral("O-9"));
    EXPECT_EQ(rows[0].value(QStringLiteral("TotalVat")).toString(), QStringLiteral("20.08"));
    // A nil date travels as nil and comes back as nil (present, Null) or left out, never as a date.
    EXPECT_FALSE(rows[0].value(QStringLiteral("RequestedDeliveryDate")).isValid());

    // The same list is passed to one operation after another; the sizes 1, 2, 1 show that each
    // call replaces its contents.
    ASSERT_EQ(api.GetCreditMemoLines(u, p, QStringLiteral("КИ-7"), rows, errMsg), 0) << spyne.Errors().toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("Code")).toString(), QStringLiteral("КИ-7-1"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Type")).toString(), QStringLiteral("2"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Price")).toString(), QStringLiteral("3.333"));
    EXPECT_EQ(rows[1].value(QStringLiteral("LineNo")).toString(), QStringLiteral("2"));

    ASSERT_EQ(api.GetOrderLines(u, p, QStringLiteral("П-1"), rows, errMsg), 0) << spyne.Errors().toStdString();
    ASSERT_EQ(rows.size(), 1);
    // This record's Blocked is the text "1", while SearchArticle's below is "true". Neither is
    // converted, so callers must know which form the operation uses.
    EXPECT_EQ(rows[0].value(QStringLiteral("Blocked")).toString(), QStringLiteral("1"));
    EXPECT_EQ(rows[0].value(QStringLiteral("UnitCost_Acy")).toString(), QStringLiteral("0.75"));

    // A group is a map with its fields and a "Children" list of further maps, to any depth the
    // answer has. Here the root has two children, and the first of them has a child of its own,
    // G.1.1.
    QVariantMap tree;
    ASSERT_EQ(api.GetProductGroups(u, p, QStringLiteral("G"), tree, errMsg), 0) << spyne.Errors().toStdString();
    EXPECT_EQ(tree.value(QStringLiteral("Caption")).toString(), QStringLiteral("Всички"));
    const QVariantList children = tree.value(QStringLiteral("Children")).toList();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].toMap().value(QStringLiteral("Caption")).toString(), QStringLiteral("Масла"));
    const QVariantList grandChildren = children[0].toMap().value(QStringLiteral("Children")).toList();
    ASSERT_EQ(grandChildren.size(), 1);
    EXPECT_EQ(grandChildren[0].toMap().value(QStringLiteral("Id")).toString(), QStringLiteral("G.1.1"));
    EXPECT_EQ(children[1].toMap().value(QStringLiteral("Id")).toString(), QStringLiteral("G.2"));

    // The map still holds the product groups; one child afterwards shows that it was replaced and
    // not merged.
    ASSERT_EQ(api.GetProductClasses(u, p, QStringLiteral("K"), tree, errMsg), 0) << spyne.Errors().toStdString();
    EXPECT_EQ(tree.value(QStringLiteral("Caption")).toString(), QStringLiteral("Клас K"));
    ASSERT_EQ(tree.value(QStringLiteral("Children")).toList().size(), 1);
    EXPECT_EQ(tree.value(QStringLiteral("Children")).toList()[0].toMap().value(QStringLiteral("Id")).toString(),
              QStringLiteral("K-A"));

    // Different texts are passed for the two descriptions, the group and the class, and each must
    // return in its own field, so an exchange between them would be seen. The second one also
    // needs escaping.
    ASSERT_EQ(api.SearchArticle(u, p, QStringLiteral("G-1"), QStringLiteral("масло"), QStringLiteral("5W30 & <x>"),
                                QStringLiteral("G.1"), QStringLiteral("K"), true, 2, rows, total, errMsg),
              0)
        << spyne.Errors().toStdString();
    EXPECT_EQ(total, 102);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("Description")).toString(), QStringLiteral("масло"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Description2")).toString(), QStringLiteral("5W30 & <x>"));
    EXPECT_EQ(rows[0].value(QStringLiteral("GroupId")).toString(), QStringLiteral("G.1"));
    EXPECT_EQ(rows[0].value(QStringLiteral("ClassId")).toString(), QStringLiteral("K"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Blocked")).toString(), QStringLiteral("true"));

    ASSERT_EQ(api.GetSaleLines(u, p, rows, errMsg), 0) << spyne.Errors().toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("TotalValue_LCY")).toString(), QStringLiteral("10.00"));
    EXPECT_EQ(rows[0].value(QStringLiteral("IsInvoiced")).toString(), QStringLiteral("1"));
    // A refusal may carry any non-zero code, 2 in this case, with its own message.
    EXPECT_EQ(api.GetSaleLines(u, QStringLiteral("x"), rows, errMsg), 2);
    EXPECT_EQ(errMsg, QStringLiteral("Няма достъп"));

    // This operation has two outputs, a single header record and a list of lines, which are filled
    // from the same answer.
    QVariantMap header;
    ASSERT_EQ(api.GetSaleLineById(u, p, QStringLiteral("11"), 1, header, rows, errMsg), 0)
        << spyne.Errors().toStdString();
    EXPECT_EQ(header.value(QStringLiteral("DocumentNo")).toString(), QStringLiteral("S-11"));
    EXPECT_EQ(header.value(QStringLiteral("PriceIncludingVat")).toString(), QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("SalePriceIncVat")).toString(), QStringLiteral("1"));
    EXPECT_EQ(rows[1].value(QStringLiteral("UnitPrice")).toString(), QStringLiteral("0.10"));

    // Takes no parameters and has no message; the 1 is its plain return value and not a refusal as
    // in the other operations.
    EXPECT_EQ(api.PingSimple1(), 1);
    QString outMsg;
    EXPECT_EQ(api.PingSimple2(outMsg), 0);
    EXPECT_EQ(outMsg, QStringLiteral("жив"));
}

// Each added operation against the scripted stand-in: its request element holds its parameters in the contract's
// order and namespace, and an answer with a value its type does not take raises without touching the outputs.
TEST_F(CorvanAPITest, TheAddedOperationsWriteTheirParametersInOrderAndRefuseValuesOfAnotherType)
{
    // Bound to the prefix "a" in the answers below, so the records' fields are in the namespace
    // the client expects and the wrong value is the one thing left to refuse.
    const QString data = kCorvanAPIDataNamespace;
    // Every row runs through the same loop, which checks the refusal of the answer and the form of
    // the request together.
    const struct {
        const char *Operation;
        // The names are listed in the order in which they must be written. WCF data contracts are
        // read in sequence, and an element out of place may be skipped without an error.
        QStringList Params;
        QByteArray BadAnswer;   // the response's inner XML with one value of a wrong type
        const char *MessagePart;
        // The other outputs are local to each lambda, so the loop can check errMsg alone.
        std::function<void(TCorvanAPI &, QString &)> Call;
    } cases[] = {
        {"GetCreditMemoList",
         {"username", "password", "page", "documentNo", "toInvoiceNo", "startingDate", "endingDate"},
         "<GetCreditMemoListResult>0</GetCreditMemoListResult><totalCreditMemos>x</totalCreditMemos>",
         "totalCreditMemos",
         [](TCorvanAPI &a, QString &e) {
             int t = 7;
             TCorvanRecords r;
             // The start is a date and the end is Null, yet both names are expected in the
             // request: a missing date is written as an element, not left out.
             a.GetCreditMemoList("u", "p", 1, "d", "i", QDate(2024, 1, 2), QVariant(), t, r, e);
         }},
        {"GetOrderList",
         {"username", "password", "documentNo", "orderNo", "startingDate", "endingDate", "page"},
         "<GetOrderListResult>0</GetOrderListResult><orders><a:Order><a:TotalValue>1e2</a:TotalValue></a:Order>"
         "</orders>",
         "TotalValue",
         [](TCorvanAPI &a, QString &e) {
             int t = 7;
             TCorvanRecords r;
             // Both dates are Null here and still count among the seven expected elements. The
             // answer's 1e2 is a number to many parsers, but not a valid XML Schema decimal.
             a.GetOrderList("u", "p", "d", "o", QVariant(), QVariant(), 1, t, r, e);
         }},
        {"GetCreditMemoLines",
         {"username", "password", "documentNo"},
         "<GetCreditMemoLinesResult>0</GetCreditMemoLinesResult><creditMemoLines><a:CreditMemoLine>"
         "<a:Type>two</a:Type></a:CreditMemoLine></creditMemoLines>",
         "Type",
         [](TCorvanAPI &a, QString &e) {
             // "two" stands where a whole number belongs, one level down inside a list record.
             TCorvanRecords r;
             a.GetCreditMemoLines("u", "p", "d", r, e);
         }},
        {"GetOrderLines",
         {"username", "password", "documentNo"},
         "<GetOrderLinesResult>0</GetOrderLinesResult><orderLines><a:OrderLine><a:LineNo>1.5</a:LineNo>"
         "</a:OrderLine></orderLines>",
         "LineNo",
         [](TCorvanAPI &a, QString &e) {
             // "1.5" would fit a decimal, but LineNo is a whole number and must be neither rounded
             // nor cut.
             TCorvanRecords r;
             a.GetOrderLines("u", "p", "d", r, e);
         }},
        {"GetProductGroups",
         {"username", "password", "groupId"},
         "<GetProductGroupsResult>0</GetProductGroupsResult><pGroup><a:Children><a:ProductGroup>"
         "<a:Children><a:ProductGroup><a:Id i:nil=\"true\"/><a:Children>7</a:Children></a:ProductGroup>"
         "</a:Children></a:ProductGroup></a:Children></pGroup>",
         "Children",
         [](TCorvanAPI &a, QString &e) {
             // The wrong value sits in the third level of groups, where Children holds the text 7
             // instead of groups. It shows that the check goes down the whole tree; the nil Id
             // beside it is not what is reported.
             QVariantMap g;
             a.GetProductGroups("u", "p", "g", g, e);
         }},
        {"GetProductClasses",
         {"username", "password", "classId"},
         "<GetProductClassesResult>+</GetProductClassesResult>",
         "GetProductClassesResult",
         [](TCorvanAPI &a, QString &e) {
             // A sign without digits is no integer, and this time the result itself is wrong,
             // before any record is reached.
             QVariantMap g;
             a.GetProductClasses("u", "p", "c", g, e);
         }},
        {"SearchArticle",
         {"username", "password", "itemId", "description", "description2", "groupId", "classId", "exactSearch", "page"},
         "<SearchArticleResult>0</SearchArticleResult><items><a:ItemSearch><a:Blocked>yes</a:Blocked></a:ItemSearch>"
         "</items>",
         "Blocked",
         [](TCorvanAPI &a, QString &e) {
             // "yes" is not among the forms of an XML Schema boolean, which are true, false, 1 and
             // 0. False and page 0 are still expected in the request and not left out as defaults.
             int t = 7;
             TCorvanRecords r;
             a.SearchArticle("u", "p", "i", "d", "d2", "g", "c", false, 0, r, t, e);
         }},
        {"GetSaleLines",
         {"username", "password"},
         "<GetSaleLinesResult>0</GetSaleLinesResult><clientSales><a:ClientSale><a:DocumentDate>01.03.2024"
         "</a:DocumentDate></a:ClientSale></clientSales>",
         "DocumentDate",
         [](TCorvanAPI &a, QString &e) {
             // The answer has the date as 01.03.2024, day first; XML Schema dates are written
             // 2024-03-01.
             TCorvanRecords r;
             a.GetSaleLines("u", "p", r, e);
         }},
        {"GetSaleLineById",
         {"username", "password", "documentId", "isInvoiced"},
         "<GetSaleLineByIdResult>0</GetSaleLineByIdResult><clientSaleHeader><a:PriceIncludingVat>99999999999"
         "</a:PriceIncludingVat></clientSaleHeader>",
         "PriceIncludingVat",
         [](TCorvanAPI &a, QString &e) {
             // 99999999999 consists of digits alone but exceeds 2147483647, the largest 32-bit
             // integer, so an overflow has to be refused instead of wrapping round.
             QVariantMap h;
             TCorvanRecords r;
             a.GetSaleLineById("u", "p", "7", 1, h, r, e);
         }},
        {"PingSimple2",
         {},
         "<outMsg>x</outMsg>",
         "PingSimple2Result",
         [](TCorvanAPI &a, QString &e) { a.PingSimple2(e); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Operation);
        const QByteArray op = c.Operation;
        // The service keeps the requests of all passes, so the count is compared with the one
        // before this call.
        const qsizetype before = service.Requests().size();
        service.SetAnswer("/api",
                          xml(envelope("<" + op + "Response xmlns=\"http://www.corvan.bg/CorvanAPI\" xmlns:a=\"" +
                                       data.toUtf8() + "\">" + c.BadAnswer + "</" + op + "Response>")));
        TCorvanAPI api = GetICorvanAPI(false, service.Url(QStringLiteral("/api")));
        QString errMsg = QStringLiteral("as before");
        QString message;
        try {
            // A call that returns normally leaves the message empty and fails the check below, so
            // no separate flag is needed. Exceptions of other types are not caught and fail the
            // test.
            c.Call(api, errMsg);
        } catch (const ECorvanAPIError &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.MessagePart))) << message.toStdString();
        EXPECT_EQ(errMsg, QStringLiteral("as before"));

        ASSERT_EQ(service.Requests().size(), before + 1);
        // The newest request is the one for this pass; first() would give the first operation's
        // each time.
        const TLocalHttpRequest r = service.Requests().last();
        EXPECT_EQ(r.Header("SOAPAction"), "\"http://www.corvan.bg/CorvanAPI/" + op + "\"");
        QXmlStreamReader x(r.Body);
        QStringList names;
        bool inside = false;
        // Depth counts the open elements below the operation's own element. At 0 a start tag is a
        // direct parameter, and anything deeper belongs to a parameter's contents.
        int depth = 0;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (inside && depth == 0) {
                    names << x.name().toString();
                    // Parameters must be in the service's namespace; one without a namespace would
                    // have the right name and still not be recognised.
                    EXPECT_EQ(x.namespaceUri().toString(), kCorvanAPINamespace) << x.name().toString().toStdString();
                }
                if (inside) ++depth;
                // Set after the two checks above, so the operation's element is neither listed as
                // a parameter nor counted in the depth. For GetSaleLines, username then starts at
                // depth 0, raises it to 1, its end tag lowers it to 0, and password is met at 0
                // again.
                if (x.name() == QString::fromLatin1(op) && x.namespaceUri() == kCorvanAPINamespace) inside = true;
            } else if (t == QXmlStreamReader::EndElement && inside) {
                // An end tag at depth 0 closes the operation itself, so later elements are not
                // taken for parameters; any other end tag goes one level up.
                if (depth == 0)
                    inside = false;
                else
                    --depth;
            }
        }
        // Compares names, number and order at once. For PingSimple2 the list is empty, so a stray
        // parameter would fail as well.
        EXPECT_EQ(names, c.Params);
    }
}

}   // namespace TradePartnerApiTestUnit
