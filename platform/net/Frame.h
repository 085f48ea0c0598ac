// Frames of the remote-call protocol: a 4-byte big-endian length, then exactly that many bytes holding one
// CBOR data item (RFC 8949). Shared by the client and the application server.
#pragma once

#include "platform/net/NetExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QCborValue>
#include <functional>

// Upper bound of a frame body unless a connection sets its own (64 MiB).
constexpr quint32 kDefaultMaxFrameSize = 64u * 1024u * 1024u;

// Length prefix + CBOR encoding of item.
CORVAN_NET_API QByteArray EncodeFrame(const QCborValue &item);

// Decodes a frame body: exactly one well-formed CBOR item with nothing after it. Raises EProtocolError.
CORVAN_NET_API QCborValue DecodeFrameBody(const QByteArray &body);

// Splits a byte stream into frames. Append what the socket delivered, then call Next until it returns false.
// A length of 0 or above the maximum raises EProtocolError at once (before the body arrives), so an oversized
// announcement never makes the reader wait for or buffer the bytes.
class CORVAN_NET_API TFrameReader {
public:
    explicit TFrameReader(quint32 maxFrameSize = kDefaultMaxFrameSize) : m_max(maxFrameSize) {}
    void Append(const QByteArray &bytes) { m_buf.append(bytes); }
    void Append(const char *data, qsizetype size) { m_buf.append(data, size); }
    // True and item set when a whole frame was buffered; false when more bytes are needed.
    bool Next(QCborValue &item);
    // As Next, but hands the body of the whole frame to use instead of decoding it (the bytes stay valid only
    // during the call; the frame counts as taken also when use raises).
    bool NextBody(const std::function<void(const QByteArray &body)> &use);
    // Bytes buffered and not yet taken (part of a frame).
    qsizetype Pending() const { return m_buf.size() - m_pos; }
    void Clear()
    {
        m_buf.clear();
        m_pos = 0;
    }
    quint32 MaxFrameSize() const { return m_max; }
    // Applies to the frames whose length has not been read yet.
    void SetMaxFrameSize(quint32 maxFrameSize) { m_max = maxFrameSize; }

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
    quint32 m_max;
};
