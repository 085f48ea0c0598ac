// The session's connection to the application server (one TCP connection for calls).
//
// TSQLConnection is the component the data module holds: connection settings, Open/Close, the after-connect
// and after-disconnect handlers. TDBXConnection is its transport: one request frame out, one answer frame in,
// blocking with bounded time-outs, one call at a time, from the thread that opened it (the UI thread). The
// TDBXConnection object lives as long as its TSQLConnection; each Open starts a new generation of it, so
// prepared commands know when they belong to an earlier connection.
//
// A call that fails in transport (time-out, a closed socket, a malformed, oversized or mismatched answer)
// raises ENetError and leaves the connection lost: the socket is dropped and every later call raises at once
// until Close (and Open) is called. Connected() stays true meanwhile, as the component has not been closed;
// the shell's watchdog finds the loss and reconnects.
#pragma once

#include <QtCore/QCborMap>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TSQLConnection;
struct TDataPacket;

class TDBXConnection {
public:
    ~TDBXConnection();
    TDBXConnection(const TDBXConnection &) = delete;
    TDBXConnection &operator=(const TDBXConnection &) = delete;

    // Sends request (its "id" is set here) and returns the answer map of kind "result". An answer of kind
    // "error" raises EServerError with the server's text; everything else raises ENetError.
    QCborMap Request(QCborMap request);
    // As Request, for an answer that carries a data packet under "packet". When the answer frame streams as
    // one (StreamAnswerWithPacket: no CBOR item tree is built for the rows), the packet is decoded straight into
    // packet, the returned map has no "packet" entry and packetTaken is set; otherwise the answer is read as
    // Request reads it and the returned map holds the entry.
    QCborMap RequestWithPacket(QCborMap request, TDataPacket &packet, bool &packetTaken);

    bool IsOpen() const;       // opened and not lost
    bool Lost() const;
    QString LostReason() const;
    quint64 Generation() const; // increases with every successful open
    TSQLConnection *SQLConnection() const { return m_owner; }
    double CommunicationTimeout() const;
    // Treats the connection as lost (an answer turned out to be unusable after it was read).
    void Abandon(const QString &why) { markLost(why); }

private:
    friend class TSQLConnection;
    explicit TDBXConnection(TSQLConnection *owner);
    void open();
    void close();
    void markLost(const QString &why);
    QCborMap request(QCborMap request, TDataPacket *packet, bool *packetTaken);
    struct Impl;
    std::unique_ptr<Impl> d;
    TSQLConnection *m_owner;
};

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    QString HostName = QStringLiteral("127.0.0.1");
    quint16 Port = 2030;
    double ConnectTimeout = 10.0;         // seconds
    double CommunicationTimeout = 60.0;   // seconds a call may wait for its answer
    quint32 MaxFrameSize = 64u * 1024u * 1024u;

    // Called on the opening thread after a successful Open and after Close of an open connection.
    std::function<void(TSQLConnection *)> AfterConnect;
    std::function<void(TSQLConnection *)> AfterDisconnect;

    // Opens the connection (a no-op when open); raises ENetError when the server cannot be reached in time.
    void Open();
    void Close();
    bool Connected() const { return m_connected; }
    void SetConnected(bool on) { on ? Open() : Close(); }
    // The transport; valid for the lifetime of this object.
    TDBXConnection *DBXConnection() const { return m_dbx.get(); }

private:
    std::unique_ptr<TDBXConnection> m_dbx;
    bool m_connected = false;
};
