// The components the transcript follows, and how each is put in words.
#include "sim/FormWatch.h"

#include "sim/Windows.h"
#include "controls/AnimImag.h"
#include "controls/W95Meter.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Timer.h"
#include "system/runtime/Numbers.h"

namespace sim {

// Puts the state of a form's components into words for the transcript. describe_component gives
// the text for the kinds it follows, with lit_segments working out what a meter shows; look_at
// answers a single question through look_description, while FormWatch::poll goes over a whole form
// and writes only what is new or changed. The form is looked up by name each time, so it may come
// and go between calls.
int lit_segments(int width, int height, int segment_width, int segment_gap, int percent) {
    const int step = segment_width + segment_gap;
    // Keeps the division below from a step of zero.
    if (step <= 0) return 0;
    const bool horizontal = width > height;
    const int length = horizontal ? width : height;
    const int capacity = length / step;
    const LongInt lit = Round(Extended(capacity) * (Extended(percent) / 100.0L));
    // With width 200, height 20, segments of 8 and gaps of 2, the step is 10 and the capacity 20.
    // At 100 percent lit is 20, but the last segment would end at 4 + 190 + 8 = 202, past the
    // limit of 196, so 19 are shown; at 50 percent all 10 fit.
    int shown = 0;
    for (LongInt i = 1; i <= lit; ++i)
        if (4 + int(i - 1) * step + segment_width <= length - 4) ++shown;
    return shown;
}

std::optional<std::string> describe_component(TComponent* component) {
    if (auto* meter = dynamic_cast<TW95Meter*>(component)) {
        int lit = lit_segments(meter->Width(), meter->Height(), meter->SegmentWidth(), meter->SegmentGap(),
                               meter->Percent());
        return "Percent " + std::to_string(meter->Percent()) + ", " + std::to_string(lit) + " segments lit";
    }
    if (auto* anim = dynamic_cast<TAnimImage*>(component)) {
        std::string out = "frame " + std::to_string(anim->CurrentFrame());
        if (!anim->Continuous()) return out + ", still";
        const TTimer* t = anim->FrameTimer();
        // A held timer counts as ticking too; only a missing timer, or one neither running nor
        // held, is called out.
        return out + (t && (t->Running() || t->Held()) ? ", ticking" : ", no timer running");
    }
    if (auto* timer = dynamic_cast<TTimer*>(component)) {
        std::string out = "Interval " + std::to_string(timer->Interval());
        if (!timer->Enabled()) return out + ", disabled";
        out += ", enabled";
        // Said only where a running timer is to be expected: an enabled one with an interval and a
        // handler. With an interval of 0 or no handler its absence is not worth a word.
        if (timer->Interval() != 0 && timer->OnTimer() && !timer->Running()) out += ", no timer running";
        return out;
    }
    auto* control = dynamic_cast<TControl*>(component);
    // Compared by exact class name, so a class derived from TLabel is not followed, unlike the
    // casts above, which accept derived classes.
    if (control && std::string_view(control->ClassName()) == "TLabel")
        return "Caption " + quoted(control->Caption().str()) + ", Left " + std::to_string(control->Left());
    return std::nullopt;
}

std::string look_description(TComponent* component) {
    std::optional<std::string> said = describe_component(component);
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) return said ? *said : std::string("(nothing to say of a ") + component->ClassName() + ")";
    std::string out = control->Visible() ? "visible" : "hidden";
    if (said) return out + ", " + *said;
    if (dynamic_cast<TPanel*>(control)) out += ", Caption " + quoted(control->Caption().str());
    return out;
}

std::string look_at(const std::string& form_name, const std::string& component) {
    TWinControl* form = library_control(find_form(form_name));
    if (!form) return "no form " + form_name;
    TComponent* c = form->FindComponent(component);
    if (!c) return "the form " + form_name + " has no component " + component;
    return form_name + "." + component + " " + look_description(c);
}

void FormWatch::poll() {
    TWinControl* form = library_control(find_form(form_));
    if (!form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        // A component that is being destroyed may be partly taken down, so its values are not
        // read.
        if (c->ComponentState() & csDestroying) continue;
        std::optional<std::string> now = describe_component(c);
        if (!now) continue;
        std::string name = c->Name().str();
        // try_emplace stores the text only if the name is new, so fresh marks a first sight. A
        // change from "Interval 1000, enabled" to "Interval 1000, disabled" finds the old text,
        // replaces it and writes one line.
        auto [it, fresh] = last_.try_emplace(name, *now);
        if (!fresh && it->second == *now) continue;
        it->second = *now;
        transcript_.line(form_ + "." + name + " " + *now);
    }
}

}  // namespace sim
