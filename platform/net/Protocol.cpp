/*
 * Provides the pieces of the call protocol: text names for parameter kinds and directions, method
 * signatures, single typed values, and the small message maps with their kind and id. Signatures
 * carry names, so the name tables serve both SignatureToCbor, which writes them, and
 * SignatureMatches, which checks them. EncodeTyped and DecodeTyped are a pair: the kind is not
 * sent with the value, so both ends must use the same one. Bad values and messages raise
 * EProtocolError, while an unknown name or a signature mismatch is reported as false.
 */
#include "platform/net/Protocol.h"

#include "platform/net/CborVariant.h"
#include "platform/net/NetErrors.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborStreamReader>
#include <cmath>
#include <iterator>

namespace {

// Indexed by the ordinal of TParamKind, so the order must follow the enum. The names are sent in
// signatures, so renaming one makes SignatureMatches fail against a peer that uses the former
// name.
const char *const kKindNames[] = {"none",     "int32", "int16",   "int8",   "bool",    "double",
                                  "datetime", "text",  "variant", "object", "dataset", "json"};
// Catches a kind added to the enum before JSONObject, or to the table, without the other. It
// checks the count, not the order.
static_assert(std::size(kKindNames) == size_t(TParamKind::JSONObject) + 1);
const char *const kDirNames[] = {"in", "var", "out"};

[[noreturn]] void wrongKind(TParamKind k, const QString &what)
{
    throw EProtocolError(
        QStringLiteral("The server sent %1 where a value of kind %2 was expected").arg(what, ParamKindName(k)));
}

// Names the type of the item received for the error text; the value is left out, except for the
// number of a tag.
QString describe(const QCborValue &c)
{
    switch (c.type()) {
    case QCborValue::Integer:
        return QStringLiteral("an integer");
    case QCborValue::Double:
        return QStringLiteral("a floating-point number");
    case QCborValue::String:
        return QStringLiteral("a text");
    case QCborValue::ByteArray:
        return QStringLiteral("a byte string");
    case QCborValue::Array:
        return QStringLiteral("an array");
    case QCborValue::Map:
        return QStringLiteral("a map");
    case QCborValue::Null:
        return QStringLiteral("null");
    case QCborValue::Undefined:
        return QStringLiteral("undefined");
    case QCborValue::True:
    case QCborValue::False:
        return QStringLiteral("a Boolean");
    case QCborValue::Tag:
        return QStringLiteral("tag %1").arg(quint64(c.tag()));
    default:
        return QStringLiteral("an unsupported item");
    }
}

// Both limits are allowed. For Int16 the item 40000 is an integer but above 32767, so it raises
// the range error and not the one about the type.
qint64 intIn(const QCborValue &c, TParamKind k, qint64 lo, qint64 hi)
{
    if (!c.isInteger()) wrongKind(k, describe(c));
    const qint64 i = c.toInteger();
    if (i < lo || i > hi)
        throw EProtocolError(
            QStringLiteral("The server sent %1, out of the range of kind %2").arg(i).arg(ParamKindName(k)));
    return i;
}

}   // namespace

// An ordinal outside the table gives "none" instead of reading past its end.
QString ParamKindName(TParamKind k)
{
    const size_t i = size_t(k);
    return QString::fromLatin1(i < std::size(kKindNames) ? kKindNames[i] : "none");
}

// The match is exact and case-sensitive, and k is set only on success. The name "none" is found
// too and gives None, which SignatureMatches has to allow for.
bool ParamKindFromName(const QString &name, TParamKind &k)
{
    for (size_t i = 0; i < std::size(kKindNames); ++i)
        if (name == QLatin1String(kKindNames[i])) {
            k = TParamKind(i);
            return true;
        }
    return false;
}

// The remainder keeps the index within the three names.
QString ParamDirName(TParamDir d)
{
    return QString::fromLatin1(kDirNames[size_t(d) % 3]);
}

// As with the kinds, d is left alone when the name is unknown.
bool ParamDirFromName(const QString &name, TParamDir &d)
{
    for (size_t i = 0; i < 3; ++i)
        if (name == QLatin1String(kDirNames[i])) {
            d = TParamDir(i);
            return true;
        }
    return false;
}

// Gives one [kind, direction] pair per parameter, in the order of m.Params and without the
// parameter names. A method with one int32 input and no result gives [["int32", "in"]] and a null
// result.
QCborMap SignatureToCbor(const TMethodInfo &m)
{
    QCborArray params;
    for (int i = 0; i < m.ParamCount(); ++i) {
        QCborArray p;
        p.append(ParamKindName(m.Params[i].Kind));
        p.append(ParamDirName(m.Params[i].Dir));
        params.append(p);
    }
    QCborMap sig;
    sig.insert(Msg::Params, params);
    sig.insert(Msg::Result, m.Result == TParamKind::None ? QCborValue(nullptr) : QCborValue(ParamKindName(m.Result)));
    return sig;
}

// Compares by position and stops at the first difference, which goes into why unless that is null.
// Parameter names are not part of a signature, so differing names go unnoticed; the client's name
// only helps the error text.
bool SignatureMatches(const TMethodInfo &m, const QCborValue &sig, QString *why)
{
    auto fail = [why](const QString &s) {
        if (why) *why = s;
        return false;
    };
    if (!sig.isMap()) return fail(QStringLiteral("the signature is not a map"));
    const QCborValue params = sig.toMap().value(Msg::Params), result = sig.toMap().value(Msg::Result);
    if (!params.isArray()) return fail(QStringLiteral("the signature has no parameter list"));
    const QCborArray pa = params.toArray();
    // The counts must agree before the loop, which uses one index for both lists.
    if (pa.size() != m.ParamCount())
        return fail(QStringLiteral("the server has %1 parameters, the client %2").arg(pa.size()).arg(m.ParamCount()));
    for (int i = 0; i < m.ParamCount(); ++i) {
        const QCborArray p = pa.at(i).toArray();
        TParamKind k;
        TParamDir d;
        if (p.size() != 2 || !ParamKindFromName(p.at(0).toString(), k) || !ParamDirFromName(p.at(1).toString(), d))
            return fail(QStringLiteral("parameter %1 is not [kind, direction]").arg(i));
        if (k != m.Params[i].Kind || d != m.Params[i].Dir)
            return fail(QStringLiteral("parameter %1 (%2) is %3 %4 on the server, %5 %6 on the client")
                            .arg(i)
                            .arg(QLatin1String(m.Params[i].Name), ParamDirName(d), ParamKindName(k),
                                 ParamDirName(m.Params[i].Dir), ParamKindName(m.Params[i].Kind)));
    }
    TParamKind rk = TParamKind::None;
    if (!result.isNull() && !ParamKindFromName(result.toString(), rk))
        return fail(QStringLiteral("the result kind is unknown"));
    // A method without a result is written as null. The text "none" passes the lookup above and
    // gives None, so it is refused here.
    if (rk == TParamKind::None && !result.isNull()) return fail(QStringLiteral("the result kind is unknown"));
    if (rk != m.Result)
        return fail(QStringLiteral("the result is %1 on the server, %2 on the client")
                        .arg(ParamKindName(rk), ParamKindName(m.Result)));
    return true;
}

// Converts v to the given kind and writes the result. The three integer kinds go out as plain CBOR
// integers, and their widths show only in the ranges DecodeTyped checks. A date-time gets a tag
// that sets it apart from a plain double. Kinds without a case, such as None and JSONObject,
// raise.
QCborValue EncodeTyped(TParamKind k, const Variant &v)
{
    switch (k) {
    case TParamKind::Int32:
    case TParamKind::Int16:
    case TParamKind::Int8:
        return QCborValue(v.ToInt64());
    case TParamKind::Bool:
        return QCborValue(v.ToBool());
    case TParamKind::Double:
        return QCborValue(v.ToDouble());
    case TParamKind::DateTime:
        return QCborValue(QCborTag(kCborTagOleDate), QCborValue(double(v.ToDateTime())));
    case TParamKind::Text:
        return QCborValue(v.ToString());
    case TParamKind::Variant:
        return VariantToCbor(v);
    default:
        break;
    }
    throw EProtocolError(QStringLiteral("A value of kind %1 is not held in a variant").arg(ParamKindName(k)));
}

// The item must suit the kind the caller expects; only for Variant does the item decide the type.
// Int16 and Int8 keep their own variant types instead of widening to int.
Variant DecodeTyped(TParamKind k, const QCborValue &c)
{
    switch (k) {
    case TParamKind::Int32:
        return Variant(int(intIn(c, k, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    case TParamKind::Int16:
        return Variant::FromInteger(intIn(c, k, -32768, 32767), varSmallint);
    case TParamKind::Int8:
        return Variant::FromInteger(intIn(c, k, -128, 127), varShortInt);
    case TParamKind::Bool:
        if (!c.isBool()) wrongKind(k, describe(c));
        return Variant(c.toBool());
    case TParamKind::Double:
        if (c.isDouble()) return Variant(c.toDouble());
        // A number sent as an integer is taken too, so 3 becomes 3.0. For other items wrongKind
        // does not return, so control cannot run on into the DateTime case.
        if (c.isInteger()) return Variant(double(c.toInteger()));
        wrongKind(k, describe(c));
    case TParamKind::DateTime: {
        if (!c.isTag() || quint64(c.tag()) != kCborTagOleDate) wrongKind(k, describe(c));
        const QCborValue d = c.taggedValue();
        if ((!d.isDouble() && !d.isInteger()) || !std::isfinite(d.toDouble()))
            wrongKind(k, QStringLiteral("a date-time that is not a finite number"));
        return Variant(TDateTime(d.toDouble()));
    }
    case TParamKind::Text:
        if (!c.isString()) wrongKind(k, describe(c));
        return Variant(c.toString());
    case TParamKind::Variant:
        return CborToVariant(c);
    default:
        break;
    }
    throw EProtocolError(QStringLiteral("A value of kind %1 is not held in a variant").arg(ParamKindName(k)));
}

// The id goes out as a signed 64-bit integer, the form a QCborValue holds; MessageId accepts it
// back only from 0 up.
QCborMap MakeMessage(const QString &kind, quint64 id)
{
    QCborMap m;
    m.insert(Msg::Kind, kind);
    m.insert(Msg::Id, qint64(id));
    return m;
}

QCborMap MakeError(quint64 id, const QString &text)
{
    QCborMap m = MakeMessage(Msg::KError, id);
    m.insert(Msg::Message, text);
    return m;
}

// toMap gives an empty map for an item of another type, so the lookup may come before the type
// check. Id 0 is accepted.
quint64 MessageId(const QCborValue &msg)
{
    const QCborValue id = msg.toMap().value(Msg::Id);
    if (!msg.isMap() || !id.isInteger() || id.toInteger() < 0)
        throw EProtocolError(QStringLiteral("A message from the peer has no id"));
    return quint64(id.toInteger());
}

QString MessageKind(const QCborValue &msg)
{
    const QCborValue k = msg.toMap().value(Msg::Kind);
    if (!msg.isMap() || !k.isString()) throw EProtocolError(QStringLiteral("A message from the peer has no kind"));
    return k.toString();
}

// Carries id 0, as the pong does; HeartbeatOf goes by the kind and does not look at the id.
QCborMap MakePing()
{
    return MakeMessage(Msg::KPing, 0);
}

QCborMap MakePong()
{
    return MakeMessage(Msg::KPong, 0);
}

// Reports None instead of raising for a body that does not parse. The cheap tests come first: the
// size, then the top three bits of the first byte, which mark a map (0xA2 & 0xE0 is 0xA0). Only a
// body that passes both is parsed.
THeartbeat HeartbeatOf(const QByteArray &body)
{
    // A heartbeat is a map of two short pairs; anything longer is some other message.
    if (body.size() > 48 || body.isEmpty() || (uchar(body.at(0)) & 0xe0) != 0xa0) return THeartbeat::None;
    QCborStreamReader reader(body);
    const QCborValue item = QCborValue::fromCbor(reader);
    // The map must fill the body exactly; a ping followed by further bytes is not taken as a
    // heartbeat.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != body.size() || !item.isMap())
        return THeartbeat::None;
    const QCborValue kind = item.toMap().value(Msg::Kind);
    if (!kind.isString()) return THeartbeat::None;
    if (kind.toString() == Msg::KPing) return THeartbeat::Ping;
    if (kind.toString() == Msg::KPong) return THeartbeat::Pong;
    return THeartbeat::None;
}
