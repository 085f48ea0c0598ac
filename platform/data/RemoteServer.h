// The connection broker a client dataset names as its RemoteServer.
//
// A client dataset asks its broker for the provider of its ProviderName whenever it opens or applies updates,
// so a reconnect only has to re-point the broker (platform/net implements it over the session's connection;
// TMemoryRemoteServer serves in-memory providers to tests).
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/DataPacket.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Object.h"

#include <QtCore/QHash>
#include <memory>

class CORVAN_DATA_API TCustomRemoteServer : public TObject {
public:
    // The provider registered under providerName; raises an Exception (platform/rtl) when there is none or the
    // connection is down.
    virtual std::shared_ptr<IDataProvider> GetDataProvider(const QString &providerName) = 0;
    virtual bool Connected() const { return true; }
};

// In-memory provider: rows held in a packet; ApplyUpdates finds records by their key fields (pfInKey; all
// where-fields when no key is marked). With more errors than maxErrors (maxErrors >= 0) nothing is applied;
// otherwise the records that could be applied are kept and the failed ones are named in FailedRecords.
class CORVAN_DATA_API TMemoryDataProvider : public IDataProvider {
public:
    explicit TMemoryDataProvider(TDataPacket data = {});
    TDataPacket &Data() { return m_data; }
    TDataPacket Open(int packetRecords, const QList<TProviderParam> &params, const QStringList &packetFields) override;
    TDataPacket GetNextPacket(int count) override;
    bool AllFetched() const override;
    TApplyResult ApplyUpdates(const TChangePacket &delta, int maxErrors) override;
    void Close() override;
    int OpenCount() const { return m_openCount; }
    int FetchCount() const { return m_fetchCount; }
    QList<TProviderParam> LastParams() const { return m_lastParams; }
    QStringList LastPacketFields() const { return m_lastPacketFields; }

private:
    TDataPacket Slice(int count);
    TDataPacket m_data;
    int m_next = 0;
    bool m_open = false;
    int m_openCount = 0;
    int m_fetchCount = 0;
    QList<TProviderParam> m_lastParams;
    QStringList m_lastPacketFields;
};

class CORVAN_DATA_API TMemoryRemoteServer : public TCustomRemoteServer {
public:
    void Register(const QString &name, std::shared_ptr<IDataProvider> p) { m_providers.insert(name, std::move(p)); }
    void Unregister(const QString &name) { m_providers.remove(name); }
    std::shared_ptr<IDataProvider> GetDataProvider(const QString &providerName) override;

private:
    QHash<QString, std::shared_ptr<IDataProvider>> m_providers;
};
