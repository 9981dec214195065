// The console notification area's lines and its default answers.
#include "system/machine/CodePages.h"
#include "system/drivers/host/ConsoleTray.h"

#include <ctime>

#include "system/machine/fonts/Fonts.h"
#include "system/win16/UserIcons.h"
#include "system/win16/KernelResources.h"
#include "system/win16/ShellPicture.h"
#include "system/win16/User.h"

namespace host {
namespace {

// Reports tray icons and message boxes as timed lines of text. The map of shown icons decides what
// is printed: an icon is announced when it is new, and later only for the parts that differ.
// Pictures are named by comparing their pixels with a table of the program's own icon resources,
// built at first use. Before any line or wait, a pending notice goes to the error stream once.
struct Known {
    std::string name;
    machine::TrayPicture picture;
};

// Read once: handles die with a reset of the core, pixels do not.
const std::vector<Known>& known_pictures() {
    static const std::vector<Known> table = [] {
        std::vector<Known> out;
        for (const win16::Resource& r : win16::all_resources()) {
            // The length is tested first, because size() - 4 would wrap around for a shorter name.
            if (r.file.size() < 4 || r.file.substr(r.file.size() - 4) != ".ico") continue;
            std::string name(r.name);
            HICON icon = LoadIcon(HINSTANCE{}, name.c_str());
            if (icon == HICON{}) continue;
            out.push_back({name, win16::tray_picture_of(icon)});
        }
        return out;
    }();
    return table;
}

// Rows follow the box type, columns the default-button number. MB_YESNO with MB_DEFBUTTON2 is 4
// and 0x100, so row 4, column 1, which is IDNO. Unused columns repeat a button of the same box, so
// the answer is one the box has.
int default_button(unsigned style) {
    static constexpr int buttons[6][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                          {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                          {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    unsigned type = style & MB_TYPEMASK;
    unsigned which = (style & MB_DEFMASK) >> 8;
    // An unknown type is treated as a box with only OK, which also keeps the index inside the
    // table.
    if (type > 5) type = 0;
    return buttons[type][which > 2 ? 0 : which];
}

}  // namespace

std::string local_time_of_day() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return text;
}

std::string ConsoleTray::resource_name_of(const machine::TrayPicture& picture) {
    for (const Known& k : known_pictures())
        if (k.picture == picture) return k.name;
    return {};
}

ConsoleTray::ConsoleTray(std::string notice, std::FILE* out, std::FILE* err)
    : notice_(std::move(notice)), out_(out), err_(err) {}

void ConsoleTray::say_notice() {
    if (notice_.empty()) return;
    std::fprintf(err_, "%s\n", notice_.c_str());
    std::fflush(err_);
    // An empty notice marks it as said, so later calls return at once.
    notice_.clear();
}

void ConsoleTray::line(const std::string& text) {
    say_notice();
    std::fprintf(out_, "%s %s\n", local_time_of_day().c_str(), text.c_str());
    std::fflush(out_);
}

std::string ConsoleTray::describe_picture(const machine::TrayIconInfo& info) const {
    if (!info.has_picture) return "none";
    std::string name = resource_name_of(info.picture);
    if (!name.empty()) return name;
    return std::to_string(info.picture.width) + "x" + std::to_string(info.picture.height) + " (no resource of the program)";
}

void ConsoleTray::icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    // try_emplace leaves an existing entry alone, so icon_changed can still compare the new state
    // with the old one.
    auto [it, fresh] = shown_.try_emplace({icon.window, icon.id}, info);
    if (!fresh) {
        // The shell adds again what it already showed when it thinks the desktop was replaced.
        icon_changed(icon, info);
        return;
    }
    line("tray: picture " + describe_picture(info) + ", tip " + machine::utf8_of_cp1252(info.tip));
}

void ConsoleTray::icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    auto it = shown_.find({icon.window, icon.id});
    if (it == shown_.end()) {
        // The two methods call each other only when the map shows the other case, so this goes one
        // step and ends there.
        icon_added(icon, info);
        return;
    }
    // A copy, since the next line overwrites the entry it came from.
    machine::TrayIconInfo before = it->second;
    it->second = info;
    bool picture = before.has_picture != info.has_picture || before.picture != info.picture;
    bool tip = before.tip != info.tip;
    // A call that changes neither picture nor tip prints nothing.
    if (picture && tip) {
        line("tray: picture " + describe_picture(info) + ", tip " + machine::utf8_of_cp1252(info.tip));
    } else if (picture) {
        line("tray: picture " + describe_picture(info));
    } else if (tip) {
        line("tray: tip " + machine::utf8_of_cp1252(info.tip));
    }
}

void ConsoleTray::icon_removed(const machine::TrayIconId& icon) {
    // Removing an icon that is not in the map stays silent.
    if (shown_.erase({icon.window, icon.id}) != 0) line("tray: icon removed");
}

std::optional<int> ConsoleDisplay::message_box_opened(const machine::MessageBoxInfo& info) {
    int answer = default_button(info.style);
    lines_.line("box: " + machine::utf8_of_cp1252(info.caption) + ": " + machine::utf8_of_cp1252(info.text) + " (answered " +
         std::to_string(answer) + ")");
    return answer;
}

machine::WaitSource::Wait ConsoleTray::prepare_wait() {
    // HostClock calls this before it polls, so the notice is out before the program can sleep.
    say_notice();
    return {};
}

}  // namespace host
