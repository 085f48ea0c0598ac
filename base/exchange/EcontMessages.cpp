/*
 * Builds the XML messages sent to the courier, posts them and turns the answer into a tree of
 * nodes that small readers pick values from. EcontClientBlock comes first: its result goes
 * ready-made into the request builders or into the Client of a TEcontParcel. The finished message
 * goes to EcontPost, which passes the answer's body to TEcontReply::Read, and the EcontRead
 * functions then look elements up by position and by name. The functions share no state, and
 * failures found here leave as EEcontError.
 */
#include "base/exchange/EcontMessages.h"

#include "base/services/HttpService.h"

#include <QtCore/QTime>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>

#include <vector>

// One element of a reply. A parent owns its children, so a pointer handed out by TEcontReply is
// valid only while the reply holding the root lives. Text gathers the element's own characters,
// whitespace between children included, while the text inside a child belongs to that child.
struct TEcontNode {
    QString Name;
    QString Text;
    std::vector<std::unique_ptr<TEcontNode>> Children;
};

namespace {

// Counts open elements with the root as the first: the 64th nested level is accepted, the 65th
// refused. The limit also bounds the recursion when the tree is destroyed, since each node deletes
// its children.
constexpr int kMaxDepth = 64;

// Brings its own leading space, so a sentence with %1 directly after a word reads correctly with a
// host and without one.
QString where(const QString &host)
{
    return host.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(host);
}

// <name>value</name> with the value escaped.
QString el(const char *name, const QString &value)
{
    // The name is inserted unescaped and must already be a valid element name. An empty value
    // still yields the opening and closing tags; the element is not left out.
    const QString n = QString::fromLatin1(name);
    return u'<' + n + u'>' + EcontXmlText(value) + QStringLiteral("</") + n + u'>';
}

// The shipment and service switches are sent as -1 and 0, while the payout options use 1 and 0
// through one(). The two helpers are not interchangeable.
QString flag(bool checked)
{
    return checked ? QStringLiteral("-1") : QStringLiteral("0");
}

QString one(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

QString requestHead()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><request>");
}

}   // namespace

// Looks at each character of the input once, so Value must be raw text: an ampersand that already
// begins an entity is escaped again and would arrive as literal text.
QString EcontXmlText(const QString &Value)
{
    QString out;
    out.reserve(Value.size());
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const QChar ch = Value.at(i);
        const char16_t c = ch.unicode();
        switch (c) {
        case u'&':
            out += QStringLiteral("&amp;");
            // Continues the for loop, not the switch, so the range test and the plain append below
            // are skipped for a character already replaced.
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        case u'\'':
            out += QStringLiteral("&apos;");
            continue;
        default:
            break;
        }
        // The characters XML 1.0 allows within one UTF-16 unit. Tab, line feed and carriage return
        // pass, other control characters such as 0x0B do not, and neither do 0xFFFE and 0xFFFF.
        // Surrogates fall in the gap between 0xD7FF and 0xE000 and are judged as pairs below.
        const bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!ok) {
            // A character above 0xFFFF takes two units: U+1F600 is D83D followed by DE00. Both are
            // copied and the index moves past the second, which would otherwise be refused as a
            // lone surrogate on the next turn.
            if (ch.isHighSurrogate() && i + 1 < Value.size() && Value.at(i + 1).isLowSurrogate()) {
                out += ch;
                out += Value.at(++i);
                continue;
            }
            // The message quotes the value with the refused character taken out, as it could not
            // be displayed reliably.
            throw EEcontError(QStringLiteral("Стойността „%1“ съдържа знаци, които не могат да бъдат изпратени на "
                                             "куриера")
                                  .arg(QString(Value).remove(ch)));
        }
        out += ch;
    }
    return out;
}

// The result is markup and the builders insert it as it stands. Passing it through EcontXmlText or
// el() again would turn its tags into text.
QString EcontClientBlock(const QString &UserName, const QString &Password)
{
    return QStringLiteral("<client>") + el("username", UserName) + el("password", Password) +
        QStringLiteral("</client>");
}

QString EcontProfileRequest(const QString &Client)
{
    return requestHead() + Client + QStringLiteral("<request_type>profile</request_type></request>");
}

QString EcontAccessClientsRequest(const QString &Client)
{
    return requestHead() + Client + QStringLiteral("<request_type>access_clients</request_type></request>");
}

QString EcontCancelShipmentsRequest(const QString &Client, const QString &Number)
{
    return requestHead() + Client + QStringLiteral("<request_type>cancel_shipments</request_type><cancel_shipments>") +
        el("num", Number) + QStringLiteral("</cancel_shipments></request>");
}

QString EcontCheckAddressRequest(const QString &Client, const TEcontAddress &A)
{
    return requestHead() + Client + QStringLiteral("<request_type>check_address</request_type><address>") +
        el("city", A.City) + el("post_code", A.PostCode) + el("quarter", A.Quarter) + el("street", A.Street) +
        el("street_num", A.StreetNum) + el("street_bl", A.Building) + el("street_vh", A.Entrance) +
        el("street_et", A.Floor) + el("street_ap", A.Apartment) + el("street_other", A.Note) +
        QStringLiteral("<email_on_delivery></email_on_delivery></address></request>");
}

// One builder serves both price calculation and creation. Create selects the system header and
// also gates the courier times and the payout part, so a calculation leaves those out even when
// their fields are filled.
QString EcontParcelsMessage(const TEcontParcel &P)
{
    QString m;
    if (P.Create)
        m = QStringLiteral("<?xml version=\"1.0\"?><parcels><system><validate>0</validate><response_type>xml"
                           "</response_type><only_calculate>0</only_calculate><process_all_parcels>0"
                           "</process_all_parcels><email_errors_to></email_errors_to ></system>");
    else
        m = QStringLiteral("<?xml version=\"1.0\"?><parcels><system><validate>1</validate><response_type>XML"
                           "</response_type><only_calculate>1</only_calculate><process_all_parcels>0"
                           "</process_all_parcels><email_errors_to>") +
            EcontXmlText(P.ErrorsEMail) + QStringLiteral("</email_errors_to ></system>");
    m += P.Client + QStringLiteral("<loadings><row>");
    // Values of the door address are empty when the side hands over or receives at an office.
    auto door = [](bool office, const QString &v) { return office ? QString() : v; };
    // Only city, post code, quarter and the street parts go through door(). The office code, the
    // names, the phone and the note are sent as given in both cases, so a caller sending from a
    // door must itself leave FromOfficeId empty if no office is meant. The receiver below follows
    // the same pattern with ToOffice.
    const TEcontAddress &s = P.Sender;
    m += QStringLiteral("<sender><country_code>BGR</country_code>") + el("city", door(P.FromOffice, s.City)) +
        el("post_code", door(P.FromOffice, s.PostCode)) + el("office_code", P.FromOfficeId) + el("name", P.SenderName) +
        el("name_person", P.SenderPerson) + QStringLiteral("<email></email>") +
        el("quarter", door(P.FromOffice, s.Quarter)) + el("street", door(P.FromOffice, s.Street)) +
        el("street_num", door(P.FromOffice, s.StreetNum)) + el("street_bl", door(P.FromOffice, s.Building)) +
        el("street_vh", door(P.FromOffice, s.Entrance)) + el("street_et", door(P.FromOffice, s.Floor)) +
        el("street_ap", door(P.FromOffice, s.Apartment)) + el("street_other", s.Note) + el("phone_num", P.SenderPhone) +
        QStringLiteral("<email_on_delivery/></sender>");
    const TEcontAddress &r = P.Receiver;
    m += QStringLiteral("<receiver><country_code>BGR</country_code>") + el("city", door(P.ToOffice, r.City)) +
        el("post_code", door(P.ToOffice, r.PostCode)) + QStringLiteral("<address_zip></address_zip>") +
        el("office_code", P.ToOfficeId) + el("name", P.ReceiverName) + el("name_person", P.ReceiverPerson) +
        QStringLiteral("<email></email>") + el("quarter", door(P.ToOffice, r.Quarter)) +
        el("street", door(P.ToOffice, r.Street)) + el("street_num", door(P.ToOffice, r.StreetNum)) +
        el("street_bl", door(P.ToOffice, r.Building)) + el("street_vh", door(P.ToOffice, r.Entrance)) +
        el("street_et", door(P.ToOffice, r.Floor)) + el("street_ap", door(P.ToOffice, r.Apartment)) +
        el("street_other", r.Note) + el("phone_num", P.ReceiverPhone) +
        QStringLiteral("<sms_no></sms_no><bic></bic><iban></iban><provider_id></provider_id></receiver>");
    m += QStringLiteral("<courier_request>");
    // A pickup time is sent only when creating, with a courier requested and the sender at a door.
    // An empty TimeFrom becomes the present local time, such as 14:05, while an empty TimeTo stays
    // empty.
    if (P.Create && P.RequestCourier && !P.FromOffice)
        m += el("time_from",
                P.TimeFrom.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm")) : P.TimeFrom) +
            el("time_to", P.TimeTo);
    else
        m += QStringLiteral("<only_courier_request>0</only_courier_request><time_from></time_from><time_to></time_to>");
    m += QStringLiteral("</courier_request><payment>") + el("side", P.PayerSide) + el("method", P.PayMethod) +
        QStringLiteral("<receiver_share_sum></receiver_share_sum><share_percent></share_percent>") +
        el("key_word", P.KeyWord) + QStringLiteral("</payment>");
    // The first half follows the sender and the second the receiver: FromOffice true with ToOffice
    // false gives OFFICE_DOOR.
    const QString tariff = QString(P.FromOffice ? QStringLiteral("OFFICE_") : QStringLiteral("DOOR_")) +
        (P.ToOffice ? QStringLiteral("OFFICE") : QStringLiteral("DOOR"));
    m += QStringLiteral("<shipment><envelope_num></envelope_num>") + el("shipment_type", P.ShipmentType) +
        el("description", P.Description) + el("pack_count", P.PackCount) + el("weight", P.Weight) +
        QStringLiteral("<tariff_code></tariff_code>") + el("tariff_sub_code", tariff) +
        el("invoice_before_pay_CD", flag(P.OpenBeforePay)) + el("pay_after_accept", flag(P.OpenBeforePay)) +
        el("pay_after_test", flag(P.TestBeforePay)) +
        QStringLiteral("<send_date></send_date><delivery_day></delivery_day>") +
        el("size_under_60cm", flag(P.Under60)) + el("order_num", P.OrderNum) + QStringLiteral("</shipment>");
    m += QStringLiteral("<services>") + el("dc", flag(P.RequestReturn)) + QStringLiteral("<dc_cp></dc_cp>") +
        el("dp", flag(P.TwoWayShipment)) + el("ref", flag(P.Cooler)) + el("oc", P.DeclaredAmount) +
        QStringLiteral("<oc_currency>BGN</oc_currency><cd type=\"") + EcontXmlText(P.CdType) + QStringLiteral("\">") +
        EcontXmlText(P.CdAmount) + QStringLiteral("</cd><cd_currency>BGN</cd_currency>");
    // PayoutKind 1 writes the full options and 2 only the agreement number. With any other value
    // neither appears.
    if (P.Create && P.PayoutKind == 1) {
        const TEcontPayout &o = P.Payout;
        m += QStringLiteral("<cd_pay_options>") + el("name", o.Name) + el("phone", o.Phone) + el("email", o.EMail);
        // Unlike most fields, these two elements are left out when unset instead of being sent as
        // 0.
        if (o.SendByPostPayment) m += el("money_transfer", one(true));
        if (o.ExpressPay) m += el("express", one(true));
        // Each PayType has its own set of elements. With -1, or another unlisted value, no method
        // element is written, but the name, the contacts and the instruction still are.
        if (o.PayType == 1) {
            m += QStringLiteral("<method>office</method>") + el("office_code", o.ToOfficeId);
        } else if (o.PayType == 2) {
            m += QStringLiteral("<method>door</method>") + el("city", o.ReceiverCity) +
                el("post_code", o.ReceiverPostCode) + el("quarter", o.ReceiverQuarterName) +
                el("street", o.ReceiverStreetName) + el("street_num", o.AddressNo) + el("other", o.AddressNote);
        } else if (o.PayType == 0) {
            m += QStringLiteral("<method>bank</method>") + el("BIC", o.BIC) + el("IBAN", o.IBAN) +
                QStringLiteral("<pay_schedule_type>week</pay_schedule_type><bank_currency>BGN</bank_currency>");
            // Element names count from 1 and the array from 0, so Weekdays[0], Monday, becomes
            // pay_weekday_1 and Weekdays[4], Friday, pay_weekday_5. All five are written, the
            // unset ones as 0.
            for (int d = 0; d < 5; ++d) {
                const QString n = QStringLiteral("pay_weekday_%1").arg(d + 1);
                m += u'<' + n + u'>' + one(o.Weekdays[d]) + QStringLiteral("</") + n + u'>';
            }
            // For a bank payout the city is the sender's own. It is not passed through door(), so
            // it is present even when the parcel is handed over at an office.
            m += el("city", P.Sender.City);
        }
        m += o.Instruction.isEmpty() ? QStringLiteral("</cd_pay_options>")
                                     : el("instruction", o.Instruction) + QStringLiteral("</cd_pay_options>");
    } else if (P.Create && P.PayoutKind == 2) {
        m += el("cd_agreement_num", P.AgreementNum);
    }
    m += QStringLiteral("</services></row></loadings></parcels>");
    return m;
}

// ---- replies ----

TEcontReply::TEcontReply() = default;
// The destructor and the moves are defined here because the header only declares TEcontNode, and
// unique_ptr needs the complete type to delete the root.
TEcontReply::~TEcontReply() = default;
TEcontReply::TEcontReply(TEcontReply &&) noexcept = default;
TEcontReply &TEcontReply::operator=(TEcontReply &&) noexcept = default;

// Builds the tree in one pass over the tokens, with a stack of the elements still open. Any
// refusal throws, so a caller gets a complete tree or none.
TEcontReply TEcontReply::Read(const QByteArray &Body, const QString &Host)
{
    const QString unreadable = QStringLiteral("Отговорът на куриера%1 не може да бъде прочетен").arg(where(Host));
    QXmlStreamReader x(Body);
    TEcontReply reply;
    // Plain pointers into nodes owned by the tree. They survive the growth of a Children vector,
    // because that moves the unique_ptrs and not the nodes.
    std::vector<TEcontNode *> stack;
    int topLevel = 0;   // nodes at the top: the declaration first, the root second
    bool declared = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // The reader reports a document start even when the text has no declaration; the
            // version is then empty, which is how the two cases are told apart.
            declared = !x.documentVersion().isEmpty();
            if (!declared) throw EEcontError(unreadable + QStringLiteral(": няма XML декларация"));
            ++topLevel;
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw EEcontError(unreadable);
        case QXmlStreamReader::StartElement: {
            if (stack.empty()) {
                // The root must come directly after the declaration, when the count is exactly 1.
                // A comment or processing instruction between them raises it to 2, and the reply
                // is refused.
                if (reply.m_root || topLevel != 1) throw EEcontError(unreadable);
                ++topLevel;
                reply.m_root = std::make_unique<TEcontNode>();
                reply.m_root->Name = x.name().toString();
                stack.push_back(reply.m_root.get());
                break;
            }
            if (int(stack.size()) >= kMaxDepth) throw EEcontError(unreadable);
            auto n = std::make_unique<TEcontNode>();
            n->Name = x.name().toString();
            // The pointer is taken before the move, since n is null afterwards.
            TEcontNode *p = n.get();
            stack.back()->Children.push_back(std::move(n));
            stack.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text may arrive in several pieces, hence the appending. Outside the root only
            // whitespace is tolerated.
            if (!stack.empty())
                stack.back()->Text += x.text();
            else if (!x.isWhitespace())
                throw EEcontError(unreadable);
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (stack.empty()) ++topLevel;
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so a body cut off halfway, or an empty one, is caught
    // here although part of a tree may exist.
    if (x.hasError() || !declared || !reply.m_root) throw EEcontError(unreadable);
    return reply;
}

// Each index selects a child counting from 0: {1, 0} is the first child of the root's second
// child. A negative or too large index gives nullptr, as does a reply that holds no root.
const TEcontNode *TEcontReply::At(const QList<int> &Path) const
{
    const TEcontNode *n = m_root.get();
    for (int i : Path) {
        if (!n || i < 0 || i >= int(n->Children.size())) return nullptr;
        n = n->Children[size_t(i)].get();
    }
    return n;
}

// Accepts a null Node and passes the null on, so lookups can be chained with one test at the end.
// Among children of the same name the first wins.
const TEcontNode *TEcontReply::Child(const TEcontNode *Node, const QString &Name)
{
    if (!Node) return nullptr;
    for (const auto &c : Node->Children)
        if (c->Name == Name) return c.get();
    return nullptr;
}

// A missing element and an empty one both give an empty text. Where the difference matters, test
// the pointer from Child, as the HasError and HasCD flags do.
QString TEcontReply::Text(const TEcontNode *Node)
{
    return Node ? Node->Text : QString();
}

QList<const TEcontNode *> TEcontReply::Children(const TEcontNode *Node)
{
    QList<const TEcontNode *> out;
    if (Node)
        for (const auto &c : Node->Children) out.append(c.get());
    return out;
}

// A missing profile is no error: Found stays false and the fields empty. When Found is true,
// single fields may still be empty because their element was absent.
TEcontProfile EcontReadProfile(const TEcontReply &Reply)
{
    TEcontProfile p;
    const TEcontNode *n = Reply.At({1, 0});
    if (!n) return p;
    p.Found = true;
    p.CityPostCode = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("city_post_code")));
    p.City = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("city")));
    p.Quarter = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("quarter")));
    p.Street = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("street")));
    p.StreetNum = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("street_num")));
    p.Other = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("other")));
    return p;
}

TEcontAgreements EcontReadAgreements(const TEcontReply &Reply)
{
    TEcontAgreements a;
    // The client's name and the agreement list are children of this same node. It may be null
    // here, as Child then returns null and the test on the list covers both cases.
    const TEcontNode *n = Reply.At({0, 0});
    const TEcontNode *list = TEcontReply::Child(n, QStringLiteral("cd_agreements"));
    if (!list) return a;
    a.Found = true;
    a.ClientName = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("name")));
    // Entries without a num element are skipped; duplicates and empty numbers are kept in the
    // reply's order.
    for (const TEcontNode *c : TEcontReply::Children(list))
        if (const TEcontNode *num = TEcontReply::Child(c, QStringLiteral("num"))) a.Numbers.append(num->Text);
    return a;
}

TEcontAddressCheck EcontReadAddressCheck(const TEcontReply &Reply)
{
    const TEcontNode *n = Reply.At({0});
    if (!n) throw EEcontError(QStringLiteral("В отговора на куриера липсва резултатът от проверката на адреса"));
    TEcontAddressCheck c;
    // Only the exact text 1 counts as valid; a missing element, or the digit with spaces around
    // it, gives false.
    c.Valid = TEcontReply::Text(TEcontReply::Child(n, QStringLiteral("valid"))) == QLatin1String("1");
    const TEcontNode *e = TEcontReply::Child(n, QStringLiteral("error"));
    c.HasError = e != nullptr;
    c.Error = TEcontReply::Text(e);
    return c;
}

TEcontParcelResult EcontReadParcelResult(const TEcontReply &Reply)
{
    const TEcontNode *row = Reply.At({0, 0});
    const TEcontNode *error = TEcontReply::Child(row, QStringLiteral("error"));
    // The error element is required even on success, when it is empty. A filled one does not
    // throw: its text is returned in Error, and the caller must check that before using the number
    // or the link.
    if (!row || !error) throw EEcontError(QStringLiteral("В отговора на куриера липсва редът с резултата"));
    TEcontParcelResult r;
    r.Error = error->Text;
    r.LoadingNum = TEcontReply::Text(TEcontReply::Child(row, QStringLiteral("loading_num")));
    r.PdfUrl = TEcontReply::Text(TEcontReply::Child(row, QStringLiteral("pdf_url")));
    // The price block is optional. HasCD separates a CD element that is present but empty from one
    // that is absent.
    if (const TEcontNode *price = TEcontReply::Child(row, QStringLiteral("loading_price"))) {
        r.HasPrice = true;
        r.PriceC = TEcontReply::Text(TEcontReply::Child(price, QStringLiteral("C")));
        const TEcontNode *cd = TEcontReply::Child(price, QStringLiteral("CD"));
        r.HasCD = cd != nullptr;
        r.PriceCD = TEcontReply::Text(cd);
        r.PriceTotal = TEcontReply::Text(TEcontReply::Child(price, QStringLiteral("total")));
    }
    return r;
}

// Checks in order: a failed call raises the call's own error text, a status from 400 up raises a
// message with host and number, and anything else goes to Read, which decides whether it is a
// usable reply.
TEcontReply EcontPost(const QString &Url, const QString &Message)
{
    // The courier answers within a minute or is treated as unreachable (EcontTimeoutMs may change it).
    THttpRequest request = ServiceRequest(QStringLiteral("Econt"), QString(), 60000);
    request.Url = Url;
    request.Method = "POST";
    request.ContentType = "application/x-www-form-urlencoded";
    // The whole message is encoded as UTF-8 bytes in percent form. Without this an ampersand in
    // the XML would end the form field, and a plus sign would be read as a space.
    request.Body = "xml=" + QUrl::toPercentEncoding(Message);
    const THttpAnswer answer = HttpCall(request);
    const QString host = ServiceHostText(Url);
    if (!answer.Ok()) throw EEcontError(answer.ErrorText);
    if (answer.Status >= 400)
        throw EEcontError(QStringLiteral("Куриерът%1 отговори с грешка HTTP %2").arg(where(host)).arg(answer.Status));
    return TEcontReply::Read(answer.Body, host);
}
