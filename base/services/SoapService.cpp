/*
 * Builds a SOAP request from a service's table and a map of arguments, sends it with HttpCall and
 * passes the answer to ReadSoapAnswer. SoapCall is SoapCallAt without an address of its own.
 * TEnvelopeWriter walks the table, not the map, so the table fixes the order and type of what is
 * sent. A value that does not fit its type throws while the envelope is written; SoapCallAt turns
 * a std::exception from there into ErrorText before anything is sent, while a direct caller of
 * SoapEnvelope has to catch it.
 */
#include "base/services/SoapService.h"

#include "base/services/HttpService.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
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
    // Goes by UTF-16 units and accepts what XML 1.0 allows: a tab passes, 0x0B does not. A
    // character above 0xFFFF must come as a high and a low surrogate together; half a pair is
    // refused.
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

// Maps and lists have no single text; they are valid only for a type from the service's table.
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
    } else if (type == QLatin1String("int") || type == QLatin1String("long") || type == QLatin1String("unsignedByte")) {
        bool ok = false;
        // Text must be a whole number once trimmed: "42" passes, "4.2" and an empty text do not.
        const qlonglong n = isText ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        // The conversion from a floating value yields a whole number, so comparing back refuses
        // 12.5 and lets 12.0 through.
        if (ok && (id == QMetaType::Double || id == QMetaType::Float)) ok = double(n) == v.toDouble();
        if (ok && type == QLatin1String("int")) ok = n >= INT32_MIN && n <= INT32_MAX;
        if (ok && type == QLatin1String("unsignedByte")) ok = n >= 0 && n <= 255;
        if (!ok) badValue(name, type);
        text = QString::number(n);
    } else if (type == QLatin1String("boolean")) {
        if (id == QMetaType::Bool) {
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            // Variants other than bool go through their text, so the number 1 is accepted and 2 is
            // refused.
            text = v.toString().trimmed();
            if (text != QLatin1String("true") && text != QLatin1String("false") && text != QLatin1String("1") &&
                text != QLatin1String("0"))
                badValue(name, type);
        }
    } else if (type == QLatin1String("decimal")) {
        if (isText) {
            // Allows "5.", ".5" and "+1.20" but no exponent and no comma. The text is sent as
            // given, so trailing zeros survive.
            static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
            text = v.toString().trimmed();
            if (!re.match(text).hasMatch()) badValue(name, type);
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !qIsFinite(d)) badValue(name, type);
            // Plain notation, since an XML decimal has no exponent, with the fewest digits that
            // give the same double back: 0.1 stays "0.1". The C locale ensures a point as
            // separator.
            text = QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
        }
    } else if (type == QLatin1String("date") || type == QLatin1String("dateTime")) {
        const bool withTime = type == QLatin1String("dateTime");
        if (id == QMetaType::QDate) {
            if (!v.toDate().isValid()) badValue(name, type);
            // A date sent as dateTime gets midnight without a zone; in the branch below, a
            // QDateTime sent as date loses its time.
            text = v.toDate().toString(Qt::ISODate) + (withTime ? QStringLiteral("T00:00:00") : QString());
        } else if (id == QMetaType::QDateTime) {
            if (!v.toDateTime().isValid()) badValue(name, type);
            text = withTime ? v.toDateTime().toString(Qt::ISODate) : v.toDateTime().date().toString(Qt::ISODate);
        } else {
            // Text is checked for its shape only and sent as typed, including a zone when it has
            // one. The patterns are static, so they are built once.
            static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([+-]\\d{2}:\\d{2}|Z)?$"));
            static const QRegularExpression dateTime(
                QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([+-]\\d{2}:\\d{2}|Z)?$"));
            text = v.toString().trimmed();
            if (!(withTime ? dateTime : date).match(text).hasMatch()) badValue(name, type);
        }
    } else if (type == QLatin1String("base64Binary")) {
        // Bytes are encoded as they are; anything else is first turned into UTF-8 text.
        text = QString::fromLatin1((id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toBase64());
    } else {
        throw Exception(QStringLiteral("Непознат вид „%1“ на „%2“").arg(type, name));
    }
    // Runs after the conversion for every type, but matters chiefly for strings, which are not
    // checked above.
    if (!isXmlText(text))
        throw Exception(
            QStringLiteral("Стойността на „%1“ съдържа знаци, които не могат да бъдат изпратени").arg(name));
    return text;
}

// Writes one envelope into the caller's array. It keeps a reference to the service and a pointer
// to the array, so both must outlive it.
class TEnvelopeWriter {
public:
    TEnvelopeWriter(const TSoapService &service, QByteArray &out) : m_service(service), m_w(&out) {}

    // Writes one value and calls itself for the fields of a record and the items of a list; ns is
    // the namespace that the enclosing level passes down.
    void element(const TSoapField &f, const QString &ns, const QVariant &v)
    {
        // "-" puts the element in no namespace, an empty entry inherits ns, and any other text is
        // the namespace itself.
        const QString elementNs = f.Namespace == QLatin1String("-") ? QString()
            : f.Namespace.isEmpty()                                 ? ns
                                                                    : f.Namespace;
        if (elementNs.isEmpty())
            m_w.writeStartElement(f.Name);
        else
            m_w.writeStartElement(elementNs, f.Name);
        // A Null still produces an element, marked nil only where the table allows it. To leave an
        // element out, its name must be absent from the map.
        if (!v.isValid() || v.isNull()) {
            if (f.Nillable) m_w.writeAttribute(kXsi, QStringLiteral("nil"), QStringLiteral("true"));
            m_w.writeEndElement();
            return;
        }
        if (const TSoapType *t = m_service.Type(f.Type)) {
            // A type's own namespace applies to its fields or items, not to the element that holds
            // them, which has already been opened.
            const QString inner = t->Namespace.isEmpty() ? ns : t->Namespace;
            if (!t->Fields.isEmpty()) {
                if (v.typeId() != QMetaType::QVariantMap) badValue(f.Name, t->Name);
                const QVariantMap m = v.toMap();
                // Goes by the table's order, as a QVariantMap sorts its keys by name and a schema
                // sequence needs its own order. Keys that the table does not know are ignored.
                for (const TSoapField &field : t->Fields)
                    if (m.contains(field.Name)) element(field, inner, m.value(field.Name));
            } else {
                // A type without fields is a list type, so a single value must come wrapped in a
                // list.
                if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
                    badValue(f.Name, t->Name);
                // A made-up field lets each item pass through element() like any other: a list of
                // three gives three elements named ItemName inside the one opened above.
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
        // Declared before the first element, so the writer puts the declarations on Envelope. The
        // service's namespace gets a prefix and is not made the default, so elements written
        // without a namespace really have none.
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
        // A parameter missing from the arguments is left out without an error, and an argument
        // that is no parameter is not sent.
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

}   // namespace

QByteArray SoapEnvelope(const TSoapService &Service, const TSoapOperation &Operation, const QVariantMap &Args)
{
    QByteArray out;
    TEnvelopeWriter(Service, out).write(Operation, Args);
    return out;
}

TSoapAnswer SoapCall(const TSoapService &Service, const QString &Operation, const QVariantMap &Args)
{
    // The empty address means the one from the settings or, failing that, the service's default.
    return SoapCallAt(Service, QString(), Operation, Args);
}

TSoapAnswer SoapCallAt(const TSoapService &Service, const QString &Url, const QString &Operation,
                       const QVariantMap &Args)
{
    TSoapAnswer a;
    const TSoapOperation *op = Service.Operation(Operation);
    if (!op) {
        a.ErrorText = QStringLiteral("Услугата %1 няма операция „%2“").arg(Service.Name, Operation);
        return a;
    }
    THttpRequest request = ServiceRequest(Service.Name, Service.DefaultUrl, op->TimeoutMs);
    // An address given by the caller wins over both the settings and the default; time-outs and
    // authorities still come from the settings.
    if (!Url.isEmpty()) request.Url = Url;
    try {
        request.Body = SoapEnvelope(Service, *op, Args);
    } catch (const std::exception &e) {
        a.ErrorText = QString::fromUtf8(e.what());
        return a;
    }
    request.Method = "POST";
    // SOAP 1.2 carries the action as a parameter of the content type. SOAP 1.1 has a header line
    // for it, which is sent even for an empty action, then as a pair of quotes.
    if (Service.Version == TSoapVersion::Soap12) {
        request.ContentType = "application/soap+xml; charset=utf-8";
        if (!op->Action.isEmpty()) request.ContentType += "; action=\"" + op->Action.toUtf8() + '"';
    } else {
        request.ContentType = "text/xml; charset=utf-8";
        request.Headers.append({"SOAPAction", '"' + op->Action.toUtf8() + '"'});
    }
    const THttpAnswer answer = HttpCall(request);
    // Only a failed transfer ends here. An answer with status 500 counts as received and goes on
    // to ReadSoapAnswer, which looks for the fault in it.
    if (!answer.Ok()) {
        a.ErrorText = answer.ErrorText;
        a.HttpStatus = answer.Status;
        return a;
    }
    return ReadSoapAnswer(Service, *op, answer.Body, answer.Status, ServiceHostText(request.Url));
}
