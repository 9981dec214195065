// Transcript lines: time stamps, quoting, message-box styles, the shell's records and the windows the user sees.
#include "sim/Transcript.h"

#include <cstdio>

#include "system/classlib/Menus.h"
#include "system/win16/UserIcons.h"
#include "system/win16/Shell.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// Turns what passes through the display and tray drivers into text lines, which Transcript::line
// stamps with the clock's time. The recording drivers hand each call to the inner headless driver
// and describe it in words. For windows, follow() compares the new state with the one held in
// seen_ and writes a line only when it differs. Message boxes have their own opened and answered
// lines, so their ids are held in boxes_ while they are open and follow() leaves them out.
constexpr const char* menu_name = "pop-up menu";

std::string hex4(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// Reads the low byte first: 34 12 00 00 gives 0x1234. The caller must know that at + 3 still lies
// inside the record.
std::uint32_t dword_at(const std::vector<std::uint8_t>& r, std::size_t at) {
    return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16 |
           std::uint32_t(r[at + 3]) << 24;
}

const char* visibility_text(machine::Visibility v) {
    switch (v) {
    case machine::Visibility::hidden: return "hidden";
    case machine::Visibility::shown: return "shown";
    case machine::Visibility::minimized: return "minimized";
    }
    return "?";
}

}  // namespace

void Transcript::line(const std::string& text) {
    char stamp[32];
    // Six columns keep the texts aligned up to 999999 ms; a longer time pushes its text to the
    // right and is not cut.
    std::snprintf(stamp, sizeof stamp, "%6llu ms  ", static_cast<unsigned long long>(clock_.now()));
    out_ << stamp << text << '\n';
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass the test for
        // control characters below. As unsigned it is 233 and goes out unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string box_style_text(unsigned style) {
    static const char* const types[] = {"MB_OK", "MB_OKCANCEL", "MB_ABORTRETRYIGNORE", "MB_YESNOCANCEL",
                                        "MB_YESNO", "MB_RETRYCANCEL"};
    static const char* const icons[] = {nullptr, "MB_ICONHAND", "MB_ICONQUESTION", "MB_ICONEXCLAMATION",
                                        "MB_ICONASTERISK"};
    std::string out;
    // Each field is shifted down to a small number that can index a table. Style 0x124 gives type
    // 4, icon 2 and def 1, so the text is MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2.
    unsigned type = style & MB_TYPEMASK, icon = (style & MB_ICONMASK) >> 4, def = (style & MB_DEFMASK) >> 8;
    unsigned mode = style & MB_MODEMASK;
    // Appended piece by piece: gcc 12 at -O3 warns of an overlapping copy in a + b + c.
    if (type < 6) {
        out = types[type];
    } else {
        out = "type ";
        out += std::to_string(type);
    }
    // The temporary string behind c_str() lives until the end of the whole statement, so its text
    // is still there when it is appended.
    if (icon) out += std::string("|") + (icon < 5 ? icons[icon] : ("icon " + std::to_string(icon)).c_str());
    if (def) out += "|MB_DEFBUTTON" + std::to_string(def + 1);
    if (mode == MB_SYSTEMMODAL) out += "|MB_SYSTEMMODAL";
    if (mode == MB_TASKMODAL) out += "|MB_TASKMODAL";
    // Bits outside the four masks are shown in hex so that they don't vanish from the transcript:
    // 0x40004 becomes MB_YESNO|0x40000.
    unsigned rest = style & ~unsigned(MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK | MB_MODEMASK);
    if (rest) {
        out += '|';
        out += hex4(rest);
    }
    return out;
}

std::string beep_text(unsigned type) {
    switch (type) {
    case MB_ICONHAND: return "MB_ICONHAND";
    case MB_ICONQUESTION: return "MB_ICONQUESTION";
    case MB_ICONEXCLAMATION: return "MB_ICONEXCLAMATION";
    case MB_ICONASTERISK: return "MB_ICONASTERISK";
    case 0xFFFF: return "0xFFFF";
    default: return std::to_string(type);
    }
}

IconNames::IconNames() {
    auto learn = [this](const std::string& name) {
        HICON icon = LoadIcon(HINSTANCE{}, name.c_str());
        // The key is the handle as a 16-bit Word, to match the low word that describe_tray_call
        // takes from a record. Names are learned only here, so an icon that can't be loaded at
        // this moment is left out and later reads as "?".
        if (icon != HICON{}) names_.emplace(unsigned(static_cast<Word>(icon)), name);
    };
    for (int i = 1; i <= 21; ++i) learn("ICON_" + std::to_string(i));
    learn("MAINICON");
}

std::string IconNames::name_of(unsigned handle) const {
    if (handle == 0) return "none";
    auto it = names_.find(handle);
    return it == names_.end() ? "?" : it->second;
}

std::string describe_tray_call(const machine::TrayCall& call, const IconNames& icons) {
    static const char* const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE"};
    std::string out = "Shell_NotifyIcon ";
    out += call.message < 3 ? names[call.message] : std::to_string(call.message);
    const auto& r = call.record;
    // The fixed fields lie before the tip, so a record that ends sooner is reported by its size
    // and not decoded.
    if (r.size() < win16::NotifyTipOffset) {
        out += " record unreadable (" + std::to_string(r.size()) + " bytes)";
    } else {
        // In the Win32 NOTIFYICONDATA layout the flags are at byte 12 and the icon handle at byte
        // 20.
        std::uint32_t flags = dword_at(r, 12);
        std::string f;
        auto flag = [&](std::uint32_t bit, const char* name) {
            if (!(flags & bit)) return;
            f += f.empty() ? "" : "|";
            f += name;
            // Named bits are cleared as they are written, so what remains is unknown and goes out
            // in hex: 0x13 gives NIF_MESSAGE|NIF_ICON|0x0010.
            flags &= ~bit;
        };
        flag(NIF_MESSAGE, "NIF_MESSAGE");
        flag(NIF_ICON, "NIF_ICON");
        flag(NIF_TIP, "NIF_TIP");
        if (flags) f += (f.empty() ? "" : "|") + hex4(flags);
        out += " flags " + (f.empty() ? std::string("0") : f);
        out += " icon " + icons.name_of(dword_at(r, 20) & 0xFFFF);
        std::string tip;
        // Stops at the end of the record as well as at a zero byte, since a tip may fill its field
        // without a terminator. Icon and tip are printed even when their flags are not set.
        for (std::size_t i = win16::NotifyTipOffset; i < r.size() && r[i] != 0; ++i) tip += char(r[i]);
        out += " tip " + quoted(tip);
    }
    out += " -> ";
    out += call.result ? "TRUE" : "FALSE";
    return out;
}

std::string RecordingDisplay::window_name(machine::WindowId id, const machine::WindowState& state) const {
    if (id == static_cast<Word>(win16::application_window())) return "application";
    // The menu window is known as such only while it is open; it keeps the name once given.
    if (auto it = seen_.find(id); it != seen_.end() && it->second.first == menu_name) return menu_name;
    if (id == static_cast<Word>(TPopupMenu::OpenMenuWindow())) return menu_name;
    if (state.title.empty()) return hex4(id);
    // The quotes also keep a window titled pop-up menu from being equal to menu_name, which
    // follow() compares by content.
    return quoted(state.title);
}

void RecordingDisplay::follow(machine::WindowId id, const machine::WindowState& state) {
    if (boxes_.count(id)) return;
    Seen now{state.visibility, state.in_task_bar};
    auto it = seen_.find(id);
    // A window not met before counts as hidden and off the task bar, so one created hidden is
    // remembered without a line.
    Seen before = it == seen_.end() ? Seen{} : it->second.second;
    std::string name = window_name(id, state);
    // Stored before the comparison, so a change of title alone writes nothing, yet the destroyed
    // line will use the new name.
    seen_[id] = {name, now};
    if (now == before) return;
    std::string where;
    if (name == menu_name && now.visibility == machine::Visibility::shown)
        where = " at " + std::to_string(state.bounds.left) + "," + std::to_string(state.bounds.top);
    transcript_.line("window " + name + " " + visibility_text(now.visibility) + where +
                     (now.in_task_bar ? " task-bar" : ""));
}

void RecordingDisplay::window_created(machine::WindowId id, const machine::WindowState& state) {
    inner_.window_created(id, state);
    follow(id, state);
}

void RecordingDisplay::window_changed(machine::WindowId id, const machine::WindowState& before,
                                      const machine::WindowState& now) {
    inner_.window_changed(id, before, now);
    follow(id, now);
}

void RecordingDisplay::window_destroyed(machine::WindowId id) {
    inner_.window_destroyed(id);
    auto it = seen_.find(id);
    if (it == seen_.end()) return;
    // A window last seen hidden and off the task bar goes without a line, as the user could not
    // notice it.
    if (!(it->second.second == Seen{})) transcript_.line("window " + it->second.first + " destroyed");
    seen_.erase(it);
}

void RecordingDisplay::beep(unsigned type) {
    inner_.beep(type);
    transcript_.line("beep " + beep_text(type));
}

std::optional<int> RecordingDisplay::message_box_opened(const machine::MessageBoxInfo& info) {
    boxes_.insert(info.box);
    box_captions_[info.box] = info.caption;
    // Written before the inner display is asked, so this line stands ahead of anything recorded
    // while the box is being handled.
    transcript_.line("message box " + quoted(info.caption) + ": " + quoted(info.text) + " " +
                     box_style_text(info.style));
    std::optional<int> answer = inner_.message_box_opened(info);
    // An answer from the inner display wins over answer_all_. With neither, the empty result is
    // passed on.
    if (!answer && answer_all_) answer = answer_all_;
    return answer;
}

void RecordingDisplay::message_box_closed(machine::WindowId box, int result) {
    inner_.message_box_closed(box, result);
    static const char* const names[] = {"none (the program was told to end)", "OK", "Cancel", "Abort",
                                        "Retry", "Ignore", "Yes", "No"};
    // The table is indexed by the Win32 button ids, IDOK = 1 to IDNO = 7: 6 reads "Yes", while 8
    // is printed as a number.
    std::string answer = result >= 0 && result <= 7 ? names[result] : std::to_string(result);
    transcript_.line("message box " + quoted(box_captions_[box]) + " answered " + answer);
    box_captions_.erase(box);
    // From here on follow() treats this id as an ordinary window again, which matters if the id is
    // used for a new one.
    boxes_.erase(box);
}

void RecordingTray::notify_called(const machine::TrayCall& call) {
    inner_.notify_called(call);
    transcript_.line(describe_tray_call(call, icons_));
}

}  // namespace sim
