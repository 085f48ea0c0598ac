// TTimer on an injectable timer host.
//
// A timer fires OnTimer every Interval milliseconds while it is Enabled and has a handler; a new timer (enabled,
// 1000 ms) runs from its creation, so giving it a handler is enough. Disabling and enabling it again (or changing
// the interval) restarts the period; interval 0 stops it. The host decides what time is: TQtTimerHost uses Qt
// timers on the real event loop (the default), TManualTimerHost a clock that tests advance by hand.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"

#include <QtCore/QHash>
#include <memory>

class TTimer;

class CORVAN_UI_API TTimerHost {
public:
    virtual ~TTimerHost();
    // (Re)starts the period of the timer from now.
    virtual void Start(TTimer *timer, int intervalMs) = 0;
    virtual void Stop(TTimer *timer) = 0;
};

// The installed host (Qt timers by default); returns the previous one. The caller keeps ownership.
CORVAN_UI_API TTimerHost *TimerHost();
CORVAN_UI_API TTimerHost *SetTimerHost(TTimerHost *host);

class CORVAN_UI_API TTimer : public TComponent {
public:
    explicit TTimer(TComponent *AOwner);
    ~TTimer() override;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    TNotifyEvent OnTimer;

    // Called by the host when the period has passed.
    void Fire();

private:
    void update();
    bool m_enabled = true;
    bool m_running = false;
    int m_interval = 1000;
};

// A clock for tests: time moves only with Advance, and timers due on the way fire in time order.
class CORVAN_UI_API TManualTimerHost : public TTimerHost {
public:
    void Start(TTimer *timer, int intervalMs) override;
    void Stop(TTimer *timer) override;
    void Advance(qint64 ms);
    qint64 Now() const { return m_now; }
    bool IsRunning(const TTimer *timer) const;
    qint64 DueAt(const TTimer *timer) const;   // -1 when not running

private:
    struct Entry {
        TWeak<TTimer> Timer;
        qint64 Due = 0;
        int Interval = 0;
        quint64 Seq = 0;
    };
    QHash<const TTimer *, Entry> m_entries;
    qint64 m_now = 0;
    quint64 m_seq = 0;
};
