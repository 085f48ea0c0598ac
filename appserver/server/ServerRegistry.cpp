/*
 * Holds what the sessions of the server share: the session list, document locks, channel secrets
 * and registrations, failed login counts and login turns. A session has to be added before it can
 * get a secret, and needs the secret before a channel can be registered for it; RemoveSession
 * takes all of these away together. m_mu guards everything but the login turns, which have their
 * own mutex and condition variable, so waiting for a turn does not hold up the rest. Push finds
 * the queue under m_mu and fills it under the queue's own lock.
 */
#include "appserver/server/ServerRegistry.h"

#include <QtCore/QCryptographicHash>

#include "platform/net/Protocol.h"

#include <algorithm>

namespace {
// The document id is trimmed and put in upper case, so " ab1 " and "AB1" are one lock; the
// database name is taken as it is. The line break keeps the two parts apart.
QString lockKey(const QString &database, const QString &docId)
{
    return database + QLatin1Char('\n') + docId.trimmed().toUpper();
}
}   // namespace

void TServerRegistry::AddSession(const TSessionInfo &info)
{
    std::lock_guard lock(m_mu);
    m_sessions.append(info);
}

// The change runs while m_mu is held, so it should be short. An unknown id changes nothing.
void TServerRegistry::UpdateSession(const QString &sessionId, const std::function<void(TSessionInfo &)> &change)
{
    std::lock_guard lock(m_mu);
    for (TSessionInfo &s : m_sessions)
        if (s.SessionId == sessionId) change(s);
}

void TServerRegistry::RemoveSession(const QString &sessionId)
{
    // Everything goes under one lock, so no other thread sees the session gone while its document
    // locks or registrations remain.
    std::lock_guard lock(m_mu);
    m_sessions.removeIf([&](const TSessionInfo &s) { return s.SessionId == sessionId; });
    m_locks.removeIf([&](const Lock &l) { return l.sessionId == sessionId; });
    m_secrets.remove(sessionId);
    dropRegistrations([&](const Registration &r) { return r.callbackId == sessionId; });
}

// The caller must hold m_mu. Registrations are removed through here so that the count in each
// queue stays equal to the registrations that point to it.
void TServerRegistry::dropRegistrations(const std::function<bool(const Registration &)> &which)
{
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (which(*it)) {
            --it->channel->registrations;
            it = m_channels.erase(it);
        } else {
            ++it;
        }
    }
}

bool TServerRegistry::HasSession(const QString &sessionId) const
{
    std::lock_guard lock(m_mu);
    for (const TSessionInfo &s : m_sessions)
        if (s.SessionId == sessionId) return true;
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
        if (s.LoggedIn && s.UserId.compare(userId, Qt::CaseInsensitive) == 0 && s.CompanyId == companyId) ++n;
    return n;
}

// Returns 0 when the session holds the lock afterwards and -2 when another session has it, with
// that user in holderUser; on 0 holderUser is not touched.
int TServerRegistry::CheckOut(const QString &database, const QString &docId, const QString &sessionId,
                              const QString &userId, QString &holderUser)
{
    const QString key = lockKey(database, docId);
    std::lock_guard lock(m_mu);
    for (const Lock &l : m_locks)
        if (l.key == key) {
            // Checking out again adds no second entry, so one CheckIn is enough to free the
            // document.
            if (l.sessionId == sessionId) return 0;
            holderUser = l.userId;
            return -2;
        }
    m_locks.append({key, sessionId, userId});
    return 0;
}

QString TServerRegistry::LockHolder(const QString &database, const QString &docId, const QString &sessionId) const
{
    if (docId.trimmed().isEmpty()) return QString();
    const QString key = lockKey(database, docId);
    std::lock_guard lock(m_mu);
    // An empty result means that no other session holds the document, so a lock without a user
    // name is reported as "?" to keep it from looking free.
    for (const Lock &l : m_locks)
        if (l.key == key && l.sessionId != sessionId) return l.userId.isEmpty() ? QStringLiteral("?") : l.userId;
    return QString();
}

bool TServerRegistry::CheckIn(const QString &database, const QString &docId, const QString &sessionId)
{
    const QString key = lockKey(database, docId);
    std::lock_guard lock(m_mu);
    // Removes only the session's own lock; the result is false when it held none.
    return m_locks.removeIf([&](const Lock &l) { return l.key == key && l.sessionId == sessionId; }) > 0;
}

int TServerRegistry::LockCount() const
{
    std::lock_guard lock(m_mu);
    return int(m_locks.size());
}

void TServerRegistry::SetChannelSecret(const QString &sessionId, const QString &secret)
{
    std::lock_guard lock(m_mu);
    // The secret is stored only for a session in the list, so a call that comes after
    // RemoveSession leaves nothing behind.
    for (const TSessionInfo &s : m_sessions)
        if (s.SessionId == sessionId) m_secrets.insert(sessionId, secret);
}

namespace {
// Compares in time independent of where the texts differ.
bool sameSecret(const QString &a, const QString &b)
{
    // An empty text matches nothing, so a session for which no secret was set cannot get a
    // channel.
    if (a.size() != b.size() || a.isEmpty()) return false;
    char16_t diff = 0;
    // Collects the differing bits of all characters and does not stop at the first difference.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= char16_t(a[i].unicode() ^ b[i].unicode());
    return diff == 0;
}
}   // namespace

bool TServerRegistry::RegisterChannel(const QString &callbackId, const QString &clientId, const QString &secret,
                                      std::shared_ptr<TChannelQueue> channel)
{
    std::lock_guard lock(m_mu);
    bool known = false;
    for (const TSessionInfo &s : m_sessions) known = known || s.SessionId == callbackId;
    if (!known || !sameSecret(m_secrets.value(callbackId), secret)) return false;
    // A session has at most one registration: a new one replaces the old. If both use the same
    // queue, its count goes from 1 to 0 and back to 1.
    dropRegistrations([&](const Registration &r) { return r.callbackId == callbackId; });
    // Has to come before the append below, which moves the pointer away.
    ++channel->registrations;
    m_channels.append({callbackId, clientId, std::move(channel)});
    return true;
}

void TServerRegistry::UnregisterChannel(const QString &callbackId)
{
    std::lock_guard lock(m_mu);
    dropRegistrations([&](const Registration &r) { return r.callbackId == callbackId; });
}

void TServerRegistry::DropChannel(const std::shared_ptr<TChannelQueue> &channel)
{
    std::lock_guard lock(m_mu);
    // One queue can serve several sessions, so this may remove more than one registration.
    dropRegistrations([&](const Registration &r) { return r.channel == channel; });
}

bool TServerRegistry::Push(const QString &sessionId, const QString &clientId, const QCborValue &arg)
{
    // The copied pointer keeps the queue alive once m_mu is released, even if its registration is
    // dropped in the meantime. The result true says that the item was queued, not that it was
    // received.
    std::shared_ptr<TChannelQueue> target;
    {
        std::lock_guard lock(m_mu);
        for (const Registration &r : m_channels)
            if (r.callbackId == sessionId && (clientId.isEmpty() || r.clientId == clientId)) target = r.channel;
    }
    if (!target) return false;
    std::lock_guard lock(target->mu);
    if (!target->open) return false;
    QCborMap item;
    item.insert(Msg::Callback, sessionId);
    item.insert(Msg::Arg, arg);
    target->pushes.push_back(item);
    return true;
}

namespace {
// The key of a user name in the failure tables: the name as compared (upper case, trimmed) while it is short, a
// digest of it beyond: no user name is that long, and a flood of long invented names must not grow the tables by
// their length.
constexpr qsizetype kMaxUserKeyLength = 64;
QString userKey(const QString &userId)
{
    const QString key = userId.trimmed().toUpper();
    if (key.size() <= kMaxUserKeyLength) return key;
    // The digest form has 41 characters, "#" and 40 hex digits, so no key is longer than
    // kMaxUserKeyLength.
    return QStringLiteral("#") +
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}
// The failures of one user name from one address: a digest of both (16 bytes whatever their length).
QByteArray pairKey(const QString &userKey, const QString &address)
{
    return QCryptographicHash::hash((address.left(64) + u'\n' + userKey).toUtf8(), QCryptographicHash::Md5);
}
QString addressKey(const QString &address)
{
    return address.left(64);   // an IP address as text; never longer
}
}   // namespace

// Example with 3 free failures, step 1 and max 30: 2 failures give 0, 3 give 1, 5 give 4, and 8
// double up to 32 and are cut to 30.
double TServerRegistry::LoginDelay(const QString &userId, const QString &address, int freeFailures, double step,
                                   double max) const
{
    std::lock_guard lock(m_mu);
    // The larger of the two counts decides, so neither changing the name nor changing the address
    // alone resets the delay.
    const int failures = std::max(m_failedUsers.value(userKey(userId)), m_failedAddresses.value(addressKey(address)));
    if (failures < std::max(freeFailures, 0) || step <= 0 || max <= 0) return 0;
    double delay = step;
    // Doubling ends once max is reached, so a very high failure count neither runs the loop long
    // nor overflows.
    for (int i = std::max(freeFailures, 0); i < failures && delay < max; ++i) delay *= 2;
    return std::min(delay, max);
}

int TServerRegistry::LoginFailed(const QString &userId, const QString &address)
{
    std::lock_guard lock(m_mu);
    // Bounded tables, in entries and (by their keys) in bytes: a flood of invented user names cannot grow them
    // without end. A full table starts again empty.
    for (auto *table : {&m_failedUsers, &m_failedAddresses})
        if (table->size() >= kMaxLoginFailureEntries) table->clear();
    if (m_failedPairs.size() >= kMaxLoginFailureEntries) m_failedPairs.clear();
    const QString key = userKey(userId);
    const int u = ++m_failedUsers[key];
    const int a = ++m_failedAddresses[addressKey(address)];
    // The pair count lets LoginSucceeded tell which of the address's failures belong to this user.
    ++m_failedPairs[pairKey(key, address)];
    return std::max(u, a);
}

void TServerRegistry::LoginSucceeded(const QString &userId, const QString &address)
{
    std::lock_guard lock(m_mu);
    // The user's own count clears; the address keeps the failures of the other names tried from it, so a login of
    // one's own account does not wipe out a spray of guesses on others.
    const QString key = userKey(userId);
    // Example: an address has 5 failures, 2 of them for this name. After the login the name has
    // none and the address keeps 3.
    m_failedUsers.remove(key);
    const int own = m_failedPairs.take(pairKey(key, address));
    auto it = m_failedAddresses.find(addressKey(address));
    if (it != m_failedAddresses.end()) {
        *it -= own;
        // The tables are emptied independently, so the pair count can exceed what the address has
        // left; a result of zero or less removes the entry.
        if (*it <= 0) m_failedAddresses.erase(it);
    }
}

int TServerRegistry::AddressFailures(const QString &address) const
{
    std::lock_guard lock(m_mu);
    return m_failedAddresses.value(addressKey(address));
}

// One login at a time per user key. A caller that gets true must call ReleaseLoginTurn, or later
// logins of that name keep waiting; one that gets false holds nothing.
bool TServerRegistry::AcquireLoginTurn(const QString &userId, const std::function<bool()> &giveUp)
{
    const QString key = userKey(userId);
    std::unique_lock lock(m_turnMu);
    while (m_turns.contains(key)) {
        if (giveUp && giveUp()) return false;
        // Waiting releases the mutex. The time limit makes sure giveUp is asked again about every
        // 100 ms even if no turn is released, and the loop checks the key after each wake.
        m_turnFree.wait_for(lock, std::chrono::milliseconds(100));
    }
    m_turns.insert(key);
    return true;
}

void TServerRegistry::ReleaseLoginTurn(const QString &userId)
{
    {
        std::lock_guard lock(m_turnMu);
        m_turns.remove(userKey(userId));
    }
    // Waiters for different names share one condition variable, so all are woken; waking a single
    // one could reach a thread that waits for another name.
    m_turnFree.notify_all();
}
