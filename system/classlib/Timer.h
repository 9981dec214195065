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

    // For an owner whose ticks nobody can see for a while: a held timer has no USER timer, so
    // nothing wakes the program for it, yet its period goes on counting in the phase it was
    // armed with. Release arms it again in that phase (the next tick comes when it would have
    // come) and returns the ticks that fell due meanwhile. A writer that re-arms ends a hold.
    void Hold();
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
    bool held_ = false;
    // The USER timer runs a shortened first period after a release; its next tick restores the full one.
    bool rephase_ = false;
    DWORD armed_at_ = 0;  // the ticks fall due at armed_at_ + k * interval_
    DWORD held_at_ = 0;
};
