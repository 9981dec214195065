// Watching one form's components between messages: the meter, the labels and the timer, written when they change.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "sim/Transcript.h"
#include "system/classlib/Classes.h"

namespace sim {

// The meter's lit segments by the meter's own rule: Round(capacity × Percent / 100) in extended
// precision, counting only the segments that fit inside the frame, so the count is what the
// surface shows.
int lit_segments(int width, int height, int segment_width, int segment_gap, int percent);

// What the transcript says of a component, or nothing for one it does not follow.
std::optional<std::string> describe_component(TComponent* component);

// What a `look` step says of a component: of a control first whether it is visible (its own
// Visible, whether or not its form is on screen), then what the transcript says of it, or of a
// panel its caption.
std::string look_description(TComponent* component);

// The transcript's line for a `look` step: what it says of the form's component now, or that
// there is no such form or component.
std::string look_at(const std::string& form, const std::string& component);

class FormWatch {
public:
    FormWatch(Transcript& transcript, std::string form) : transcript_(transcript), form_(std::move(form)) {}
    // Looks at the form's components now; a value seen for the first time, or changed since the
    // last look, gets a line. Safe only while no handler is half-way: between messages.
    void poll();

private:
    Transcript& transcript_;
    std::string form_;
    std::map<std::string, std::string> last_;
};

}  // namespace sim
