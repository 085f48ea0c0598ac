#include "server/ServerRegistry.h"

#include "net/Protocol.h"

namespace {
QString lockKey(const QString &database, const QString &docId)
{
    return database + QLatin1Char('\n') + docId.trimmed().toUpper();
}
} // namespace

void TServerRegistry::AddSession(const TSessionInfo &info)
{
    std::lock_guard lock(m_mu);
    m_sessions.append(info);
}

void TServerRegistry::UpdateSession(const QString &sessionId, const std::function<void(TSessionInfo &)> &change)
{
    std::lock_guard lock(m_mu);
    for (TSessionInfo &s : m_sessions)
        if (s.SessionId == sessionId)
            change(s);
}

void TServerRegistry::RemoveSession(const QString &sessionId)
{
    std::lock_guard lock(m_mu);
    m_sessions.removeIf([&](const TSessionInfo &s) { return s.SessionId == sessionId; });
    m_locks.removeIf([&](const Lock &l) { return l.sessionId == sessionId; });
    m_channels.removeIf([&](const Registration &r) { return r.callbackId == sessionId; });
}

bool TServerRegistry::HasSession(const QString &sessionId) const
{
    std::lock_guard lock(m_mu);
    for (const TSessionInfo &s : m_sessions)
        if (s.SessionId == sessionId)
            return true;
    return false;
}

QList<TSessionInfo> TServerRegistry::Sessions() const
{
    std::lock_guard lock(m_mu);
    return m_sessions;
}

int TServerRegistry::LoggedInCount(const QString &userId, const QString &companyId) const
{
    std::lock_guard lock(m_mu);
    int n = 0;
    for (const TSessionInfo &s : m_sessions)
        if (s.LoggedIn && s.UserId.compare(userId, Qt::CaseInsensitive) == 0 && s.CompanyId == companyId)
            ++n;
    return n;
}

int TServerRegistry::CheckOut(const QString &database, const QString &docId, const QString &sessionId,
                              const QString &userId, QString &holderUser)
{
    const QString key = lockKey(database, docId);
    std::lock_guard lock(m_mu);
    for (const Lock &l : m_locks)
        if (l.key == key) {
            if (l.sessionId == sessionId)
                return 0;
            holderUser = l.userId;
            return -2;
        }
    m_locks.append({key, sessionId, userId});
    return 0;
}

bool TServerRegistry::CheckIn(const QString &database, const QString &docId, const QString &sessionId)
{
    const QString key = lockKey(database, docId);
    std::lock_guard lock(m_mu);
    return m_locks.removeIf([&](const Lock &l) { return l.key == key && l.sessionId == sessionId; }) > 0;
}

int TServerRegistry::LockCount() const
{
    std::lock_guard lock(m_mu);
    return int(m_locks.size());
}

bool TServerRegistry::RegisterChannel(const QString &callbackId, const QString &clientId,
                                      std::shared_ptr<TChannelQueue> channel)
{
    std::lock_guard lock(m_mu);
    bool known = false;
    for (const TSessionInfo &s : m_sessions)
        known = known || s.SessionId == callbackId;
    if (!known)
        return false;
    m_channels.removeIf([&](const Registration &r) { return r.callbackId == callbackId; });
    m_channels.append({callbackId, clientId, std::move(channel)});
    return true;
}

void TServerRegistry::UnregisterChannel(const QString &callbackId)
{
    std::lock_guard lock(m_mu);
    m_channels.removeIf([&](const Registration &r) { return r.callbackId == callbackId; });
}

void TServerRegistry::DropChannel(const std::shared_ptr<TChannelQueue> &channel)
{
    std::lock_guard lock(m_mu);
    m_channels.removeIf([&](const Registration &r) { return r.channel == channel; });
}

bool TServerRegistry::Push(const QString &sessionId, const QString &clientId, const QCborValue &arg)
{
    std::shared_ptr<TChannelQueue> target;
    {
        std::lock_guard lock(m_mu);
        for (const Registration &r : m_channels)
            if (r.callbackId == sessionId && (clientId.isEmpty() || r.clientId == clientId))
                target = r.channel;
    }
    if (!target)
        return false;
    std::lock_guard lock(target->mu);
    if (!target->open)
        return false;
    QCborMap item;
    item.insert(Msg::Callback, sessionId);
    item.insert(Msg::Arg, arg);
    target->pushes.push_back(item);
    return true;
}
