// The provider operations of the protocol, both sides (docs/protocol.md, "Provider operations").
//
// Client: the request builders below, used by TRemoteProvider. Server: HandleProviderRequest runs one request
// against an IDataProvider and builds the answer, so any server can serve its providers with it.
#pragma once

#include "net/NetExport.h"
#include "data/DataPacket.h"

#include <QtCore/QCborMap>

// {"k": "provider", "name": provider, "op": "open", "rows": packetRecords, "fields": [...], "params": [...]}
CORVAN_NET_API QCborMap MakeProviderOpen(const QString &provider, int packetRecords, const QList<TProviderParam> &params,
                          const QStringList &packetFields);
// "next" with "rows" (-1 = fetch all the rest)
CORVAN_NET_API QCborMap MakeProviderNext(const QString &provider, int count);
CORVAN_NET_API QCborMap MakeProviderFetched(const QString &provider);
CORVAN_NET_API QCborMap MakeProviderApply(const QString &provider, const TChangePacket &delta, int maxErrors);
CORVAN_NET_API QCborMap MakeProviderClose(const QString &provider);

// Server side: decodes the request (kind "provider"), runs it on provider and returns the answer map with the
// request's id ("result", or "error" with the text of the exception the provider raised). A malformed request
// raises EProtocolError.
CORVAN_NET_API QCborMap HandleProviderRequest(IDataProvider &provider, const QCborMap &request);
