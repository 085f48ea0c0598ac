// The provider operations of the protocol, both sides (docs/protocol.md, "Provider operations").
//
// Client: the request builders below, used by TRemoteProvider. Server: HandleProviderRequest runs one request
// against an IDataProvider and builds the answer, so any server can serve its providers with it.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/data/DataPacket.h"
#include "platform/net/Frame.h"
#include "platform/net/Packets.h"

#include <QtCore/QCborMap>

// {"k": "provider", "name": provider, "op": "open", "rows": packetRecords, "fields": [...], "params": [...]}
CORVAN_NET_API QCborMap MakeProviderOpen(const QString &provider, int packetRecords,
                                         const QList<TProviderParam> &params, const QStringList &packetFields);
// "next" with "rows" (-1 = fetch all the rest)
CORVAN_NET_API QCborMap MakeProviderNext(const QString &provider, int count);
CORVAN_NET_API QCborMap MakeProviderFetched(const QString &provider);
CORVAN_NET_API QCborMap MakeProviderApply(const QString &provider, const TChangePacket &delta, int maxErrors);
CORVAN_NET_API QCborMap MakeProviderClose(const QString &provider);

// Server side: decodes the request (kind "provider"), runs it on provider and returns the answer map with the
// request's id ("result", or "error" with the text of the exception the provider raised). A malformed request
// raises EProtocolError.
CORVAN_NET_API QCborMap HandleProviderRequest(IDataProvider &provider, const QCborMap &request);

// A provider that writes its packets row by row as it reads them (the application server's), besides giving them
// as TDataPacket. Each call writes the packet's field list (Open: every field sent; next: none) and its rows into
// out, and returns the all-fetched flag. Same failures as Open and GetNextPacket; a failure may leave out half
// written (the caller drops it).
class CORVAN_NET_API IPacketSource {
public:
    virtual ~IPacketSource() = default;
    virtual bool OpenInto(TPacketFrameWriter &out, int packetRecords, const QList<TProviderParam> &params,
                          const QStringList &packetFields) = 0;
    virtual bool NextPacketInto(TPacketFrameWriter &out, int count) = 0;
    // The packet just written was not sent (it failed or passed the frame limit): the rows it took are lost to
    // the client, so the source refuses further packets until it is opened again.
    virtual void PacketDropped() {}
};

// As HandleProviderRequest, but the answer comes as the whole frame to send (EncodeFrame of the same map). A packet
// is written straight into the frame: row by row as a provider that is also an IPacketSource reads it, else from
// the TDataPacket the provider gives. error, when given, receives the text of an error answer (empty otherwise).
// A source's packet stops taking rows at a quarter of maxFrameSize (the client asks for the rest in the next
// packets). A packet whose frame would still pass maxFrameSize (what a client takes by default) is answered with
// an error naming its size instead (the client would drop the connection at its announced length), and the
// source is told the packet was dropped.
CORVAN_NET_API QByteArray AnswerProviderRequest(IDataProvider &provider, const QCborMap &request,
                                                QString *error = nullptr, quint32 maxFrameSize = kDefaultMaxFrameSize);
