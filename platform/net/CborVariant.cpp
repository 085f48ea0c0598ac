#include "net/CborVariant.h"

#include "net/NetErrors.h"

#include <QtCore/QCborArray>
#include <cmath>

namespace {

QCborValue toCbor(const Variant &v, int depth)
{
    if (depth > kMaxVariantDepth)
        throw EProtocolError(QStringLiteral("Variant arrays nested deeper than %1 levels").arg(kMaxVariantDepth));
    switch (v.VarType() & varTypeMask) {
    case varEmpty: return QCborValue(QCborSimpleType::Undefined);
    case varNull: return QCborValue(nullptr);
    case varBoolean: return QCborValue(v.BoolValue());
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
        return QCborValue(v.IntValue());
    case varUInt64: {
        const quint64 u = quint64(v.IntValue());
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return QCborValue(double(u));
        return QCborValue(qint64(u));
    }
    case varSingle: case varDouble: return QCborValue(v.DoubleValue());
    case varCurrency: {
        QCborArray frac;
        frac.append(-4);
        frac.append(v.IntValue());
        return QCborValue(QCborTag(4), frac);
    }
    case varDate: return QCborValue(QCborTag(kCborTagOleDate), QCborValue(v.DoubleValue()));
    case varOleStr: case varString: case varUString: return QCborValue(v.ToString());
    default: break;
    }
    if (v.IsArray()) {
        QCborArray a;
        for (const Variant &e : v.Elements())
            a.append(toCbor(e, depth + 1));
        if (v.LowBound() == 0)
            return a;
        QCborArray wrapped;
        wrapped.append(v.LowBound());
        wrapped.append(a);
        return QCborValue(QCborTag(kCborTagLowBound), wrapped);
    }
    throw EProtocolError(QStringLiteral("A variant of type %1 cannot travel to the server").arg(VarTypeAsText(v.VarType())));
}

Variant arrayFrom(const QCborArray &a, int low, int depth);

Variant fromCbor(const QCborValue &c, int depth)
{
    if (depth > kMaxVariantDepth)
        throw EProtocolError(QStringLiteral("Variant arrays nested deeper than %1 levels").arg(kMaxVariantDepth));
    switch (c.type()) {
    case QCborValue::Undefined: return Variant();
    case QCborValue::Null: return Variant::Null();
    case QCborValue::False: return Variant(false);
    case QCborValue::True: return Variant(true);
    case QCborValue::Integer: {
        const qint64 i = c.toInteger();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return Variant(int(i));
        return Variant(static_cast<long long>(i));
    }
    case QCborValue::Double: return Variant(c.toDouble());
    case QCborValue::String: return Variant(c.toString());
    case QCborValue::Array: return arrayFrom(c.toArray(), 0, depth);
    case QCborValue::Tag: {
        const quint64 tag = quint64(c.tag());
        const QCborValue inner = c.taggedValue();
        if (tag == kCborTagOleDate) {
            if (!inner.isDouble() && !inner.isInteger())
                throw EProtocolError(QStringLiteral("A date-time on the wire is not a number"));
            const double d = inner.toDouble();
            if (!std::isfinite(d))
                throw EProtocolError(QStringLiteral("A date-time on the wire is not a finite number"));
            return Variant(TDateTime(d));
        }
        if (tag == 4) {
            const QCborArray frac = inner.toArray();
            if (!inner.isArray() || frac.size() != 2 || !frac.at(0).isInteger() || !frac.at(1).isInteger())
                throw EProtocolError(QStringLiteral("A decimal fraction on the wire is not [exponent, mantissa]"));
            const qint64 e = frac.at(0).toInteger(), m = frac.at(1).toInteger();
            if (e == -4)
                return Variant(Currency::fromRaw(m));
            if (e < -30 || e > 30)
                throw EProtocolError(QStringLiteral("A decimal fraction on the wire has exponent %1").arg(e));
            return Variant(double(m) * std::pow(10.0, double(e)));
        }
        if (tag == kCborTagLowBound) {
            const QCborArray w = inner.toArray();
            if (!inner.isArray() || w.size() != 2 || !w.at(0).isInteger() || !w.at(1).isArray())
                throw EProtocolError(QStringLiteral("An array with a low bound on the wire is not [low, array]"));
            const qint64 low = w.at(0).toInteger();
            if (low < -(1 << 30) || low > (1 << 30))
                throw EProtocolError(QStringLiteral("An array low bound on the wire is out of range"));
            return arrayFrom(w.at(1).toArray(), int(low), depth);
        }
        throw EProtocolError(QStringLiteral("Unknown CBOR tag %1 where a variant was expected").arg(tag));
    }
    case QCborValue::ByteArray:
        throw EProtocolError(QStringLiteral("A byte string on the wire where a variant was expected"));
    case QCborValue::Map:
        throw EProtocolError(QStringLiteral("A map on the wire where a variant was expected"));
    default:
        break;
    }
    throw EProtocolError(QStringLiteral("Unsupported CBOR item where a variant was expected"));
}

Variant arrayFrom(const QCborArray &a, int low, int depth)
{
    TVariantArray elems;
    elems.reserve(a.size());
    for (const QCborValue &e : a)
        elems.append(fromCbor(e, depth + 1));
    if (low == 0)
        return Variant(elems);
    Variant v = Variant::CreateArray(low, low + int(elems.size()) - 1);
    for (int i = 0; i < elems.size(); ++i)
        v[low + i] = std::move(elems[i]);
    return v;
}

} // namespace

QCborValue VariantToCbor(const Variant &v) { return toCbor(v, 0); }

Variant CborToVariant(const QCborValue &c) { return fromCbor(c, 0); }
