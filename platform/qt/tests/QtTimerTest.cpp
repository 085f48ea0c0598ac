// Timers on the real Qt event loop: a handler may stop, restart or free its own timer (or the timer's owner)
// while the Qt timer that called it is still delivering its timeout.
#include "testkit/QtFixture.h"

#include "platform/ui/Timer.h"

#include <QtCore/QSet>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtTimerTestUnit {

namespace {

// Delivers the timer events of Qt timers itself and counts the QTimers deleted while their own timer event
// (and so their timeout signal) was being delivered.
class TimerDeliveryWatch : public QObject {
public:
    TimerDeliveryWatch() { qApp->installEventFilter(this); }
    ~TimerDeliveryWatch() override { qApp->removeEventFilter(this); }
    int deletedInside = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Timer || !qobject_cast<QTimer *>(o)) return false;
        if (!m_watched.contains(o)) {
            m_watched.insert(o);
            connect(o, &QObject::destroyed, this, [this, o] {
                if (m_delivering.contains(o)) ++deletedInside;
                m_watched.remove(o);
            });
        }
        m_delivering.insert(o);
        o->event(e);
        m_delivering.remove(o);
        return true;
    }

private:
    QSet<QObject *> m_watched, m_delivering;
};

enum class TimerAction { Disable, ChangeInterval, FreeTimer, FreeOwner, DisableAndEnable };

struct TimerCase {
    const char *name;
    TimerAction action;
    int expectedRuns;   // runs within the waiting time
};

class QtTimerTest : public QtTest, public ::testing::WithParamInterface<TimerCase> {};

}   // namespace

TEST_P(QtTimerTest, AHandlerMayStopOrFreeItsOwnTimer)
{
    const TimerCase &c = GetParam();
    TimerDeliveryWatch watch;
    auto *owner = new TComponent(nullptr);
    TWeak<TComponent> ownerAlive(owner);
    auto *t = new TTimer(owner);
    TWeak<TTimer> alive(t);
    t->SetInterval(5);
    int runs = 0;
    t->OnTimer = [&](TObject *sender) {
        auto *self = static_cast<TTimer *>(sender);
        if (++runs > 1) {
            // Later runs only for the cases that keep the timer going; stop it for good.
            self->SetEnabled(false);
            return;
        }
        switch (c.action) {
        case TimerAction::Disable:
            self->SetEnabled(false);
            break;
        case TimerAction::ChangeInterval:
            self->SetInterval(7);
            break;
        case TimerAction::FreeTimer:
            self->Free();
            break;
        case TimerAction::FreeOwner:
            owner->Free();
            break;
        case TimerAction::DisableAndEnable:
            self->SetEnabled(false);
            self->SetEnabled(true);
            break;
        }
    };
    // Waits for the runs the case expects (the handler stops the timer after the last), then a while for any
    // run too many.
    waitUntil([&] { return runs >= c.expectedRuns; }, "the timer's runs");
    settle(60);
    EXPECT_EQ(runs, c.expectedRuns);
    switch (c.action) {
    case TimerAction::FreeTimer:
        EXPECT_FALSE(alive);
        break;
    case TimerAction::FreeOwner:
        EXPECT_FALSE(ownerAlive);
        break;
    default:
        EXPECT_TRUE(alive);
        EXPECT_FALSE(t->Enabled());
    }
    if (ownerAlive) owner->Free();
    settle(20);
    EXPECT_EQ(watch.deletedInside, 0) << "a Qt timer was deleted inside its own timeout";
}

INSTANTIATE_TEST_SUITE_P(Actions, QtTimerTest,
                         ::testing::Values(TimerCase{"Disable", TimerAction::Disable, 1},
                                           TimerCase{"ChangeInterval", TimerAction::ChangeInterval, 2},
                                           TimerCase{"FreeTimer", TimerAction::FreeTimer, 1},
                                           TimerCase{"FreeOwner", TimerAction::FreeOwner, 1},
                                           TimerCase{"DisableAndEnable", TimerAction::DisableAndEnable, 2}),
                         [](const ::testing::TestParamInfo<TimerCase> &i) { return std::string(i.param.name); });
}
