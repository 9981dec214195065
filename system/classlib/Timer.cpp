// TTimer over a USER window timer on a utility window of its own.
#include "system/classlib/Timer.h"

#include "system/classlib/UtilWindow.h"
#include "system/win16/User.h"

namespace {
constexpr UINT timer_id = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    window_ = AllocateHWnd(TWndMethod::bind<&TTimer::WndProc>(this));
}

TTimer::~TTimer() {
    if (running_) KillTimer(window_, timer_id);
    running_ = false;
    DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& value) {
    bool was_assigned = bool(on_timer_);
    on_timer_ = value;
    // Another handler in place of one takes the next tick as it comes.
    if (was_assigned != bool(value)) UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (running_) KillTimer(window_, timer_id);
    running_ = held_ = rephase_ = false;
    if (interval_ == 0 || !enabled_ || !on_timer_) return;
    if (SetTimer(window_, timer_id, interval_, nullptr) == 0)
        throw EOutOfResources("Not enough timers available");
    armed_at_ = GetTickCount();
    running_ = true;
}

void TTimer::Hold() {
    if (!running_) return;
    KillTimer(window_, timer_id);
    held_at_ = GetTickCount();
    running_ = rephase_ = false;
    held_ = true;
}

DWORD TTimer::TicksHeld() const {
    if (!held_) return 0;
    const DWORD now = GetTickCount();
    return (now - armed_at_) / interval_ - (held_at_ - armed_at_) / interval_;
}

DWORD TTimer::Release() {
    if (!held_) return 0;
    const DWORD missed = TicksHeld();
    held_ = false;
    const DWORD into_period = (GetTickCount() - armed_at_) % interval_;
    if (SetTimer(window_, timer_id, interval_ - into_period, nullptr) == 0)
        throw EOutOfResources("Not enough timers available");
    running_ = true;
    rephase_ = into_period != 0;
    return missed;
}

void TTimer::Timer() { on_timer_(this); }

void TTimer::WndProc(TMessage& message) {
    if (message.Msg == WM_TIMER) {
        if (running_ && rephase_) {
            rephase_ = false;
            armed_at_ = GetTickCount();
            if (SetTimer(window_, timer_id, interval_, nullptr) == 0) {
                KillTimer(window_, timer_id);
                running_ = false;
                throw EOutOfResources("Not enough timers available");
            }
        }
        // The handler may free this timer; nothing of it is touched afterwards.
        if (running_) Timer();
        return;
    }
    message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
}
