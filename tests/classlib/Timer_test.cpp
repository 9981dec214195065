// TTimer: when it ticks, what restarts its period, and what happens when USER has no timer left.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/HeadlessTest.h"
#include "system/classlib/Timer.h"
#include "system/win16/User.h"

namespace {

// These tests run TTimer on the machine's own clock, which moves only when a test runs the
// machine, so tick times can be compared exactly. The handler notes the clock's time at each tick,
// and the tests compare that list with the due times worked out from when the period last started.
// Whether a USER timer exists at all is checked through Running and the next deadline, which is -1
// when there is none.
class Timer : public HeadlessTest {
protected:
    std::vector<machine::Millis> ticks;

    // A static function, because the event carries a plain pointer. The fixture is passed as self
    // and cast back.
    static void on_tick(void* self, TObject*) {
        auto* t = static_cast<Timer*>(self);
        t->ticks.push_back(t->machine.clock().now());
    }
    TNotifyEvent handler() { return TNotifyEvent::from(this, &Timer::on_tick); }
    machine::Millis now() { return machine.clock().now(); }
};

TEST_F(Timer, TicksEveryIntervalWhileEnabledWithAHandler) {
    TTimer timer(nullptr);
    timer.SetInterval(300);
    timer.SetOnTimer(handler());
    machine.run_for(1000);
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{300, 600, 900}));
}

TEST_F(Timer, WithoutAHandlerNoUserTimerExists) {
    TTimer timer(nullptr);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(win16::next_timer_deadline(), -1);
    timer.SetOnTimer(handler());
    EXPECT_TRUE(timer.Running());
    // Taking the handler away ends the USER timer, just as setting one started it.
    timer.SetOnTimer(TNotifyEvent{});
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(win16::next_timer_deadline(), -1);
}

TEST_F(Timer, SameIntervalKeepsThePeriodAnotherRestartsIt) {
    TTimer timer(nullptr);
    timer.SetOnTimer(handler());  // 1000 ms, due at 1000
    machine.run_for(400);
    // Had this restarted the period at 400, the first tick would come at 1400 and the list would
    // still be empty at 1100.
    timer.SetInterval(1000);
    machine.run_for(700);  // to 1100
    ASSERT_EQ(ticks, (std::vector<machine::Millis>{1000}));
    timer.SetInterval(500);  // restarts at 1100
    machine.run_for(1000);  // to 2100
    // The restart at 1100 gives 1600 and 2100. A tick due exactly when the run ends is included.
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{1000, 1600, 2100}));
}

TEST_F(Timer, ZeroStopsAndDisablingStops) {
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer(handler());
    // Enabled and with a handler, yet an interval of 0 stops it.
    timer.SetInterval(0);
    EXPECT_FALSE(timer.Running());
    machine.run_for(500);
    EXPECT_TRUE(ticks.empty()) << "ticked " << ticks.size() << " times";
    timer.SetInterval(200);  // at 500
    timer.SetEnabled(false);
    machine.run_for(500);
    EXPECT_TRUE(ticks.empty()) << "ticked " << ticks.size() << " times";
    timer.SetEnabled(true);  // at 1000
    machine.run_for(250);
    // Enabling starts a full new period: 1000 + 200 = 1200, and the next tick at 1400 lies beyond
    // the run's end at 1250.
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{1200}));
}

TEST_F(Timer, RefusedTimerStoresTheIntervalStaysStoppedAndRetriesOnADifferentValue) {
    TTimer timer(nullptr);
    timer.SetOnTimer(handler());
    // Refuses just one request, so any later attempt would succeed. That is how the unchanged
    // Running below shows that no second attempt was made.
    win16::fail_next_timers(1);
    try {
        timer.SetInterval(250);
        FAIL() << "no error raised";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), "Not enough timers available");
    }
    // The value is kept although the call raised, which is why setting 250 again counts as no
    // change.
    EXPECT_EQ(timer.Interval(), 250);
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(250);  // the same value: no second try
    EXPECT_FALSE(timer.Running());
    machine.run_for(1000);
    EXPECT_TRUE(ticks.empty()) << "ticked " << ticks.size() << " times";
    timer.SetInterval(300);  // at 1000
    EXPECT_TRUE(timer.Running());
    machine.run_for(300);
    EXPECT_EQ(ticks, (std::vector<machine::Millis>{1300}));
}

TEST_F(Timer, HandlerMayFreeItsTimer) {
    struct Ctx {
        TTimer* timer;
        int calls = 0;
    } ctx{new TTimer(nullptr)};
    ctx.timer->SetInterval(100);
    ctx.timer->SetOnTimer(TNotifyEvent::from(&ctx, [](void* p, TObject*) {
        auto* c = static_cast<Ctx*>(p);
        ++c->calls;
        // The timer dies inside its own tick, so the code that called the handler must not touch
        // it afterwards.
        delete c->timer;
    }));
    // Long enough for ticks at 100, 200 and 300, so a single call shows that the USER timer went
    // with the object.
    machine.run_for(350);
    EXPECT_EQ(ctx.calls, 1);
    EXPECT_EQ(win16::next_timer_deadline(), -1);
}

}  // namespace
