// TTimer: a component that raises OnTimer every Interval milliseconds over a USER timer.
#pragma once

#include "system/classlib/Classes.h"
#include "system/classlib/Messages.h"

// Ticks while Enabled is true, Interval is not 0 and OnTimer is assigned; otherwise no USER
// timer exists. A writer that changes nothing leaves the running period alone.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Another non-zero value restarts the period; 0 stops the timer. When USER has no timer left
    // the value stays stored, the timer stays stopped and EOutOfResources "Not enough timers
    // available" is raised; a later different value tries again.
    Cardinal Interval() const { return interval_; }
    void SetInterval(Cardinal value);
    const TNotifyEvent& OnTimer() const { return on_timer_; }
    void SetOnTimer(const TNotifyEvent& value);

    // Whether a USER timer is running for this component now.
    bool Running() const { return running_; }

    // For an owner whose ticks nobody can see for a while: a held timer keeps its USER timer but
    // stretched to the longest period USER takes (about once a minute), so it hardly wakes the
    // program, yet its own period goes on counting in the phase it was armed with. Holding and
    // releasing only change the USER timer's period in place, which is never refused: the timer
    // once had is never given up. Release arms it again in that phase (the next tick comes when
    // it would have come) and returns the ticks that fell due meanwhile. While held, OnTimer
    // still runs at each stretched tick, so that the owner may look whether it can be seen again;
    // the ticks it stands for are TicksHeld's. A writer that re-arms ends a hold.
    void Hold();
    // Pushes every held timer's stretched tick a whole stretched period on; the library's loops
    // call it after each message, so a held timer wakes the program only when nothing else has
    // for over a minute.
    static void PostponeHeld();
    DWORD Release();
    bool Held() const { return held_; }
    // The ticks that fell due since Hold, 0 when not held.
    DWORD TicksHeld() const;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& message);

    bool enabled_ = true;
    Cardinal interval_ = 1000;
    TNotifyEvent on_timer_;
    HWND window_{};
    bool running_ = false;
    bool held_ = false;  // the USER timer exists, stretched
    // The USER timer runs a shortened first period after a release; its next tick restores the full one.
    bool rephase_ = false;
    DWORD armed_at_ = 0;  // the ticks fall due at armed_at_ + k * interval_
    DWORD held_at_ = 0;
};
