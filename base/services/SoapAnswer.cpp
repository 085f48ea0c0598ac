// Reading of SOAP answers: the answer as a tree of elements, read in one pass with QXmlStreamReader, and the
// results taken from it by the paths of the service's table. The tree's depth is bounded while it is read, so the
// walks over it (and its release) never go deeper than kSoapMaxDepth, whatever the answer holds.
#include "base/services/SoapService.h"

#include <QtCore/QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

const QString kEnv11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnv12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// One element of the answer. Each node owns its children through unique_ptr, so a plain pointer to
// a node stays valid while the vector that holds it grows. Of the attributes only xsi:nil is kept.
struct TNode {
    QString local;
    QString ns;
    QString text;
    bool nil = false;
    std::vector<std::unique_ptr<TNode>> children;
};

enum class TParse { Ok, NoXml, TooDeep, TooMany };

// The document as a tree under an unnamed root; NoXml when it is not well-formed XML or declares a document type.
TParse parse(const QByteArray &body, std::unique_ptr<TNode> &root)
{
    QXmlStreamReader r(body);
    root = std::make_unique<TNode>();
    // The chain of open elements, with the unnamed root at the bottom; new elements and text go to
    // the one at the back.
    std::vector<TNode *> stack{root.get()};
    qint64 elements = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Character references and the predefined entities arrive as Characters; what comes
            // here needs a document type, which is refused.
            return TParse::NoXml;
        case QXmlStreamReader::StartElement: {
            // The stack still lacks the new element but holds the root, so its size is the depth
            // the element would get. With a limit of 2 the third level sees size 3 and is refused.
            if (int(stack.size()) > kSoapMaxDepth) return TParse::TooDeep;
            // Counted before the node is made, so exactly kSoapMaxElements elements are accepted.
            if (++elements > kSoapMaxElements) return TParse::TooMany;
            auto n = std::make_unique<TNode>();
            n->local = r.name().toString();
            n->ns = r.namespaceUri().toString();
            const QString nil = r.attributes().value(kXsi, QStringLiteral("nil")).toString().trimmed();
            n->nil = nil == QLatin1String("true") || nil == QLatin1String("1");
            TNode *p = n.get();
            stack.back()->children.push_back(std::move(n));
            stack.push_back(p);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text can come in several pieces, for example around a comment or a CDATA section, so
            // it is appended. Line breaks between child elements gather here too; value() ignores
            // them, since it uses text only for an element without children.
            stack.back()->text += r.text();
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not yet mean that the document
    // was read whole.
    if (r.hasError() || root->children.size() != 1) return TParse::NoXml;
    return TParse::Ok;
}

// The first child of that name, whatever its namespace. Paths therefore work for qualified and
// unqualified answers alike.
const TNode *child(const TNode *n, const QString &local)
{
    for (const auto &c : n->children)
        if (c->local == local) return c.get();
    return nullptr;
}

QStringList steps(const QString &path)
{
    // Empty parts are dropped, so "/A//B/" gives the same steps as "A/B".
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Takes the first match at each step and does not go back: if the first A has no B, a second A is
// not tried. An empty path gives the starting node.
const TNode *find(const TNode *from, const QStringList &path)
{
    const TNode *n = from;
    for (const QString &s : path) {
        n = child(n, s);
        if (!n) return nullptr;
    }
    return n;
}

// Texts, Nulls or records; a name that repeats gives a list. Recurses at most kSoapMaxDepth deep (parse).
QVariant value(const TNode *n)
{
    // nil wins over any content and gives an invalid variant; an empty element without nil gives
    // an empty but valid text. The callers depend on that difference.
    if (n->nil) return QVariant();
    if (n->children.empty()) return n->text;
    // Children are grouped by name first, because only the full count tells a single value from a
    // list: A, B, A become a list of two under A and a plain value under B. A list that happens to
    // hold one item thus looks like a single value, which is why results that are lists have a
    // kind of their own.
    QMap<QString, QVariantList> byName;
    for (const auto &c : n->children) byName[c->local].append(value(c.get()));
    QVariantMap m;
    for (auto i = byName.cbegin(); i != byName.cend(); ++i)
        m.insert(i.key(), i.value().size() == 1 ? i.value().front() : QVariant(i.value()));
    return m;
}

QString where(const QString &host)
{
    // The space belongs to the host, so the messages read properly without one.
    return host.isEmpty() ? QString() : u' ' + host;
}

}   // namespace

// The pointer leads into Operations and is valid only while that table stays unchanged; null when
// no name matches exactly.
const TSoapOperation *TSoapService::Operation(const QString &Name) const
{
    for (const TSoapOperation &o : Operations)
        if (o.Name == Name) return &o;
    return nullptr;
}

// Null for an empty name and for any name not in the table, which the envelope writer takes as a
// sign of a scalar type.
const TSoapType *TSoapService::Type(const QString &Name) const
{
    if (Name.isEmpty()) return nullptr;
    for (const TSoapType &t : Types)
        if (t.Name == Name) return &t;
    return nullptr;
}

QString TSoapService::FaultMessageKey(const QString &Fault) const
{
    for (const TSoapFaultText &f : FaultTexts)
        if (f.Fault == Fault) return f.MessageKey;
    return QString();
}

// A fault without a text is shown by its code, so the user still gets something to report.
QString TSoapAnswer::Message() const
{
    switch (Status) {
    case TSoapStatus::Ok:
        return QString();
    case TSoapStatus::Fault:
        return FaultString.isEmpty() ? FaultCode : FaultString;
    case TSoapStatus::Error:
        break;
    }
    return ErrorText;
}

QString TSoapAnswer::Text(const QString &Name) const
{
    return Values.value(Name).toString();
}

bool TSoapAnswer::Bool(const QString &Name) const
{
    const QString t = Text(Name).trimmed();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

// Judges the answer in a fixed order: readable XML, envelope with a Body, fault, HTTP status,
// namespace, results. Each early return for an error sets ErrorText and leaves Status as
// TSoapAnswer starts it.
TSoapAnswer ReadSoapAnswer(const TSoapService &Service, const TSoapOperation &Operation, const QByteArray &Body,
                           int HttpStatus, const QString &Host)
{
    TSoapAnswer a;
    a.HttpStatus = HttpStatus;
    std::unique_ptr<TNode> doc;
    const TParse parsed = parse(Body, doc);
    if (parsed == TParse::TooDeep || parsed == TParse::TooMany) {
        a.ErrorText = parsed == TParse::TooDeep
            ? QStringLiteral("Отговорът на услугата%1 е отказан: елементите му са вложени на повече от %2 нива")
                  .arg(where(Host))
                  .arg(kSoapMaxDepth)
            : QStringLiteral("Отговорът на услугата%1 е отказан: има повече от %2 елемента")
                  .arg(where(Host))
                  .arg(kSoapMaxElements);
        return a;
    }
    const TNode *envelope = parsed == TParse::Ok ? doc->children.front().get() : nullptr;
    const bool isEnvelope =
        envelope && envelope->local == QLatin1String("Envelope") && (envelope->ns == kEnv11 || envelope->ns == kEnv12);
    const TNode *b = isEnvelope ? child(envelope, QStringLiteral("Body")) : nullptr;
    if (!b) {
        // An error status without a SOAP body, such as a gateway's HTML page with 502, is reported
        // by its number, which says more than a remark about the format.
        a.ErrorText = HttpStatus >= 400
            ? QStringLiteral("Услугата%1 отговори с грешка HTTP %2").arg(where(Host)).arg(HttpStatus)
            : QStringLiteral("Отговорът на услугата%1 не е SOAP съобщение").arg(where(Host));
        return a;
    }
    const TNode *first = b->children.empty() ? nullptr : b->children.front().get();
    // Looked for before the HTTP status is judged, since SOAP faults usually arrive with status
    // 500 and their text would otherwise be lost.
    if (first && first->local == QLatin1String("Fault") && first->ns == envelope->ns) {
        const bool v12 = envelope->ns == kEnv12;
        // The default paths follow the envelope that came, not the version the service was called
        // with; a path in the service's table overrides them.
        const QString codePath = !Service.FaultCodePath.isEmpty() ? Service.FaultCodePath
            : v12                                                 ? QStringLiteral("Code/Value")
                                                                  : QStringLiteral("faultcode");
        const QString textPath = !Service.FaultStringPath.isEmpty() ? Service.FaultStringPath
            : v12                                                   ? QStringLiteral("Reason/Text")
                                                                    : QStringLiteral("faultstring");
        a.Status = TSoapStatus::Fault;
        if (const TNode *n = find(first, steps(codePath))) a.FaultCode = n->text.trimmed();
        if (const TNode *n = find(first, steps(textPath))) a.FaultString = n->text.trimmed();
        // A detail element that holds only text gives an empty map, as value() returns no record
        // for it.
        if (!Service.FaultDetailPath.isEmpty())
            if (const TNode *n = find(first, steps(Service.FaultDetailPath))) a.FaultDetail = value(n).toMap();
        return a;
    }
    if (HttpStatus >= 400) {
        a.ErrorText = QStringLiteral("Услугата%1 отговори с грешка HTTP %2").arg(where(Host)).arg(HttpStatus);
        return a;
    }
    // With a namespace set in the table, an empty Body is refused as well, because there is no
    // element to compare.
    if (!Service.AnswerNamespace.isEmpty() && (!first || first->ns != Service.AnswerNamespace)) {
        a.ErrorText = QStringLiteral("Отговорът на услугата%1 не е от пространството на имената й").arg(where(Host));
        return a;
    }
    for (const TSoapResult &r : Operation.Results) {
        const QStringList path = steps(r.Path);
        if (r.Kind == TSoapResultKind::List) {
            // The path without its last step leads to the parent, whose children of the last name
            // form the list: "R/Items/Item" collects each Item under R/Items. A parent without
            // items gives an empty list, which satisfies Required; a missing parent gives no entry
            // at all.
            const TNode *parent = path.size() > 1 ? find(b, path.mid(0, path.size() - 1)) : b;
            QVariantList items;
            if (parent)
                for (const auto &c : parent->children)
                    if (c->local == path.last()) items.append(value(c.get()));
            if (parent) a.Values.insert(r.Name, items);
        } else if (const TNode *n = find(b, path)) {
            const QVariant v = value(n);
            // value() returns a childless element as text, but a reader of a record expects a map.
            // A nil record stays Null.
            if (r.Kind == TSoapResultKind::Record && v.isValid() && v.typeId() != QMetaType::QVariantMap)
                a.Values.insert(r.Name, QVariantMap());   // an empty record
            else
                a.Values.insert(r.Name, v);
        }
        // Tests for presence, not content, so a nil element passes. The values gathered so far are
        // dropped, so that an error carries no partial result.
        if (r.Required && !a.Values.contains(r.Name)) {
            a.Values.clear();
            a.ErrorText = QStringLiteral("В отговора на услугата%1 липсва „%2“").arg(where(Host), r.Name);
            return a;
        }
    }
    a.Status = TSoapStatus::Ok;
    return a;
}
