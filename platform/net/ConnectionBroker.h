// The provider side of the session connection: the provider connection (server class "TrdmCorvan" over the
// SQL connection), the connection broker every client dataset names as its remote server, and the remote
// provider that speaks the protocol's provider operations.
//
// A remote provider keeps only its broker and its provider name: each operation goes over the connection the
// broker points at when it runs, so after a reconnect only the broker is re-pointed and datasets keep working.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/data/DataPacket.h"
#include "platform/data/RemoteServer.h"
#include "platform/rtl/Object.h"

class TSQLConnection;

class CORVAN_NET_API TDSProviderConnection : public TObject {
public:
    TSQLConnection *SQLConnection = nullptr;
    QString ServerClassName = QStringLiteral("TrdmCorvan");
};

class CORVAN_NET_API TConnectionBroker : public TCustomRemoteServer {
public:
    TDSProviderConnection *Connection() const { return m_connection; }
    void SetConnection(TDSProviderConnection *c) { m_connection = c; }
    // True when the broker points at a provider connection whose SQL connection is open.
    bool Connected() const override;
    // A remote provider of that name on the current connection (raises ENetError when there is none).
    std::shared_ptr<IDataProvider> GetDataProvider(const QString &providerName) override;

private:
    TDSProviderConnection *m_connection = nullptr;
};

class TDBXConnection;

class CORVAN_NET_API TRemoteProvider : public IDataProvider {
public:
    TRemoteProvider(TConnectionBroker *broker, const QString &providerName);
    const QString &ProviderName() const { return m_name; }

    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &packetFields) override;
    TDataPacket GetNextPacket(int count) override;
    // True after a packet marked as the last one (the flag of the latest open or next answer).
    bool AllFetched() const override;
    TApplyResult ApplyUpdates(const TChangePacket &delta, int maxErrors) override;
    void Close() override;

private:
    TDBXConnection *connection() const;
    // Sends an open or next request and reads the packet of its answer.
    TDataPacket packetOf(class QCborMap request);
    TConnectionBroker *m_broker;
    QString m_name;
    mutable bool m_allFetched = false;
};
