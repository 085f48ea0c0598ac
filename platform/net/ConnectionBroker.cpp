/*
 * Gives out data providers by name and carries out their calls as requests to the application
 * server. A TRemoteProvider asks its broker for the connection at each call instead of keeping it,
 * so it follows a connection that is replaced. Open and GetNextPacket share packetOf, which also
 * records whether the last packet has come, and AllFetched reports that record.
 */
#include "platform/net/ConnectionBroker.h"

#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/ProviderProtocol.h"
#include "platform/net/Protocol.h"
#include "platform/net/SQLConnection.h"

bool TConnectionBroker::Connected() const
{
    return m_connection && m_connection->SQLConnection && m_connection->SQLConnection->Connected();
}

std::shared_ptr<IDataProvider> TConnectionBroker::GetDataProvider(const QString &providerName)
{
    if (!m_connection || !m_connection->SQLConnection)
        throw ENetError(
            QStringLiteral("The connection broker has no connection for provider \"%1\"").arg(providerName));
    // Does not contact the server; a missing connection to it shows at the provider's first
    // request.
    return std::make_shared<TRemoteProvider>(this, providerName);
}

TRemoteProvider::TRemoteProvider(TConnectionBroker *broker, const QString &providerName)
    : m_broker(broker), m_name(providerName)
{}

TDBXConnection *TRemoteProvider::connection() const
{
    TDSProviderConnection *pc = m_broker ? m_broker->Connection() : nullptr;
    if (!pc || !pc->SQLConnection)
        throw ENetError(QStringLiteral("The connection broker has no connection for provider \"%1\"").arg(m_name));
    if (!pc->SQLConnection->Connected())
        throw ENetError(QStringLiteral("There is no connection to the application server"));
    return pc->SQLConnection->DBXConnection();
}

TDataPacket TRemoteProvider::packetOf(QCborMap request)
{
    TDBXConnection *c = connection();
    TDataPacket p;
    bool taken = false;
    const QCborMap answer = c->RequestWithPacket(std::move(request), p, taken);
    try {
        // When taken is set, RequestWithPacket has already filled p; otherwise the packet is
        // decoded from the answer.
        if (!taken) p = CborToDataPacket(answer.value(Msg::Packet));
    } catch (const ENetError &e) {
        // Reached when the packet cannot be decoded; an error raised by the request itself passes
        // by, as it lies outside the try.
        c->Abandon(e.Message());
        throw;
    }
    m_allFetched = p.AllFetched;
    return p;
}

TDataPacket TRemoteProvider::Open(int packetRecords, const QList<TProviderParam> &params,
                                  const QStringList &packetFields)
{
    // Reset first, so that a failed Open does not leave the true of an earlier run.
    m_allFetched = false;
    return packetOf(MakeProviderOpen(m_name, packetRecords, params, packetFields));
}

TDataPacket TRemoteProvider::GetNextPacket(int count)
{
    return packetOf(MakeProviderNext(m_name, count));
}

bool TRemoteProvider::AllFetched() const
{
    // Every open and next answer says whether its packet is the last one, so the server is not asked.
    return m_allFetched;
}

TApplyResult TRemoteProvider::ApplyUpdates(const TChangePacket &delta, int maxErrors)
{
    TDBXConnection *c = connection();
    const QCborMap answer = c->Request(MakeProviderApply(m_name, delta, maxErrors));
    try {
        // Like packetOf, abandons the connection when the answer arrived but cannot be decoded.
        return CborToApplyResult(answer.value(Msg::Result));
    } catch (const ENetError &e) {
        c->Abandon(e.Message());
        throw;
    }
}

void TRemoteProvider::Close()
{
    m_allFetched = false;
    // Raises ENetError when the connection is gone, but the flag is already cleared by then.
    connection()->Request(MakeProviderClose(m_name));
}
