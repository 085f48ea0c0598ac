/*
 * Keeps a connection to the server on a listener thread of its own and lets other threads send
 * requests through it. RegisterCallback and UnregisterCallback hand a request to Impl::request,
 * which queues it in outgoing; the listener in run moves it to waiting, writes it and marks it
 * done when an answer with its id arrives. Pushes go the other way: run looks up the callback,
 * executes it and writes back the result. The queues, the callback table and the connect result
 * are guarded by mu, and one condition variable wakes the callers.
 */
#include "platform/net/CallbackChannel.h"

#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketIO.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtNetwork/QTcpSocket>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

bool QueueToMainThread(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return false;
    return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

QCborValue TQueuedCallback::Execute(const QCborValue &Arg)
{
    // The queued call gets its own copy of the handler, because it may run after this object is
    // destroyed.
    auto handler = m_handler;
    QueueToMainThread([handler, Arg] { handler(Arg); });
    return QCborValue(true);
}

struct TCallbackChannelManager::Impl {
    struct Pending {
        quint64 id = 0;
        QCborMap request;
        bool sent = false;
        bool done = false;
        QString error;   // empty on success
        // Tells a refusal by the server (EServerError) from a failure of the channel (ENetError).
        bool serverError = false;
    };

    mutable std::mutex mu;
    std::condition_variable cv;
    QHash<QString, std::shared_ptr<TChannelCallback>> callbacks;
    std::deque<std::shared_ptr<Pending>> outgoing;
    // Requests the listener has picked up, by id, until they are answered, time out or fail.
    QHash<quint64, std::shared_ptr<Pending>> waiting;
    std::thread listener;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    bool connectDone = false;
    QString connectError;
    quint64 nextId = 1;

    // Ends the queued and the sent requests with why, which must not be empty because an empty
    // error means success. Locks mu itself, so the caller must not hold it.
    void failAll(const QString &why)
    {
        std::lock_guard lock(mu);
        for (auto &p : outgoing) {
            p->done = true;
            p->error = why;
        }
        for (auto &p : waiting) {
            p->done = true;
            p->error = why;
        }
        outgoing.clear();
        waiting.clear();
        cv.notify_all();
    }

    void run(QString host, quint16 port, double connectTimeout, TNetWaitSettings wait)
    {
        // The floors keep zero or negative settings usable: an interval of 0 becomes 10 ms, a dead
        // time of 0 becomes 50 ms.
        const qint64 beatMs = qint64(std::max(wait.HeartbeatInterval, 0.01) * 1000.0);
        const qint64 deadMs = qint64(std::max(wait.DeadTime, 0.05) * 1000.0);
        const double writeSeconds = std::max(wait.DeadTime, 0.05);
        // Created here because a QTcpSocket belongs to the thread that creates it.
        QTcpSocket sock;
        TFrameReader reader;
        try {
            ConnectSocket(sock, host, port, connectTimeout);
        } catch (const Exception &e) {
            std::lock_guard lock(mu);
            connectError = e.Message();
            connectDone = true;
            running = false;
            cv.notify_all();
            return;
        }
        {
            std::lock_guard lock(mu);
            connectDone = true;
            cv.notify_all();
        }
        QElapsedTimer lastSent, lastHeard;
        lastSent.start();
        lastHeard.start();
        try {
            while (!stop) {
                std::deque<std::shared_ptr<Pending>> toSend;
                {
                    // Requests enter waiting before they are written, so an answer finds its entry
                    // however fast it comes. The writes then run without mu, so a slow socket does
                    // not block the callers.
                    std::lock_guard lock(mu);
                    toSend.swap(outgoing);
                    for (auto &p : toSend) waiting.insert(p->id, p);
                }
                for (auto &p : toSend) {
                    WriteFrame(sock, p->request, DeadlineIn(writeSeconds));
                    lastSent.restart();
                }
                if (lastSent.elapsed() >= beatMs) {
                    WriteFrame(sock, MakePing(), DeadlineIn(writeSeconds));
                    lastSent.restart();
                }
                if (lastHeard.elapsed() >= deadMs)
                    throw ENetError(
                        QStringLiteral("the application server gave no sign of life for %1 s").arg(wait.DeadTime));
                QCborValue msg;
                const qsizetype buffered = reader.Pending();
                // The deadline is 50 ms, or beatMs if shorter, so that the loop soon returns to
                // newly queued requests, a due ping or a stop.
                const bool whole = ReadFrame(sock, reader, msg, QDeadlineTimer(std::min<qint64>(50, beatMs)), true);
                // Part of a frame counts as a sign of life too, so a large frame may take longer
                // than the dead time to arrive as long as bytes keep coming.
                if (whole || reader.Pending() != buffered) lastHeard.restart();
                if (!whole) continue;
                const QString kind = MessageKind(msg);
                const quint64 id = MessageId(msg);
                if (kind == Msg::KPong) continue;
                if (kind == Msg::KPing) {
                    WriteFrame(sock, MakePong(), DeadlineIn(writeSeconds));
                    lastSent.restart();
                    continue;
                }
                if (kind == Msg::KPush) {
                    const QString cbId = msg.toMap().value(Msg::Callback).toString();
                    std::shared_ptr<TChannelCallback> cb;
                    {
                        std::lock_guard lock(mu);
                        // The shared pointer keeps the callback alive if it is unregistered while
                        // Execute runs.
                        cb = callbacks.value(cbId);
                    }
                    QCborMap answer;
                    if (!cb) {
                        answer = MakeError(id, QStringLiteral("No callback is registered under \"%1\"").arg(cbId));
                    } else {
                        try {
                            answer = MakeMessage(Msg::KResult, id);
                            // The listener neither reads nor pings during Execute. lastHeard was
                            // restarted when the push arrived, so an Execute lasting as long as
                            // the dead time makes the next turn of the loop give up the channel.
                            // Execute must not wait for an answer on this channel either, since
                            // this thread is the one that reads it.
                            answer.insert(Msg::Result, cb->Execute(msg.toMap().value(Msg::Arg)));
                        } catch (const Exception &e) {
                            answer = MakeError(id, e.Message());
                        } catch (const std::exception &e) {
                            answer = MakeError(id, QString::fromUtf8(e.what()));
                        }
                    }
                    WriteFrame(sock, answer, DeadlineIn(writeSeconds));
                    lastSent.restart();
                } else if (kind == Msg::KResult || kind == Msg::KError) {
                    std::lock_guard lock(mu);
                    // Yields null for an id that is no longer waiting, such as a request that
                    // timed out; its late answer is dropped.
                    auto p = waiting.take(id);
                    if (p) {
                        p->done = true;
                        if (kind == Msg::KError) {
                            p->error = msg.toMap().value(Msg::Message).toString();
                            p->serverError = true;
                        }
                        cv.notify_all();
                    }
                } else {
                    throw EProtocolError(
                        QStringLiteral("The callback channel received a message of kind \"%1\"").arg(kind));
                }
            }
        } catch (const Exception &e) {
            // Cleared before failAll wakes the callers, so that they already see Connected() as
            // false.
            running = false;
            failAll(QStringLiteral("The callback channel was lost: %1").arg(e.Message()));
            sock.abort();
            return;
        }
        running = false;
        failAll(QStringLiteral("The callback channel was closed"));
        sock.abort();
    }

    // Ends the listener and waits for it, then resets stop so that another one can run. Call it
    // without holding mu, which the listener may need to finish, and not on the listener thread,
    // which cannot join itself.
    void shutdown()
    {
        stop = true;
        if (listener.joinable()) listener.join();
        stop = false;
        running = false;
    }

    // Sends one request over the channel and waits for its answer.
    void request(QCborMap req, double timeout)
    {
        auto p = std::make_shared<Pending>();
        std::unique_lock lock(mu);
        p->id = nextId++;
        req.insert(Msg::Id, qint64(p->id));
        p->request = req;
        outgoing.push_back(p);
        // Waiting releases mu, which the listener needs to pick up and answer the request. The
        // predicate is needed because cv is shared: an answer to one request wakes the waiters of
        // the others too.
        if (!cv.wait_for(lock, std::chrono::milliseconds(qint64(timeout * 1000)), [&] { return p->done; })) {
            waiting.remove(p->id);
            std::erase(outgoing, p);
            throw ENetError(QStringLiteral("The application server did not answer on the callback channel in time"));
        }
        if (!p->error.isEmpty()) {
            if (p->serverError) throw EServerError(p->error);
            throw ENetError(p->error);
        }
    }
};

TCallbackChannelManager::TCallbackChannelManager() : d(std::make_unique<Impl>()) {}

TCallbackChannelManager::~TCallbackChannelManager()
{
    d->shutdown();
}

bool TCallbackChannelManager::Connected() const
{
    // Already true while the connection is being made, because RegisterCallback sets running
    // before it starts the listener.
    return d->running;
}

bool TCallbackChannelManager::IsRegistered(const QString &callbackId) const
{
    std::lock_guard lock(d->mu);
    return d->callbacks.contains(callbackId);
}

void TCallbackChannelManager::RegisterCallback(const QString &callbackId, std::shared_ptr<TChannelCallback> callback,
                                               const QString &secret)
{
    if (!d->running) {
        // Joins a listener that ended by itself; assigning a new std::thread over one still
        // joinable would terminate the program.
        d->shutdown();
        {
            std::lock_guard lock(d->mu);
            d->connectDone = false;
            d->connectError.clear();
            d->callbacks.clear();
        }
        // Set before the thread starts, so that a failed connect can clear it without being
        // overwritten here.
        d->running = true;
        d->listener = std::thread(&Impl::run, d.get(), DSHostname, DSPort, ConnectionTimeout, Wait);
        std::unique_lock lock(d->mu);
        d->cv.wait(lock, [&] { return d->connectDone; });
        if (!d->connectError.isEmpty()) {
            const QString why = d->connectError;
            lock.unlock();
            d->shutdown();
            throw ENetError(why);
        }
    }
    {
        std::lock_guard lock(d->mu);
        // Stored before the server is asked, so that a push following the registration at once
        // finds its callback.
        d->callbacks.insert(callbackId, std::move(callback));
    }
    QCborMap req = MakeMessage(Msg::KRegister, 0);
    req.insert(Msg::Channel, ChannelName);
    req.insert(Msg::Client, ManagerId);
    req.insert(Msg::Callback, callbackId);
    if (!secret.isEmpty()) req.insert(Msg::Secret, secret);
    try {
        d->request(req, CommunicationTimeout);
    } catch (...) {
        bool none;
        {
            std::lock_guard lock(d->mu);
            d->callbacks.remove(callbackId);
            none = d->callbacks.isEmpty();
        }
        // A refused first registration leaves no channel behind (the server closes a channel without sessions).
        if (none) d->shutdown();
        throw;
    }
}

void TCallbackChannelManager::UnregisterCallback(const QString &callbackId)
{
    {
        std::lock_guard lock(d->mu);
        if (!d->callbacks.contains(callbackId)) return;
        // Removed before the server is told: a push that still arrives is answered with an error,
        // though an Execute already begun runs to its end.
        d->callbacks.remove(callbackId);
    }
    if (!d->running) return;
    QCborMap req = MakeMessage(Msg::KUnregister, 0);
    req.insert(Msg::Channel, ChannelName);
    req.insert(Msg::Client, ManagerId);
    req.insert(Msg::Callback, callbackId);
    bool last;
    {
        std::lock_guard lock(d->mu);
        last = d->callbacks.isEmpty();
    }
    try {
        d->request(req, CommunicationTimeout);
    } catch (...) {
        if (last) d->shutdown();
        throw;
    }
    if (last) d->shutdown();
}
