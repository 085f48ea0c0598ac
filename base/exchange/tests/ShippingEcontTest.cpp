// The courier's XML messages: composed from the waybill card's values (the Part's positions, door and office
// sides, flags, the payout part), every value escaped so the message stays well-formed, posted as the form field
// "xml" to a stand-in of the service on this machine, and the replies read by position and name. Replies that
// are no XML document with its declaration, HTML error pages, HTTP errors and a silent service raise EEcontError.
#include "base/exchange/EcontMessages.h"
#include "base/services/tests/ServicesFixture.h"
#include "testkit/LocalHttpService.h"

#include <QtCore/QUrlQuery>
#include <QtCore/QXmlStreamReader>

namespace ShippingEcontTestUnit {

namespace {

// atEnd() turns true at the end of the document and also once an error has stopped the reader, so
// the loop ends for broken input too and hasError() tells the two apart.
bool wellFormed(const QString &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) r.readNext();
    return !r.hasError();
}

// The text of the first element of that name (after the element named `after`, when given).
QString text(const QString &xml, const QString &name, const QString &after = QString())
{
    // The reader walks the start tags in document order and hands back decoded text, so callers
    // compare with the raw value (p&ss<1>) and not with its escaped form.
    QXmlStreamReader r(xml);
    // Without `after` the search is open from the first element on.
    bool passed = after.isEmpty();
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        // The `after` element itself is skipped and the search opens with the next start tag, its
        // first child included. It isn't confined to that element: text(m, "city", "receiver")
        // would run on to a later city if the receiver had none.
        if (!passed) {
            passed = r.name() == after;
            continue;
        }
        // IncludeChildElements joins the text of nested elements; the default behaviour would
        // raise an error on the first child.
        if (r.name() == name) return r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // An empty element gives an empty string, so an absent one needs a value of its own. Broken
    // XML that stops the reader before the element ends here as well.
    return QStringLiteral("<missing>");
}

// The common starting point of the parcel tests: door address and office id are filled for both
// sides, so a test switches a side by its flag alone. It is returned by value, so a test may
// change its own copy.
TEcontParcel sample()
{
    TEcontParcel p;
    // Client is a finished piece of XML, not a plain value. The name and password have to be
    // escaped while the block is built, since escaping it later would destroy its own elements.
    p.Client = EcontClientBlock(QStringLiteral("demo"), QStringLiteral("p&ss<1>"));
    // The ten values go by position: city, post_code, quarter, street, street_num, street_bl,
    // street_vh, street_et, street_ap, street_other. Adding or moving a member of the address
    // shifts them without a compile error, as they are alike in type.
    p.Sender = {QStringLiteral("София"),      QStringLiteral("1000"), QStringLiteral("Център"),
                QStringLiteral("Витоша"),     QStringLiteral("12"),   QStringLiteral("3"),
                QStringLiteral("А"),          QStringLiteral("2"),    QStringLiteral("5"),
                QStringLiteral("до аптеката")};
    // The empty strings hold the places of quarter, street_bl, street_vh, street_et and street_ap,
    // so that the last value still lands in street_other.
    p.Receiver = {QStringLiteral("Пловдив"),
                  QStringLiteral("4000"),
                  QString(),
                  QStringLiteral("Марица"),
                  QStringLiteral("7"),
                  QString(),
                  QString(),
                  QString(),
                  QString(),
                  QStringLiteral("звънец 2")};
    // Both ids are set although no office flag is; FromOffice and ToOffice decide in the tests
    // whether a side is an office.
    p.FromOfficeId = QStringLiteral("1127");
    p.ToOfficeId = QStringLiteral("4001");
    // The quotes in the name, and the ampersand and angle brackets in the description below, send
    // special characters through the ordinary fields of the tests built on this sample.
    p.SenderName = QStringLiteral("Демо Трейд \"Център\"");
    p.SenderPerson = QStringLiteral("Иван Петров");
    p.SenderPhone = QStringLiteral("0888123456");
    p.ReceiverName = QStringLiteral("Тракия Трейд ООД");
    p.ReceiverPerson = QStringLiteral("Мария");
    p.ReceiverPhone = QStringLiteral("0877000111");
    p.PayerSide = QStringLiteral("SENDER");
    p.PayMethod = QStringLiteral("CASH");
    p.ShipmentType = QStringLiteral("PACK");
    p.Description = QStringLiteral("Винтове & дюбели <2 кашона>");
    p.PackCount = QStringLiteral("2");
    p.Weight = QStringLiteral("3.5");
    p.OrderNum = QStringLiteral("0000000123");
    // CdType ends up in the type attribute of the cd element, not in element text, so its quotes
    // matter too.
    p.CdType = QStringLiteral("GET");
    return p;
}

}   // namespace

// Checks the escaping first by itself and then in a whole message, where the values are read back
// through a parser and must equal what was put in; a value escaped twice would fail as well.
TEST(EcontMessages, EveryXmlSpecialIsEscapedAndTheMessageStaysWellFormed)
{
    EXPECT_EQ(EcontXmlText(QStringLiteral("a&b<c>d\"e'f ж")), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f ж"));
    // XML 1.0 has no way to write U+0001, not even as a character reference, so the text is
    // refused instead of escaped.
    EXPECT_THROW(EcontXmlText(QString(QChar(0x1))), EEcontError);
    TEcontParcel p = sample();
    // Unescaped, the quote would end the attribute and the bracket would end the tag, leaving an
    // extra element in the message.
    p.CdType = QStringLiteral("x\"><evil/>");
    const QString m = EcontParcelsMessage(p);
    EXPECT_TRUE(wellFormed(m)) << m.toStdString();
    EXPECT_EQ(text(m, QStringLiteral("description")), QStringLiteral("Винтове & дюбели <2 кашона>"));
    EXPECT_EQ(text(m, QStringLiteral("password")), QStringLiteral("p&ss<1>"));
    // The first name element in document order is the sender's.
    EXPECT_EQ(text(m, QStringLiteral("name")), QStringLiteral("Демо Трейд \"Център\""));
    // Being well-formed doesn't settle this case: with the raw value the cd element would simply
    // gain a child and some text, and the message would still parse.
    EXPECT_FALSE(m.contains(QStringLiteral("<evil/>")));
}

// Whole strings are compared, so the declaration, the order of the elements and the absence of
// whitespace between them are all part of the expected layout.
TEST(EcontMessages, TheRequestMessagesFollowTheirLayout)
{
    const QString client = EcontClientBlock(QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_EQ(client, QStringLiteral("<client><username>u</username><password>p</password></client>"));
    // The client block goes in unchanged; this request and the next differ in request_type alone.
    EXPECT_EQ(EcontProfileRequest(client),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request>") + client +
                  QStringLiteral("<request_type>profile</request_type></request>"));
    EXPECT_EQ(EcontAccessClientsRequest(client),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request>") + client +
                  QStringLiteral("<request_type>access_clients</request_type></request>"));
    // Ten different values, so two swapped fields can't go unnoticed in the comparison below.
    const TEcontAddress a{
        QStringLiteral("Русе"), QStringLiteral("7000"), QStringLiteral("Център"), QStringLiteral("Придунавски"),
        QStringLiteral("5"),    QStringLiteral("1"),    QStringLiteral("Б"),      QStringLiteral("3"),
        QStringLiteral("9"),    QStringLiteral("&")};
    // The ampersand given as the last value comes back as an entity. email_on_delivery has no
    // counterpart among the ten values and is sent empty.
    EXPECT_EQ(EcontCheckAddressRequest(client, a),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request>") + client +
                  QStringLiteral("<request_type>check_address</request_type><address><city>Русе</city><post_code>7000"
                                 "</post_code><quarter>Център</quarter><street>Придунавски</street><street_num>5"
                                 "</street_num><street_bl>1</street_bl><street_vh>Б</street_vh><street_et>3</street_et>"
                                 "<street_ap>9</street_ap><street_other>&amp;</street_other><email_on_delivery>"
                                 "</email_on_delivery></address></request>"));
}

// Create keeps its default here, which makes the message a calculation;
// ACreationCarriesTheCourierRequestAndThePayoutPart covers the other form.
TEST(EcontMessages, ACalculationFromAnOfficeToADoorEmptiesTheSendersDoorAddress)
{
    TEcontParcel p = sample();
    // The sender's door address from sample() stays filled, so the blanks expected below come from
    // the message builder and not from the input.
    p.FromOffice = true;
    p.ErrorsEMail = QStringLiteral("errors@demo-trade.bg");
    p.OpenBeforePay = true;
    const QString m = EcontParcelsMessage(p);
    ASSERT_TRUE(wellFormed(m));
    // A calculation has validate and only_calculate at 1 and the response type in capitals; a
    // creation has 0, 0 and lower case. The blank before the last bracket of the email_errors_to
    // end tag is legal XML and part of the compared text.
    EXPECT_TRUE(m.startsWith(QStringLiteral(
        "<?xml version=\"1.0\"?><parcels><system><validate>1</validate><response_type>XML</response_type>"
        "<only_calculate>1</only_calculate><process_all_parcels>0</process_all_parcels><email_errors_to>"
        "errors@demo-trade.bg</email_errors_to ></system><client>")));
    // The first section() drops what precedes the sender's start tag, the second cuts at its end
    // tag, which leaves the raw inner XML, with entities still undecoded.
    const QString sender = m.section(QStringLiteral("<sender>"), 1).section(QStringLiteral("</sender>"), 0, 0);
    // The office code takes the place of the address: city, post code, quarter and the street
    // fields up to street_ap are blank, while street_other keeps its text.
    EXPECT_EQ(
        sender,
        QStringLiteral("<country_code>BGR</country_code><city></city><post_code></post_code><office_code>1127"
                       "</office_code><name>Демо Трейд &quot;Център&quot;</name><name_person>Иван Петров"
                       "</name_person><email></email><quarter></quarter><street></street><street_num></street_num>"
                       "<street_bl></street_bl><street_vh></street_vh><street_et></street_et><street_ap>"
                       "</street_ap><street_other>до аптеката</street_other><phone_num>0888123456</phone_num>"
                       "<email_on_delivery/>"));
    EXPECT_EQ(text(m, QStringLiteral("city"), QStringLiteral("receiver")), QStringLiteral("Пловдив"));
    // The sender's side comes first, the receiver's second: FromOffice without ToOffice gives
    // OFFICE_DOOR, the reverse gives DOOR_OFFICE.
    EXPECT_EQ(text(m, QStringLiteral("tariff_sub_code")), QStringLiteral("OFFICE_DOOR"));
    // With OpenBeforePay set, the first two of these elements are expected as -1, not 1, and
    // pay_after_test as 0.
    EXPECT_EQ(text(m, QStringLiteral("invoice_before_pay_CD")), QStringLiteral("-1"));
    EXPECT_EQ(text(m, QStringLiteral("pay_after_accept")), QStringLiteral("-1"));
    EXPECT_EQ(text(m, QStringLiteral("pay_after_test")), QStringLiteral("0"));
    // A calculation sends the courier part with only_courier_request at 0 and blank times; a
    // creation leaves that element out and sends the times.
    EXPECT_TRUE(m.contains(QStringLiteral("<courier_request><only_courier_request>0</only_courier_request><time_from>"
                                          "</time_from><time_to></time_to></courier_request>")));
    // The cash-on-delivery amount cleared: the element keeps its type and has no content.
    EXPECT_TRUE(m.contains(QStringLiteral("<cd type=\"GET\"></cd><cd_currency>BGN</cd_currency></services></row>"
                                          "</loadings></parcels>")));
}

// One parcel is taken through three payout forms in turn, keeping its earlier values, so each step
// also shows which leftovers the next form ignores.
TEST(EcontMessages, ACreationCarriesTheCourierRequestAndThePayoutPart)
{
    TEcontParcel p = sample();
    p.Create = true;
    p.ToOffice = true;
    p.RequestCourier = true;
    p.TimeFrom = QStringLiteral("14:05");
    p.TimeTo = QStringLiteral("18:00");
    // Kind 1 writes cd_pay_options and kind 2 cd_agreement_num. In the calculation above, with the
    // kind unset, services ends right after cd_currency.
    p.PayoutKind = 1;
    p.Payout.Name = QStringLiteral("Иван");
    p.Payout.Phone = QStringLiteral("0888");
    p.Payout.EMail = QStringLiteral("i@x.bg");
    p.Payout.ExpressPay = true;
    // Pay type 0 is written as method bank with BIC, IBAN and the weekly schedule, type 1 as
    // office with its code and instruction.
    p.Payout.PayType = 0;
    p.Payout.BIC = QStringLiteral("UNCRBGSF");
    p.Payout.IBAN = QStringLiteral("BG80BNBG96611020345678");
    // The array counts from 0 and the elements from 1: entries 0 and 4 become pay_weekday_1 and
    // pay_weekday_5.
    p.Payout.Weekdays[0] = p.Payout.Weekdays[4] = true;
    const QString m = EcontParcelsMessage(p);
    ASSERT_TRUE(wellFormed(m));
    EXPECT_TRUE(m.startsWith(QStringLiteral(
        "<?xml version=\"1.0\"?><parcels><system><validate>0</validate><response_type>xml</response_type>"
        "<only_calculate>0</only_calculate><process_all_parcels>0</process_all_parcels><email_errors_to>"
        "</email_errors_to ></system>")));
    EXPECT_TRUE(m.contains(QStringLiteral("<courier_request><time_from>14:05</time_from><time_to>18:00</time_to>"
                                          "</courier_request>")));
    EXPECT_EQ(text(m, QStringLiteral("tariff_sub_code")), QStringLiteral("DOOR_OFFICE"));
    // The receiver's city is present but blank. Were it left out, the search would run on to the
    // payout's city and return София.
    EXPECT_EQ(text(m, QStringLiteral("city"), QStringLiteral("receiver")), QString());
    // No city is set on the payout in this test; the expected София equals the sender's city in
    // sample().
    EXPECT_TRUE(m.contains(QStringLiteral(
        "<cd_pay_options><name>Иван</name><phone>0888</phone><email>i@x.bg</email><express>1</express><method>bank"
        "</method><BIC>UNCRBGSF</BIC><IBAN>BG80BNBG96611020345678</IBAN><pay_schedule_type>week</pay_schedule_type>"
        "<bank_currency>BGN</bank_currency><pay_weekday_1>1</pay_weekday_1><pay_weekday_2>0</pay_weekday_2>"
        "<pay_weekday_3>0</pay_weekday_3><pay_weekday_4>0</pay_weekday_4><pay_weekday_5>1</pay_weekday_5><city>София"
        "</city></cd_pay_options></services>")));
    // BIC, IBAN and weekdays are still filled, yet office_code must follow the method directly and
    // the instruction must close the part.
    p.Payout.PayType = 1;
    p.Payout.ToOfficeId = QStringLiteral("9000");
    p.Payout.Instruction = QStringLiteral("след 17 ч.");
    const QString office = EcontParcelsMessage(p);
    EXPECT_TRUE(office.contains(QStringLiteral("<method>office</method><office_code>9000</office_code><instruction>"
                                               "след 17 ч.</instruction></cd_pay_options>")));
    EXPECT_FALSE(office.contains(QStringLiteral("<method>door</method>")));
    // The payout values stay set here too; the agreement number must now be the last element of
    // the services.
    p.PayoutKind = 2;
    p.AgreementNum = QStringLiteral("CD-445");
    EXPECT_TRUE(
        EcontParcelsMessage(p).contains(QStringLiteral("<cd_agreement_num>CD-445</cd_agreement_num></services>")));
}

TEST(EcontMessages, RepliesAreReadByPositionAndName)
{
    // The empty error element reads as no error, and the missing CD in loading_price leaves HasCD
    // false while the other two prices are taken as text, digit for digit.
    const TEcontReply price = TEcontReply::Read(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><result><e><error></error><loading_price><C>5.40</C>"
        "<total>6.48</total></loading_price></e></result></response>");
    const TEcontParcelResult r = EcontReadParcelResult(price);
    EXPECT_EQ(r.Error, QString());
    EXPECT_TRUE(r.HasPrice);
    EXPECT_EQ(r.PriceC, QStringLiteral("5.40"));
    EXPECT_EQ(r.PriceTotal, QStringLiteral("6.48"));
    EXPECT_FALSE(r.HasCD);

    // The line break after the declaration is accepted, the entity in the error text is decoded,
    // and a loading number is read even though an error stands beside it.
    const TEcontReply created = TEcontReply::Read(
        "<?xml version=\"1.0\"?>\n<response><result><e><loading_num>1051234567</loading_num><pdf_url>https://x/p?n=1"
        "</pdf_url><error>Невалиден офис &amp; адрес</error></e></result></response>");
    const TEcontParcelResult c = EcontReadParcelResult(created);
    EXPECT_EQ(c.LoadingNum, QStringLiteral("1051234567"));
    EXPECT_EQ(c.Error, QStringLiteral("Невалиден офис & адрес"));
    // A result with no entry raises, instead of passing for a parcel with blank fields.
    EXPECT_THROW(EcontReadParcelResult(TEcontReply::Read("<?xml version=\"1.0\"?><response><result/></response>")),
                 EEcontError);

    // The element ahead of client_info and the unknown one inside the address must not disturb the
    // known fields.
    const TEcontReply profile = TEcontReply::Read(
        "<?xml version=\"1.0\"?><response><x/><client_info><address><city>Варна</city><other>офис</other>"
        "<city_post_code>9000</city_post_code><unknown>z</unknown></address></client_info></response>");
    const TEcontProfile pr = EcontReadProfile(profile);
    EXPECT_TRUE(pr.Found);
    EXPECT_EQ(pr.City, QStringLiteral("Варна"));
    EXPECT_EQ(pr.CityPostCode, QStringLiteral("9000"));
    EXPECT_EQ(pr.Other, QStringLiteral("офис"));
    // An empty response isn't a failure for the profile: Found is false and nothing is raised,
    // unlike the parcel result above.
    EXPECT_FALSE(EcontReadProfile(TEcontReply::Read("<?xml version=\"1.0\"?><response/>")).Found);

    // The middle agreement has no number and is skipped, so three entries give two numbers, in
    // document order.
    const TEcontReply agreements = TEcontReply::Read(
        "<?xml "
        "version=\"1.0\"?><response><clients><client><name>Демо</name><cd_agreements><cd_agreement><num>CD-1</num>"
        "</cd_agreement><cd_agreement/><cd_agreement><num>CD-2</num></cd_agreement></cd_agreements></client></clients>"
        "</response>");
    const TEcontAgreements ag = EcontReadAgreements(agreements);
    EXPECT_TRUE(ag.Found);
    EXPECT_EQ(ag.ClientName, QStringLiteral("Демо"));
    EXPECT_EQ(ag.Numbers, QStringList({QStringLiteral("CD-1"), QStringLiteral("CD-2")}));

    // A refused address is an ordinary result with its reason in Error, not an exception.
    const TEcontAddressCheck check = EcontReadAddressCheck(
        TEcontReply::Read("<?xml version=\"1.0\"?><response><a><valid>0</valid><error>Няма такава улица</error></a>"
                          "</response>"));
    EXPECT_FALSE(check.Valid);
    EXPECT_TRUE(check.HasError);
    EXPECT_EQ(check.Error, QStringLiteral("Няма такава улица"));
}

namespace {
// Adds a local HTTP service to the services folder fixture. GoogleTest builds a new fixture for
// each test, so the recorded requests start from none.
class EcontPostTest : public ServicesFolderTest {
protected:
    void SetUp() override
    {
        ServicesFolderTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running against a service that isn't
        // listening.
        ASSERT_TRUE(service.IsListening());
        // Ample time for an answer from this machine; BadRepliesRaiseWithAMessage shortens it for
        // its silent case.
        writeServices({QStringLiteral("EcontTimeoutMs=3000")});
    }
    TLocalHttpService service;
};
}   // namespace

// Goes the whole way from parcel to message, post, reply and result, then looks at the request the
// service recorded.
TEST_F(EcontPostTest, TheMessageTravelsAsTheFormFieldXml)
{
    service.SetAnswer("/parcels",
                      {200,
                       "OK",
                       {{"Content-Type", "text/xml"}},
                       "<?xml version=\"1.0\"?><response><result><e><error/><loading_price><C>1</C><CD>0.5"
                       "</CD><total>1.5</total></loading_price></e></result></response>"});
    const QString message = EcontParcelsMessage(sample());
    const TEcontParcelResult r = EcontReadParcelResult(EcontPost(service.Url(QStringLiteral("/parcels")), message));
    EXPECT_EQ(r.PriceCD, QStringLiteral("0.5"));
    // Fatal on purpose, since first() on an empty list is undefined. It also shows that one call
    // makes one request.
    ASSERT_EQ(service.Requests().size(), 1);
    const TLocalHttpRequest q = service.Requests().first();
    EXPECT_EQ(q.Method, QByteArray("POST"));
    EXPECT_EQ(q.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The credentials travel in the client block of the message, not in a header.
    EXPECT_TRUE(q.Header("Authorization").isEmpty());
    ASSERT_TRUE(q.Body.startsWith("xml="));
    EXPECT_FALSE(q.Body.contains('&'));   // one field; its own ampersands are encoded
    // mid(4) drops the leading "xml=". fromPercentEncoding() leaves a plus sign as it is, so the
    // blanks of the message have to be sent as %20 for this to match.
    EXPECT_EQ(QUrl::fromPercentEncoding(q.Body.mid(4)), message);
}

TEST_F(EcontPostTest, BadRepliesRaiseWithAMessage)
{
    // Each row pairs an answer with a piece of the message it must raise; the parts in Bulgarian
    // tell a missing declaration from a reply that can't be parsed.
    const struct {
        const char *Case;
        TLocalHttpAnswer Answer;
        const char *MessagePart;
    } cases[] = {
        {"reply without the declaration",
         {200, "OK", {}, "<response><result><e><error/></e></result></response>"},
         "декларация"},
        {"HTML error page",
         {200, "OK", {{"Content-Type", "text/html"}}, "<!DOCTYPE html><html><body>Error</body></html>"},
         "не може да бъде прочетен"},
        {"HTTP 500 with HTML", {500, "Internal Server Error", {}, "<html><body>Error</body></html>"}, "HTTP 500"},
        {"not XML at all", {200, "OK", {}, "<?xml version=\"1.0\"?><response><unclosed>"}, "не може да бъде прочетен"},
        {"a document type declaration",
         {200, "OK", {}, "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x\">]><response>&a;</response>"},
         "не може да бъде прочетен"},
        {"no answer in time",
         [] {
             // Built in a lambda because the delay is set after the braces have filled the other
             // members. The body is a proper document, so the row depends on the delay alone.
             TLocalHttpAnswer a{200, "OK", {}, "<?xml version=\"1.0\"?><response/>"};
             a.DelayMs = 3000;
             return a;
         }(),
         "127.0.0.1"},
    };
    // Has to come before the posts: the silent row waits 3000 ms, which with the 3000 ms from
    // SetUp would be a race between answer and timeout.
    writeServices({QStringLiteral("EcontTimeoutMs=300")});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        service.SetAnswer("/svc", c.Answer);
        TEcontParcelResult stored;
        // A mark to recognise: the assignment in the try block happens after reading has
        // succeeded, so a raised error must leave it in place.
        stored.LoadingNum = QStringLiteral("unchanged");
        QString message;
        try {
            stored =
                EcontReadParcelResult(EcontPost(service.Url(QStringLiteral("/svc")), EcontParcelsMessage(sample())));
        } catch (const EEcontError &e) {
            message = e.Message();
        }
        // If nothing was raised, message is empty and this fails, so no separate check for the
        // exception is needed.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.MessagePart))) << message.toStdString();
        EXPECT_EQ(stored.LoadingNum, QStringLiteral("unchanged"));
    }
}

}   // namespace ShippingEcontTestUnit
