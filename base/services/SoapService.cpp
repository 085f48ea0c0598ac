#include "base/services/SoapService.h"

#include "base/services/HttpService.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

const QString kEnv11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEnv12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// ---- writing ----

bool isXmlText(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

[[noreturn]] void badValue(const QString &name, const QString &type)
{
    throw Exception(QStringLiteral("Стойността на „%1“ не е от вида %2").arg(name, type));
}

bool isScalar(const QVariant &v)
{
    const int id = v.typeId();
    return id != QMetaType::QVariantMap && id != QMetaType::QVariantList && id != QMetaType::QStringList &&
        id != QMetaType::QVariantHash;
}

// The text of a scalar value for an element of type Type.
QString scalarText(const QString &name, const QString &type, const QVariant &v)
{
    if (!isScalar(v)) badValue(name, type.isEmpty() ? QStringLiteral("string") : type);
    const int id = v.typeId();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    QString text;
    if (type.isEmpty() || type == QLatin1String("string")) {
        text = v.toString();
    } else if (type == QLatin1String("int") || type == QLatin1String("long")) {
        bool ok = false;
        const qlonglong n = isText ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (ok && (id == QMetaType::Double || id == QMetaType::Float)) ok = double(n) == v.toDouble();
        if (ok && type == QLatin1String("int")) ok = n >= INT32_MIN && n <= INT32_MAX;
        if (!ok) badValue(name, type);
        text = QString::number(n);
    } else if (type == QLatin1String("boolean")) {
        if (id == QMetaType::Bool) {
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            text = v.toString().trimmed();
            if (text != QLatin1String("true") && text != QLatin1String("false") && text != QLatin1String("1") &&
                text != QLatin1String("0"))
                badValue(name, type);
        }
    } else if (type == QLatin1String("decimal")) {
        if (isText) {
            static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
            text = v.toString().trimmed();
            if (!re.match(text).hasMatch()) badValue(name, type);
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !qIsFinite(d)) badValue(name, type);
            text = QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
        }
    } else if (type == QLatin1String("date") || type == QLatin1String("dateTime")) {
        const bool withTime = type == QLatin1String("dateTime");
        if (id == QMetaType::QDate) {
            if (!v.toDate().isValid()) badValue(name, type);
            text = v.toDate().toString(Qt::ISODate) + (withTime ? QStringLiteral("T00:00:00") : QString());
        } else if (id == QMetaType::QDateTime) {
            if (!v.toDateTime().isValid()) badValue(name, type);
            text = withTime ? v.toDateTime().toString(Qt::ISODate) : v.toDateTime().date().toString(Qt::ISODate);
        } else {
            static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([+-]\\d{2}:\\d{2}|Z)?$"));
            static const QRegularExpression dateTime(
                QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([+-]\\d{2}:\\d{2}|Z)?$"));
            text = v.toString().trimmed();
            if (!(withTime ? dateTime : date).match(text).hasMatch()) badValue(name, type);
        }
    } else if (type == QLatin1String("base64Binary")) {
        text = QString::fromLatin1((id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toBase64());
    } else {
        throw Exception(QStringLiteral("Непознат вид „%1“ на „%2“").arg(type, name));
    }
    if (!isXmlText(text))
        throw Exception(
            QStringLiteral("Стойността на „%1“ съдържа знаци, които не могат да бъдат изпратени").arg(name));
    return text;
}

class TEnvelopeWriter {
public:
    TEnvelopeWriter(const TSoapService &service, QByteArray &out) : m_service(service), m_w(&out) {}

    void element(const TSoapField &f, const QString &ns, const QVariant &v)
    {
        const QString elementNs = f.Namespace == QLatin1String("-") ? QString()
            : f.Namespace.isEmpty()                                 ? ns
                                                                    : f.Namespace;
        if (elementNs.isEmpty())
            m_w.writeStartElement(f.Name);
        else
            m_w.writeStartElement(elementNs, f.Name);
        if (!v.isValid() || v.isNull()) {
            if (f.Nillable) m_w.writeAttribute(kXsi, QStringLiteral("nil"), QStringLiteral("true"));
            m_w.writeEndElement();
            return;
        }
        if (const TSoapType *t = m_service.Type(f.Type)) {
            const QString inner = t->Namespace.isEmpty() ? ns : t->Namespace;
            if (!t->Fields.isEmpty()) {
                if (v.typeId() != QMetaType::QVariantMap) badValue(f.Name, t->Name);
                const QVariantMap m = v.toMap();
                for (const TSoapField &field : t->Fields)
                    if (m.contains(field.Name)) element(field, inner, m.value(field.Name));
            } else {
                if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
                    badValue(f.Name, t->Name);
                const TSoapField item{t->ItemName, t->ItemType, QString(), true};
                for (const QVariant &x : v.toList()) element(item, inner, x);
            }
        } else {
            m_w.writeCharacters(scalarText(f.Name, f.Type, v));
        }
        m_w.writeEndElement();
    }

    void write(const TSoapOperation &op, const QVariantMap &args)
    {
        const QString env = m_service.Version == TSoapVersion::Soap12 ? kEnv12 : kEnv11;
        m_w.writeStartDocument();
        m_w.writeNamespace(env, QStringLiteral("soap"));
        m_w.writeNamespace(kXsi, QStringLiteral("xsi"));
        if (!m_service.Namespace.isEmpty()) m_w.writeNamespace(m_service.Namespace, QStringLiteral("tns"));
        m_w.writeStartElement(env, QStringLiteral("Envelope"));
        m_w.writeStartElement(env, QStringLiteral("Body"));
        const QString request = op.RequestElement.isEmpty() ? op.Name : op.RequestElement;
        if (m_service.Namespace.isEmpty())
            m_w.writeStartElement(request);
        else
            m_w.writeStartElement(m_service.Namespace, request);
        for (const TSoapField &p : op.Params)
            if (args.contains(p.Name)) element(p, m_service.Namespace, args.value(p.Name));
        m_w.writeEndElement();
        m_w.writeEndElement();
        m_w.writeEndElement();
        m_w.writeEndDocument();
    }

private:
    const TSoapService &m_service;
    QXmlStreamWriter m_w;
};

// ---- reading ----

struct TNode {
    QString local;
    QString ns;
    QString text;
    bool nil = false;
    std::vector<std::unique_ptr<TNode>> children;
};

// The document as a tree; null when it is not well-formed XML or declares a document type.
std::unique_ptr<TNode> parse(const QByteArray &body)
{
    QXmlStreamReader r(body);
    auto root = std::make_unique<TNode>();
    std::vector<TNode *> stack{root.get()};
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return nullptr;
        case QXmlStreamReader::StartElement: {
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
            stack.back()->text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError() || root->children.size() != 1) return nullptr;
    return root;
}

const TNode *child(const TNode *n, const QString &local)
{
    for (const auto &c : n->children)
        if (c->local == local) return c.get();
    return nullptr;
}

QStringList steps(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

const TNode *find(const TNode *from, const QStringList &path)
{
    const TNode *n = from;
    for (const QString &s : path) {
        n = child(n, s);
        if (!n) return nullptr;
    }
    return n;
}

QVariant value(const TNode *n)
{
    if (n->nil) return QVariant();
    if (n->children.empty()) return n->text;
    QVariantMap m;
    for (const auto &c : n->children) {
        const QVariant v = value(c.get());
        if (!m.contains(c->local)) {
            m.insert(c->local, v);
            continue;
        }
        QVariant &old = m[c->local];
        // Values are texts, Nulls or records until a name repeats: then a list.
        if (old.typeId() == QMetaType::QVariantList) {
            QVariantList l = old.toList();
            l.append(v);
            old = l;
        } else {
            old = QVariantList{old, v};
        }
    }
    return m;
}

QString where(const QString &host)
{
    return host.isEmpty() ? QString() : u' ' + host;
}

TSoapAnswer read(const TSoapService &service, const TSoapOperation &op, const QByteArray &body, int status,
                 const QString &host)
{
    TSoapAnswer a;
    a.HttpStatus = status;
    const std::unique_ptr<TNode> doc = parse(body);
    const TNode *envelope = doc ? doc->children.front().get() : nullptr;
    const bool isEnvelope =
        envelope && envelope->local == QLatin1String("Envelope") && (envelope->ns == kEnv11 || envelope->ns == kEnv12);
    const TNode *b = isEnvelope ? child(envelope, QStringLiteral("Body")) : nullptr;
    if (!b) {
        a.ErrorText = status >= 400
            ? QStringLiteral("Услугата%1 отговори с грешка HTTP %2").arg(where(host)).arg(status)
            : QStringLiteral("Отговорът на услугата%1 не е SOAP съобщение").arg(where(host));
        return a;
    }
    const TNode *first = b->children.empty() ? nullptr : b->children.front().get();
    if (first && first->local == QLatin1String("Fault") && first->ns == envelope->ns) {
        const bool v12 = envelope->ns == kEnv12;
        const QString codePath = !service.FaultCodePath.isEmpty() ? service.FaultCodePath
            : v12                                                 ? QStringLiteral("Code/Value")
                                                                  : QStringLiteral("faultcode");
        const QString textPath = !service.FaultStringPath.isEmpty() ? service.FaultStringPath
            : v12                                                   ? QStringLiteral("Reason/Text")
                                                                    : QStringLiteral("faultstring");
        a.Status = TSoapStatus::Fault;
        if (const TNode *n = find(first, steps(codePath))) a.FaultCode = n->text.trimmed();
        if (const TNode *n = find(first, steps(textPath))) a.FaultString = n->text.trimmed();
        if (!service.FaultDetailPath.isEmpty())
            if (const TNode *n = find(first, steps(service.FaultDetailPath))) a.FaultDetail = value(n).toMap();
        return a;
    }
    if (status >= 400) {
        a.ErrorText = QStringLiteral("Услугата%1 отговори с грешка HTTP %2").arg(where(host)).arg(status);
        return a;
    }
    for (const TSoapResult &r : op.Results) {
        const QStringList path = steps(r.Path);
        if (r.Kind == TSoapResultKind::List) {
            const TNode *parent = path.size() > 1 ? find(b, path.mid(0, path.size() - 1)) : b;
            QVariantList items;
            if (parent)
                for (const auto &c : parent->children)
                    if (c->local == path.last()) items.append(value(c.get()));
            if (parent) a.Values.insert(r.Name, items);
        } else if (const TNode *n = find(b, path)) {
            const QVariant v = value(n);
            if (r.Kind == TSoapResultKind::Record && v.isValid() && v.typeId() != QMetaType::QVariantMap)
                a.Values.insert(r.Name, QVariantMap());   // an empty record
            else
                a.Values.insert(r.Name, v);
        }
        if (r.Required && !a.Values.contains(r.Name)) {
            a.Values.clear();
            a.ErrorText = QStringLiteral("В отговора на услугата%1 липсва „%2“").arg(where(host), r.Name);
            return a;
        }
    }
    a.Status = TSoapStatus::Ok;
    return a;
}

}   // namespace

const TSoapOperation *TSoapService::Operation(const QString &Name) const
{
    for (const TSoapOperation &o : Operations)
        if (o.Name == Name) return &o;
    return nullptr;
}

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

QByteArray SoapEnvelope(const TSoapService &Service, const TSoapOperation &Operation, const QVariantMap &Args)
{
    QByteArray out;
    TEnvelopeWriter(Service, out).write(Operation, Args);
    return out;
}

TSoapAnswer ReadSoapAnswer(const TSoapService &Service, const TSoapOperation &Operation, const QByteArray &Body,
                           int HttpStatus)
{
    return read(Service, Operation, Body, HttpStatus, QString());
}

TSoapAnswer SoapCall(const TSoapService &Service, const QString &Operation, const QVariantMap &Args)
{
    TSoapAnswer a;
    const TSoapOperation *op = Service.Operation(Operation);
    if (!op) {
        a.ErrorText = QStringLiteral("Услугата %1 няма операция „%2“").arg(Service.Name, Operation);
        return a;
    }
    THttpRequest request = ServiceRequest(Service.Name, Service.DefaultUrl, op->TimeoutMs);
    try {
        request.Body = SoapEnvelope(Service, *op, Args);
    } catch (const std::exception &e) {
        a.ErrorText = QString::fromUtf8(e.what());
        return a;
    }
    request.Method = "POST";
    if (Service.Version == TSoapVersion::Soap12) {
        request.ContentType = "application/soap+xml; charset=utf-8";
        if (!op->Action.isEmpty()) request.ContentType += "; action=\"" + op->Action.toUtf8() + '"';
    } else {
        request.ContentType = "text/xml; charset=utf-8";
        request.Headers.append({"SOAPAction", '"' + op->Action.toUtf8() + '"'});
    }
    const THttpAnswer answer = HttpCall(request);
    if (!answer.Ok()) {
        a.ErrorText = answer.ErrorText;
        a.HttpStatus = answer.Status;
        return a;
    }
    return read(Service, *op, answer.Body, answer.Status, ServiceHostText(request.Url));
}
