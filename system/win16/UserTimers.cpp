// Timers: SetTimer / KillTimer and the coalesced WM_TIMER the queue makes from them.
#include <algorithm>

#include "system/machine/Machine.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

Timer* find(HWND h, UINT id) {
    for (Timer& t : user().timers)
        if (t.window == h && t.id == id) return &t;
    return nullptr;
}

}  // namespace

void fail_next_timers(int n) { user().failing_timers = std::max(n, 0); }

std::optional<machine::Millis> earliest_timer() {
    std::optional<machine::Millis> d;
    for (const Timer& t : user().timers)
        if (!d || t.deadline < *d) d = t.deadline;
    return d;
}

long long next_timer_deadline() {
    auto d = earliest_timer();
    return d ? static_cast<long long>(*d) : -1;
}

int timer_count() { return int(user().timers.size()); }

// A timer that fell due several times while nobody looked yields one WM_TIMER; its next
// deadline keeps the phase it was set with (set time + k * period), as the hardware tick does.
bool find_timer(MSG* msg, HWND filter, bool remove) {
    auto& s = user();
    machine::Millis now = now_ms();
    Timer* due = nullptr;
    for (Timer& t : s.timers) {
        if (t.deadline > now) continue;
        if (filter != HWND{} && t.window != filter && !IsChild(filter, t.window)) continue;
        if (!due || t.deadline < due->deadline || (t.deadline == due->deadline && t.order < due->order))
            due = &t;
    }
    if (!due) return false;
    *msg = MSG{due->window, WM_TIMER, WPARAM(due->id), 0, DWORD(now), s.cursor};
    if (remove) {
        machine::Millis late = now - due->deadline;
        due->deadline += (late / due->period + 1) * due->period;
    }
    return true;
}

void kill_window_timers(HWND h) {
    auto& t = user().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.window == h; }), t.end());
}

}  // namespace win16

using namespace win16;

UINT SetTimer(HWND h, UINT id, UINT elapse_ms, TIMERPROC proc) {
    auto& s = user();
    if (h != HWND{} && !IsWindow(h)) return 0;
    // A zero period would fall due again at the very moment it fired.
    UINT period = std::max<UINT>(elapse_ms, 1);
    // Setting a window's timer again only changes its period: no timer is taken from the
    // system, so none can be lacking.
    Timer* again = h != HWND{} ? find(h, id) : nullptr;
    if (!again && s.failing_timers > 0) {
        --s.failing_timers;
        return 0;
    }
    if (h == HWND{}) {
        do {
            id = s.next_free_timer_id;
            s.next_free_timer_id = s.next_free_timer_id >= 0xFFF0 ? UINT(0x7000) : UINT(s.next_free_timer_id + 1);
        } while (find(HWND{}, id));
    }
    machine::Millis deadline = now_ms() + period;
    if (Timer* t = again) {
        t->period = period;
        t->deadline = deadline;
        t->proc = proc;
    } else {
        s.timers.push_back(Timer{h, id, period, deadline, proc, s.timer_order++});
    }
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND h, UINT id) {
    auto& t = user().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == h && x.id == id; });
    if (it == t.end()) return FALSE;
    t.erase(it);
    return TRUE;
}

DWORD GetTickCount() { return now_ms(); }

DWORD GetCurrentTime() { return now_ms(); }
