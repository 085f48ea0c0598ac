#include "Frame.h"

#include "NetErrors.h"

#include <QtCore/QCborStreamReader>

QByteArray EncodeFrame(const QCborValue &item)
{
    const QByteArray body = item.toCbor();
    QByteArray out;
    out.reserve(body.size() + 4);
    const quint32 n = quint32(body.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(body);
    return out;
}

QCborValue DecodeFrameBody(const QByteArray &body)
{
    QCborStreamReader reader(body);
    QCborValue item = QCborValue::fromCbor(reader);
    const QCborError err = reader.lastError();
    if (err != QCborError::NoError)
        throw EProtocolError(QStringLiteral("Malformed CBOR in a frame from the server: %1").arg(err.toString()));
    if (reader.currentOffset() != body.size())
        throw EProtocolError(QStringLiteral("A frame from the server holds %1 bytes after its CBOR item")
                                 .arg(body.size() - reader.currentOffset()));
    return item;
}

bool TFrameReader::Next(QCborValue &item)
{
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(m_buf.constData() + m_pos);
    const quint32 n = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    if (n == 0)
        throw EProtocolError(QStringLiteral("A frame from the server has length 0"));
    if (n > m_max)
        throw EProtocolError(QStringLiteral("A frame from the server announces %1 bytes, more than the limit of %2")
                                 .arg(n).arg(m_max));
    if (quint64(avail) < quint64(n) + 4)
        return false;
    const QByteArray body = m_buf.mid(m_pos + 4, n);
    m_pos += qsizetype(n) + 4;
    if (m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    } else if (m_pos > 1 << 20) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    item = DecodeFrameBody(body);
    return true;
}
