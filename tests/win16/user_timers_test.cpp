// Timers: exact virtual times, one pending tick per timer, re-arming, refusal and timer procedures.
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Runs timers on a virtual clock, so each expected tick is an exact number and no test waits in
// real time. `clock().advance` moves time without delivering anything, `pump` then delivers what
// is due, and `run_for` lets time pass with ticks delivered as they fall due. Ticks are seen as
// WM_TIMER in the recorder's log, as times noted by a handler, or in a timer procedure.
class UserTimers : public HeadlessTest {
protected:
    support::RecordingWindows windows;
    // Has to stay below `windows`: members are initialised in the order they are declared, and
    // this one calls into the recorder.
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
};

TEST_F(UserTimers, TicksFallAtExactMultiplesOfThePeriod) {
    std::vector<machine::Millis> got;
    windows.on(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) got.push_back(machine.clock().now());
        return std::nullopt;
    });
    // Starts off a round number to show that periods count from the SetTimer call: 7 + 1000 =
    // 1007. The run ends at 3507, before a fourth tick at 4007.
    machine.clock().advance(7);
    ASSERT_EQ(SetTimer(h, 1, 1000, nullptr), 1);
    machine.run_for(3500);
    std::vector<machine::Millis> want = {1007, 2007, 3007};
    EXPECT_EQ(got, want);
}

TEST_F(UserTimers, ALongWaitYieldsOneTickAndKeepsThePhase) {
    SetTimer(h, 1, 100, nullptr);
    // Ten periods go by before anything is delivered, yet a single tick may be waiting.
    machine.clock().advance(1050);
    machine.pump();
    EXPECT_EQ(windows.of(WM_TIMER, h).size(), 1u) << "late ticks are not made up for";
    // Reaches 1099, one millisecond short of the next tick.
    machine.run_for(49);
    EXPECT_EQ(windows.of(WM_TIMER, h).size(), 1u);
    machine.run_for(1);
    EXPECT_EQ(windows.of(WM_TIMER, h).size(), 2u) << "the next tick is at 1100, on the old phase";
}

TEST_F(UserTimers, TwoTimersEachHaveTheirOwnPendingTick) {
    SetTimer(h, 1, 100, nullptr);
    SetTimer(h, 2, 300, nullptr);
    // Nine periods of the first timer and three of the second have passed; each still yields one
    // tick, here in the order 1, 2.
    machine.clock().advance(900);
    machine.pump();
    auto ticks = windows.of(WM_TIMER, h);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].wparam, 1);
    EXPECT_EQ(ticks[1].wparam, 2);
}

TEST_F(UserTimers, SettingTheSameIdAgainReArmsWithTheNewPeriod) {
    std::vector<machine::Millis> got;
    windows.on(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) got.push_back(machine.clock().now());
        return std::nullopt;
    });
    SetTimer(h, 1, 1000, nullptr);
    machine.run_for(400);
    // Counting starts again at 400: 650, 900, 1150, and 1400 just as the run ends. The old tick at
    // 1000 must not appear.
    SetTimer(h, 1, 250, nullptr);
    machine.run_for(1000);
    std::vector<machine::Millis> want = {650, 900, 1150, 1400};
    EXPECT_EQ(got, want);
}

TEST_F(UserTimers, ARefusedTimerReturnsZeroAndNeverTicks) {
    win16::fail_next_timers(1);
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0);
    machine.run_for(1000);
    EXPECT_TRUE(windows.of(WM_TIMER).empty());
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 1) << "the next request succeeds";
}

// Only a new timer can be lacking: a period changed in place is no request for one, and the
// refusal waits for the next request that is.
TEST_F(UserTimers, ChangingAPeriodInPlaceIsNeverRefused) {
    std::vector<machine::Millis> got;
    windows.on(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) got.push_back(machine.clock().now());
        return std::nullopt;
    });
    ASSERT_EQ(SetTimer(h, 1, 1000, nullptr), 1);
    win16::fail_next_timers(1);
    EXPECT_EQ(SetTimer(h, 1, 300, nullptr), 1);
    // The second call replaced the timer and did not add one.
    EXPECT_EQ(win16::timer_count(), 1);
    machine.run_for(700);
    EXPECT_EQ(got, (std::vector<machine::Millis>{300, 600}));
    EXPECT_EQ(SetTimer(h, 2, 100, nullptr), 0) << "the refusal is still owed to the next new timer";
    EXPECT_EQ(SetTimer(h, 2, 100, nullptr), 2);
}

TEST_F(UserTimers, KillTimerStopsItAndDestroyingTheWindowKillsItsTimers) {
    SetTimer(h, 1, 100, nullptr);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    SetTimer(h, 2, 100, nullptr);
    // Timer 2 is still running here, so only the window's destruction can have removed it; -1
    // means no timer is waiting.
    DestroyWindow(h);
    EXPECT_EQ(win16::next_timer_deadline(), -1);
}

TEST_F(UserTimers, ATimerWithoutAWindowCallsItsProcedure) {
    // Statics, because a lambda that captures nothing is needed to convert to a plain procedure
    // pointer. They are reset below since they outlive a run of the test.
    static int calls;
    static UINT seen_id;
    calls = 0;
    UINT id = SetTimer(HWND{}, 0, 50, [](HWND, UINT m, UINT id, DWORD) {
        if (m == WM_TIMER) ++calls;
        seen_id = id;
    });
    ASSERT_NE(id, 0);
    // Ticks fall at 50 and 100; the next, at 150, lies beyond the run.
    machine.run_for(120);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen_id, id);
}

TEST_F(UserTimers, GetCurrentTimeIsTheTickCount) {
    machine.clock().advance(4321);
    EXPECT_EQ(GetCurrentTime(), 4321u);
    EXPECT_EQ(GetCurrentTime(), GetTickCount());
}

}  // namespace
