// TTimer over a USER window timer on a utility window of its own; at the end, what it publishes to the form reader.
#include "system/classlib/Timer.h"

#include <vector>

#include "system/classlib/Publishing.h"
#include "system/classlib/UtilWindow.h"
#include "system/win16/User.h"

namespace {
constexpr UINT timer_id = 1;
// The longest period USER takes.
constexpr UINT held_period = 0xFFFF;
// The timers held now, for PostponeHeld.
std::vector<TTimer*>& held_timers() {
    static std::vector<TTimer*> held;
    return held;
}
void forget_held(TTimer* t) { std::erase(held_timers(), t); }
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    window_ = AllocateHWnd(TWndMethod::bind<&TTimer::WndProc>(this));
}

TTimer::~TTimer() {
    if (held_) forget_held(this);
    if (running_ || held_) KillTimer(window_, timer_id);
    running_ = held_ = false;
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
    if (held_) forget_held(this);
    if (running_ || held_) KillTimer(window_, timer_id);
    running_ = held_ = rephase_ = false;
    if (interval_ == 0 || !enabled_ || !on_timer_) return;
    if (SetTimer(window_, timer_id, interval_, nullptr) == 0)
        throw EOutOfResources("Not enough timers available");
    armed_at_ = GetTickCount();
    running_ = true;
}

void TTimer::Hold() {
    if (!running_) return;
    // In place, so the timer is kept; only a window gone already could make USER say no.
    if (SetTimer(window_, timer_id, held_period, nullptr) == 0) return;
    held_at_ = GetTickCount();
    running_ = rephase_ = false;
    held_ = true;
    held_timers().push_back(this);
}

void TTimer::PostponeHeld() {
    for (TTimer* t : held_timers()) SetTimer(t->window_, timer_id, held_period, nullptr);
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
    forget_held(this);
    const DWORD into_period = (GetTickCount() - armed_at_) % interval_;
    // The held timer's period changed in place: nothing new is asked of USER.
    SetTimer(window_, timer_id, UINT(interval_ - into_period), nullptr);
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
            // In place again: the full period after the shortened first one.
            SetTimer(window_, timer_id, interval_, nullptr);
        }
        // The handler may free this timer; nothing of it is touched afterwards.
        if (running_ || held_) Timer();
        return;
    }
    message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_timer_unit() {
    RegisterClass<TTimer, TComponent>("TTimer")
        .Property("Enabled", &TTimer::SetEnabled)
        .Property("Interval", &TTimer::SetInterval)
        .Property("OnTimer", &TTimer::SetOnTimer);
}

}  // namespace classlib
