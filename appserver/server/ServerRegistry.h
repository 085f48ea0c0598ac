// What the sessions of the application server share: the list of sessions, the document edit locks and the
// callback channels. Every member is safe to call from any connection thread.
#pragma once

#include <QtCore/QCborMap>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QSet>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

struct TSessionInfo {
    QString SessionId;
    QString ClientId;   // the client's id (RegisterClient)
    QString ClientVersion;
    QString ClientInterface;   // where the client takes the server's commands (UpdateClientInterface)
    QString Peer;              // address:port of the call connection
    QString Database;          // name of the session's database
    bool LoggedIn = false;
    QString UserId, CompanyId, BGroupId, Language;
    QString Computer, WindowsUser;   // the login's extra values
    QDateTime Connected;
    double LastActivity = 0;   // the client's last reported activity (a date-time)
};

// The server side of one callback-channel connection: pushes waiting to be written by its connection thread.
struct TChannelQueue {
    std::mutex mu;
    std::deque<QCborValue> pushes;   // {callback, arg} maps, written in order
    bool open = true;
    // Sessions registered on the channel (kept by the registry); the channel closes when the last one ends.
    std::atomic<int> registrations{0};
};

class TServerRegistry {
public:
    void AddSession(const TSessionInfo &info);
    void UpdateSession(const QString &sessionId, const std::function<void(TSessionInfo &)> &change);
    // Removes the session, its locks and its channel registrations.
    void RemoveSession(const QString &sessionId);
    bool HasSession(const QString &sessionId) const;
    QList<TSessionInfo> Sessions() const;
    // Sessions logged in as user of company.
    int LoggedInCount(const QString &userId, const QString &companyId) const;

    // Document edit locks, per database and document id (ids compared without regard to case).
    // 0: this session holds the lock now; -2: another session holds it and holderUser names its user.
    int CheckOut(const QString &database, const QString &docId, const QString &sessionId, const QString &userId,
                 QString &holderUser);
    // The user of another session than sessionId that holds the document's lock; "" when none does.
    QString LockHolder(const QString &database, const QString &docId, const QString &sessionId) const;
    // Releases the lock when this session holds it; true when it did.
    bool CheckIn(const QString &database, const QString &docId, const QString &sessionId);
    int LockCount() const;

    // Callback channels: a registration binds a session id (the callback id) to a channel connection. It needs the
    // secret the session's call connection was handed with its session id (SetChannelSecret). False when no session
    // has that id or the secret is not that session's.
    void SetChannelSecret(const QString &sessionId, const QString &secret);
    bool RegisterChannel(const QString &callbackId, const QString &clientId, const QString &secret,
                         std::shared_ptr<TChannelQueue> channel);
    void UnregisterChannel(const QString &callbackId);
    void DropChannel(const std::shared_ptr<TChannelQueue> &channel);
    // Queues arg to the channel registered under sessionId (and clientId when not empty); false when none.
    bool Push(const QString &sessionId, const QString &clientId, const QCborValue &arg);

    // Failed logins, counted per user (without regard to case) and per client address. LoginDelay is the wait
    // before the next attempt: none for the first freeFailures failures of both, then step seconds doubled per
    // further failure of the one with more, at most max. A successful login clears the user's count and, of the
    // address's, the failures of that user from that address (the failures of other names stay). User names are kept
    // clipped to a digest beyond 64 characters, and each table holds at most kMaxLoginFailureEntries entries, so the
    // record stays within a few MiB whatever names come. LoginFailed returns the new count (the larger of the two).
    static constexpr qsizetype kMaxLoginFailureEntries = 65536;
    double LoginDelay(const QString &userId, const QString &address, int freeFailures, double step, double max) const;
    int LoginFailed(const QString &userId, const QString &address);
    void LoginSucceeded(const QString &userId, const QString &address);
    int AddressFailures(const QString &address) const;
    // Slowed login tries on one user take turns: waits until no other try of the user holds the turn, then holds
    // it (until ReleaseLoginTurn). giveUp is asked every 100 ms; true ends the wait without the turn (false).
    bool AcquireLoginTurn(const QString &userId, const std::function<bool()> &giveUp);
    void ReleaseLoginTurn(const QString &userId);

private:
    mutable std::mutex m_mu;
    QList<TSessionInfo> m_sessions;
    struct Lock {
        QString key;   // database + "\n" + upper-case document id
        QString sessionId;
        QString userId;
    };
    QList<Lock> m_locks;
    struct Registration {
        QString callbackId;
        QString clientId;
        std::shared_ptr<TChannelQueue> channel;
    };
    QList<Registration> m_channels;
    void dropRegistrations(const std::function<bool(const Registration &)> &which);   // under m_mu
    QHash<QString, QString> m_secrets;                                                // session id -> callback secret
    QHash<QString, int> m_failedUsers;       // upper-case user id -> failed logins in a row
    QHash<QString, int> m_failedAddresses;   // client address -> failed logins in a row
    QHash<QByteArray, int> m_failedPairs;    // digest of (address, user key) -> failed logins in a row
    std::mutex m_turnMu;
    std::condition_variable m_turnFree;
    QSet<QString> m_turns;   // users whose slowed login try holds the turn
};
