#include "net/Packets.h"

#include "net/CborVariant.h"
#include "net/NetErrors.h"
#include "net/Protocol.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <QtCore/QCborStreamReader>
#include <QtCore/QtEndian>
#include <cmath>
#include <cstring>

namespace {

[[noreturn]] void bad(const QString &what)
{
    throw EProtocolError(QStringLiteral("Malformed packet from the peer: %1").arg(what));
}

constexpr int kMaxFields = 4096;

QCborArray fieldsToCbor(const QList<TPacketField> &fields)
{
    QCborArray a;
    for (const TPacketField &f : fields)
        a.append(QCborArray{f.Name, int(f.DataType), f.Size, f.Precision, f.Required, f.ReadOnly,
                            int(f.ProviderFlags), f.Origin});
    return a;
}

qint64 intAt(const QCborArray &a, int i, qint64 lo, qint64 hi, const QString &what)
{
    const QCborValue v = a.at(i);
    if (!v.isInteger() || v.toInteger() < lo || v.toInteger() > hi)
        bad(what);
    return v.toInteger();
}

QList<TPacketField> fieldsFromCbor(const QCborValue &c)
{
    if (!c.isArray())
        bad(QStringLiteral("the field list is not an array"));
    const QCborArray a = c.toArray();
    if (a.size() > kMaxFields)
        bad(QStringLiteral("more than %1 fields").arg(kMaxFields));
    QList<TPacketField> fields;
    fields.reserve(a.size());
    for (const QCborValue &fv : a) {
        const QCborArray f = fv.toArray();
        if (!fv.isArray() || f.size() != 8)
            bad(QStringLiteral("a field is not an array of 8 elements"));
        if (!f.at(0).isString() || f.at(0).toString().isEmpty() || !f.at(7).isString())
            bad(QStringLiteral("a field name or origin is not a text"));
        if (!f.at(4).isBool() || !f.at(5).isBool())
            bad(QStringLiteral("a field's required or read-only flag is not a Boolean"));
        TPacketField pf;
        pf.Name = f.at(0).toString();
        const QString where = QStringLiteral("field \"%1\" has an attribute out of range").arg(pf.Name);
        pf.DataType = TFieldType(intAt(f, 1, 0, int(TFieldType::ftSingle), where));
        pf.Size = int(intAt(f, 2, 0, std::numeric_limits<int>::max(), where));
        pf.Precision = int(intAt(f, 3, 0, 1000, where));
        pf.Required = f.at(4).toBool();
        pf.ReadOnly = f.at(5).toBool();
        pf.ProviderFlags = uint8_t(intAt(f, 6, 0, 255, where));
        pf.Origin = f.at(7).toString();
        fields.append(pf);
    }
    return fields;
}

QCborArray valuesToCbor(const QList<Variant> &values)
{
    QCborArray a;
    for (const Variant &v : values)
        a.append(VariantToCbor(v));
    return a;
}

QList<Variant> valuesFromCbor(const QCborValue &c, const QString &what)
{
    if (!c.isArray())
        bad(QStringLiteral("%1 is not an array").arg(what));
    const QCborArray a = c.toArray();
    QList<Variant> out;
    out.reserve(a.size());
    for (const QCborValue &v : a)
        out.append(CborToVariant(v));
    return out;
}

} // namespace

QCborValue DataPacketToCbor(const TDataPacket &p)
{
    QCborArray rows;
    for (const QList<Variant> &row : p.Rows)
        rows.append(valuesToCbor(row));
    return QCborArray{fieldsToCbor(p.Fields), rows, p.AllFetched};
}

TDataPacket CborToDataPacket(const QCborValue &c)
{
    const QCborArray a = c.toArray();
    if (!c.isArray() || a.size() != 3 || !a.at(1).isArray() || !a.at(2).isBool())
        bad(QStringLiteral("a data packet is not [fields, rows, all fetched]"));
    TDataPacket p;
    p.Fields = fieldsFromCbor(a.at(0));
    p.AllFetched = a.at(2).toBool();
    const QCborArray ra = a.at(1).toArray();
    p.Rows.reserve(ra.size());
    for (const QCborValue &r : ra) {
        QList<Variant> row = valuesFromCbor(r, QStringLiteral("a row"));
        if (!p.Fields.isEmpty() && row.size() != p.Fields.size())
            bad(QStringLiteral("a row has %1 values for %2 fields").arg(row.size()).arg(p.Fields.size()));
        p.Rows.append(std::move(row));
    }
    return p;
}

// The rows array's head is written last, into room left for its longest form: the bytes before it (the frame's
// start, a few hundred bytes) then move up to meet it, and the frame begins where they begin.
namespace {
constexpr int kRowsHeadRoom = 9;
}

TPacketFrameWriter::TPacketFrameWriter(quint64 id)
{
    m_out.Reserve(4096);
    m_out.Advance(4);   // the length
    m_out.Map(3);
    m_out.Text(Msg::Kind);
    m_out.Text(Msg::KResult);
    m_out.Text(Msg::Id);
    m_out.Integer(qint64(id));
    m_out.Text(Msg::Packet);
    m_out.Array(3);
}

void TPacketFrameWriter::Fields(const QList<TPacketField> &fields)
{
    m_out.Array(fields.size());
    for (const TPacketField &f : fields) {
        m_out.Array(8);
        m_out.Text(f.Name);
        m_out.Integer(int(f.DataType));
        m_out.Integer(f.Size);
        m_out.Integer(f.Precision);
        m_out.Bool(f.Required);
        m_out.Bool(f.ReadOnly);
        m_out.Integer(int(f.ProviderFlags));
        m_out.Text(f.Origin);
    }
    m_rowsAt = m_out.Size();
    m_out.Reserve(kRowsHeadRoom);
    m_out.Advance(kRowsHeadRoom);
}

void TPacketFrameWriter::Row(const QList<Variant> &values)
{
    TCborWriter &w = BeginRow(values.size());
    for (const Variant &v : values)
        w.Value(v);
}

QByteArray TPacketFrameWriter::Finish(bool allFetched)
{
    if (m_rowsAt < 0)
        Fields({});
    m_out.Bool(allFetched);
    char *base = m_out.Data();
    TCborWriter head;
    head.Array(m_rows);
    const qsizetype h = head.Size();
    const qsizetype shift = kRowsHeadRoom - h;
    std::memcpy(base + m_rowsAt + shift, head.Data(), size_t(h));
    std::memmove(base + 4 + shift, base + 4, size_t(m_rowsAt - 4));
    QByteArray frame = m_out.Take();
    const quint32 n = quint32(frame.size() - shift - 4);
    qToBigEndian(n, frame.data() + shift);
    frame.remove(0, shift);   // from the front: Qt moves the start, not the bytes
    return frame;
}

QCborValue ChangePacketToCbor(const TChangePacket &p)
{
    QCborArray recs;
    for (const TChangeRecord &r : p.Records)
        recs.append(QCborArray{int(r.Change), valuesToCbor(r.OldValues), valuesToCbor(r.NewValues)});
    return QCborArray{fieldsToCbor(p.Fields), recs};
}

TChangePacket CborToChangePacket(const QCborValue &c)
{
    const QCborArray a = c.toArray();
    if (!c.isArray() || a.size() != 2 || !a.at(1).isArray())
        bad(QStringLiteral("a change packet is not [fields, records]"));
    TChangePacket p;
    p.Fields = fieldsFromCbor(a.at(0));
    const qsizetype n = p.Fields.size();
    for (const QCborValue &rv : a.at(1).toArray()) {
        const QCborArray r = rv.toArray();
        if (!rv.isArray() || r.size() != 3 || !r.at(0).isInteger())
            bad(QStringLiteral("a change record is not [change, old values, new values]"));
        const qint64 kind = r.at(0).toInteger();
        if (kind < TChangeRecord::Modified || kind > TChangeRecord::Deleted)
            bad(QStringLiteral("unknown change kind %1").arg(kind));
        TChangeRecord rec;
        rec.Change = TChangeRecord::Kind(kind);
        rec.OldValues = valuesFromCbor(r.at(1), QStringLiteral("a record's old values"));
        rec.NewValues = valuesFromCbor(r.at(2), QStringLiteral("a record's new values"));
        const bool oldOk = rec.Change == TChangeRecord::Inserted ? rec.OldValues.isEmpty() : rec.OldValues.size() == n;
        const bool newOk = rec.Change == TChangeRecord::Deleted ? rec.NewValues.isEmpty() : rec.NewValues.size() == n;
        if (!oldOk || !newOk)
            bad(QStringLiteral("a change record's values do not match its %1 fields").arg(n));
        p.Records.append(std::move(rec));
    }
    return p;
}

QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params)
{
    QCborArray a;
    for (const TProviderParam &p : params)
        a.append(QCborArray{p.Name, VariantToCbor(p.Value)});
    return a;
}

QList<TProviderParam> CborToProviderParams(const QCborValue &c)
{
    if (!c.isArray())
        bad(QStringLiteral("the parameter list is not an array"));
    QList<TProviderParam> out;
    for (const QCborValue &e : c.toArray()) {
        const QCborArray pair = e.toArray();
        if (!e.isArray() || pair.size() != 2 || !pair.at(0).isString())
            bad(QStringLiteral("a parameter is not [name, value]"));
        out.append({pair.at(0).toString(), CborToVariant(pair.at(1))});
    }
    return out;
}

QCborValue ApplyResultToCbor(const TApplyResult &r)
{
    QCborMap m;
    m.insert(QStringLiteral("errors"), r.ErrorCount);
    m.insert(QStringLiteral("messages"), QCborArray::fromStringList(r.Errors));
    return m;
}

TApplyResult CborToApplyResult(const QCborValue &c)
{
    const QCborMap m = c.toMap();
    const QCborValue n = m.value(QStringLiteral("errors")), msgs = m.value(QStringLiteral("messages"));
    if (!c.isMap() || !n.isInteger() || !msgs.isArray() || n.toInteger() < 0 || n.toInteger() > (1 << 30))
        bad(QStringLiteral("an apply result is not {errors, messages}"));
    TApplyResult r;
    r.ErrorCount = int(n.toInteger());
    for (const QCborValue &s : msgs.toArray()) {
        if (!s.isString())
            bad(QStringLiteral("an apply message is not a text"));
        r.Errors.append(s.toString());
    }
    return r;
}

namespace {

// Strict UTF-8, stricter than CBOR readers need: no overlong forms, no surrogates, nothing above U+10FFFF, and no
// noncharacters (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF).
bool strictUtf8(const char *text, qsizetype n)
{
    const auto *p = reinterpret_cast<const uchar *>(text);
    const uchar *end = p + n;
    while (p < end) {
        while (end - p >= 8) {   // eight ASCII bytes at a time
            quint64 w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
            continue;
        }
        const int more = c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
        if (more == 0 || end - p <= more)
            return false;
        char32_t u = c & (more == 2 ? 0x0F : 0x07);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            u = (u << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && u < 0x800) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF)
            || (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE)
            return false;
        p += more + 1;
    }
    return true;
}

} // namespace

// Streaming reading of an answer with a data packet. Every check of the general way (DecodeFrameBody, then
// CborToDataPacket and CborToVariant) is made here too, or the form is refused outright; a refusal throws
// TNotStreamed and StreamAnswerWithPacket returns false, so that the caller's general way gives the verdict and
// its error text. Texts are decoded once per value; a text equal to the one before it in the same column shares
// that one's storage (the rows of a packet often repeat codes, units and names).
namespace {

struct TNotStreamed {};

[[noreturn]] void refuse() { throw TNotStreamed{}; }

class TPacketStream {
public:
    explicit TPacketStream(const QByteArray &body) : m_r(body), m_data(body.constData()), m_size(body.size()) {}

    bool Read(QCborMap &rest, TDataPacket &packet)
    {
        if (!m_r.isMap())
            refuse();
        enter();
        bool havePacket = false;
        while (m_r.hasNext()) {
            const QString key = text();
            if (key == Msg::Packet) {
                if (havePacket)
                    refuse();
                havePacket = true;
                readPacket(packet);
            } else {
                // Scalars only: the general way decodes containers with a nesting limit counted from the top.
                if (rest.contains(key) || m_r.isArray() || m_r.isMap() || m_r.isTag())
                    refuse();
                const QCborValue v = QCborValue::fromCbor(m_r);
                ok();
                rest.insert(key, v);
            }
        }
        leave();
        if (!havePacket || m_r.currentOffset() != m_size)
            refuse();
        return true;
    }

private:
    QCborStreamReader m_r;
    const char *m_data;
    qsizetype m_size;
    struct LastText {
        const char *bytes = nullptr;   // its UTF-8 in the body (nullptr: read in chunks)
        qsizetype size = 0;
        QString text;
    };
    QList<LastText> m_lastText;   // per column: the text of the row before

    void ok()
    {
        if (m_r.lastError() != QCborError::NoError)
            refuse();
    }
    void enter()
    {
        if (!m_r.enterContainer())
            refuse();
    }
    void leave()
    {
        ok();
        if (m_r.hasNext() || !m_r.leaveContainer())
            refuse();
        ok();
    }
    // Room to reserve for an array's elements: its announced length, but never more than the bytes left (each
    // element takes at least one), so a forged length reserves nothing big.
    qsizetype room() const
    {
        if (!m_r.isLengthKnown())
            return 0;
        return qsizetype(std::min<quint64>(m_r.length(), quint64(m_size - m_r.currentOffset())));
    }
    qsizetype arrayOf(qsizetype min, qsizetype max)   // enters a definite array of min..max elements
    {
        if (!m_r.isArray() || !m_r.isLengthKnown() || m_r.length() < quint64(min) || m_r.length() > quint64(max))
            refuse();
        const qsizetype n = qsizetype(m_r.length());
        enter();
        return n;
    }
    // A definite-length text taken straight from the body's bytes: the head at the reader's offset, the UTF-8
    // checked here (strictly: what is doubtful is refused and left to the general way), the reader moved past it.
    // False for a text in chunks (indefinite length), which the reader reads.
    bool rawText(const char *&bytes, qsizetype &size)
    {
        const qsizetype off = m_r.currentOffset();
        const auto *h = reinterpret_cast<const uchar *>(m_data) + off;
        const qsizetype left = m_size - off;
        if (left < 1 || (h[0] >> 5) != 3)
            refuse();
        const uchar info = h[0] & 0x1F;
        quint64 n;
        int head;
        if (info < 24) {
            n = info;
            head = 1;
        } else if (info <= 27) {
            head = 1 + (1 << (info - 24));
            if (left < head)
                refuse();
            n = info == 24 ? h[1] : info == 25 ? qFromBigEndian<quint16>(h + 1) : info == 26 ? qFromBigEndian<quint32>(h + 1) : qFromBigEndian<quint64>(h + 1);
        } else if (info == 31) {
            return false;
        } else {
            refuse();
        }
        if (n > quint64(left - head))
            refuse();
        bytes = reinterpret_cast<const char *>(h + head);
        size = qsizetype(n);
        if (!strictUtf8(bytes, size))
            refuse();
        m_r.next();
        ok();
        return true;
    }

    QString text()
    {
        if (!m_r.isString())
            refuse();
        const char *bytes;
        qsizetype size;
        if (rawText(bytes, size))
            return size == 0 ? QString() : QString::fromUtf8(bytes, size);   // empty: null, as the general way gives
        auto chunk = m_r.readString();
        QString s = std::move(chunk.data);
        while (chunk.status == QCborStreamReader::Ok) {
            chunk = m_r.readString();
            s += chunk.data;
        }
        if (chunk.status != QCborStreamReader::EndOfString)
            refuse();
        ok();
        if (s.isNull())
            s = QStringLiteral("");   // in chunks, an empty text is empty but not null, as the general way gives it
        return s;
        return s;
    }
    quint64 unsignedAtMost(quint64 hi)
    {
        if (!m_r.isUnsignedInteger() || m_r.toUnsignedInteger() > hi)
            refuse();
        const quint64 u = m_r.toUnsignedInteger();
        m_r.next();
        return u;
    }
    qint64 integer()   // the signed 64-bit range but its lowest value
    {
        qint64 i = 0;
        if (m_r.isUnsignedInteger()) {
            if (m_r.toUnsignedInteger() > quint64(std::numeric_limits<qint64>::max()))
                refuse();
            i = qint64(m_r.toUnsignedInteger());
        } else if (m_r.isNegativeInteger()) {
            const quint64 magnitude = quint64(m_r.toNegativeInteger());   // 0 stands for 2^64
            if (magnitude == 0 || magnitude > quint64(std::numeric_limits<qint64>::max()))
                refuse();
            i = -qint64(magnitude);
        } else {
            refuse();
        }
        m_r.next();
        return i;
    }
    bool boolean()
    {
        if (!m_r.isBool())
            refuse();
        const bool b = m_r.toBool();
        m_r.next();
        return b;
    }

    void readPacket(TDataPacket &p)
    {
        arrayOf(3, 3);
        p.Fields = fields();
        readRows(p.Rows, p.Fields.size());
        p.AllFetched = boolean();
        leave();
    }

    QList<TPacketField> fields()
    {
        if (!m_r.isArray())
            refuse();
        QList<TPacketField> out;
        out.reserve(std::min<qsizetype>(room(), kMaxFields));
        enter();
        while (m_r.hasNext()) {
            if (out.size() == kMaxFields)
                refuse();
            arrayOf(8, 8);
            TPacketField f;
            f.Name = text();
            if (f.Name.isEmpty())
                refuse();
            f.DataType = TFieldType(unsignedAtMost(quint64(TFieldType::ftSingle)));
            f.Size = int(unsignedAtMost(quint64(std::numeric_limits<int>::max())));
            f.Precision = int(unsignedAtMost(1000));
            f.Required = boolean();
            f.ReadOnly = boolean();
            f.ProviderFlags = uint8_t(unsignedAtMost(255));
            f.Origin = text();
            leave();
            out.append(std::move(f));
        }
        leave();
        return out;
    }

    void readRows(QList<QList<Variant>> &rows, qsizetype fieldCount)
    {
        if (!m_r.isArray())
            refuse();
        rows.reserve(room());
        enter();
        while (m_r.hasNext()) {
            if (!m_r.isArray())
                refuse();
            QList<Variant> row;
            row.reserve(fieldCount > 0 ? fieldCount : room());
            enter();
            while (m_r.hasNext()) {
                const qsizetype col = row.size();
                if (m_r.isString()) {
                    if (col >= m_lastText.size())
                        m_lastText.resize(col + 1);
                    LastText &last = m_lastText[col];
                    const char *bytes;
                    qsizetype size;
                    QString s;
                    if (rawText(bytes, size)) {
                        if (size > 0 && size == last.size && last.bytes && std::memcmp(bytes, last.bytes, size_t(size)) == 0) {
                            s = last.text;
                        } else if (size > 0) {
                            s = QString::fromUtf8(bytes, size);
                            last = {bytes, size, s};
                        }
                    } else {
                        s = text();
                        if (!s.isEmpty()) {
                            if (s == last.text)
                                s = last.text;
                            else
                                last = {nullptr, 0, s};
                        }
                    }
                    row.append(Variant(std::move(s)));
                } else {
                    row.append(value(0));
                }
            }
            leave();
            if (fieldCount > 0 && row.size() != fieldCount)
                refuse();
            rows.append(std::move(row));
        }
        leave();
    }

    Variant value(int depth)
    {
        if (depth > kMaxVariantDepth)
            refuse();
        switch (m_r.type()) {
        case QCborStreamReader::UnsignedInteger:
        case QCborStreamReader::NegativeInteger: {
            const qint64 i = integer();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                return Variant(int(i));
            return Variant(static_cast<long long>(i));
        }
        case QCborStreamReader::Double: {
            const double d = m_r.toDouble();
            m_r.next();
            return Variant(d);
        }
        case QCborStreamReader::String:
            return Variant(text());
        case QCborStreamReader::SimpleType: {
            Variant v;
            if (m_r.isNull())
                v = Variant::Null();
            else if (m_r.isBool())
                v = Variant(m_r.toBool());
            else if (!m_r.isUndefined())
                refuse();
            m_r.next();
            return v;
        }
        case QCborStreamReader::Array: {
            TVariantArray elems;
            elems.reserve(room());
            enter();
            while (m_r.hasNext())
                elems.append(value(depth + 1));
            leave();
            return Variant(elems);
        }
        case QCborStreamReader::Tag: {
            const quint64 tag = quint64(m_r.toTag());
            m_r.next();
            if (tag == kCborTagOleDate) {
                if (!m_r.isDouble() || !std::isfinite(m_r.toDouble()))
                    refuse();
                const double d = m_r.toDouble();
                m_r.next();
                return Variant(TDateTime(d));
            }
            if (tag == 4) {   // decimal fraction: only the currency form [-4, mantissa]
                arrayOf(2, 2);
                if (integer() != -4)
                    refuse();
                const qint64 m = integer();
                leave();
                return Variant(Currency::fromRaw(m));
            }
            refuse();
        }
        default:
            refuse();
        }
    }
};

} // namespace

bool StreamAnswerWithPacket(const QByteArray &body, QCborMap &rest, TDataPacket &packet)
{
    QCborMap m;
    TDataPacket p;
    try {
        TPacketStream(body).Read(m, p);
    } catch (const TNotStreamed &) {
        return false;
    }
    rest = std::move(m);
    packet = std::move(p);
    return true;
}
