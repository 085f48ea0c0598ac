#include "platform/net/Heartbeat.h"

#include "platform/net/Frame.h"
#include "platform/net/Protocol.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

struct THeartbeatSender::Impl {
    int fd = -1;
    std::chrono::milliseconds interval{2000};
    QByteArray beat = EncodeFrame(MakePong());
    std::mutex mu;
    std::condition_variable cv;
    std::thread thread;
    bool busy = false;
    bool quit = false;
    bool broken = false;
    bool sleeping = false;
    std::chrono::steady_clock::time_point lastBeat;   // or the start of the request
    std::chrono::steady_clock::time_point lastEnd;
    int count = 0;

    // Writes the whole beat; false when it cannot be done within a few seconds.
    bool writeBeat()
    {
        qsizetype done = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < beat.size()) {
            const ssize_t n =
                ::send(fd, beat.constData() + done, size_t(beat.size() - done), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            if (done == 0) return true;   // nothing written: the beat is simply skipped, the stream stays whole
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, int(left.count()));
        }
        return true;
    }

    // The thread looks at the owner every quarter interval while the connection is in use, so a request costs
    // the owner two uncontended locks and no wake-up; after a long idle spell it sleeps until the next request.
    void run()
    {
        using clock = std::chrono::steady_clock;
        const auto tick =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(interval / 4), std::chrono::milliseconds(5));
        const auto idleAfter = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(interval * 10),
                                        std::chrono::milliseconds(5000));
        std::unique_lock lock(mu);
        while (!quit) {
            if (!busy && clock::now() - lastEnd > idleAfter) {
                sleeping = true;
                cv.wait(lock, [&] { return quit || busy; });
                sleeping = false;
                continue;
            }
            if (cv.wait_for(lock, tick, [&] { return quit; })) break;
            if (!busy || broken || clock::now() - lastBeat < interval) continue;
            // Busy for a whole interval since the request began or the last beat: beat (the owner waits in end()
            // until this is written).
            if (writeBeat()) {
                ++count;
                lastBeat = clock::now();
            } else {
                broken = true;
                ::shutdown(fd, SHUT_RDWR);
            }
        }
    }
};

THeartbeatSender::THeartbeatSender(qintptr descriptor, double intervalSeconds) : d(std::make_unique<Impl>())
{
    d->fd = int(descriptor);
    d->interval = std::chrono::milliseconds(qint64(std::max(intervalSeconds, 0.01) * 1000.0 + 0.5));
}

THeartbeatSender::~THeartbeatSender()
{
    {
        std::lock_guard lock(d->mu);
        d->quit = true;
        d->cv.notify_all();
    }
    if (d->thread.joinable()) d->thread.join();
}

int THeartbeatSender::Count() const
{
    std::lock_guard lock(d->mu);
    return d->count;
}

void THeartbeatSender::begin()
{
    std::lock_guard lock(d->mu);
    if (!d->thread.joinable()) d->thread = std::thread([this] { d->run(); });
    d->busy = true;
    d->lastBeat = std::chrono::steady_clock::now();
    if (d->sleeping) d->cv.notify_all();
}

void THeartbeatSender::end()
{
    // Taking the lock waits for a beat being written: afterwards the owner has the socket to itself.
    std::lock_guard lock(d->mu);
    d->busy = false;
    d->lastEnd = std::chrono::steady_clock::now();
}

THeartbeatSender::Busy::Busy(THeartbeatSender *sender) : m_sender(sender)
{
    if (m_sender) m_sender->begin();
}

THeartbeatSender::Busy::~Busy()
{
    if (m_sender) m_sender->end();
}
