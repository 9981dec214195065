// The headless display: records what the core shows, keeps the beeps and answers message boxes.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Display.h"

namespace headless {

struct DisplayEvent {
    enum class Kind { created, changed, destroyed, presented, beep, box_opened, box_closed };
    Kind kind = Kind::created;
    machine::WindowId window = 0;
    machine::WindowState state;  // created, changed: the new state
    machine::WindowState before;  // changed
    machine::Rect rect;          // presented
    unsigned beep = 0;
    machine::MessageBoxInfo box;  // box_opened
    int result = 0;               // box_closed: the answer
};

// One line of a transcript, e.g. `window 0x0021 "Brindlow" minimized task-bar`.
std::string describe(const machine::WindowState& state);
std::string describe(const DisplayEvent& event);

class HeadlessDisplay : public machine::Display {
public:
    void window_created(machine::WindowId id, const machine::WindowState& state) override;
    void window_changed(machine::WindowId id, const machine::WindowState& before,
                        const machine::WindowState& now) override;
    void window_destroyed(machine::WindowId id) override;
    void present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) override;
    void beep(unsigned type) override;
    machine::ScreenSize screen_size() override { return screen_; }
    int pixels_per_inch() override { return ppi_; }
    std::optional<int> message_box_opened(const machine::MessageBoxInfo& info) override;
    void message_box_closed(machine::WindowId box, int result) override;

    void set_screen_size(machine::ScreenSize size) { screen_ = size; }
    void set_pixels_per_inch(int ppi) { ppi_ = ppi; }

    // Each message box that opens takes the next answer; with none queued it waits for input.
    void queue_answer(int id) { answers_.push_back(id); }
    std::size_t answers_left() const { return answers_.size(); }
    // The boxes up now, the innermost last.
    const std::vector<machine::MessageBoxInfo>& open_boxes() const { return open_boxes_; }

    const std::vector<DisplayEvent>& events() const { return events_; }
    void clear_events() { events_.clear(); }
    const std::vector<unsigned>& beeps() const { return beeps_; }
    // The last state told of each live top-level window.
    const std::map<machine::WindowId, machine::WindowState>& windows() const { return windows_; }
    const machine::WindowState* window(machine::WindowId id) const;

private:
    machine::ScreenSize screen_{1024, 768};
    int ppi_ = 120;
    std::deque<int> answers_;
    std::vector<machine::MessageBoxInfo> open_boxes_;
    std::vector<DisplayEvent> events_;
    std::vector<unsigned> beeps_;
    std::map<machine::WindowId, machine::WindowState> windows_;
};

}  // namespace headless
