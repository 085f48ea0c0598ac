/*
 * Translates variants to CBOR in two ways and back in one. VariantToCbor and CborToVariant go
 * through QCborValue items, with toCbor and fromCbor recursing into arrays and counting the depth.
 * TCborWriter puts the bytes straight into a growing buffer, in which m_len marks the end of the
 * written part; its methods reserve room, fill it and then advance. toCbor and TCborWriter::value
 * pick the encoding by the same cases and have to be changed together, and fromCbor has to accept
 * what they produce.
 */
#include "platform/net/CborVariant.h"

#include "platform/net/NetErrors.h"

#include <QtCore/QCborArray>
#include <QtCore/QtEndian>
#include <cmath>
#include <cstring>

namespace {

QCborValue toCbor(const Variant &v, int depth)
{
    // The outermost value has depth 0 and each array around an element adds one, so a number
    // inside 32 arrays passes and one inside 33 raises.
    if (depth > kMaxVariantDepth)
        throw EProtocolError(QStringLiteral("Variant arrays nested deeper than %1 levels").arg(kMaxVariantDepth));
    switch (v.VarType() & varTypeMask) {
    case varEmpty:
        return QCborValue(QCborSimpleType::Undefined);
    case varNull:
        return QCborValue(nullptr);
    case varBoolean:
        return QCborValue(v.BoolValue());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return QCborValue(v.IntValue());
    case varUInt64: {
        const quint64 u = quint64(v.IntValue());
        // CBOR integers in Qt are qint64, so larger values travel as doubles and lose precision:
        // 18446744073709551615 becomes 18446744073709551616.0 and is read back as a double.
        if (u > quint64(std::numeric_limits<qint64>::max())) return QCborValue(double(u));
        return QCborValue(qint64(u));
    }
    case varSingle:
    case varDouble:
        return QCborValue(v.DoubleValue());
    case varCurrency: {
        QCborArray frac;
        // The raw value counts ten-thousandths, so 1.5 is sent as [-4, 15000] without rounding.
        frac.append(-4);
        frac.append(v.IntValue());
        return QCborValue(QCborTag(4), frac);
    }
    case varDate:
        return QCborValue(QCborTag(kCborTagOleDate), QCborValue(v.DoubleValue()));
    case varOleStr:
    case varString:
    case varUString:
        return QCborValue(v.ToString());
    default:
        break;
    }
    if (v.IsArray()) {
        QCborArray a;
        for (const Variant &e : v.Elements()) a.append(toCbor(e, depth + 1));
        // An array from 0 travels bare; one from 1 with the elements 5 and 6 becomes the tag over
        // [1, [5, 6]].
        if (v.LowBound() == 0) return a;
        QCborArray wrapped;
        wrapped.append(v.LowBound());
        wrapped.append(a);
        return QCborValue(QCborTag(kCborTagLowBound), wrapped);
    }
    throw EProtocolError(
        QStringLiteral("A variant of type %1 cannot travel to the server").arg(VarTypeAsText(v.VarType())));
}

Variant arrayFrom(const QCborArray &a, int low, int depth);

Variant fromCbor(const QCborValue &c, int depth)
{
    if (depth > kMaxVariantDepth)
        throw EProtocolError(QStringLiteral("Variant arrays nested deeper than %1 levels").arg(kMaxVariantDepth));
    switch (c.type()) {
    case QCborValue::Undefined:
        return Variant();
    case QCborValue::Null:
        return Variant::Null();
    case QCborValue::False:
        return Variant(false);
    case QCborValue::True:
        return Variant(true);
    case QCborValue::Integer: {
        const qint64 i = c.toInteger();
        // The integer kind is not on the wire, so the size decides: 2147483647 comes back as an
        // int, 2147483648 as a 64-bit integer, whatever kind was sent.
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return Variant(int(i));
        return Variant(static_cast<long long>(i));
    }
    case QCborValue::Double:
        return Variant(c.toDouble());
    case QCborValue::String:
        return Variant(c.toString());
    case QCborValue::Array:
        return arrayFrom(c.toArray(), 0, depth);
    case QCborValue::Tag: {
        const quint64 tag = quint64(c.tag());
        const QCborValue inner = c.taggedValue();
        if (tag == kCborTagOleDate) {
            // A whole number is accepted as well as a float, but NaN and infinities are refused
            // below.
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
            // Exponent -4 is taken over as raw currency, exactly. Other exponents from -30 to 30
            // give a double, so [-2, 150] becomes 1.5.
            if (e == -4) return Variant(Currency::fromRaw(m));
            if (e < -30 || e > 30)
                throw EProtocolError(QStringLiteral("A decimal fraction on the wire has exponent %1").arg(e));
            return Variant(double(m) * std::pow(10.0, double(e)));
        }
        if (tag == kCborTagLowBound) {
            const QCborArray w = inner.toArray();
            if (!inner.isArray() || w.size() != 2 || !w.at(0).isInteger() || !w.at(1).isArray())
                throw EProtocolError(QStringLiteral("An array with a low bound on the wire is not [low, array]"));
            const qint64 low = w.at(0).toInteger();
            // The limit of 2^30 keeps the upper bound within int: 2^30 elements starting at 2^30
            // end at 2147483647.
            if (low < -(1 << 30) || low > (1 << 30))
                throw EProtocolError(QStringLiteral("An array low bound on the wire is out of range"));
            // Passes depth on unchanged, because the [low, array] wrapper is not a nesting level;
            // toCbor does not count it either.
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

// Reads the elements one level deeper than the array itself. With a low bound other than 0 they
// are moved into an array with those bounds: three elements from 1 get the bounds 1 to 3.
Variant arrayFrom(const QCborArray &a, int low, int depth)
{
    TVariantArray elems;
    elems.reserve(a.size());
    for (const QCborValue &e : a) elems.append(fromCbor(e, depth + 1));
    if (low == 0) return Variant(elems);
    Variant v = Variant::CreateArray(low, low + int(elems.size()) - 1);
    for (int i = 0; i < elems.size(); ++i) v[low + i] = std::move(elems[i]);
    return v;
}

}   // namespace

QCborValue VariantToCbor(const Variant &v)
{
    return toCbor(v, 0);
}

Variant CborToVariant(const QCborValue &c)
{
    return fromCbor(c, 0);
}

// ---- writing without item objects ---------------------------------------------------------------------------------

namespace {

// Length of the head that putHead writes for v; both must use the same limits, because Text places
// its bytes by this one.
int headSize(quint64 v)
{
    return v < 24 ? 1 : v <= 0xFF ? 2 : v <= 0xFFFF ? 3 : v <= 0xFFFFFFFFu ? 5 : 9;
}

// Writes the major type into the top three bits and either the value itself (below 24) or a code
// for the 1, 2, 4 or 8 big-endian bytes that follow. Major type 3 with 300 gives 79 01 2C. Returns
// the length; p needs room for up to 9 bytes.
int putHead(char *p, int major, quint64 v)
{
    const uchar m = uchar(major << 5);
    if (v < 24) {
        p[0] = char(m | uchar(v));
        return 1;
    }
    if (v <= 0xFF) {
        p[0] = char(m | 24);
        p[1] = char(uchar(v));
        return 2;
    }
    if (v <= 0xFFFF) {
        p[0] = char(m | 25);
        qToBigEndian(quint16(v), p + 1);
        return 3;
    }
    if (v <= 0xFFFFFFFFu) {
        p[0] = char(m | 26);
        qToBigEndian(quint32(v), p + 1);
        return 5;
    }
    p[0] = char(m | 27);
    qToBigEndian(v, p + 1);
    return 9;
}

// UTF-16 to UTF-8; nullptr at a lone surrogate (the caller then converts as QString::toUtf8 does).
char *toUtf8(QStringView s, char *out)
{
    const char16_t *p = s.utf16(), *end = p + s.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            // Refuses a low surrogate that comes first and a high one without a low one behind it.
            if (c > 0xDBFF || p == end || *p < 0xDC00 || *p > 0xDFFF) return nullptr;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}   // namespace

// Grows by half the present size or more, so that many small writes do not each reallocate: a full
// buffer of 1000 bytes asked for 10 more becomes 1500. Pointers from Data() or Reserve() taken
// earlier are invalid afterwards.
void TCborWriter::grow(qsizetype n)
{
    const qsizetype need = m_len + n;
    m_buf.resize(std::max(need, std::max<qsizetype>(256, m_buf.size() + m_buf.size() / 2)));
}

QByteArray TCborWriter::Take()
{
    // Cuts off the unused room, which would otherwise be handed out as data.
    m_buf.truncate(m_len);
    m_len = 0;
    return std::move(m_buf);
}

void TCborWriter::Head(int major, quint64 value)
{
    Advance(putHead(Reserve(9), major, value));
}

void TCborWriter::Double(double d)
{
    char *p = Reserve(9);
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    p[0] = char(0xFB);
    qToBigEndian(bits, p + 1);
    Advance(9);
}

void TCborWriter::Currency(qint64 raw)
{
    Head(6, 4);
    Byte(0x82);
    // A negative integer n is stored as -1 - n under major type 1, so -4 is 0x20 | 3.
    Byte(0x23);   // -4
    Integer(raw);
}

void TCborWriter::Text(QStringView s)
{
    // Written behind room for the longest head, then moved up to the head it needs (a short move, if any).
    const qsizetype most = 3 * s.size();
    const int room = headSize(quint64(most));
    char *p = Reserve(room + most);
    char *end = toUtf8(s, p + room);
    if (!end) {
        // Nothing has been advanced yet, so Utf8 starts at the same place and overwrites the
        // partial text.
        const QByteArray u = s.toUtf8();
        Utf8(u.constData(), u.size());
        return;
    }
    const qsizetype n = end - (p + room);
    const int h = headSize(quint64(n));
    if (h != room) std::memmove(p + h, p + room, size_t(n));
    putHead(p, 3, quint64(n));
    Advance(h + n);
}

void TCborWriter::Utf8(const char *text, qsizetype n)
{
    char *p = Reserve(9 + n);
    const int h = putHead(p, 3, quint64(n));
    // The check allows a null text when n is 0.
    if (n > 0) std::memcpy(p + h, text, size_t(n));
    Advance(h + n);
}

void TCborWriter::Latin1(const char *text, qsizetype n)
{
    qsizetype bytes = n;
    // Bytes from 0x80 up take two bytes in UTF-8, and the shift yields 1 for exactly those: E9
    // becomes C3 A9. The count must be exact because the head is written before the text.
    for (qsizetype i = 0; i < n; ++i) bytes += uchar(text[i]) >> 7;
    char *p = Reserve(9 + bytes);
    char *out = p + putHead(p, 3, quint64(bytes));
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(text[i]);
        if (c < 0x80) {
            *out++ = char(c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    Advance(out - p);
}

// Writes v and, for an array, its elements one level deeper. When an element raises, the bytes
// before it stay in the buffer, so the caller must not send what the writer then holds.
void TCborWriter::value(const Variant &v, int depth)
{
    if (depth > kMaxVariantDepth)
        throw EProtocolError(QStringLiteral("Variant arrays nested deeper than %1 levels").arg(kMaxVariantDepth));
    switch (v.VarType() & varTypeMask) {
    case varEmpty:
        Undefined();
        return;
    case varNull:
        Null();
        return;
    case varBoolean:
        Bool(v.BoolValue());
        return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        Integer(v.IntValue());
        return;
    case varUInt64: {
        const quint64 u = quint64(v.IntValue());
        if (u > quint64(std::numeric_limits<qint64>::max()))
            Double(double(u));
        else
            Integer(qint64(u));
        return;
    }
    case varSingle:
    case varDouble:
        Double(v.DoubleValue());
        return;
    case varCurrency:
        Currency(v.IntValue());
        return;
    case varDate:
        DateTime(v.DoubleValue());
        return;
    case varOleStr:
    case varString:
    case varUString:
        Text(v.ToString());
        return;
    default:
        break;
    }
    if (v.IsArray()) {
        const TVariantArray &elems = v.Elements();
        if (v.LowBound() != 0) {
            // The tag and the two-item head come first; the element array written below becomes
            // the second item of the pair.
            Head(6, kCborTagLowBound);
            Array(2);
            Integer(v.LowBound());
        }
        Array(elems.size());
        for (const Variant &e : elems) value(e, depth + 1);
        return;
    }
    throw EProtocolError(
        QStringLiteral("A variant of type %1 cannot travel to the server").arg(VarTypeAsText(v.VarType())));
}
