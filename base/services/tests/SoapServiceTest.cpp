// SOAP calls made and read from a service's table: the envelope the stand-in service receives, the results read
// by their paths, faults, and answers that are no SOAP at all. The EU VAT-number check's table is the first real
// one; a table with record and array types stands for the partner services that follow.
#include "base/services/SoapService.h"

#include "base/services/VatCheckService.h"
#include "testkit/LocalHttpService.h"
#include "ServicesFixture.h"

#include <QtCore/QDate>
#include <QtCore/QXmlStreamReader>

namespace SoapServiceTestUnit {

// The tests run SOAP calls against a local HTTP service and check both directions: the request it
// recorded and the TSoapAnswer the caller gets back. In the tests over HTTP, SetAnswer loads a
// canned reply for a path, SoapCall finds the address through the ini written by writeServices,
// and the assertions then read the answer and Requests(). The envelope and fault helpers build
// replies, while elements flattens a request so that prefixes and quoting style do not matter. The
// partner table also feeds SoapEnvelope and ReadSoapAnswer directly, with no socket involved. An
// answer has to be set before the call that needs it.
const QString kEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kVatNs = QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");

// The body is pasted in as raw markup, not escaped, which is what lets the tests pass broken or
// unclosed XML through it. The namespace is that of SOAP 1.1, so the SOAP 1.2 test writes its own
// envelope.
QByteArray envelope(const QByteArray &body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="http://schemas.xmlsoap.org/soap/envelope/"><env:Body>)" +
        body + "</env:Body></env:Envelope>";
}

// In SOAP 1.1 faultcode and faultstring carry no namespace, unlike the Fault element around them.
// The text is not escaped: quotes are fine in element content, but a "<" or "&" in it would make
// the reply malformed.
QByteArray fault(const QByteArray &code, const QByteArray &text)
{
    return envelope("<env:Fault><faultcode>" + code + "</faultcode><faultstring>" + text +
                    "</faultstring></env:Fault>");
}

// Every element of a document as "{namespace}name=text" lines (text of leaf elements only), in document order.
QStringList elements(const QByteArray &xml)
{
    // An element's line is held in pending until the next start or end tag shows that it is
    // complete. For <a><b>1</b></a> the start of b flushes "{}a", the text turns "{}b" into
    // "{}b=1", and the end of b flushes that; the end of a finds pending empty and adds nothing.
    QStringList out;
    QXmlStreamReader r(xml);
    QString pending;
    bool leaf = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // A start tag while a line is still pending means that the pending element is a
            // parent, so it goes out first and document order is kept.
            if (!pending.isEmpty()) out << pending;
            pending = u'{' + r.namespaceUri().toString() + u'}' + r.name().toString();
            leaf = true;
            // The attribute is looked up by namespace, so whatever prefix the writer chose for it
            // is accepted. A null field shows up as "Code nil=true", distinct from an empty one,
            // which is just "Code".
            const QString nil =
                r.attributes()
                    .value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil"))
                    .toString();
            if (!nil.isEmpty()) pending += QStringLiteral(" nil=") + nil;
        } else if (r.isCharacters() && leaf && !pending.isEmpty()) {
            // Text straight after a parent's start tag would be added to the parent's line too, so
            // the exact comparisons below also fail if the envelope starts being written with
            // indentation.
            pending += u'=' + r.text().toString();
        } else if (r.isEndElement()) {
            if (!pending.isEmpty()) out << pending;
            pending.clear();
            leaf = false;
        }
    }
    // atEnd() is also true after a parse error, so the loop stops on malformed XML with a
    // shortened list. This check tells that apart from a document read to its end.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

class SoapServiceTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it makes the folder and sets root, which writeServices needs
        // for its path.
        ServicesFolderTest::SetUp();
        ASSERT_TRUE(service.IsListening());
        // writeServices replaces the whole ini, so a test that calls it again for another setting
        // must repeat this address line if it still needs it.
        writeServices({QStringLiteral("VatCheckUrl=") + service.Url(QStringLiteral("/vies"))});
    }

    // GoogleTest builds a new fixture object for each test, so the list of recorded requests
    // starts empty and the tests can compare its size with exact numbers.
    TLocalHttpService service;
};

TEST_F(SoapServiceTest, TheVatCheckSendsTheTablesEnvelopeAndReadsTheResultPaths)
{
    service.SetAnswer(
        "/vies",
        {200,
         "OK",
         {{"Content-Type", "text/xml; charset=UTF-8"}},
         envelope(R"(<ns2:checkVatResponse xmlns:ns2="urn:ec.europa.eu:taxud:vies:services:checkVat:types">)"
                  "<ns2:countryCode>BG</ns2:countryCode><ns2:vatNumber>175074752</ns2:vatNumber>"
                  "<ns2:requestDate>2026-12-15+01:00</ns2:requestDate><ns2:valid>true</ns2:valid>"
                  "<ns2:name>" +
                  QStringLiteral("КОРВАН ЕООД").toUtf8() + "</ns2:name><ns2:address>" +
                  QStringLiteral("ул. Тестова 1\nСофия").toUtf8() + "</ns2:address></ns2:checkVatResponse>")});
    // The argument names are those of the operation's parameters in the table; the element names
    // and their namespace in the request come from the table, not from the caller.
    const TSoapAnswer a = SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                                   {{QStringLiteral("countryCode"), QStringLiteral("BG")},
                                    {QStringLiteral("vatNumber"), QStringLiteral("175074752")}});
    ASSERT_TRUE(a.Ok()) << a.Message().toStdString();
    EXPECT_TRUE(a.Bool(QStringLiteral("valid")));
    EXPECT_EQ(a.Text(QStringLiteral("name")), QStringLiteral("КОРВАН ЕООД"));
    // The line break inside the address has to survive reading; the value is not trimmed or folded
    // into one line.
    EXPECT_EQ(a.Text(QStringLiteral("address")), QStringLiteral("ул. Тестова 1\nСофия"));
    // The date stays the text that was sent, with its "+01:00" offset, because Text does no
    // conversion.
    EXPECT_EQ(a.Text(QStringLiteral("requestDate")), QStringLiteral("2026-12-15+01:00"));
    EXPECT_EQ(a.Text(QStringLiteral("vatNumber")), QStringLiteral("175074752"));

    const QList<TLocalHttpRequest> seen = service.Requests();
    // This has to be an ASSERT, since the lines below index seen[0] and would read past an empty
    // list if no request had arrived.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Method, QByteArray("POST"));
    EXPECT_EQ(seen[0].Target, QByteArray("/vies"));
    EXPECT_EQ(seen[0].Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    // The expected value is two quote characters, not an empty header: SOAP 1.1 over HTTP requires
    // SOAPAction, and a quoted empty string is its form when there is no action to name.
    EXPECT_EQ(seen[0].Header("SOAPAction"), QByteArray("\"\""));
    // The parameters are expected in the same namespace as checkVat itself, and in this order.
    // Comparing the whole list also catches an extra element, such as an unwanted Header.
    EXPECT_EQ(elements(seen[0].Body),
              (QStringList{
                  u'{' + kEnv + QStringLiteral("}Envelope"),
                  u'{' + kEnv + QStringLiteral("}Body"),
                  u'{' + kVatNs + QStringLiteral("}checkVat"),
                  u'{' + kVatNs + QStringLiteral("}countryCode=BG"),
                  u'{' + kVatNs + QStringLiteral("}vatNumber=175074752"),
              }));
}

TEST_F(SoapServiceTest, AnInvalidNumberIsAValidAnswerThatSaysSo)
{
    // This reply uses a default namespace instead of a prefix and sends no Content-Type, so it
    // also pins that reading depends on neither.
    service.SetAnswer("/vies",
                      {200,
                       "OK",
                       {},
                       envelope(R"(<checkVatResponse xmlns="urn:ec.europa.eu:taxud:vies:services:checkVat:types">)"
                                "<countryCode>BG</countryCode><vatNumber>1</vatNumber>"
                                "<valid>false</valid><name>---</name></checkVatResponse>")});
    const TSoapAnswer a = SoapCall(
        VatCheckService(), QStringLiteral("checkVat"),
        {{QStringLiteral("countryCode"), QStringLiteral("BG")}, {QStringLiteral("vatNumber"), QStringLiteral("1")}});
    // Ok() says that the exchange worked and the results were read. Whether the number is valid is
    // a separate value, so a caller must check both.
    ASSERT_TRUE(a.Ok()) << a.Message().toStdString();
    EXPECT_FALSE(a.Bool(QStringLiteral("valid")));
    // A result whose element is missing gets no entry in Values, so contains() can tell "not sent"
    // from "sent empty".
    EXPECT_FALSE(a.Values.contains(QStringLiteral("address")));
}

TEST_F(SoapServiceTest, ValuesAreSentAsTextNeverAsMarkup)
{
    // The response elements here have no namespace at all and are still found, so the result paths
    // are matched by local name.
    service.SetAnswer("/vies", {200, "OK", {}, envelope("<checkVatResponse><valid>false</valid></checkVatResponse>")});
    // Pasted in unescaped, this would close vatNumber early and add an admin element. The "&amp;"
    // must arrive as those five characters too, which needs its ampersand escaped again.
    const QString tricky = QStringLiteral("1</vatNumber><admin>1</admin>&amp;\"'");
    ASSERT_TRUE(SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                         {{QStringLiteral("countryCode"), QStringLiteral("BG")}, {QStringLiteral("vatNumber"), tricky}})
                    .Ok());
    ASSERT_EQ(service.Requests().size(), 1);
    const QStringList sent = elements(service.Requests()[0].Body);
    // elements() undoes the escaping, so the last line must equal the input exactly. The count of
    // 5 stands for Envelope, Body, checkVat, countryCode and vatNumber; an injected element would
    // raise it.
    EXPECT_EQ(sent.last(), u'{' + kVatNs + QStringLiteral("}vatNumber=") + tricky);
    EXPECT_EQ(sent.size(), 5);

    // A character XML cannot carry is refused before anything is sent.
    const TSoapAnswer bad = SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                                     {{QStringLiteral("countryCode"), QStringLiteral("BG")},
                                      {QStringLiteral("vatNumber"), QStringLiteral("12\x01")}});
    // XML 1.0 does not allow U+0001 even as a character reference, so escaping cannot help.
    // SoapCall reports this as an Error naming the parameter, and the request count staying at 1
    // shows that nothing went out.
    EXPECT_EQ(bad.Status, TSoapStatus::Error);
    EXPECT_TRUE(bad.ErrorText.contains(QStringLiteral("vatNumber"))) << bad.ErrorText.toStdString();
    EXPECT_EQ(service.Requests().size(), 1);
}

TEST_F(SoapServiceTest, AFaultComesBackAsAFaultWithItsMessageKey)
{
    // Pairs a fault text with the message key expected for it. The match is case-sensitive
    // ("invalid_input" finds nothing), an unknown text gives an empty key, the quoted and bare
    // forms of MS_MAX_CONCURRENT_REQ are both known, and both concurrency limits share one key.
    struct Case {
        QByteArray text;
        QString key;
    } cases[] = {
        {"INVALID_INPUT", QStringLiteral("err_VATorConuntryIsInvalid")},
        {"SERVICE_UNAVAILABLE", QStringLiteral("err_ServiceUnavailable")},
        {"MS_UNAVAILABLE", QStringLiteral("err_MS_Unavailable")},
        {"TIMEOUT", QStringLiteral("err_MS_TimeOut")},
        {"SERVER_BUSY", QStringLiteral("err_MS_ServerBusy")},
        {"\"GLOBAL_MAX_CONCURRENT_REQ\"", QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
        {"\"MS_MAX_CONCURRENT_REQ\"", QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
        {"MS_MAX_CONCURRENT_REQ", QStringLiteral("err_GLOBAL_MAX_CONCURRENT_REQ")},
        {"VAT_BLOCKED", QString()},
        {"invalid_input", QString()},
    };
    for (const Case &c : cases) {
        // SOAP 1.1 sends faults with HTTP 500, so the body must be read for a fault before the
        // status is treated as a failure. The same status without a fault is an Error, as the next
        // test shows for 502 and 503.
        service.SetAnswer("/vies",
                          {500, "Internal Server Error", {{"Content-Type", "text/xml"}}, fault("env:Server", c.text)});
        const TSoapAnswer a = SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                                       {{QStringLiteral("countryCode"), QStringLiteral("BG")},
                                        {QStringLiteral("vatNumber"), QStringLiteral("1")}});
        EXPECT_EQ(a.Status, TSoapStatus::Fault) << c.text.constData();
        EXPECT_EQ(a.FaultCode, QStringLiteral("env:Server")) << c.text.constData();
        EXPECT_EQ(a.FaultString, QString::fromUtf8(c.text)) << c.text.constData();
        // Message() gives the service's own text unchanged. The key is found separately from
        // FaultString, so a caller can fall back to the text when the key is empty.
        EXPECT_EQ(a.Message(), QString::fromUtf8(c.text)) << c.text.constData();
        EXPECT_EQ(VatCheckService().FaultMessageKey(a.FaultString), c.key) << c.text.constData();
        EXPECT_TRUE(a.Values.isEmpty());
    }
}

TEST_F(SoapServiceTest, AnswersThatAreNoSoapAndTransportFailuresAreErrors)
{
    // The short timeout keeps the "too slow" case quick: the call gives up after about 300 ms
    // instead of waiting for the delayed reply.
    writeServices({QStringLiteral("VatCheckUrl=") + service.Url(QStringLiteral("/vies")),
                   QStringLiteral("VatCheckTimeoutMs=300")});
    // The document is well formed and has the right envelope namespace, so it is the document type
    // with its entity that must lead to the refusal.
    const QByteArray doctype = R"(<?xml version="1.0"?><!DOCTYPE e [<!ENTITY x "valid">]>)"
                               R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body>)"
                               "<checkVatResponse><valid>&x;</valid></checkVatResponse></e:Body></e:Envelope>";
    // The cases differ in where the call fails: reading the body, the HTTP status, a needed
    // result, or the connection. The 503 case carries a readable valid=true and must still fail on
    // its status, while the case without valid is proper SOAP with status 200 and fails only
    // because that result is absent.
    struct Case {
        const char *what;
        TLocalHttpAnswer answer;
        QString says;   // a part of the message
    } cases[] = {
        {"an HTML page",
         {200, "OK", {{"Content-Type", "text/html"}}, "<html><body>Maintenance</body></html>"},
         QStringLiteral("не е SOAP")},
        {"plain text", {200, "OK", {}, "ok"}, QStringLiteral("не е SOAP")},
        {"broken XML",
         {200, "OK", {}, envelope("<checkVatResponse><valid>true</checkVatResponse>")},
         QStringLiteral("не е SOAP")},
        {"another envelope namespace",
         {200, "OK", {}, "<Envelope xmlns=\"urn:x\"><Body><checkVatResponse/></Body></Envelope>"},
         QStringLiteral("не е SOAP")},
        {"a document type", {200, "OK", {}, doctype}, QStringLiteral("не е SOAP")},
        {"a gateway error page", {502, "Bad Gateway", {}, "<html>bad gateway</html>"}, QStringLiteral("HTTP 502")},
        {"an error status without fault",
         {503, "Unavailable", {}, envelope("<checkVatResponse><valid>true</valid></checkVatResponse>")},
         QStringLiteral("HTTP 503")},
        {"no valid in the answer",
         {200, "OK", {}, envelope("<checkVatResponse><name>x</name></checkVatResponse>")},
         QStringLiteral("valid")},
        {"too slow",
         {200, "OK", {}, envelope("<checkVatResponse><valid>true</valid></checkVatResponse>"), 20000},
         QStringLiteral("не отговори")},
        {"hung up", {200, "OK", {}, QByteArray(), 0, true}, QStringLiteral("127.0.0.1")},
    };
    for (const Case &c : cases) {
        // Setting an answer for the same path replaces the one before, so the cases can share one
        // service and one address.
        service.SetAnswer("/vies", c.answer);
        const TSoapAnswer a = SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                                       {{QStringLiteral("countryCode"), QStringLiteral("BG")},
                                        {QStringLiteral("vatNumber"), QStringLiteral("1")}});
        EXPECT_EQ(a.Status, TSoapStatus::Error) << c.what;
        EXPECT_TRUE(a.Message().contains(c.says)) << c.what << ": " << a.Message().toStdString();
        // No values may be left behind on an error, even where the body held some, so a caller
        // that forgets the status cannot pick up a partial result.
        EXPECT_TRUE(a.Values.isEmpty()) << c.what;
    }

    // Nobody listens where the settings point.
    writeServices({QStringLiteral("VatCheckUrl=http://127.0.0.1:1/vies")});
    // The new address takes effect at once, which holds only as long as SoapCall reads the
    // settings again for a call instead of keeping the first ones.
    const TSoapAnswer refused = SoapCall(VatCheckService(), QStringLiteral("checkVat"), {});
    EXPECT_EQ(refused.Status, TSoapStatus::Error);
    EXPECT_TRUE(refused.Message().contains(QStringLiteral("Няма връзка"))) << refused.Message().toStdString();
    // An operation the table does not hold.
    EXPECT_EQ(SoapCall(VatCheckService(), QStringLiteral("checkVatApprox"), {}).Status, TSoapStatus::Error);
}

// Answers built to exhaust the reader: nesting far beyond any real answer, millions of elements, ten megabytes.
// Each is refused with a message (or read, where it is a real answer with a long text), never a crash.
TEST_F(SoapServiceTest, DeepAndLargeAnswersAreRefusedWithAMessage)
{
    // A depth of 2 gives <a><a></a></a> when closed and <a><a> when not. The unclosed form checks
    // that the depth limit is reached before the missing end tags matter.
    const auto nested = [](int depth, bool closed) {
        QByteArray b = QByteArray("<a>").repeated(depth);
        if (closed) b += QByteArray("</a>").repeated(depth);
        return b;
    };
    // The division rounds down to whole elements: "<x/>" has 4 bytes, so ten megabytes (10,485,760
    // bytes) make 2,621,440 of them, while the 19 bytes of "<valid>true</valid>" make 551,882.
    const auto repeated = [](const QByteArray &element, qint64 bytes) {
        return element.repeated(int(bytes / element.size()));
    };
    const qint64 tenMb = 10 * 1024 * 1024;
    // The letter takes two bytes in UTF-8, hence the halving: 5,242,880 characters fill the ten
    // megabytes.
    const QByteArray longName = QByteArray("Я").repeated(int(tenMb / 2));
    // Size alone is no reason to refuse here: the long name and the 551,882 repeated results must
    // be read, while the 2,621,440 empty elements must not. Whoever changes the limits on depth,
    // elements or size has to keep both outcomes. The ini sets no MaxAnswerKB at this point, so
    // the default bound must let these bodies through.
    struct Case {
        const char *what;
        QByteArray body;
        TSoapStatus status;
        QString says;   // a part of the message (empty: the answer is read)
    } cases[] = {
        {"100,000 levels inside the body", envelope(nested(100000, true)), TSoapStatus::Error,
         QStringLiteral("вложени")},
        {"100,000 levels around the envelope", nested(100000, true), TSoapStatus::Error, QStringLiteral("вложени")},
        {"10 MB of opened elements", nested(int(tenMb / 3), false), TSoapStatus::Error, QStringLiteral("вложени")},
        {"a result 100,000 levels deep",
         envelope("<checkVatResponse><valid>" + nested(100000, true) + "</valid></checkVatResponse>"),
         TSoapStatus::Error, QStringLiteral("вложени")},
        {"10 MB of empty elements",
         envelope("<checkVatResponse><valid>true</valid>" + repeated("<x/>", tenMb) + "</checkVatResponse>"),
         TSoapStatus::Error, QStringLiteral("елемента")},
        {"10 MB of repeated results",
         envelope("<checkVatResponse>" + repeated("<valid>true</valid>", tenMb) + "</checkVatResponse>"),
         TSoapStatus::Ok, QString()},
        {"a name of 10 MB",
         envelope("<checkVatResponse><valid>true</valid><name>" + longName + "</name></checkVatResponse>"),
         TSoapStatus::Ok, QString()},
        {"10 MB broken off", envelope("<checkVatResponse><valid>true</valid><name>" + longName), TSoapStatus::Error,
         QStringLiteral("не е SOAP")},
    };
    for (const Case &c : cases) {
        service.SetAnswer("/vies", {200, "OK", {{"Content-Type", "text/xml"}}, c.body});
        const TSoapAnswer a = SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                                       {{QStringLiteral("countryCode"), QStringLiteral("BG")},
                                        {QStringLiteral("vatNumber"), QStringLiteral("1")}});
        EXPECT_EQ(a.Status, c.status) << c.what << ": " << a.Message().toStdString();
        // An empty says marks a case that must be read. It has no error message to check, so the
        // loop goes on once the value is confirmed.
        if (c.says.isEmpty()) {
            EXPECT_TRUE(a.Bool(QStringLiteral("valid"))) << c.what;
            continue;
        }
        EXPECT_TRUE(a.Message().contains(c.says)) << c.what << ": " << a.Message().toStdString();
        // The refusal must also name the host, so that the message shows which service gave the
        // answer.
        EXPECT_TRUE(a.Message().contains(QStringLiteral("127.0.0.1"))) << c.what;
        EXPECT_TRUE(a.Values.isEmpty()) << c.what;
    }

    // Beyond the settings' bound the answer is refused while it arrives, before it is read whole.
    writeServices(
        {QStringLiteral("VatCheckUrl=") + service.Url(QStringLiteral("/vies")), QStringLiteral("MaxAnswerKB=1024")});
    // The body is left open on purpose. Read to its end it would fail as broken XML, so finding
    // "1024 KB" in the message shows that the size bound stopped it and not the parser.
    TLocalHttpAnswer large{200, "OK", {}, envelope("<checkVatResponse><valid>true</valid><name>")};
    large.StreamBytes = tenMb;
    service.SetAnswer("/vies", large);
    const TSoapAnswer a = SoapCall(VatCheckService(), QStringLiteral("checkVat"), {});
    EXPECT_EQ(a.Status, TSoapStatus::Error);
    EXPECT_TRUE(a.Message().contains(QStringLiteral("1024 KB"))) << a.Message().toStdString();
}

// A partner service of the shape the later tables take: wrapped document style, records and arrays in a data
// namespace, nillable fields, a fault detail.
TSoapService partnerService()
{
    // The record types live in a namespace of their own, apart from the operation's, so a test can
    // see which of the two each element was written in.
    const QString data = QStringLiteral("urn:test:data");
    TSoapService s;
    s.Name = QStringLiteral("Partner");
    s.Namespace = QStringLiteral("urn:test:api");
    // The path starts below the Fault element. The children of the element it leads to become the
    // entries of FaultDetail.
    s.FaultDetailPath = QStringLiteral("detail/BaseFault");
    // An empty type name means plain text, and the closing flag lets a field be sent as nil.
    // ArrayOfLine has no fields of its own: it names the element and the type of its items, both
    // Line here.
    s.Types = {
        {QStringLiteral("Line"),
         data,
         {{QStringLiteral("Code"), QString(), QString(), true},
          {QStringLiteral("Quantity"), QStringLiteral("decimal"), QString(), false},
          {QStringLiteral("Type"), QStringLiteral("int"), QString(), false},
          {QStringLiteral("Due"), QStringLiteral("dateTime"), QString(), true}},
         QString(),
         QString()},
        {QStringLiteral("ArrayOfLine"), data, {}, QStringLiteral("Line"), QStringLiteral("Line")},
    };
    TSoapOperation place;
    place.Name = QStringLiteral("PlaceLines");
    place.Action = QStringLiteral("urn:test:api/PlaceLines");
    // The third entry picks the namespace: empty takes the service's own, a URI replaces it, and
    // "-" means none, so plain is written as "{}plain".
    place.Params = {{QStringLiteral("username"), QString(), QString(), true},
                    {QStringLiteral("page"), QStringLiteral("int"), QString(), false},
                    {QStringLiteral("exact"), QStringLiteral("boolean"), QString(), false},
                    {QStringLiteral("lines"), QStringLiteral("ArrayOfLine"), data, true},
                    {QStringLiteral("note"), QString(), QString(), true},
                    {QStringLiteral("plain"), QString(), QStringLiteral("-"), false}};
    // Each path starts at the response element, without prefixes or namespaces. For a List it
    // leads to the repeated item, not to the element around the items.
    place.Results = {
        {QStringLiteral("result"), QStringLiteral("PlaceLinesResponse/PlaceLinesResult"), TSoapResultKind::Text, true},
        {QStringLiteral("lines"), QStringLiteral("PlaceLinesResponse/lines/Line"), TSoapResultKind::List, false},
        {QStringLiteral("header"), QStringLiteral("PlaceLinesResponse/header"), TSoapResultKind::Record, false},
    };
    s.Operations = {place};
    return s;
}

TEST_F(SoapServiceTest, RecordsAndArraysAreWrittenInTheTablesOrderAndNamespaces)
{
    const TSoapService s = partnerService();
    // QVariantMap sorts its keys, which would give Code, Due, Quantity, Type. The expected Code,
    // Quantity, Type, Due can therefore come only from the table.
    const QVariantMap first{{QStringLiteral("Type"), 2},
                            {QStringLiteral("Code"), QStringLiteral("A-1")},
                            {QStringLiteral("Quantity"), 1.5},
                            {QStringLiteral("Due"), QDate(2026, 12, 31)}};
    // A null value and a missing one differ: Code is present but null and is written as nil, while
    // Type and Due are absent and are left out, although Due may be nil. Quantity given as text
    // keeps its trailing zero.
    const QVariantMap second{{QStringLiteral("Code"), QVariant()},
                             {QStringLiteral("Quantity"), QStringLiteral("12.250")}};
    const QByteArray xml = SoapEnvelope(s, *s.Operation(QStringLiteral("PlaceLines")),
                                        {{QStringLiteral("lines"), QVariantList{first, second}},
                                         {QStringLiteral("page"), QStringLiteral("3")},
                                         {QStringLiteral("username"), QStringLiteral("firm")},
                                         {QStringLiteral("exact"), true},
                                         {QStringLiteral("note"), QVariant()},
                                         {QStringLiteral("plain"), QStringLiteral("p")}});
    const QString api = QStringLiteral("{urn:test:api}");
    const QString data = QStringLiteral("{urn:test:data}");
    // mid(2) skips Envelope and Body. The arguments were passed with lines first, yet come out in
    // the order of Params, and the QDate gains a midnight time because Due is a dateTime.
    EXPECT_EQ(elements(xml).mid(2),
              (QStringList{
                  api + QStringLiteral("PlaceLines"),
                  api + QStringLiteral("username=firm"),
                  api + QStringLiteral("page=3"),
                  api + QStringLiteral("exact=true"),
                  data + QStringLiteral("lines"),
                  data + QStringLiteral("Line"),
                  data + QStringLiteral("Code=A-1"),
                  data + QStringLiteral("Quantity=1.5"),
                  data + QStringLiteral("Type=2"),
                  data + QStringLiteral("Due=2026-12-31T00:00:00"),
                  data + QStringLiteral("Line"),
                  data + QStringLiteral("Code nil=true"),
                  data + QStringLiteral("Quantity=12.250"),
                  api + QStringLiteral("note nil=true"),
                  QStringLiteral("{}plain=p"),
              }));
}

TEST_F(SoapServiceTest, ValuesTheirTypeDoesNotTakeAreRefused)
{
    const TSoapService s = partnerService();
    const TSoapOperation &op = *s.Operation(QStringLiteral("PlaceLines"));
    const QVariantMap line{{QStringLiteral("Code"), QStringLiteral("A")}};
    // Each case passes one unsuitable value and omits the other parameters. The out-of-range
    // number is 2 to the power of 40, 1,099,511,627,776, far above the 32-bit maximum of
    // 2,147,483,647.
    struct Case {
        const char *what;
        QVariantMap args;
    } cases[] = {
        {"int as text", {{QStringLiteral("page"), QStringLiteral("three")}}},
        {"int with a fraction", {{QStringLiteral("page"), 2.5}}},
        {"int out of range", {{QStringLiteral("page"), qlonglong(1) << 40}}},
        {"boolean", {{QStringLiteral("exact"), QStringLiteral("yes")}}},
        {"array as a record", {{QStringLiteral("lines"), line}}},
        {"record as text", {{QStringLiteral("lines"), QVariantList{QStringLiteral("A")}}}},
        {"decimal with a comma",
         {{QStringLiteral("lines"), QVariantList{QVariantMap{{QStringLiteral("Quantity"), QStringLiteral("1,5")}}}}}},
        {"date as text",
         {{QStringLiteral("lines"), QVariantList{QVariantMap{{QStringLiteral("Due"), QStringLiteral("31.12.2026")}}}}}},
    };
    // SoapEnvelope throws on a bad value, so code that calls it directly must be ready to catch.
    // Through SoapCall the unsendable character in the earlier test came back as an Error status
    // instead.
    for (const Case &c : cases) EXPECT_THROW(SoapEnvelope(s, op, c.args), std::exception) << c.what;
}

TEST_F(SoapServiceTest, ListsRecordsAndFaultDetailsAreReadByTheirPaths)
{
    const TSoapService s = partnerService();
    const TSoapOperation &op = *s.Operation(QStringLiteral("PlaceLines"));
    // The elements come in two namespaces and are still found by the plain paths of the table. The
    // nil prefix is declared on the Code element itself, so it has to be resolved there and not
    // only at the root.
    const TSoapAnswer a = ReadSoapAnswer(
        s, op,
        envelope(
            R"(<r:PlaceLinesResponse xmlns:r="urn:test:api" xmlns:d="urn:test:data"><r:PlaceLinesResult>0</r:PlaceLinesResult>)"
            "<d:lines><d:Line><d:Code>A</d:Code><d:Quantity>1</d:Quantity></d:Line>"
            R"(<d:Line><d:Code xmlns:i="http://www.w3.org/2001/XMLSchema-instance" i:nil="true"/><d:Quantity>2</d:Quantity></d:Line></d:lines>)"
            "<r:header><d:No>7</d:No><d:Tag>a</d:Tag><d:Tag>b</d:Tag></r:header></r:PlaceLinesResponse>"),
        200);
    ASSERT_TRUE(a.Ok()) << a.Message().toStdString();
    EXPECT_EQ(a.Text(QStringLiteral("result")), QStringLiteral("0"));
    const QVariantList lines = a.Values.value(QStringLiteral("lines")).toList();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toMap().value(QStringLiteral("Code")).toString(), QStringLiteral("A"));
    // A nil field keeps its key with an invalid QVariant, so contains() is true while isValid() is
    // false; a field that was not sent would have no key.
    EXPECT_FALSE(lines[1].toMap().value(QStringLiteral("Code")).isValid());
    EXPECT_TRUE(lines[1].toMap().contains(QStringLiteral("Code")));
    EXPECT_EQ(lines[1].toMap().value(QStringLiteral("Quantity")).toString(), QStringLiteral("2"));
    const QVariantMap header = a.Values.value(QStringLiteral("header")).toMap();
    EXPECT_EQ(header.value(QStringLiteral("No")).toString(), QStringLiteral("7"));
    // A child that repeats within a record becomes a list, while one that occurs once, like No,
    // stays a plain value. Code reading such a field must expect either form.
    EXPECT_EQ(header.value(QStringLiteral("Tag")).toList(), (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));

    const TSoapAnswer f = ReadSoapAnswer(
        s, op,
        envelope(
            "<env:Fault><faultcode>env:Client</faultcode><faultstring>Refused</faultstring><detail>"
            R"(<BaseFault xmlns="urn:test:faults"><FaultMessage>Wrong password</FaultMessage><FaultType>Login</FaultType></BaseFault>)"
            "</detail></env:Fault>"),
        500);
    // The detail is kept beside the fault's own text and does not replace it: FaultString stays
    // "Refused" while the more exact reason is in FaultDetail.
    EXPECT_EQ(f.Status, TSoapStatus::Fault);
    EXPECT_EQ(f.FaultString, QStringLiteral("Refused"));
    EXPECT_EQ(f.FaultDetail.value(QStringLiteral("FaultMessage")).toString(), QStringLiteral("Wrong password"));
    EXPECT_EQ(f.FaultDetail.value(QStringLiteral("FaultType")).toString(), QStringLiteral("Login"));
}

TEST_F(SoapServiceTest, Soap12CarriesTheActionInTheContentTypeAndReadsItsFault)
{
    // Only the version changes; the same table then has to give another envelope namespace,
    // another content type and another way of reading faults.
    TSoapService s = partnerService();
    s.Version = TSoapVersion::Soap12;
    // The key is the table's Name followed by Url, as with VatCheckUrl, so renaming a service also
    // changes the setting it reads.
    writeServices({QStringLiteral("PartnerUrl=") + service.Url(QStringLiteral("/api"))});
    // SOAP 1.2 nests the code in Code/Value and the text in Reason/Text. Both must end up in the
    // same FaultCode and FaultString as with 1.1, so callers need not know the version.
    service.SetAnswer("/api",
                      {500,
                       "Error",
                       {},
                       R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body><s:Fault>)"
                       "<s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"bg\">" +
                           QStringLiteral("Услугата е спряна").toUtf8() +
                           "</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>"});
    const TSoapAnswer a = SoapCall(s, QStringLiteral("PlaceLines"), {{QStringLiteral("page"), 1}});
    EXPECT_EQ(a.Status, TSoapStatus::Fault);
    EXPECT_EQ(a.FaultCode, QStringLiteral("s:Receiver"));
    EXPECT_EQ(a.FaultString, QStringLiteral("Услугата е спряна"));
    ASSERT_EQ(service.Requests().size(), 1);
    // SOAP 1.2 has no SOAPAction header; the action travels as a parameter of the media type,
    // which is application/soap+xml instead of text/xml.
    EXPECT_EQ(service.Requests()[0].Header("Content-Type"),
              QByteArray("application/soap+xml; charset=utf-8; action=\"urn:test:api/PlaceLines\""));
    EXPECT_EQ(elements(service.Requests()[0].Body).first(),
              QStringLiteral("{http://www.w3.org/2003/05/soap-envelope}Envelope"));
}

}   // namespace SoapServiceTestUnit
