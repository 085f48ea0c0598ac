// An outside service that stalls: a stand-in on the loopback that accepts the connection, reads the request and
// never answers. A SOAP-like POST is sent to it through HttpCall, as the service clients send theirs, from inside
// a running event loop; a 1 ms timer of that loop notes the longest time it went without a turn. Counters: the
// time until the configured time-out (the argument, ms) ended the call, how far past the time-out that was, and the
// longest stall of the event loop meanwhile. Fails unless the call ended as a time-out.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_stall. Figures are in bench/README.md ("A stalling service").
#include "BenchSize.h"
#include "base/services/HttpService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Listens on 127.0.0.1 (a free port), takes every connection and reads what comes, answering nothing, until it is
// destroyed. Its loop wakes every 50 ms to see whether it should stop.
class TStallingService {
public:
    TStallingService()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~TStallingService()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int fd : m_open) ::close(fd);
        if (m_listen >= 0) ::close(m_listen);
    }
    int Port() const { return m_port; }

private:
    void run()
    {
        char buffer[4096];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (int fd : m_open) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd >= 0) m_open.push_back(fd);
            }
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP)) {
                    // What the client sends is read and dropped; a closed connection is let go.
                    if (::recv(fds[i].fd, buffer, sizeof buffer, 0) <= 0) {
                        ::close(fds[i].fd);
                        m_open.erase(std::find(m_open.begin(), m_open.end(), fds[i].fd));
                    }
                }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_open;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "bench_stall";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

void BM_StallingServiceTimesOut(benchmark::State &state)
{
    app();
    TStallingService service;
    if (!service.Port()) {
        state.SkipWithError("the stand-in service could not listen");
        return;
    }
    const int timeoutMs = int(state.range(0));
    THttpRequest request;
    request.Method = "POST";
    request.Url = QStringLiteral("http://127.0.0.1:%1/CorvanAPI.svc/CorvanAPI").arg(service.Port());
    request.ContentType = "text/xml; charset=utf-8";
    request.Headers = {{"SOAPAction", "\"http://www.corvan.bg/CorvanAPI/PingSimple1\""}};
    request.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
                   "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><PingSimple1 "
                   "xmlns=\"http://www.corvan.bg/CorvanAPI\"/></s:Body></s:Envelope>";
    request.ConnectTimeoutMs = 1000;
    request.TimeoutMs = timeoutMs;
    double callMs = 0, longestStallMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        double longest = 0;
        // The loop's pulse: a tick every millisecond; the gap between two ticks is how long the loop stood.
        QTimer pulse;
        pulse.setInterval(1);
        QObject::connect(&pulse, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        THttpAnswer answer;
        QElapsedTimer call;
        QTimer::singleShot(20, &loop, [&] {
            call.start();
            answer = HttpCall(request);
            callMs = call.nsecsElapsed() / 1e6;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
        });
        sinceTick.start();
        pulse.start();
        loop.exec();
        pulse.stop();
        if (answer.Failure != THttpFailure::Timeout) {
            state.SkipWithError("the call did not end as a time-out");
            return;
        }
        longestStallMs = longest;
        state.SetIterationTime(callMs / 1000.0);
    }
    state.counters["timeout_ms"] = timeoutMs;
    state.counters["call_ms"] = callMs;
    state.counters["past_timeout_ms"] = callMs - timeoutMs;
    state.counters["longest_loop_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_StallingServiceTimesOut)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(3000)
    ->UseManualTime()
    ->Iterations(BenchIterations(3))
    ->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
