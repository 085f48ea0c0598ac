#include "net/Heartbeat.h"

#include "net/Frame.h"
#include "net/Protocol.h"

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
    quint64 round = 0;   // counts Busy periods, so a beat is never carried over from one to the next
    int count = 0;

    // Writes the whole beat; false when it cannot be done within a few seconds.
    bool writeBeat()
    {
        qsizetype done = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < beat.size()) {
            const ssize_t n = ::send(fd, beat.constData() + done, size_t(beat.size() - done), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (done == 0)
                return true;   // nothing written: the beat is simply skipped, the stream stays whole
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, int(left.count()));
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(mu);
        while (!quit) {
            cv.wait(lock, [&] { return quit || busy; });
            const quint64 mine = round;
            while (!quit && busy && round == mine) {
                if (cv.wait_for(lock, interval, [&] { return quit || !busy || round != mine; }))
                    break;
                // Still busy after a whole interval: beat (the owner waits in end() until this is written).
                if (broken)
                    continue;
                if (writeBeat()) {
                    ++count;
                } else {
                    broken = true;
                    ::shutdown(fd, SHUT_RDWR);
                }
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
    if (d->thread.joinable())
        d->thread.join();
}

int THeartbeatSender::Count() const
{
    std::lock_guard lock(d->mu);
    return d->count;
}

void THeartbeatSender::begin()
{
    std::lock_guard lock(d->mu);
    if (!d->thread.joinable())
        d->thread = std::thread([this] { d->run(); });
    d->busy = true;
    ++d->round;
    d->cv.notify_all();
}

void THeartbeatSender::end()
{
    // Taking the lock waits for a beat being written: afterwards the owner has the socket to itself.
    std::lock_guard lock(d->mu);
    d->busy = false;
    d->cv.notify_all();
}

THeartbeatSender::Busy::Busy(THeartbeatSender *sender) : m_sender(sender)
{
    if (m_sender)
        m_sender->begin();
}

THeartbeatSender::Busy::~Busy()
{
    if (m_sender)
        m_sender->end();
}
