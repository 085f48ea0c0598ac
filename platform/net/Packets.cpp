/*
 * Turns data packets, change packets, open parameters and apply results into CBOR values and back,
 * and adds two direct ways for data packets that build no item tree. The general decoders check
 * shape, types and ranges, and report a mismatch through bad() as EProtocolError.
 * TPacketFrameWriter writes a whole answer frame row by row and fills in the row count and the
 * length in Finish. TPacketStream reads such an answer straight from the body bytes, and
 * StreamAnswerWithPacket turns its refusals into false. The field layout and the limits are
 * repeated in the general and direct ways, so they must change together.
 */
#include "platform/net/Packets.h"

#include "platform/net/CborVariant.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"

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

// Limit on the field list, kept by both fieldsFromCbor and TPacketStream::fields so that the two
// ways accept the same packets.
constexpr int kMaxFields = 4096;

// The eight elements are known by position alone. fieldsFromCbor, TPacketFrameWriter::Fields and
// TPacketStream::fields rely on the same order, so the four must change together.
QCborArray fieldsToCbor(const QList<TPacketField> &fields)
{
    QCborArray a;
    for (const TPacketField &f : fields)
        a.append(QCborArray{f.Name, int(f.DataType), f.Size, f.Precision, f.Required, f.ReadOnly, int(f.ProviderFlags),
                            f.Origin});
    return a;
}

// Reads element i as an integer from lo to hi, both ends allowed, and raises with what otherwise.
// The test is made on the 64-bit value before the callers narrow it, so provider flags of 256 are
// refused instead of becoming 0.
qint64 intAt(const QCborArray &a, int i, qint64 lo, qint64 hi, const QString &what)
{
    const QCborValue v = a.at(i);
    if (!v.isInteger() || v.toInteger() < lo || v.toInteger() > hi) bad(what);
    return v.toInteger();
}

QList<TPacketField> fieldsFromCbor(const QCborValue &c)
{
    if (!c.isArray()) bad(QStringLiteral("the field list is not an array"));
    const QCborArray a = c.toArray();
    // Comes before the reserve, so the count is bounded before memory is set aside for it.
    if (a.size() > kMaxFields) bad(QStringLiteral("more than %1 fields").arg(kMaxFields));
    QList<TPacketField> fields;
    fields.reserve(a.size());
    for (const QCborValue &fv : a) {
        const QCborArray f = fv.toArray();
        if (!fv.isArray() || f.size() != 8) bad(QStringLiteral("a field is not an array of 8 elements"));
        if (!f.at(0).isString() || f.at(0).toString().isEmpty() || !f.at(7).isString())
            bad(QStringLiteral("a field name or origin is not a text"));
        if (!f.at(4).isBool() || !f.at(5).isBool())
            bad(QStringLiteral("a field's required or read-only flag is not a Boolean"));
        TPacketField pf;
        pf.Name = f.at(0).toString();
        const QString where = QStringLiteral("field \"%1\" has an attribute out of range").arg(pf.Name);
        // The ordinal is checked before the cast, so a number above ftSingle does not become a
        // TFieldType.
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
    for (const Variant &v : values) a.append(VariantToCbor(v));
    return a;
}

// The text in what names the list in the error. The number of values is not checked here; the
// callers compare it with the field count.
QList<Variant> valuesFromCbor(const QCborValue &c, const QString &what)
{
    if (!c.isArray()) bad(QStringLiteral("%1 is not an array").arg(what));
    const QCborArray a = c.toArray();
    QList<Variant> out;
    out.reserve(a.size());
    for (const QCborValue &v : a) out.append(CborToVariant(v));
    return out;
}

}   // namespace

QCborValue DataPacketToCbor(const TDataPacket &p)
{
    QCborArray rows;
    for (const QList<Variant> &row : p.Rows) rows.append(valuesToCbor(row));
    return QCborArray{fieldsToCbor(p.Fields), rows, p.AllFetched};
}

TDataPacket CborToDataPacket(const QCborValue &c)
{
    const QCborArray a = c.toArray();
    // toArray gives an empty array for an item of another type, so the elements are looked at only
    // after the type and the size have passed.
    if (!c.isArray() || a.size() != 3 || !a.at(1).isArray() || !a.at(2).isBool())
        bad(QStringLiteral("a data packet is not [fields, rows, all fetched]"));
    TDataPacket p;
    p.Fields = fieldsFromCbor(a.at(0));
    p.AllFetched = a.at(2).toBool();
    const QCborArray ra = a.at(1).toArray();
    p.Rows.reserve(ra.size());
    for (const QCborValue &r : ra) {
        QList<Variant> row = valuesFromCbor(r, QStringLiteral("a row"));
        // An empty field list turns the width check off, and rows of any length pass. With 3
        // fields, a row of 2 values raises.
        if (!p.Fields.isEmpty() && row.size() != p.Fields.size())
            bad(QStringLiteral("a row has %1 values for %2 fields").arg(row.size()).arg(p.Fields.size()));
        p.Rows.append(std::move(row));
    }
    return p;
}

// The rows array's head is written last, into room left for its longest form: the bytes before it (the frame's
// start, a few hundred bytes) then move up to meet it, and the frame begins where they begin.
namespace {
// A CBOR array head is one byte followed by at most eight bytes of count, hence 9.
constexpr int kRowsHeadRoom = 9;
}

// Leaves four bytes for the length and opens the answer map of three pairs. The packet array
// opened last still lacks its three elements, which Fields, the rows and Finish supply in that
// order.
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

// Writes the field list, then notes where the rows array's head belongs and skips the room for it,
// since the number of rows is not known yet. Setting m_rowsAt also tells BeginRow and Finish that
// the field list is written.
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

// BeginRow writes the row's head with this exact count, so the loop has to add just that many
// values.
void TPacketFrameWriter::Row(const QList<Variant> &values)
{
    TCborWriter &w = BeginRow(values.size());
    for (const Variant &v : values) w.Value(v);
}

// Closes the frame in place. With 300 rows the head takes 3 bytes (0x99 0x01 0x2C), so shift is 6:
// the head is set right against the first row, the bytes before it move up by 6, and the frame
// starts at offset 6. With no rows the head is the single byte 0x80 and shift is 8.
QByteArray TPacketFrameWriter::Finish(bool allFetched)
{
    // Reached with m_rowsAt unset when neither Fields nor a row was written; the packet still
    // needs its field list and the room for the rows head.
    if (m_rowsAt < 0) Fields({});
    m_out.Bool(allFetched);
    char *base = m_out.Data();
    TCborWriter head;
    head.Array(m_rows);
    const qsizetype h = head.Size();
    const qsizetype shift = kRowsHeadRoom - h;
    std::memcpy(base + m_rowsAt + shift, head.Data(), size_t(h));
    // The old and new places can overlap, hence memmove. The four length bytes are left out, as
    // they have no value yet and are written at their new place below.
    std::memmove(base + 4 + shift, base + 4, size_t(m_rowsAt - 4));
    QByteArray frame = m_out.Take();
    // Counts the body alone: a buffer of 100 bytes with shift 6 gives 90. The length is written
    // after the move, because its new place can cover bytes that had to be moved first.
    const quint32 n = quint32(frame.size() - shift - 4);
    qToBigEndian(n, frame.data() + shift);
    frame.remove(0, shift);   // from the front: Qt moves the start, not the bytes
    return frame;
}

// Change goes out as its ordinal, so the numbers of TChangeRecord::Kind are part of the protocol.
QCborValue ChangePacketToCbor(const TChangePacket &p)
{
    QCborArray recs;
    for (const TChangeRecord &r : p.Records)
        recs.append(QCborArray{int(r.Change), valuesToCbor(r.OldValues), valuesToCbor(r.NewValues)});
    return QCborArray{fieldsToCbor(p.Fields), recs};
}

// Raises at the first record that does not fit, so the caller gets either the whole packet or none
// of it.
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
        // The 64-bit number is checked before the cast, so 3 or -1 raises instead of becoming a
        // Kind.
        if (kind < TChangeRecord::Modified || kind > TChangeRecord::Deleted)
            bad(QStringLiteral("unknown change kind %1").arg(kind));
        TChangeRecord rec;
        rec.Change = TChangeRecord::Kind(kind);
        rec.OldValues = valuesFromCbor(r.at(1), QStringLiteral("a record's old values"));
        rec.NewValues = valuesFromCbor(r.at(2), QStringLiteral("a record's new values"));
        // An inserted record must have an empty old list and a deleted one an empty new list; the
        // other lists need one value per field. With 3 fields an insert carries 0 old and 3 new
        // values. Unlike the rows of a data packet, records are checked with an empty field list
        // too, and then both lists must be empty.
        const bool oldOk = rec.Change == TChangeRecord::Inserted ? rec.OldValues.isEmpty() : rec.OldValues.size() == n;
        const bool newOk = rec.Change == TChangeRecord::Deleted ? rec.NewValues.isEmpty() : rec.NewValues.size() == n;
        if (!oldOk || !newOk) bad(QStringLiteral("a change record's values do not match its %1 fields").arg(n));
        p.Records.append(std::move(rec));
    }
    return p;
}

QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params)
{
    QCborArray a;
    for (const TProviderParam &p : params) a.append(QCborArray{p.Name, VariantToCbor(p.Value)});
    return a;
}

// Keeps the order of the list and any repeated names; an empty list gives no parameters.
QList<TProviderParam> CborToProviderParams(const QCborValue &c)
{
    if (!c.isArray()) bad(QStringLiteral("the parameter list is not an array"));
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

// A missing key reads as undefined and so fails the type checks. The count is limited to 2^30,
// which fits an int; it is taken as sent and not compared with the number of messages.
TApplyResult CborToApplyResult(const QCborValue &c)
{
    const QCborMap m = c.toMap();
    const QCborValue n = m.value(QStringLiteral("errors")), msgs = m.value(QStringLiteral("messages"));
    if (!c.isMap() || !n.isInteger() || !msgs.isArray() || n.toInteger() < 0 || n.toInteger() > (1 << 30))
        bad(QStringLiteral("an apply result is not {errors, messages}"));
    TApplyResult r;
    r.ErrorCount = int(n.toInteger());
    for (const QCborValue &s : msgs.toArray()) {
        if (!s.isString()) bad(QStringLiteral("an apply message is not a text"));
        r.Errors.append(s.toString());
    }
    return r;
}

// Streaming reading of an answer with a data packet. Every check of the general way (DecodeFrameBody, then
// CborToDataPacket and CborToVariant) is made here too, or the form is refused outright; a refusal throws
// TNotStreamed and StreamAnswerWithPacket returns false, so that the caller's general way gives the verdict and
// its error text. Texts are decoded once per value; a text equal to the one before it in the same column shares
// that one's storage (the rows of a packet often repeat codes, units and names).
namespace {

// A type of its own, so that the catch in StreamAnswerWithPacket takes refusals and lets other
// exceptions pass.
struct TNotStreamed {};

[[noreturn]] void refuse()
{
    throw TNotStreamed{};
}

// Reads forward with one cursor, m_pos, that is not rewound. It points into the body and keeps no
// copy, so the body must outlive the object. After a refusal the cursor and the outputs are left
// half way, and the object is of no further use.
class TPacketStream {
public:
    explicit TPacketStream(const QByteArray &body)
        : m_p(reinterpret_cast<const uchar *>(body.constData())), m_size(body.size())
    {}

    // Walks the pairs of the top map in whatever order they come. A repeated key is refused, since
    // insert would overwrite the earlier entry, and so are bytes after the end of the map. The
    // result is true whenever it returns; failure leaves by exception.
    bool Read(QCborMap &rest, TDataPacket &packet)
    {
        bool havePacket = false;
        for (Items pairs = container(5); more(pairs);) {
            const QString key = textOnly();
            if (key == Msg::Packet) {
                if (havePacket) refuse();
                havePacket = true;
                readPacket(packet);
            } else {
                if (rest.contains(key)) refuse();
                rest.insert(key, scalar());
            }
        }
        if (!havePacket || m_pos != m_size) refuse();
        return true;
    }

private:
    const uchar *m_p;
    qsizetype m_size;
    qsizetype m_pos = 0;
    struct LastText {
        const uchar *bytes = nullptr;   // its UTF-8 in the body (nullptr: it came in chunks)
        qsizetype size = 0;
        QString text;
    };
    QList<LastText> m_lastText;   // per column: the text of the row before

    // The elements of a container still to come: a count, or -1 for an indefinite length (up to its break).
    using Items = qint64;

    // Leaves the cursor where it is, so that an item's type can be tested before a method is
    // chosen to read it.
    uchar peek() const
    {
        if (m_pos >= m_size) refuse();
        return m_p[m_pos];
    }
    // An item's head: its major type, and its argument in arg. Refuses reserved values and truncation; an
    // indefinite length (where the major type allows one) gives indefinite = true.
    int head(quint64 &arg, bool *indefinite = nullptr)
    {
        const uchar b = peek();
        ++m_pos;
        // The low five bits are the argument itself up to 23, while 24 to 27 say that 1, 2, 4 or 8
        // bytes follow. For 0x19 0x01 0x2C the major type is 0, info is 25, n is 2 and arg becomes
        // 300.
        const uchar info = b & 0x1F;
        const int major = b >> 5;
        if (info < 24) {
            arg = info;
        } else if (info <= 27) {
            const int n = 1 << (info - 24);
            if (m_size - m_pos < n) refuse();
            arg = 0;
            for (int i = 0; i < n; ++i) arg = (arg << 8) | m_p[m_pos + i];
            m_pos += n;
        } else if (info == 31 && indefinite && (major == 2 || major == 3 || major == 4 || major == 5)) {
            *indefinite = true;
            arg = 0;
        } else {
            refuse();
        }
        return major;
    }
    // Enters an array (major 4) or a map (5): its element (pair) count, or -1 for an indefinite length.
    Items container(int major)
    {
        quint64 n;
        bool indefinite = false;
        if (head(n, &indefinite) != major) refuse();
        if (indefinite) return -1;
        // Besides catching truncation early, this bounds the reserve calls made with the count and
        // keeps the cast to the signed Items from overflowing.
        if (n > quint64(m_size - m_pos))   // each element takes a byte at least
            refuse();
        return Items(n);
    }
    // True while the container has elements left (takes its break when it has an indefinite length).
    bool more(Items &left)
    {
        if (left < 0) {
            if (peek() != 0xFF) return true;
            ++m_pos;
            left = 0;
            return false;
        }
        // A counter is spent once this gives false: a counted one then stands at -1, which would
        // read as an indefinite length, so callers stop at the first false.
        return left-- > 0;
    }
    // Requires the container to be finished, and takes the closing break of an indefinite one.
    void end(Items &left)
    {
        if (more(left)) refuse();
    }

    // The UTF-8 of a text (a definite one: its bytes in the body; one in chunks: false, and its text in chunked).
    bool textBytes(const uchar *&bytes, qsizetype &size, QString &chunked)
    {
        quint64 n;
        bool indefinite = false;
        if (head(n, &indefinite) != 3) refuse();
        if (!indefinite) {
            if (n > quint64(m_size - m_pos)) refuse();
            bytes = m_p + m_pos;
            size = qsizetype(n);
            m_pos += size;
            return true;
        }
        // Chunks of definite length, each valid UTF-8 on its own; an empty text so sent is empty, not null.
        chunked = QStringLiteral("");
        while (peek() != 0xFF) {
            // head is called without the indefinite flag, so a chunk that is itself of indefinite
            // length is refused.
            if (head(n) != 3 || n > quint64(m_size - m_pos)) refuse();
            chunked += decode(m_p + m_pos, qsizetype(n));
            m_pos += qsizetype(n);
        }
        ++m_pos;
        return false;
    }
    QString textOnly()
    {
        const uchar *bytes;
        qsizetype size;
        QString chunked;
        if (!textBytes(bytes, size, chunked)) return chunked;
        return decode(bytes, size);
    }
    // UTF-8 to UTF-16, strictly (no overlong forms, surrogates, values above U+10FFFF or noncharacters: what is
    // doubtful is refused and left to the general way). An empty text is null, as the general way gives it.
    static QString decode(const uchar *p, qsizetype n)
    {
        if (n == 0) return QString();
        // The first pass checks each sequence and counts the UTF-16 units, so that the second can
        // write without checks into a string of the exact size.
        qsizetype units = 0, i = 0;
        bool ascii = true;
        while (i < n) {
            const uchar c = p[i];
            if (c < 0x80) {
                ++i;
                ++units;
                continue;
            }
            ascii = false;
            int more;
            char32_t u;
            // The lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4
            // only values past U+10FFFF, so they fall through to the refusal.
            if (c >= 0xC2 && c <= 0xDF) {
                more = 1;
                u = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                more = 2;
                u = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                more = 3;
                u = c & 0x07;
            } else {
                refuse();
            }
            // The sequence takes more + 1 bytes from i on, so this keeps the reads of the
            // continuation bytes inside the text.
            if (n - i <= more) refuse();
            for (int k = 1; k <= more; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) refuse();
                u = (u << 6) | (p[i + k] & 0x3F);
            }
            // These cases show only in the decoded value: E0 80 80 gives 0, which is below 0x800
            // and so overlong. The last test matches the final two code points of each plane, such
            // as U+FFFE and U+1FFFF.
            if ((more == 2 && u < 0x800) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
                (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE)
                refuse();
            // A four-byte sequence lies above U+FFFF and becomes a surrogate pair, hence two
            // units.
            units += more == 3 ? 2 : 1;
            i += more + 1;
        }
        // Bytes below 0x80 mean the same in Latin-1, so plain ASCII is widened in one call and
        // skips the second pass.
        if (ascii) return QString::fromLatin1(reinterpret_cast<const char *>(p), n);
        QString s(units, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        for (i = 0; i < n;) {
            const uchar c = p[i];
            if (c < 0x80) {
                *out++ = c;
                ++i;
            } else if (c < 0xE0) {
                *out++ = char16_t(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
                i += 2;
            } else if (c < 0xF0) {
                *out++ = char16_t(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
                i += 3;
            } else {
                // Splits the code point into a surrogate pair. F0 9F 98 80 is U+1F600; less
                // 0x10000 that is 0xF600, whose upper bits give 0xD83D and whose lower ten give
                // 0xDE00.
                const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12) |
                    (char32_t(p[i + 2] & 0x3F) << 6) | char32_t(p[i + 3] & 0x3F);
                *out++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                i += 4;
            }
        }
        return s;
    }

    // Another entry of the answer map: a scalar, decoded as the general way decodes it.
    QCborValue scalar()
    {
        const int major = peek() >> 5;
        if (major == 4 || major == 5 || major == 6)   // containers and tags: the general way counts their nesting
            refuse();
        // The reader is given the whole rest of the body, and its offset after one item tells how
        // far the cursor must move.
        QCborStreamReader r(reinterpret_cast<const char *>(m_p + m_pos), m_size - m_pos);
        const QCborValue v = QCborValue::fromCbor(r);
        if (r.lastError() != QCborError::NoError) refuse();
        m_pos += r.currentOffset();
        return v;
    }
    // Serves attributes that go into narrower types: the limit is applied to the full 64-bit
    // value, which keeps the callers' casts exact.
    quint64 unsignedAtMost(quint64 hi)
    {
        quint64 u;
        if (head(u) != 0 || u > hi) refuse();
        return u;
    }
    qint64 integer()   // the signed 64-bit range but its lowest value
    {
        quint64 arg;
        const int major = head(arg);
        if (major == 0) {
            if (arg > quint64(std::numeric_limits<qint64>::max())) refuse();
            return qint64(arg);
        }
        // CBOR holds a negative number as -1 - arg, so arg 9 means -10. The bound on arg keeps the
        // negation and the subtraction within range.
        if (major != 1 || arg >= quint64(std::numeric_limits<qint64>::max())) refuse();
        return -qint64(arg) - 1;
    }
    bool boolean()
    {
        const uchar b = peek();
        if (b != 0xF4 && b != 0xF5) refuse();
        ++m_pos;
        return b == 0xF5;
    }
    double float64()
    {
        // The marker and its eight data bytes make nine.
        if (peek() != 0xFB || m_size - m_pos < 9) refuse();
        quint64 bits = 0;
        // Shifting the bytes in, highest first, gives the same number on a host of either byte
        // order; memcpy then takes its bits as a double.
        for (int i = 1; i <= 8; ++i) bits = (bits << 8) | m_p[m_pos + i];
        m_pos += 9;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // The field list precedes the rows in the packet, so its size is known when readRows checks
    // the row widths. Each part is asked for with more(), which also covers an array of indefinite
    // length.
    void readPacket(TDataPacket &p)
    {
        Items parts = container(4);
        if (!more(parts)) refuse();
        p.Fields = fields();
        if (!more(parts)) refuse();
        readRows(p.Rows, p.Fields.size());
        if (!more(parts)) refuse();
        p.AllFetched = boolean();
        end(parts);
    }

    QList<TPacketField> fields()
    {
        QList<TPacketField> out;
        Items n = container(4);
        // An indefinite length (-1) reserves nothing, and a large count reserves no more than the
        // limit.
        out.reserve(std::min<qsizetype>(qsizetype(std::max<Items>(n, 0)), kMaxFields));
        while (more(n)) {
            if (out.size() == kMaxFields) refuse();
            Items attrs = container(4);
            // An indefinite length gives -1 and is refused here as well. With exactly eight
            // elements the reads below use up the array, so no end() is needed.
            if (attrs != 8) refuse();
            TPacketField f;
            f.Name = textOnly();
            if (f.Name.isEmpty()) refuse();
            f.DataType = TFieldType(unsignedAtMost(quint64(TFieldType::ftSingle)));
            f.Size = int(unsignedAtMost(quint64(std::numeric_limits<int>::max())));
            f.Precision = int(unsignedAtMost(1000));
            f.Required = boolean();
            f.ReadOnly = boolean();
            f.ProviderFlags = uint8_t(unsignedAtMost(255));
            f.Origin = textOnly();
            out.append(std::move(f));
        }
        return out;
    }

    void readRows(QList<QList<Variant>> &rows, qsizetype fieldCount)
    {
        Items n = container(4);
        rows.reserve(qsizetype(std::max<Items>(n, 0)));
        while (more(n)) {
            Items values = container(4);
            // A row of indefinite length passes here, as its width is not known until its values
            // have been read.
            if (fieldCount > 0 && values >= 0 && values != fieldCount) refuse();
            QList<Variant> row;
            row.reserve(values >= 0 ? qsizetype(values) : fieldCount);
            while (more(values)) {
                const qsizetype col = row.size();
                // Only texts standing directly in a row use the column's last text; other values,
                // and texts inside arrays, go through value().
                if ((peek() >> 5) != 3) {
                    row.append(value(0));
                    continue;
                }
                if (col >= m_lastText.size()) m_lastText.resize(col + 1);
                LastText &last = m_lastText[col];
                const uchar *bytes;
                qsizetype size;
                QString s;
                if (textBytes(bytes, size, s)) {
                    // The raw bytes are compared, so a repeated text is not decoded again. An
                    // empty text leaves s null and the column's last text as it was, so a code
                    // repeated after an empty row is still shared.
                    if (size > 0 && size == last.size && last.bytes &&
                        std::memcmp(bytes, last.bytes, size_t(size)) == 0) {
                        s = last.text;
                    } else if (size > 0) {
                        s = decode(bytes, size);
                        last = {bytes, size, s};
                    }
                } else if (!s.isEmpty()) {
                    // A text in chunks has no single run of bytes to compare, so it is compared
                    // once decoded. It is stored with null bytes, which keeps the memcmp above
                    // from being tried against it.
                    if (s == last.text)
                        s = last.text;
                    else
                        last = {nullptr, 0, s};
                }
                row.append(Variant(std::move(s)));
            }
            if (fieldCount > 0 && row.size() != fieldCount) refuse();
            rows.append(std::move(row));
        }
    }

    // Chooses the Variant type from the item's major type and calls itself for the elements of an
    // array, one level deeper. The depth limit bounds the recursion. Byte strings and maps end in
    // the default and are refused.
    Variant value(int depth)
    {
        if (depth > kMaxVariantDepth) refuse();
        const uchar b = peek();
        switch (b >> 5) {
        case 0:
        case 1: {
            const qint64 i = integer();
            // The smaller type is used where it fits: 2147483647 gives an int, 2147483648 a long
            // long.
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return Variant(int(i));
            return Variant(static_cast<long long>(i));
        }
        case 3:
            return Variant(textOnly());
        case 4: {
            TVariantArray elems;
            Items n = container(4);
            elems.reserve(qsizetype(std::max<Items>(n, 0)));
            while (more(n)) elems.append(value(depth + 1));
            return Variant(elems);
        }
        case 6: {
            quint64 tag;
            head(tag);
            if (tag == kCborTagOleDate) {
                const double d = float64();
                if (!std::isfinite(d)) refuse();
                return Variant(TDateTime(d));
            }
            if (tag == 4) {   // decimal fraction: only the currency form [-4, mantissa]
                Items parts = container(4);
                if (!more(parts) || integer() != -4 || !more(parts)) refuse();
                // With the exponent -4 the mantissa counts ten-thousandths, so 15000 stands for
                // 1.5.
                const qint64 m = integer();
                end(parts);
                return Variant(Currency::fromRaw(m));
            }
            refuse();
        }
        case 7:
            // Items of major type 7 are told apart by their whole first byte; half and single
            // floats (0xF9 and 0xFA) fall to the default.
            switch (b) {
            case 0xF4:
                ++m_pos;
                return Variant(false);
            case 0xF5:
                ++m_pos;
                return Variant(true);
            case 0xF6:
                ++m_pos;
                return Variant::Null();
            case 0xF7:
                ++m_pos;
                return Variant();
            case 0xFB:
                return Variant(float64());
            default:
                refuse();
            }
        default:
            refuse();
        }
    }
};

}   // namespace

// Reads into locals and moves them out only on success, so rest and packet keep their former
// content when the result is false.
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
