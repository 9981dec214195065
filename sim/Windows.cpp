// Walking the top-level windows and a form's components to find what a scenario names.
#include "sim/Windows.h"

#include <string>
#include <vector>

#include "system/win16/User.h"

namespace sim {
namespace {

// Finds windows and controls by starting from window handles and working inwards. library_control
// decides whether a handle has a live library object behind it, library_forms applies that to the
// top-level windows, and find_form and find_control match Name within the result. Names compare
// with only the letters A to Z folded. find_child_by_text walks plain window handles instead, so
// it also reaches windows without a library object.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool live(const TComponent* c) { return (c->ComponentState() & csDestroying) == 0; }

}  // namespace

TWinControl* library_control(HWND window) {
    // static_cast checks nothing, so the window procedure has to show first that the stored object
    // is a TWinControl.
    if (!IsWindow(window) || GetWindowProc(window) != classlib::control_proc) return nullptr;
    auto* control = static_cast<TWinControl*>(GetWindowObject(window));
    return control && live(control) ? control : nullptr;
}

std::vector<TWinControl*> library_forms() {
    std::vector<HWND> windows(512);
    int n = win16::top_level_windows(windows.data(), int(windows.size()));
    std::vector<TWinControl*> forms;
    for (int i = 0; i < n; ++i)
        if (TWinControl* form = library_control(windows[std::size_t(i)])) forms.push_back(form);
    return forms;
}

HWND find_form(std::string_view name) {
    for (TWinControl* form : library_forms())
        if (same_name(form->Name().str(), name)) return form->Handle();
    return HWND{};
}

TControl* find_control(TWinControl* form, std::string_view name) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        // A component that has the name but is not a TControl doesn't end the search.
        if (live(c) && same_name(c->Name().str(), name))
            if (auto* control = dynamic_cast<TControl*>(c)) return control;
    }
    // The second pass goes down the parent-child tree, for controls that some other component
    // owns.
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        if (live(c) && same_name(c->Name().str(), name)) return c;
        if (auto* inner = dynamic_cast<TWinControl*>(c))
            if (TControl* found = find_control(inner, name)) return found;
    }
    return nullptr;
}

HWND find_child_by_text(HWND window, std::string_view text) {
    for (HWND child = GetWindow(window, GW_CHILD); child != HWND{}; child = GetWindow(child, GW_HWNDNEXT)) {
        char buf[256] = {};
        GetWindowText(child, buf, int(sizeof buf));
        // The match is exact, so "OK" does not find "&OK". The buffer holds at most 255
        // characters, and a longer text can't match.
        if (text == buf) return child;
        if (HWND inner = find_child_by_text(child, text); inner != HWND{}) return inner;
    }
    return HWND{};
}

}  // namespace sim
