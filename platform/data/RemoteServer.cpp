/*
 * Serves rows held in memory to client datasets in packets and applies their change packets to
 * those rows. Open puts the position m_next back to the first row; Open and GetNextPacket then cut
 * their rows through Slice, which moves it on. GetNextPacket throws before Open and after Close.
 * ApplyUpdates works on its own list of rows and stores it only when the errors stay within the
 * limit. The server at the end looks providers up by name.
 */
#include "platform/data/RemoteServer.h"

#include "platform/rtl/SysUtils.h"

TMemoryDataProvider::TMemoryDataProvider(TDataPacket data) : m_data(std::move(data)) {}

TDataPacket TMemoryDataProvider::Slice(int count)
{
    TDataPacket p;
    const int total = int(m_data.Rows.size());
    // A negative count takes all that is left. With 10 rows, m_next at 8 and a count of 4, n is
    // min(4, 2) = 2 and the packet reports AllFetched.
    const int n = count < 0 ? total - m_next : std::min(count, total - m_next);
    for (int i = 0; i < n; ++i) p.Rows.append(m_data.Rows[m_next + i]);
    m_next += n;
    p.AllFetched = m_next >= total;
    return p;
}

TDataPacket TMemoryDataProvider::Open(int packetRecords, const QList<TProviderParam> &params,
                                      const QStringList &packetFields)
{
    ++m_openCount;
    m_lastParams = params;
    m_lastPacketFields = packetFields;
    m_open = true;
    m_next = 0;
    TDataPacket p = Slice(packetRecords);
    // Slice sets no fields, so only the packet from Open carries them.
    p.Fields = m_data.Fields;
    return p;
}

TDataPacket TMemoryDataProvider::GetNextPacket(int count)
{
    if (!m_open) throw Exception(QStringLiteral("The provider is not open"));
    ++m_fetchCount;
    return Slice(count);
}

bool TMemoryDataProvider::AllFetched() const
{
    return m_next >= m_data.Rows.size();
}

void TMemoryDataProvider::Close()
{
    m_open = false;
}

TApplyResult TMemoryDataProvider::ApplyUpdates(const TChangePacket &delta, int maxErrors)
{
    TApplyResult result;
    QList<int> keyCols;
    for (int i = 0; i < m_data.Fields.size(); ++i)
        if (m_data.Fields[i].ProviderFlags & pfInKey) keyCols.append(i);
    if (keyCols.isEmpty())
        for (int i = 0; i < m_data.Fields.size(); ++i)
            if (m_data.Fields[i].ProviderFlags & pfInWhere) keyCols.append(i);
    if (delta.Fields.size() != m_data.Fields.size()) {
        result.ErrorCount = int(delta.Records.size());
        result.Errors.append(QStringLiteral("The change packet's fields do not match the provider's"));
        return result;
    }
    // Changes go to this copy in delta order, so a later record can find a row that an earlier one
    // inserted.
    QList<QList<Variant>> rows = m_data.Rows;
    auto find = [&](const QList<Variant> &old) {
        for (int r = 0; r < rows.size(); ++r) {
            bool same = true;
            for (int c : keyCols) {
                const Variant &a = rows[r][c], &b = old[c];
                // Two nulls match and a null never matches a value; VarSameValue sees only pairs
                // without nulls.
                same = (a.IsNull() && b.IsNull()) || (!a.IsNull() && !b.IsNull() && VarSameValue(a, b));
                if (!same) break;
            }
            if (same) return r;
        }
        return -1;
    };
    for (int i = 0; i < delta.Records.size(); ++i) {
        const TChangeRecord &rec = delta.Records[i];
        if (rec.Change == TChangeRecord::Inserted) {
            rows.append(rec.NewValues);
            continue;
        }
        const int r = find(rec.OldValues);
        if (r < 0) {
            ++result.ErrorCount;
            result.FailedRecords.append(i);
            result.Errors.append(QStringLiteral("Record %1: record not found or changed by another user").arg(i + 1));
            continue;
        }
        if (rec.Change == TChangeRecord::Deleted) {
            rows.removeAt(r);
        } else {
            // An empty new value leaves the stored one as it is.
            for (int c = 0; c < rec.NewValues.size(); ++c)
                if (!rec.NewValues[c].IsEmpty()) rows[r][c] = rec.NewValues[c];
        }
    }
    // With maxErrors 0 a single failed record discards the copy; a negative limit never does.
    // ErrorCount and Errors still reach the caller.
    if (maxErrors >= 0 && result.ErrorCount > maxErrors) {   // nothing applied
        result.FailedRecords.clear();
        return result;
    }
    m_data.Rows = rows;
    return result;
}

std::shared_ptr<IDataProvider> TMemoryRemoteServer::GetDataProvider(const QString &providerName)
{
    auto it = m_providers.find(providerName);
    if (it == m_providers.end()) throw Exception(QStringLiteral("Provider '%1' not found").arg(providerName));
    return it.value();
}
