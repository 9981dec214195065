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
};
