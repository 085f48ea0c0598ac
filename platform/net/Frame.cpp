/*
 * Builds and splits length-prefixed CBOR frames. EncodeFrame writes the body first and fills in
 * the length afterwards. On the reading side Next passes DecodeFrameBody to NextBody, which finds
 * a whole frame in the buffer, moves past it and lends out its bytes.
 */
#include "platform/net/Frame.h"

#include "platform/net/NetErrors.h"

#include <QtCore/QBuffer>
#include <QtCore/QCborStreamReader>
#include <QtCore/QCborStreamWriter>

QByteArray EncodeFrame(const QCborValue &item)
{
    // The body is written straight behind the room left for its length: one buffer, no copy.
    QByteArray out(4, '\0');
    {
        // The inner scope ends the writer and the buffer before the length is taken from out.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        buffer.seek(4);
        QCborStreamWriter writer(&buffer);
        item.toCbor(writer);
    }
    const quint32 n = quint32(out.size() - 4);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    // Highest byte first: a body of 300 bytes gives 0, 0, 1, 44.
    p[0] = uchar(n >> 24);
    p[1] = uchar(n >> 16);
    p[2] = uchar(n >> 8);
    p[3] = uchar(n);
    return out;
}

QCborValue DecodeFrameBody(const QByteArray &body)
{
    QCborStreamReader reader(body);
    QCborValue item = QCborValue::fromCbor(reader);
    const QCborError err = reader.lastError();
    if (err != QCborError::NoError)
        throw EProtocolError(QStringLiteral("Malformed CBOR in a frame from the server: %1").arg(err.toString()));
    // If the item ends after 3 bytes of a 5-byte body, the error reports 2 bytes.
    if (reader.currentOffset() != body.size())
        throw EProtocolError(QStringLiteral("A frame from the server holds %1 bytes after its CBOR item")
                                 .arg(body.size() - reader.currentOffset()));
    return item;
}

bool TFrameReader::Next(QCborValue &item)
{
    // The body is read in place; the decoded item holds copies of everything it needs.
    return NextBody([&item](const QByteArray &body) { item = DecodeFrameBody(body); });
}

bool TFrameReader::NextBody(const std::function<void(const QByteArray &body)> &use)
{
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4) return false;
    const auto *p = reinterpret_cast<const unsigned char *>(m_buf.constData() + m_pos);
    const quint32 n = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    // Raising here or below leaves m_pos unmoved, so the reader does not skip past a bad length.
    if (n == 0) throw EProtocolError(QStringLiteral("A frame from the server has length 0"));
    if (n > m_max)
        throw EProtocolError(
            QStringLiteral("A frame from the server announces %1 bytes, more than the limit of %2").arg(n).arg(m_max));
    // With n = 10, 14 bytes must be there. The 64-bit sum cannot wrap for a large n.
    if (quint64(avail) < quint64(n) + 4) return false;
    const qsizetype start = m_pos + 4;
    m_pos += qsizetype(n) + 4;
    struct Compact {   // after the body is decoded (or failed to), also when decoding raises
        TFrameReader &r;
        ~Compact()
        {
            if (r.m_pos == r.m_buf.size()) {
                r.m_buf.clear();
                r.m_pos = 0;
            } else if (r.m_pos > 1 << 20) {
                // Taken bytes are cut off only beyond 1 MiB, which avoids shifting the rest after
                // each small frame.
                r.m_buf.remove(0, r.m_pos);
                r.m_pos = 0;
            }
        }
    } compact{*this};
    // fromRawData does not copy, so use must not append to or clear this reader.
    use(QByteArray::fromRawData(m_buf.constData() + start, qsizetype(n)));
    return true;
}
