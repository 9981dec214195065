// The animated image on the virtual clock: starting and stopping, the interval, both directions, a refused timer, and the strip asleep while hidden.
#include "controls/AnimImag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/controls/Strips.h"

namespace {

using namespace control_pictures;
using strips::AnimTest;

// Runs an animated control through exact spans of simulated time and checks two things that can
// differ: the frame number it counts, from CurrentFrame, and the colour really drawn, which
// frame_on_show reads from the surface. A test that must prove nothing was drawn first paints the
// surface with strips::leftover, a colour no frame has. Tests about failure and hiding also use
// the win16 helpers, which refuse timer requests or tell when the next timer is due. Unless a test
// sets an interval, the period is the control's initial 10 ms.
class AnimTimer : public AnimTest {
protected:
    int timers_owned(const TAnimImage& a) {
        int n = 0;
        // Each comparison with nullptr adds 0 or 1, so owned components of other types leave the
        // count alone.
        for (int i = 0; i < a.ComponentCount(); ++i) n += dynamic_cast<TTimer*>(a.Components(i)) != nullptr;
        return n;
    }
    // The frames on show after each of `ticks` periods of `interval` ms.
    std::vector<int> frames_seen(const TAnimImage& a, int ticks, int interval) {
        std::vector<int> seen;
        for (int i = 0; i < ticks; ++i) {
            // One sample follows each period, so a call made in mid-period still crosses one tick
            // per round, provided `interval` equals the timer's own.
            machine.run_for(interval);
            seen.push_back(frame_on_show(a));
        }
        return seen;
    }
};

TEST_F(AnimTimer, FirstStepComesOneIntervalAfterTheStart) {
    TAnimImage* a = animation(3);
    a->SetContinuous(true);
    ASSERT_NE(a->FrameTimer(), nullptr);
    EXPECT_EQ(a->FrameTimer()->Owner(), a);
    EXPECT_EQ(a->FrameTimer()->Interval(), 10);
    // One millisecond short of the 10 ms period, so a step made at the start itself or too early
    // would show here.
    machine.run_for(9);
    EXPECT_EQ(frame_on_show(*a), 0);
    machine.run_for(1);
    EXPECT_EQ(frame_on_show(*a), 1);
    EXPECT_EQ(a->CurrentFrame(), 1);
}

struct DirectionCase {
    const char* name;
    DirectionSet direction;
    std::vector<int> frames;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class Directions : public AnimTimer, public ::testing::WithParamInterface<DirectionCase> {};

// Seven ticks on three frames pass the end of the strip twice, so the wrap is checked as well as
// the step: forward goes 2 to 0, backward 0 to 2.
TEST_P(Directions, StepAndWrapRoundTheStrip) {
    TAnimImage* a = animation(3);
    a->SetDirection(GetParam().direction);
    a->SetInterval(100);
    a->SetContinuous(true);
    EXPECT_EQ(frames_seen(*a, 7, 100), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, Directions,
                         ::testing::Values(DirectionCase{"Forward", DForward, {1, 2, 0, 1, 2, 0, 1}},
                                           DirectionCase{"Backward", DBackward, {2, 1, 0, 2, 1, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTimer, OneFrameStripTicksWithoutDrawing) {
    TAnimImage* a = animation(1);
    a->SetContinuous(true);
    paint_surface(strips::leftover);
    // Ten periods pass. With one frame every step lands on frame 0 again, so only the painted-over
    // pixel can tell whether a tick drew.
    machine.run_for(100);
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(at(*a, 0, 0), strips::leftover) << "a tick drew";
}

TEST_F(AnimTimer, DirectionChangedWhileRunningRepaintsNothingAndTurnsAtTheNextTick) {
    TAnimImage* a = animation(4);
    a->SetInterval(50);
    a->SetContinuous(true);
    machine.run_for(100);
    ASSERT_EQ(a->CurrentFrame(), 2);
    paint_surface(strips::leftover);
    a->SetDirection(DBackward);
    // Gives a repaint requested by the direction change its chance to happen before the pixel is
    // checked.
    machine.pump();
    EXPECT_EQ(at(*a, 0, 0), strips::leftover);
    // From frame 2 the next tick already goes back to 1, then 0, then wraps to 3.
    EXPECT_EQ(frames_seen(*a, 3, 50), (std::vector<int>{1, 0, 3}));
}

TEST_F(AnimTimer, SecondStartMakesNoSecondTimer) {
    TAnimImage* a = animation(8);
    a->SetContinuous(true);
    TTimer* first = a->FrameTimer();
    a->SetContinuous(true);
    EXPECT_EQ(a->FrameTimer(), first);
    EXPECT_EQ(timers_owned(*a), 1);
    // Three periods give frame 3. Two running timers would give 6, and the strip of eight keeps
    // that from wrapping to a number that looks right.
    machine.run_for(30);
    EXPECT_EQ(a->CurrentFrame(), 3) << "more than one step a period";
}

TEST_F(AnimTimer, StoppingFreesTheTimerAndKeepsTheFrameOnShow) {
    TAnimImage* a = animation(4);
    a->SetContinuous(true);
    machine.run_for(20);
    a->SetContinuous(false);
    EXPECT_EQ(a->FrameTimer(), nullptr);
    EXPECT_EQ(timers_owned(*a), 0);
    machine.run_for(1000);
    EXPECT_EQ(frame_on_show(*a), 2);
    a->SetContinuous(true);
    // The restart goes on from the kept frame 2 and does not rewind: 3, then the wrap to 0.
    EXPECT_EQ(frames_seen(*a, 2, 10), (std::vector<int>{3, 0}));
}

TEST_F(AnimTimer, IntervalWrittenWhileStillIsOnlyStored) {
    TAnimImage* a = animation(4);
    // Starting and stopping first means the interval is written after a timer has existed and been
    // freed, and the write must not bring it back.
    a->SetContinuous(true);
    a->SetContinuous(false);
    a->SetInterval(250);
    EXPECT_EQ(a->Interval(), 250);
    EXPECT_EQ(a->FrameTimer(), nullptr);
    a->SetContinuous(true);
    EXPECT_EQ(a->FrameTimer()->Interval(), 250);
    machine.run_for(249);
    EXPECT_EQ(a->CurrentFrame(), 0);
    machine.run_for(1);
    EXPECT_EQ(a->CurrentFrame(), 1);
}

TEST_F(AnimTimer, IntervalBelowOneIsIgnoredWhileRunning) {
    TAnimImage* a = animation(8);
    a->SetInterval(40);
    a->SetContinuous(true);
    // Half of the 40 ms period is used up before the ignored writes, so a restarted period would
    // put the first step at 60 ms.
    machine.run_for(20);
    for (Integer v : {Integer(0), Integer(-5)}) {
        a->SetInterval(v);
        EXPECT_EQ(a->Interval(), 40);
        EXPECT_EQ(a->FrameTimer()->Interval(), 40);
    }
    // The period was not re-armed: the first step still comes 40 ms after the start.
    machine.run_for(20);
    EXPECT_EQ(a->CurrentFrame(), 1);
}

TEST_F(AnimTimer, NewIntervalWhileRunningReArmsTheTimer) {
    TAnimImage* a = animation(8);
    a->SetInterval(40);
    a->SetContinuous(true);
    machine.run_for(30);
    a->SetInterval(25);
    EXPECT_EQ(a->FrameTimer()->Interval(), 25);
    // The new period counts from the write at 30 ms, so the step is due at 55 ms. At 54 ms the old
    // deadline of 40 ms has passed without a step.
    machine.run_for(24);
    EXPECT_EQ(a->CurrentFrame(), 0);
    machine.run_for(1);
    EXPECT_EQ(a->CurrentFrame(), 1);
}

TEST_F(AnimTimer, DisabledControlKeepsAnimating) {
    TAnimImage* a = animation(4);
    a->SetEnabled(false);
    a->SetContinuous(true);
    EXPECT_EQ(frames_seen(*a, 2, 10), (std::vector<int>{1, 2}));
}

TEST_F(AnimTimer, RefusedTimerAtStartLeavesContinuousAndATimerThatNeverTicks) {
    TAnimImage* a = animation(4);
    // The next request for a system timer fails. The exception leaves SetContinuous after the flag
    // is set and the timer object exists, so the control claims to run while nothing ticks.
    win16::fail_next_timers(1);
    EXPECT_THROW(a->SetContinuous(true), EOutOfResources);
    EXPECT_TRUE(a->Continuous());
    ASSERT_NE(a->FrameTimer(), nullptr);
    machine.run_for(1000);
    EXPECT_EQ(a->CurrentFrame(), 0);
    // Stopping discards the dead timer object, so the start below has to make a new one.
    a->SetContinuous(false);
    EXPECT_EQ(a->FrameTimer(), nullptr);
    EXPECT_EQ(timers_owned(*a), 0);
    a->SetContinuous(true);
    machine.run_for(10);
    EXPECT_EQ(a->CurrentFrame(), 1) << "a later start did not run";
}

TEST_F(AnimTimer, RefusedReArmKeepsTheNewIntervalAndHaltsUntilAnotherOne) {
    TAnimImage* a = animation(4);
    a->SetContinuous(true);
    machine.run_for(10);
    win16::fail_next_timers(1);
    EXPECT_THROW(a->SetInterval(50), EOutOfResources);
    EXPECT_EQ(a->Interval(), 50);
    // The old 10 ms timer must be gone too: if it had survived the failed change, the frame would
    // have moved on from 1.
    machine.run_for(1000);
    EXPECT_EQ(frame_on_show(*a), 1);
    // A further interval asks the system for a timer again, and the animation resumes from frame 1
    // without a stop and start.
    a->SetInterval(60);
    machine.run_for(60);
    EXPECT_EQ(frame_on_show(*a), 2);
}

// Without a surface to draw on, a tick still steps the frame, draws nothing and raises nothing.
TEST_F(AnimTimer, TickWithoutAParentOnlySteps) {
    TAnimImage orphan(nullptr);
    orphan.SetImageCount(3);
    orphan.SetPicture(strips::strip(24, 6, 3).get());
    orphan.SetContinuous(true);
    EXPECT_NO_THROW(machine.run_for(20));
    EXPECT_EQ(orphan.CurrentFrame(), 2);
}

TEST_F(AnimTimer, TickOfAHiddenControlDrawsNothing) {
    TAnimImage* a = animation(3);
    a->SetContinuous(true);
    a->Hide();
    // Lets the repaint caused by hiding finish before the surface is painted over, or it could be
    // mistaken for drawing by the tick.
    machine.pump();
    paint_surface(strips::leftover);
    machine.run_for(10);
    EXPECT_EQ(a->CurrentFrame(), 1);
    EXPECT_EQ(at(*a, 0, 0), strips::leftover);
    a->Show();
    // No further period is run, so frame 1 comes from the repaint on showing: the hidden tick's
    // step was counted though not drawn.
    machine.pump();
    EXPECT_EQ(frame_on_show(*a), 1);
}

// Nobody sees a hidden window's frames, so nothing wakes the program for them; shown again, the
// control shows the frame steady ticking would have reached and goes on in the same phase.
TEST_F(AnimTimer, HiddenWindowHoldsTheTimerAndItsShowingCatchesUpInPhase) {
    TAnimImage* a = animation(16);
    a->SetInterval(100);
    const machine::Millis start = machine.clock().now();
    a->SetContinuous(true);
    machine.run_for(250);
    ASSERT_EQ(frame_on_show(*a), 2);
    ShowWindow(host->Handle(), SW_HIDE);
    // Reaches 350 ms, past the tick at 300 ms that finds the window hidden and puts off the next
    // one by at least a minute.
    machine.run_for(100);
    EXPECT_GE(win16::next_timer_deadline(), static_cast<long long>(machine.clock().now() + 60000))
        << "the hidden control's timer still wakes the program";
    // Now 2070 ms after the start. No tick fell in this span, so the frame cannot come from
    // counting ticks; it has to follow from the time elapsed: 20 periods, and 20 % 16 = 4.
    machine.run_for(1720);
    EXPECT_EQ(a->CurrentFrame(), 4) << "20 ticks from frame 0 in a strip of 16";
    ShowWindow(host->Handle(), SW_SHOW);
    machine.pump();
    EXPECT_EQ(frame_on_show(*a), 4);
    // The next tick is due at the next multiple of 100 ms, 2100, and not one full period after the
    // showing, which would be 2170.
    EXPECT_EQ(win16::next_timer_deadline(), static_cast<long long>(start + 2100));
    EXPECT_EQ(frames_seen(*a, 3, 100), (std::vector<int>{5, 6, 7}));
}

// The timer is kept while the window is hidden, so no timer has to be asked for again when
// it is shown: a system without timers to spare can neither blank the showing nor stop the
// animation, and the frames stay those of steady ticking, also across a long hidden spell.
TEST_F(AnimTimer, ShowingAgainAsksForNoTimerSoARefusalCannotStopTheAnimation) {
    TAnimImage* a = animation(16);
    a->SetInterval(100);
    const machine::Millis start = machine.clock().now();
    a->SetContinuous(true);
    machine.run_for(250);
    const int timers = win16::timer_count();
    // The first round shows the window at 2000 ms, frame 20 % 16 = 4. Two more ticks and the long
    // spell lead to 202200 ms, frame 2022 % 16 = 6.
    for (machine::Millis hidden : {1750u, 200000u}) {
        ShowWindow(host->Handle(), SW_HIDE);
        machine.run_for(hidden);
        EXPECT_EQ(win16::timer_count(), timers) << "the hidden control gave up its timer";
        win16::fail_next_timers(1);
        ShowWindow(host->Handle(), SW_SHOW);
        EXPECT_NO_THROW(machine.pump());
        const int steady = int((machine.clock().now() - start) / 100 % 16);
        EXPECT_EQ(frame_on_show(*a), steady) << "after " << hidden << " ms hidden";
        EXPECT_EQ(frames_seen(*a, 2, 100), (std::vector<int>{(steady + 1) % 16, (steady + 2) % 16}));
        // The refusal armed before the showing must still be pending, so this unrelated request
        // has to be the one that fails. It also uses the refusal up before the next round.
        EXPECT_EQ(SetTimer(host->Handle(), 77, 10, nullptr), 0) << "the refusal went to the animation";
        // Should the request have succeeded after all, its timer is removed so that it cannot
        // disturb the next round's count.
        KillTimer(host->Handle(), 77);
    }
}

// While hidden, the control's stretched tick comes at most once a minute and stands for no step.
TEST_F(AnimTimer, HiddenControlWakesTheProgramAtMostOnceAMinute) {
    TAnimImage* a = animation(16);
    a->SetInterval(100);
    a->SetContinuous(true);
    machine.run_for(50);
    ShowWindow(host->Handle(), SW_HIDE);
    machine.run_for(100);  // the tick that finds the window hidden
    int wakeups = 0;
    const machine::Millis end = machine.clock().now() + 10 * 60000;
    // Jumps from one deadline to the next, counting each as a wake-up, until none is left or the
    // next lies beyond the ten minutes. The sign is tested before the conversion because -1 means
    // no timer.
    for (long long next; (next = win16::next_timer_deadline()) >= 0 && machine::Millis(next) <= end; ++wakeups)
        machine.run_for(machine::Millis(next) - machine.clock().now());
    EXPECT_LE(wakeups, 10);
    machine.run_for(end - machine.clock().now());
    ShowWindow(host->Handle(), SW_SHOW);
    machine.pump();
    // 600150 ms make 6001 whole periods, and 6001 % 16 = 1.
    EXPECT_EQ(frame_on_show(*a), int((50 + 100 + 10 * 60000) / 100 % 16));
}

TEST_F(AnimTimer, DestroyingARunningControlTakesItsTimer) {
    TAnimImage* a = animation(3);
    a->SetContinuous(true);
    delete a;
    EXPECT_NO_THROW(machine.run_for(100));
    // -1 means that no timer is pending anywhere, so the control's timer went with it.
    EXPECT_EQ(win16::next_timer_deadline(), -1);
}

// Painted while its window is hidden (the window printed into a picture), the control shows the
// frame its showing would, and the hold, the stretched tick and the sleeping strip stay as they were.
TEST_F(AnimTimer, PrintedWhileHiddenItShowsTheFrameDueAndLeavesTheHoldAsItWas) {
    TAnimImage* a = animation(16);
    a->SetInterval(100);
    const machine::Millis start = machine.clock().now();
    a->SetContinuous(true);
    machine.run_for(250);
    ShowWindow(host->Handle(), SW_HIDE);
    machine.run_for(1820);
    ASSERT_TRUE(a->FrameTimer()->Held());
    ASSERT_TRUE(a->Picture()->IsDormant());
    const long long deadline = win16::next_timer_deadline();
    std::vector<Pixel> fill(600 * 140, sentinel);
    HBITMAP bitmap = win16::create_bitmap(600, 140, fill.data());
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP old = SelectObject(dc, bitmap);
    SendMessage(host->Handle(), WM_PRINT, Word(dc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(win16::bitmap_pixels(bitmap).at(a->Left(), a->Top()), strips::frame_colour(4))
        << "20 ticks from frame 0 in a strip of 16";
    DeleteObject(bitmap);
    EXPECT_TRUE(a->FrameTimer()->Held()) << "the print took up the held ticks";
    EXPECT_TRUE(a->Picture()->IsDormant()) << "the print woke the strip for good";
    EXPECT_EQ(win16::next_timer_deadline(), deadline);
    ShowWindow(host->Handle(), SW_SHOW);
    machine.pump();
    EXPECT_EQ(frame_on_show(*a), 4);
    EXPECT_EQ(win16::next_timer_deadline(), static_cast<long long>(start + 2100));
}

// The strip sleeps while nobody can see it; shown again, each frame is drawn as before, whole.
TEST_F(AnimTimer, HiddenStripSleepsAndTheShowingDrawsTheSameFrames) {
    TAnimImage* a = animation(4, 8, 6);
    a->SetInterval(100);
    a->SetContinuous(true);
    std::vector<Picture> before;
    // The pictures are taken at frames 1, 2, 3 and 0, so before.back() is frame 0, the one on show
    // when hiding begins.
    for (int i = 0; i < 4; ++i) {
        machine.run_for(100);
        before.push_back(shown(*a));
    }
    const int frame = a->CurrentFrame();
    for (int round = 0; round < 2; ++round) {
        ShowWindow(host->Handle(), SW_HIDE);
        machine.run_for(400);
        EXPECT_TRUE(a->Picture()->IsDormant()) << "round " << round;
        // The size must stay readable while the strip is dormant: four frames of 8 pixels.
        EXPECT_EQ(a->Picture()->Width(), 32);
        ShowWindow(host->Handle(), SW_SHOW);
        machine.pump();
        EXPECT_FALSE(a->Picture()->IsDormant());
        EXPECT_EQ(a->CurrentFrame(), frame) << "four ticks hidden in a strip of four";
        EXPECT_TRUE(same_picture(before.back(), shown(*a))) << "round " << round;
        // Four more ticks compare every frame after waking and end on frame 0 again, so the second
        // round starts from the same state.
        for (int i = 0; i < 4; ++i) {
            machine.run_for(100);
            EXPECT_TRUE(same_picture(before[std::size_t(i)], shown(*a))) << "round " << round << ", tick " << i;
        }
    }
}

}  // namespace
