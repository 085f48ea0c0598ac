// The three partner service clients against a scripted stand-in on this machine (testkit's local service): the
// requests they write, element by element, with their SOAPAction; the answers they read; and every bad answer (a
// fault with its detail record, an HTTP 500 page, a nil or missing result, a wrong namespace, a silent service at
// its configured time-out), after which the caller's out values are as they were.
#include "custom/partners/TremoluxWS.h"
#include "custom/partners/irmsic.h"
#include "custom/shared/uTarvessaShared.h"
#include "custom/partners/tecdocservice.h"

#include "base/services/SoapService.h"
#include "base/services/tests/ServicesFixture.h"
#include "testkit/LocalHttpService.h"

#include <QtCore/QXmlStreamReader>

#include <functional>

namespace PartnerServicesTestUnit {

namespace {

// The frame declares the soap and xsi prefixes, so a body fragment may use soap:Fault or
// xsi:nil="true" without declaring them. The fragment still brings its own default namespace,
// since none is set here.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>";
const QByteArray kTail = "</soap:Body></soap:Envelope>";

// Wraps a body fragment into a whole envelope answer. A status other than 200 gets the reason
// phrase of a 500, so a test that needs another status has to build its TLocalHttpAnswer by hand,
// as the HTML page case does with its content type.
TLocalHttpAnswer xml(const QByteArray &body, int status = 200)
{
    return {status,
            status == 200 ? QByteArray("OK") : QByteArray("Internal Server Error"),
            {{"Content-Type", "text/xml; charset=utf-8"}},
            kHead + body + kTail};
}

// An element as text: "{namespace}name=text", or "{namespace}name{child;child}" for a record; a child in its
// parent's namespace is written without it, so a request is compared element by element, order and namespaces
// included.
QString node(QXmlStreamReader &r, const QString &parentNs)
{
    // Namespace and name are copied before the loop because the reader moves on: after the first
    // readNext() it no longer describes this element.
    const QString ns = r.namespaceUri().toString();
    const QString name = (ns == parentNs ? QString() : u'{' + ns + u'}') + r.name().toString();
    QString text;
    QStringList inner;
    // The recursive call for a child reads up to and including that child's end tag, so an
    // EndElement seen by this loop belongs to this element. A malformed request puts the reader at
    // its end, which stops the loop as well.
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::EndElement) {
        // Text is appended, not assigned, because a reader may deliver the text of one element in
        // several pieces.
        if (r.isCharacters()) text += r.text();
        if (r.isStartElement()) inner << node(r, ns);
    }
    // Once there are children the element's own text is dropped, so indentation between them does
    // not count. For example, a document element holding Type 1 and DocumentNo A becomes
    // "{ns}document{Type=1;DocumentNo=A}", while an element with no content ends in a bare "=".
    return inner.isEmpty() ? name + u'=' + text : name + u'{' + inner.join(u';') + u'}';
}

// Expects the reader on the parent's start tag and leaves it on the parent's end tag. The null
// parent namespace makes each direct child show its own namespace even when it equals the
// parent's, so a wrongly qualified parameter is seen in the comparison.
QStringList children(QXmlStreamReader &r)
{
    QStringList out;
    while (r.readNextStartElement()) out << node(r, QString());
    return out;
}

// What the tests compare of a recorded request, with the envelope stripped off.
struct TRequest {
    QString Element;   // "{namespace}name" of the Body's first element
    // In the order they were sent, which the comparisons rely on.
    QStringList Children;
    // The raw header value, including the double quotes around the action.
    QByteArray Action;
};
// Reduces a recorded request to its operation element, parameters and action. If the body cannot
// be parsed down to an operation element, Element and Children stay empty, and the comparison in
// the test fails instead of the helper.
TRequest request(const TLocalHttpRequest &h)
{
    TRequest out;
    out.Action = h.Header("SOAPAction");
    QXmlStreamReader r(h.Body);
    // After continue the reader still stands on the start tag of Envelope or Body, so the next
    // call steps inside it. The two are recognised by local name alone, so their namespace is not
    // checked here.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Envelope") || r.name() == QLatin1String("Body")) continue;
        out.Element = u'{' + r.namespaceUri().toString() + u'}' + r.name().toString();
        out.Children = children(r);
        // One operation element is expected, and children() has already consumed it up to its end
        // tag.
        break;
    }
    return out;
}

}   // namespace

// Gives each test its own local service and settings. GoogleTest builds a new fixture object per
// test, so scripted answers and recorded requests do not carry over from one test to the next.
class PartnerServiceTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a service that could not
        // open its port is reported once here and not as a series of transport errors.
        ASSERT_TRUE(service.IsListening());
        // Five seconds per client bounds a hanging call. The time-out test writes its own, shorter
        // limits over these.
        writeServices({QStringLiteral("TecDocTimeoutMs=5000"), QStringLiteral("IRMSTimeoutMs=5000"),
                       QStringLiteral("TremoluxWSTimeoutMs=5000")});
    }
    // All clients are pointed at the same path, so a test has one answer in force at a time, and
    // SetAnswer for "/svc" decides what the next call gets.
    QString url() const { return service.Url(QStringLiteral("/svc")); }
    TLocalHttpService service;
};

namespace {

// Prefixes in the form node() writes. Namespaces are compared as plain text, so the closing slash
// of the first and its absence in the second both matter.
const QString T = QStringLiteral("{http://tempuri.org/}");
const QString I = QStringLiteral("{http://www.irms-partner.bg}");

}   // namespace

// The article number holds markup characters. They must be escaped on the way out, and since the
// request is parsed again before comparing, the original text has to reappear exactly.
TEST_F(PartnerServiceTest, TheCatalogueIsAskedInTheWcfFormAndItsAnalogueIdsComeBack)
{
    service.SetAnswer("/svc",
                      xml("<GetTecDocReusableCorvanResponse xmlns=\"http://tempuri.org/\">"
                          "<GetTecDocReusableCorvanResult>1</GetTecDocReusableCorvanResult>"
                          "<returnString>G-00250,G-00500</returnString></GetTecDocReusableCorvanResponse>"));
    QString ids = QStringLiteral("before");
    EXPECT_EQ(
        GetIService1(false, url())
            .GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("0 986 <4>&"), QStringLiteral("30"), ids),
        1);
    EXPECT_EQ(ids, QStringLiteral("G-00250,G-00500"));
    // One call makes exactly one request. The assertion is fatal because first() on an empty list
    // is not allowed.
    ASSERT_EQ(service.Requests().size(), 1);
    const TRequest r = request(service.Requests().first());
    // The action carries the contract name IService1, which the element name below does not.
    EXPECT_EQ(r.Action, QByteArray("\"http://tempuri.org/IService1/GetTecDocReusableCorvan\""));
    EXPECT_EQ(r.Element, T + QStringLiteral("GetTecDocReusableCorvan"));
    // The page number is sent even though it is 0, and the parameters keep this order.
    EXPECT_EQ(r.Children,
              (QStringList{T + QStringLiteral("comp_id=1"), T + QStringLiteral("pageNumber=0"),
                           T + QStringLiteral("articleNumber=0 986 <4>&"), T + QStringLiteral("brandNo=30")}));
    EXPECT_TRUE(service.Requests().first().Header("Content-Type").startsWith("text/xml"));
}

TEST_F(PartnerServiceTest, ANilOrMissingAnswerListNamesNoItem)
{
    // Three ways for the service to say that it has no list: nil, left out, or an empty element.
    // Each must replace the earlier value of ids, so that a stale list is not taken for the new
    // answer.
    for (const QByteArray &list :
         {QByteArray("<returnString xsi:nil=\"true\"/>"), QByteArray(), QByteArray("<returnString/>")}) {
        SCOPED_TRACE(list.constData());
        service.SetAnswer("/svc",
                          xml("<GetTecDocReusableCorvanResponse xmlns=\"http://tempuri.org/\">"
                              "<GetTecDocReusableCorvanResult>3</GetTecDocReusableCorvanResult>" +
                              list + "</GetTecDocReusableCorvanResponse>"));
        QString ids = QStringLiteral("before");
        // The status comes back as sent; an absent list does not turn it into an error. Compare
        // AMissingRequiredResultIsAnError, where the status itself is missing.
        EXPECT_EQ(GetIService1(false, url())
                      .GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("x"), QString(), ids),
                  3);
        EXPECT_EQ(ids, QString());
        // No ids gives an empty text and not "()", so a caller has to test for it before building
        // a condition on the list.
        EXPECT_EQ(TecDocItemInList(ids), QString());
    }
}

TEST(TecDocInList, EveryIdIsQuotedByTheOneQuotingRoutine)
{
    // The answer is split at commas, then each id is wrapped in single quotes with its inner
    // quotes doubled: O'Brien-7,G-1 gives two literals, the first with the doubled quote.
    const struct {
        const char *Answer;
        const char *InList;
    } cases[] = {
        {"", ""},
        {"G-00250", "('G-00250')"},
        {"G-00250,G-00500,A-1", "('G-00250','G-00500','A-1')"},
        // A quote in an id stays inside its own literal: the list cannot be ended early.
        {"O'Brien-7,G-1", "('O''Brien-7','G-1')"},
        {"x') OR 1=1 --", "('x'') OR 1=1 --')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer);
        EXPECT_EQ(TecDocItemInList(QString::fromUtf8(c.Answer)), QString::fromUtf8(c.InList));
    }
    // The ids keep the order of the answer; they are not sorted.
    EXPECT_EQ(TecDocItemIds(QStringLiteral("b,a,c")), (QStringList{"b", "a", "c"}));
}

TEST_F(PartnerServiceTest, ThePartnerErpGetsTheOrderAndCredentialsInItsNamespace)
{
    service.SetAnswer("/svc",
                      xml("<ImportServiceOrderResponse xmlns=\"http://www.irms-partner.bg\">"
                          "<ImportServiceOrderResult/></ImportServiceOrderResponse>"));
    // The order travels as Base64, which is plain ASCII, so the conversion through Latin-1 loses
    // nothing.
    const QString order = QString::fromLatin1(QByteArray("<ServiceOrder/>").toBase64());
    // An empty return value means that the order was accepted. The password contains all five
    // characters that XML reserves, to prove the escaping.
    EXPECT_EQ(GetIRMSSoap(false, url()).ImportServiceOrder(order, QStringLiteral("hv"), QStringLiteral("p&<\"'>")),
              QString());
    // Requests pile up during a test, so the latest one is taken and not the first.
    const TRequest r = request(service.Requests().last());
    EXPECT_EQ(r.Action, QByteArray("\"http://www.irms-partner.bg/ImportServiceOrder\""));
    EXPECT_EQ(r.Element, I + QStringLiteral("ImportServiceOrder"));
    EXPECT_EQ(r.Children,
              (QStringList{I + QStringLiteral("order=") + order, I + QStringLiteral("user=hv"),
                           I + QStringLiteral("pass=p&<\"'>")}));

    // Any text is the service's refusal, a blank line too; an empty password goes as an empty element.
    service.SetAnswer("/svc",
                      xml("<ImportServiceOrderResponse xmlns=\"http://www.irms-partner.bg\">"
                          "<ImportServiceOrderResult>\r\n</ImportServiceOrderResult>"
                          "</ImportServiceOrderResponse>"));
    const QString blank = GetIRMSSoap(false, url()).ImportServiceOrder(order, QStringLiteral("hv"), QString());
    // XML parsing turns a CR LF pair into a single LF, so the exact text is not compared. What
    // matters is that the client does not trim it to nothing, which would read as an acceptance.
    EXPECT_FALSE(blank.isEmpty());
    EXPECT_TRUE(request(service.Requests().last()).Children.contains(I + QStringLiteral("pass=")));

    // The number is passed through unchanged, negative values included. The last round leaves 7 as
    // the scripted answer, and the registered client further down relies on that.
    for (const auto &[answer, expected] : {std::pair{"0", 0}, std::pair{"-1", -1}, std::pair{"7", 7}}) {
        service.SetAnswer("/svc",
                          xml(QByteArray("<ModifyServiceOrderResponse xmlns=\"http://www.irms-partner.bg\">"
                                         "<ModifyServiceOrderResult>") +
                              answer + "</ModifyServiceOrderResult></ModifyServiceOrderResponse>"));
        EXPECT_EQ(GetIRMSSoap(false, url())
                      .ModifyServiceOrder(QStringLiteral("СП-100"), QStringLiteral("tx"), QStringLiteral("pw")),
                  expected);
    }
    // The change notice of the shared routines reaches the service through this client: the package registers it.
    TIRMSSoapFactory registered = SetIRMSSoapFactory(nullptr);
    // Setting a factory returns the former one, so the registration is read by swapping in null
    // and is put back at once. This comes before the assertion, because a fatal failure there
    // would leave the following tests without a factory.
    SetIRMSSoapFactory(registered);
    ASSERT_TRUE(registered);
    std::unique_ptr<IIRMSServiceOrders> notice = registered(false, url());
    ASSERT_NE(notice, nullptr);
    // Still the 7 scripted by the last round of the loop above.
    EXPECT_EQ(notice->ModifyServiceOrder(QStringLiteral("СП-100"), QStringLiteral("tx"), QStringLiteral("pw")), 7);
    const TRequest m = request(service.Requests().last());
    EXPECT_EQ(m.Action, QByteArray("\"http://www.irms-partner.bg/ModifyServiceOrder\""));
    EXPECT_EQ(m.Children,
              (QStringList{I + QStringLiteral("docNo=СП-100"), I + QStringLiteral("user=tx"),
                           I + QStringLiteral("pass=pw")}));
}

TEST_F(PartnerServiceTest, TheFirmsErpAnswerIsReadWhateverItsSuccess)
{
    service.SetAnswer("/svc",
                      xml("<SendVoidDocumentToNAVResponse xmlns=\"http://tempuri.org/\">"
                          "<SendVoidDocumentToNAVResult><Success>false</Success>"
                          "<ErrorText>Документът не е намерен</ErrorText><ID>0</ID>"
                          "</SendVoidDocumentToNAVResult></SendVoidDocumentToNAVResponse>"));
    // A QVariantMap iterates by key, so DocumentNo would come before Type. The wire order expected
    // below differs, which shows that the client orders the fields by its own declaration and not
    // by the map.
    const QVariantMap voidDoc{{QStringLiteral("Type"), 1},
                              {QStringLiteral("DocumentType"), 2},
                              {QStringLiteral("DocumentNo"), QStringLiteral("КИ-7")},
                              {QStringLiteral("VoidDate"), QStringLiteral("2026-12-01T00:00:00")},
                              {QStringLiteral("VoidDescription"), QString()}};
    const TNavAnswer a = GetTremoluxWSSoap(false, url()).SendVoidDocumentToNAV(voidDoc);
    // Present tells that a result element came back, Success what it said. A refusal by the ERP is
    // thus an ordinary answer with its text, not an exception.
    EXPECT_TRUE(a.Present);
    EXPECT_FALSE(a.Success);
    EXPECT_EQ(a.ErrorText, QStringLiteral("Документът не е намерен"));
    const TRequest r = request(service.Requests().last());
    EXPECT_EQ(r.Action, QByteArray("\"http://tempuri.org/SendVoidDocumentToNAV\""));
    // The record is one parameter. Its fields share its namespace and so appear without a prefix,
    // and the empty description is still sent as an element.
    EXPECT_EQ(r.Children,
              (QStringList{T +
                           QStringLiteral("document{Type=1;DocumentType=2;DocumentNo=КИ-7;"
                                          "VoidDate=2026-12-01T00:00:00;VoidDescription=}")}));

    // An answer without its (optional) result is no success either.
    service.SetAnswer("/svc", xml("<SendVoidDocumentToNAVResponse xmlns=\"http://tempuri.org/\"/>"));
    const TNavAnswer none = GetTremoluxWSSoap(false, url()).SendVoidDocumentToNAV(voidDoc);
    // The result is optional for this operation, so its absence is reported through Present and
    // does not raise, unlike a missing number from the partner ERP.
    EXPECT_FALSE(none.Present);
    EXPECT_FALSE(none.Success);
}

// ---- bad answers: every client, the same failures ----

namespace {

// One row per client, so that the same failures run against each. A new client joins the bad
// answer test by adding a row to clientCases().
struct TClientCase {
    const char *Name;
    QByteArray Response;   // the answer element's name
    // Without braces, as it is written into an xmlns attribute and not compared in node()'s form.
    QByteArray Namespace;
    QByteArray GoodBody;    // children of a good answer
    QByteArray NilResult;   // a result element that is nil where it may not be
    // Calls the client; Out is what the call hands back (the catalogue's returnString, the others' results).
    std::function<void(const QString &url, QString &Out)> Call;
};

// Each call passes "secret-pass" as one of its arguments, so the test can check that no error
// message repeats what the caller sent.
QList<TClientCase> clientCases()
{
    return {
        {"catalogue", "GetTecDocReusableCorvanResponse", "http://tempuri.org/",
         "<GetTecDocReusableCorvanResult>1</GetTecDocReusableCorvanResult><returnString>G-1</returnString>",
         "<GetTecDocReusableCorvanResult xsi:nil=\"true\"/>",
         [](const QString &url, QString &out) {
             // The client itself writes to out by reference here, so this row really tests that a
             // failed call leaves the caller's variable alone.
             GetIService1(false, url)
                 .GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("a"), QStringLiteral("secret-pass"),
                                          out);
         }},
        {"partner ERP", "ModifyServiceOrderResponse", "http://www.irms-partner.bg",
         "<ModifyServiceOrderResult>0</ModifyServiceOrderResult>", "<ModifyServiceOrderResult xsi:nil=\"true\"/>",
         [](const QString &url, QString &out) {
             // The assignment happens after the call returns, so an exception leaves out untouched
             // by the language's own rules.
             out = QString::number(
                 GetIRMSSoap(false, url)
                     .ModifyServiceOrder(QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("secret-pass")));
         }},
        {"firm's ERP", "SendTransferToNAVResponse", "http://tempuri.org/",
         "<SendTransferToNAVResult><Success>true</Success><ID>1</ID></SendTransferToNAVResult>",
         "<SendTransferToNAVResult><Success xsi:nil=\"true\"/></SendTransferToNAVResult>",
         [](const QString &url, QString &out) {
             // The nil of this row sits on Success inside a result that is present, because a
             // missing result is a valid answer for this client.
             const TNavAnswer a =
                 GetTremoluxWSSoap(false, url)
                     .SendTransferToNAV({{QStringLiteral("DocumentNumber"), QStringLiteral("secret-pass")},
                                         {QStringLiteral("PostingDate"), QStringLiteral("2026-12-01T00:00:00")}});
             out = a.Success ? QStringLiteral("sent") : QStringLiteral("refused");
         }},
    };
}

}   // namespace

TEST_F(PartnerServiceTest, BadAnswersRaiseWithAMessageAndLeaveTheOutValues)
{
    for (const TClientCase &client : clientCases()) {
        const QByteArray open = "<" + client.Response + " xmlns=\"" + client.Namespace + "\">";
        const QByteArray close = "</" + client.Response + ">";
        // Fault tells whether the error must be marked as a SOAP fault. The first two cases both
        // use status 500 and differ in it, so the client has to decide by the body and not by the
        // HTTP status.
        const struct {
            const char *Case;
            TLocalHttpAnswer Answer;
            bool Fault;
            const char *MessagePart;
        } cases[] = {
            {"fault with its detail record",
             xml("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Сървърът отказа</faultstring><detail>"
                 "<ExceptionDetail xmlns=\"http://schemas.datacontract.org/2004/07/System.ServiceModel\">"
                 "<Message>Заключено</Message><Type>Lock</Type></ExceptionDetail></detail></soap:Fault>",
                 500),
             true, "Сървърът отказа"},
            {"HTTP 500 with an HTML page",
             {500,
              "Internal Server Error",
              {{"Content-Type", "text/html"}},
              "<html><body><h1>Error</h1></body></html>"},
             false,
             "HTTP 500"},
            {"nil where the result may not be", xml(open + client.NilResult + close), false, ""},
            {"answer in another namespace",
             xml("<" + client.Response + " xmlns=\"http://other.example/\">" + client.GoodBody + close), false, ""},
            {"answer that is no SOAP",
             {200, "OK", {{"Content-Type", "text/xml"}}, "<html>not soap</html>"},
             false,
             "SOAP"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(client.Name) + ": " + c.Case);
            service.SetAnswer("/svc", c.Answer);
            bool raised = false;
            QString out = QStringLiteral("before");
            // Declared outside the try block so that the caught error can be copied out and
            // examined afterwards, also when nothing was raised.
            EPartnerServiceError error(QString{});
            try {
                client.Call(url(), out);
            } catch (const EPartnerServiceError &e) {
                raised = true;
                error = e;
            }
            EXPECT_TRUE(raised);
            EXPECT_EQ(out, QStringLiteral("before"));
            EXPECT_EQ(error.Fault, c.Fault);
            EXPECT_FALSE(error.Message().isEmpty());
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.MessagePart))) << error.Message().toStdString();
            EXPECT_FALSE(error.Message().contains(QStringLiteral("secret-pass")));
            // Name is a char pointer, so it is turned into a string first; a plain == would
            // compare addresses. The detail fields are checked closely for the catalogue, and for
            // the other clients just for being there.
            if (c.Fault && std::string(client.Name) == "catalogue") {
                EXPECT_EQ(error.FaultDetail.value(QStringLiteral("Message")).toString(), QStringLiteral("Заключено"));
                EXPECT_EQ(error.FaultDetail.value(QStringLiteral("Type")).toString(), QStringLiteral("Lock"));
            } else if (c.Fault) {
                EXPECT_FALSE(error.FaultDetail.isEmpty());
            }
        }
        // A good answer after them all is read again: the client keeps no state between calls.
        service.SetAnswer("/svc", xml(open + client.GoodBody + close));
        // Starts from "before" again. A good answer gives "G-1", "0" or "sent" depending on the
        // client, none of which equals it.
        QString out = QStringLiteral("before");
        EXPECT_NO_THROW(client.Call(url(), out)) << client.Name;
        EXPECT_NE(out, QStringLiteral("before")) << client.Name;
    }
}

TEST_F(PartnerServiceTest, AMissingRequiredResultIsAnError)
{
    service.SetAnswer("/svc",
                      xml("<GetTecDocReusableCorvanResponse xmlns=\"http://tempuri.org/\">"
                          "<returnString>G-1</returnString></GetTecDocReusableCorvanResponse>"));
    QString ids = QStringLiteral("before");
    // The list is there but the required status is not, so the client may not hand out the list
    // before it has found the status.
    EXPECT_THROW(
        GetIService1(false, url()).GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("a"), QString(), ids),
        EPartnerServiceError);
    EXPECT_EQ(ids, QStringLiteral("before"));
    service.SetAnswer("/svc", xml("<ModifyServiceOrderResponse xmlns=\"http://www.irms-partner.bg\"/>"));
    EXPECT_THROW(GetIRMSSoap(false, url()).ModifyServiceOrder(QStringLiteral("1"), QString(), QString()),
                 EPartnerServiceError);
    service.SetAnswer("/svc",
                      xml("<ModifyServiceOrderResponse xmlns=\"http://www.irms-partner.bg\">"
                          "<ModifyServiceOrderResult>1.5</ModifyServiceOrderResult>"
                          "</ModifyServiceOrderResponse>"));
    // 1.5 is not a whole number: the call must raise instead of cutting it down to 1.
    EXPECT_THROW(GetIRMSSoap(false, url()).ModifyServiceOrder(QStringLiteral("1"), QString(), QString()),
                 EPartnerServiceError);
}

TEST_F(PartnerServiceTest, ASilentServiceEndsAtTheConfiguredTimeOutWithAMessage)
{
    // The settings' short limits replace the operations' own (five minutes for a service order import).
    writeServices({QStringLiteral("TecDocTimeoutMs=300"), QStringLiteral("IRMSTimeoutMs=300"),
                   QStringLiteral("TremoluxWSTimeoutMs=300")});
    // The delay of 4000 ms lies far above the new limit of 300 ms but below the 5000 ms from
    // SetUp, so a client still using the old limits would receive this answer instead of timing
    // out.
    TLocalHttpAnswer slow = xml("<x/>");
    slow.DelayMs = 4000;
    service.SetAnswer("/svc", slow);
    // The calls capture by reference and run in the loop below, while everything they refer to
    // still exists.
    const std::function<void()> calls[] = {
        [&] {
            QString ids;
            GetIService1(false, url())
                .GetTecDocReusableCorvan(QStringLiteral("1"), 0, QStringLiteral("a"), QString(), ids);
        },
        [&] { GetIRMSSoap(false, url()).ImportServiceOrder(QStringLiteral("eA=="), QString(), QString()); },
        [&] {
            GetTremoluxWSSoap(false, url())
                .SendVoidDocumentToNAV({{QStringLiteral("VoidDate"), QStringLiteral("2026-12-01T00:00:00")}});
        },
    };
    for (const auto &call : calls) {
        QString message;
        try {
            call();
        } catch (const EPartnerServiceError &e) {
            message = e.Message();
        }
        // Stays empty if the call returns normally, so a missing exception fails here too.
        EXPECT_FALSE(message.isEmpty());
        // The message names the host, to help find the service that is down, but not the path of
        // the address.
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("/svc"))) << message.toStdString();
    }
}

TEST(PartnerServiceTables, TheImportWaitsFiveMinutesAndTheOtherCallsTheirOwnLimit)
{
    // These are the limits in the operation tables, in milliseconds (300000 is five minutes), and
    // not those that the settings put in their place.
    EXPECT_EQ(IRMSService().Operation(QStringLiteral("ImportServiceOrder"))->TimeoutMs, 300000);
    EXPECT_EQ(IRMSService().Operation(QStringLiteral("ModifyServiceOrder"))->TimeoutMs, 30000);
    // The counts pin the tables, so adding or removing an operation means changing them here as
    // well.
    EXPECT_EQ(TecDocService().Operations.size(), 1);
    EXPECT_EQ(IRMSService().Operations.size(), 2);
    EXPECT_EQ(TremoluxWSService().Operations.size(), 4);
}

TEST(PartnerServiceAddress, AnEmptyAddressTakesTheBuiltInEndpoint)
{
    EXPECT_EQ(GetIService1(false, QString()).Url(), kTecDocDefaultUrl);
    // The path alone is compared, so the host can change without touching this test.
    EXPECT_TRUE(kTecDocDefaultUrl.endsWith(QStringLiteral("/ZembrakTecDocWSNew/Service1.svc")));
    EXPECT_EQ(GetIService1(true, QString()).Url(), kTecDocDefaultUrl + QStringLiteral("?WSDL"));
    EXPECT_EQ(GetIRMSSoap(false, QString()).Url(), kIRMSDefaultUrl);
    EXPECT_TRUE(kIRMSDefaultUrl.endsWith(QStringLiteral(":81/irmshv/IRMS.asmx")));
    EXPECT_EQ(GetIRMSSoap(true, QString()).Url(), kIRMSDefaultUrl + QStringLiteral("?WSDL"));
    EXPECT_EQ(GetTremoluxWSSoap(false, QString()).Url(), kTremoluxWSDefaultUrl);
    EXPECT_TRUE(kTremoluxWSDefaultUrl.startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(kTremoluxWSDefaultUrl.endsWith(QStringLiteral(":5050/TremoluxWS.asmx")));
    // This client's suffix is in lower case, unlike the other two.
    EXPECT_EQ(GetTremoluxWSSoap(true, QString()).Url(), kTremoluxWSDefaultUrl + QStringLiteral("?wsdl"));
    // An address given by the caller is used as it stands, and the flag then adds no suffix.
    for (bool wsdl : {false, true}) {
        EXPECT_EQ(GetIService1(wsdl, QStringLiteral("http://a/x")).Url(), QStringLiteral("http://a/x"));
        EXPECT_EQ(GetIRMSSoap(wsdl, QStringLiteral("http://a/y")).Url(), QStringLiteral("http://a/y"));
        EXPECT_EQ(GetTremoluxWSSoap(wsdl, QStringLiteral("http://a/z")).Url(), QStringLiteral("http://a/z"));
    }
}

}   // namespace PartnerServicesTestUnit
