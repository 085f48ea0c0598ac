// Variant <-> CBOR, one kind to one kind:
//   Empty = undefined, Null = null, Boolean = true/false, integer kinds = integer, Single/Double = float,
//   Currency = decimal fraction (tag 4, exponent -4), text = text string,
//   date-time = tag kCborTagOleDate over the OLE double (days since 1899-12-30),
//   variant array = array (a low bound other than 0: tag kCborTagLowBound over [low bound, array]).
// Shared by the client and the application server.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCborValue>

constexpr quint64 kCborTagOleDate = 0x4F4C45;    // 5196869, "OLE"
constexpr quint64 kCborTagLowBound = 0x4F4C46;   // 5196870
// Deepest nesting of variant arrays accepted from the wire.
constexpr int kMaxVariantDepth = 32;

CORVAN_NET_API QCborValue VariantToCbor(const Variant &v);
// Raises EProtocolError for anything that is not the encoding of a variant (maps, byte strings, other tags,
// integers beyond 64 bits, nesting deeper than kMaxVariantDepth).
CORVAN_NET_API Variant CborToVariant(const QCborValue &c);

// Writes CBOR items straight into bytes, without CBOR item objects: what the server uses for packets of many rows.
// The bytes are exactly those of QCborValue::toCbor() for the same items (shortest integer and length heads, 64-bit
// floats, definite lengths, texts as UTF-8), so Value(v) writes VariantToCbor(v).toCbor().
class CORVAN_NET_API TCborWriter {
public:
    TCborWriter() = default;
    explicit TCborWriter(QByteArray bytes) : m_buf(std::move(bytes)), m_len(m_buf.size()) {}

    // Major type (0..7) with its argument in the shortest form.
    void Head(int major, quint64 value);
    void Array(qsizetype count) { Head(4, quint64(count)); }
    void Map(qsizetype pairs) { Head(5, quint64(pairs)); }
    void Integer(qint64 i) { i >= 0 ? Head(0, quint64(i)) : Head(1, quint64(-1 - i)); }
    void Bool(bool b) { Byte(b ? 0xF5 : 0xF4); }
    void Null() { Byte(0xF6); }
    void Undefined() { Byte(0xF7); }
    void Double(double d);
    void DateTime(double days)
    {
        Head(6, kCborTagOleDate);
        Double(days);
    }
    void Currency(qint64 raw);   // tag 4 over [-4, raw]
    void Text(QStringView s);
    // Bytes that are valid UTF-8 already, and Latin-1 bytes.
    void Utf8(const char *p, qsizetype n);
    void Latin1(const char *p, qsizetype n);
    // VariantToCbor's mapping; raises EProtocolError where it does.
    void Value(const Variant &v) { value(v, 0); }

    void Byte(uchar b)
    {
        if (m_len == m_buf.size()) grow(1);
        m_buf.data()[m_len++] = char(b);
    }
    qsizetype Size() const { return m_len; }
    char *Data() { return m_buf.data(); }
    // Room for n more bytes at Data() + Size(); Advance(n) then takes them.
    char *Reserve(qsizetype n)
    {
        if (m_buf.size() - m_len < n) grow(n);
        return m_buf.data() + m_len;
    }
    void Advance(qsizetype n) { m_len += n; }
    // The bytes written (the writer is empty afterwards).
    QByteArray Take();

private:
    void grow(qsizetype n);
    void value(const Variant &v, int depth);
    QByteArray m_buf;   // m_len bytes written, the rest room
    qsizetype m_len = 0;
};
