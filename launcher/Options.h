// The launcher's options and the variables they mirror, read into plain settings; portable, for every launcher.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

enum class SwapChoice { file, in_use };
enum class TrayChoice { automatic, sni, xembed, console };

// What the options and the variables ask for, an option over its variable; unset where neither
// says (the launcher of each host has its own defaults for those).
struct Settings {
    std::optional<std::string> windows;   // --windows, BRINDLOW_WINDOWS: the Windows directory's folder
    std::map<char, std::string> drives;   // --drive, BRINDLOW_DRIVE_<L>: 'C'..'Z' to a folder
    std::optional<SwapChoice> swap;       // --swap, BRINDLOW_SWAP
    TrayChoice tray = TrayChoice::automatic;  // --tray, BRINDLOW_TRAY
    std::string debug;                    // --debug, BRINDLOW_DEBUG: trace topics
    std::optional<std::string> display;   // --display, DISPLAY
    bool operator==(const Settings&) const = default;
};

// A variable's value; nothing when it is unset. An empty value counts as unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

struct OptionsRead {
    enum class Then { run, help, version, stop };
    Then then = Then::run;
    Settings settings;
    // Lines for standard error, without the program's name: for run, each variable whose value
    // was not understood (its default is used); for stop, the one line saying what is wrong.
    std::vector<std::string> said;
    int status = 0;  // for stop
};

// Status of a command line that asks for what there is not.
constexpr int bad_usage = 2;

// args: the command line without the program's name. --help and --version end the reading where
// they stand, as does the first option that is unknown, lacks its value or has one outside its
// choices. A value follows its option as the next argument or after '='.
OptionsRead read_options(const std::vector<std::string>& args, const Environment& env);

std::string_view name_of(TrayChoice tray);

}  // namespace launcher
