// The headless display's records and their transcript lines.
#include "system/drivers/headless/HeadlessDisplay.h"

#include <algorithm>
#include <cstdio>

namespace headless {
namespace {

// Turns what the core tells a display into data a test can read. The window, paint, beep and
// message box callbacks here each append a DisplayEvent to one ordered log, and those whose effect
// lasts also update a record beside it: the window map, the beep list or the open boxes. An
// opening box also sends something back, an answer taken from a queue that has to be filled
// beforehand. The describe functions turn states and events into transcript text and change
// nothing.
std::string window_name(machine::WindowId id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(id));
    return buf;
}

std::string rect_text(const machine::Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d %dx%d", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return buf;
}

}  // namespace

std::string describe(const machine::WindowState& s) {
    std::string out = "\"" + s.title + "\" " + rect_text(s.bounds);
    switch (s.visibility) {
    case machine::Visibility::hidden: out += " hidden"; break;
    case machine::Visibility::shown: out += " shown"; break;
    case machine::Visibility::minimized: out += " minimized"; break;
    }
    if (s.active) out += " active";
    if (s.on_top) out += " on-top";
    if (s.in_task_bar) out += " task-bar";
    if (s.owner) out += " owner=" + window_name(s.owner) + (s.owner_is_application ? "(application)" : "");
    return out;
}

std::string describe(const DisplayEvent& e) {
    std::string w = "window " + window_name(e.window);
    switch (e.kind) {
    case DisplayEvent::Kind::created: return w + " created " + describe(e.state);
    // Prints only the new state; the earlier one stays in e.before for a caller that wants the
    // difference.
    case DisplayEvent::Kind::changed: return w + " " + describe(e.state);
    case DisplayEvent::Kind::destroyed: return w + " destroyed";
    case DisplayEvent::Kind::presented: return w + " presented " + rect_text(e.rect);
    case DisplayEvent::Kind::beep: return "beep " + std::to_string(e.beep);
    case DisplayEvent::Kind::box_opened:
        return "message box \"" + e.box.caption + "\": \"" + e.box.text + "\" style " + std::to_string(e.box.style);
    case DisplayEvent::Kind::box_closed: return "message box closed with " + std::to_string(e.result);
    }
    // Reached only if kind holds a value outside the enum, since each enumerator returns above.
    return w;
}

void HeadlessDisplay::window_created(machine::WindowId id, const machine::WindowState& state) {
    windows_[id] = state;
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::created;
    e.window = id;
    e.state = state;
    events_.push_back(e);
}

void HeadlessDisplay::window_changed(machine::WindowId id, const machine::WindowState& before,
                                     const machine::WindowState& now) {
    // Assignment through operator[] also inserts, so a change for an id not in the map starts an
    // entry.
    windows_[id] = now;
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::changed;
    e.window = id;
    e.state = now;
    e.before = before;
    events_.push_back(e);
}

void HeadlessDisplay::window_destroyed(machine::WindowId id) {
    windows_.erase(id);
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::destroyed;
    e.window = id;
    events_.push_back(e);
}

void HeadlessDisplay::present(machine::WindowId id, const machine::Surface&, machine::Rect rect) {
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::presented;
    e.window = id;
    e.rect = rect;
    events_.push_back(e);
}

void HeadlessDisplay::beep(unsigned type) {
    beeps_.push_back(type);
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::beep;
    e.beep = type;
    events_.push_back(e);
}

std::optional<int> HeadlessDisplay::message_box_opened(const machine::MessageBoxInfo& info) {
    // The box is listed before an answer is looked for, so even one answered at once stays in
    // open_boxes_ until message_box_closed.
    open_boxes_.push_back(info);
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::box_opened;
    e.window = info.box;
    e.box = info;
    events_.push_back(e);
    // Answers leave in the order queued: with 1 and 2 waiting, the first box gets 1, the second 2
    // and a third gets nullopt.
    if (answers_.empty()) return std::nullopt;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void HeadlessDisplay::message_box_closed(machine::WindowId box, int result) {
    // Matches by box id, not position, and keeps the order of the boxes that remain.
    open_boxes_.erase(std::remove_if(open_boxes_.begin(), open_boxes_.end(),
                                     [box](const machine::MessageBoxInfo& b) { return b.box == box; }),
                      open_boxes_.end());
    DisplayEvent e;
    e.kind = DisplayEvent::Kind::box_closed;
    e.window = box;
    e.result = result;
    events_.push_back(e);
}

// The pointer leads into the map: a later change to that window shows through it, and it dangles
// once the window is destroyed.
const machine::WindowState* HeadlessDisplay::window(machine::WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace headless
