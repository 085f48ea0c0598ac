#include "platform/ui/Timer.h"
#include "platform/ui/Forms.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <limits>

TTimerHost::~TTimerHost() = default;

namespace {

// Real timers: one QTimer per running TTimer, on the thread's Qt event loop.
class TQtTimerHost : public TTimerHost {
public:
    ~TQtTimerHost() override
    {
        for (QTimer *t : std::as_const(m_timers)) delete t;
    }
    void Start(TTimer *timer, int intervalMs) override
    {
        QTimer *&qt = m_timers[timer];
        if (!qt) {
            qt = new QTimer;
            TWeak<TTimer> weak(timer);
            QObject::connect(qt, &QTimer::timeout, [weak]() {
                if (TTimer *t = weak.get()) t->Fire();
            });
        }
        qt->start(intervalMs);
    }
    // A handler often stops (or frees) its own timer while the QTimer is delivering that very timeout: the
    // QTimer is stopped and cut loose at once, and deleted only when control is back in the event loop.
    void Stop(TTimer *timer) override
    {
        auto it = m_timers.find(timer);
        if (it == m_timers.end()) return;
        QTimer *qt = *it;
        m_timers.erase(it);
        qt->stop();
        QObject::disconnect(qt, nullptr, nullptr, nullptr);
        if (QCoreApplication::instance())
            qt->deleteLater();
        else
            delete qt;   // no event loop: nothing can be delivering its timeout
    }

private:
    QHash<const TTimer *, QTimer *> m_timers;
};

TTimerHost *&currentHost()
{
    static TTimerHost *host = nullptr;
    return host;
}
TTimerHost *qtHost()
{
    static TQtTimerHost *h = new TQtTimerHost;
    return h;
}

}   // namespace

TTimerHost *TimerHost()
{
    TTimerHost *h = currentHost();
    return h ? h : qtHost();
}

TTimerHost *SetTimerHost(TTimerHost *host)
{
    TTimerHost *old = TimerHost();
    currentHost() = host;
    return old;
}

// A new timer is enabled with a 1000 ms interval: it runs from its creation, so a handler given later fires
// without any further call (Fire does nothing while there is no handler).
TTimer::TTimer(TComponent *AOwner) : TComponent(AOwner)
{
    update();
}

TTimer::~TTimer()
{
    if (m_running) TimerHost()->Stop(this);
}

void TTimer::SetEnabled(bool v)
{
    if (m_enabled == v) return;
    m_enabled = v;
    update();
}

void TTimer::SetInterval(int ms)
{
    if (m_interval == ms) return;
    m_interval = ms;
    if (m_running) TimerHost()->Stop(this), m_running = false;
    update();
}

void TTimer::update()
{
    bool run = m_enabled && m_interval > 0;
    if (run) {
        TimerHost()->Start(this, m_interval);   // restarts the period
        m_running = true;
    } else if (m_running) {
        TimerHost()->Stop(this);
        m_running = false;
    }
}

void TTimer::Fire()
{
    if (!m_enabled || !OnTimer) return;
    TDispatchGuard guard(this);
    try {
        OnTimer(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TManualTimerHost::Start(TTimer *timer, int intervalMs)
{
    Entry e;
    e.Timer.reset(timer);
    e.Due = m_now + intervalMs;
    e.Interval = intervalMs;
    e.Seq = ++m_seq;
    m_entries.insert(timer, e);
}

void TManualTimerHost::Stop(TTimer *timer)
{
    m_entries.remove(timer);
}

bool TManualTimerHost::IsRunning(const TTimer *timer) const
{
    return m_entries.contains(timer);
}

qint64 TManualTimerHost::DueAt(const TTimer *timer) const
{
    auto it = m_entries.constFind(timer);
    return it == m_entries.constEnd() ? -1 : it->Due;
}

void TManualTimerHost::Advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        const TTimer *next = nullptr;
        qint64 due = std::numeric_limits<qint64>::max();
        quint64 seq = 0;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!it->Timer) continue;
            if (it->Due < due || (it->Due == due && it->Seq < seq)) {
                due = it->Due;
                seq = it->Seq;
                next = it.key();
            }
        }
        if (!next || due > target) break;
        m_now = due;
        Entry &e = m_entries[next];
        TWeak<TTimer> weak = e.Timer;
        e.Due = due + e.Interval;   // next period, unless the handler restarts or stops the timer
        e.Seq = ++m_seq;
        if (TTimer *t = weak.get()) t->Fire();
        // Drop entries of timers freed meanwhile.
        for (auto it = m_entries.begin(); it != m_entries.end();) it = it->Timer ? std::next(it) : m_entries.erase(it);
    }
    m_now = target;
}
