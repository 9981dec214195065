// Reading the command line and the environment into the settings: each option wins over its variable.
#include "launcher/Options.h"

#include <array>
#include <utility>

#include "system/machine/Trace.h"

namespace launcher {
namespace {

// Turns the argument list and the environment into one Settings value. The arguments are read
// first, into optional fields, and one that is not understood ends the reading at once with a
// single line and a usage status. The variables are then looked up for what the arguments left
// open; a swap, tray or debug value not understood there adds a line and the reading goes on. The
// name tables serve both passes, the lists of choices in the messages and the way back from a tray
// choice to its name.
constexpr std::array<std::pair<std::string_view, TrayChoice>, 4> tray_names{{
    {"auto", TrayChoice::automatic},
    {"sni", TrayChoice::sni},
    {"xembed", TrayChoice::xembed},
    {"console", TrayChoice::console},
}};
constexpr std::array<std::pair<std::string_view, SwapChoice>, 2> swap_names{{
    {"file", SwapChoice::file},
    {"in-use", SwapChoice::in_use},
}};

// The match is exact and case-sensitive; nullopt leaves it to the caller to stop or to fall back.
template <typename Names>
auto choice(const Names& names, std::string_view value) -> std::optional<typename Names::value_type::second_type> {
    for (const auto& [name, what] : names)
        if (name == value) return what;
    return std::nullopt;
}

// "a, b and c", or with last as ", " "a, b, c".
template <typename Names>
std::string listed(const Names& names, const char* last = " and ") {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With two names the second is already the final one, so swap_names reads "file and
        // in-use" without a comma.
        if (i > 0) out += i + 1 == names.size() ? last : ", ";
        out += names[i].first;
    }
    return out;
}

constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// "D=/mnt/d" as a letter and its folder.
std::optional<std::pair<char, std::string>> drive_of(std::string_view value) {
    // The length test also guards value[1]. "D=" is refused for its missing folder, "DD=/x"
    // because its second character is not '='.
    if (value.size() < 3 || value[1] != '=') return std::nullopt;
    char letter = upper_ascii(value[0]);
    // Keeps the map to the letters with_environment's loop visits; any other key would be lost
    // there without a word.
    if (letter < 'C' || letter > 'Z') return std::nullopt;
    // Everything after the first '=' is the folder, so "d=/a=b" gives 'D' and "/a=b".
    return std::pair(letter, std::string(value.substr(2)));
}

std::optional<std::string> variable(const Environment& env, std::string_view name) {
    auto v = env ? env(name) : std::nullopt;
    // A variable set to nothing counts as unset, so an empty BRINDLOW_TRAY brings no line about an
    // unknown tray.
    if (v && v->empty()) return std::nullopt;
    return v;
}

// What the options gave; the variables fill in the rest.
struct Given {
    // An unset field, or a letter missing from drives, means the option was not given.
    std::optional<std::string> windows;
    std::map<char, std::string> drives;
    std::optional<SwapChoice> swap;
    std::optional<TrayChoice> tray;
    std::optional<std::string> debug;
    std::optional<std::string> display;
};

// The options' settings over the variables', with a line for each variable whose value is not
// understood; a variable an option overrides is not looked at.
Settings with_environment(Given given, const Environment& env, std::vector<std::string>& said) {
    Settings s;
    s.windows = given.windows ? given.windows : variable(env, "BRINDLOW_WINDOWS");
    // Each letter is settled by itself: --drive D=/x hides BRINDLOW_DRIVE_D but leaves
    // BRINDLOW_DRIVE_E in force.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        auto it = given.drives.find(letter);
        if (it != given.drives.end())
            s.drives[letter] = std::move(it->second);
        else if (auto folder = variable(env, std::string("BRINDLOW_DRIVE_") + letter))
            s.drives[letter] = *folder;
    }
    // Stays unset when neither the option nor the variable speaks; host_setup then goes by whether
    // the Windows directory is held in memory.
    s.swap = given.swap;
    if (!s.swap) {
        if (auto swap = variable(env, "BRINDLOW_SWAP")) {
            s.swap = choice(swap_names, *swap);
            // A mistyped value watches what it would have watched without one, and says so.
            if (!s.swap) {
                said.push_back("BRINDLOW_SWAP=" + *swap +
                               " is neither \"file\" nor \"in-use\"; watching the swap file");
                s.swap = SwapChoice::file;
            }
        }
    }
    if (given.tray) {
        s.tray = *given.tray;
    } else if (auto tray = variable(env, "BRINDLOW_TRAY")) {
        auto chosen = choice(tray_names, *tray);
        if (!chosen)
            said.push_back("BRINDLOW_TRAY: no tray \"" + *tray + "\" (" + listed(tray_names, ", ") + "); auto is used");
        s.tray = chosen.value_or(TrayChoice::automatic);
    }
    if (given.debug) {
        s.debug = *given.debug;
    } else if (auto debug = variable(env, "BRINDLOW_DEBUG")) {
        // Kept whole even when a topic in it is unknown, whereas --debug with the same value ends
        // the reading.
        s.debug = *debug;
        std::string_view unknown = machine::unknown_trace_topic(s.debug);
        if (!unknown.empty())
            said.push_back("BRINDLOW_DEBUG: no topic \"" + std::string(unknown) + "\" (topics: " +
                           machine::trace_topic_names + ")");
    }
    s.display = given.display ? given.display : variable(env, "DISPLAY");
    return s;
}

struct Option {
    std::string_view name;
    std::string_view what;  // the value it takes, for the line that says it is missing
};

// An option added here also needs its branch in read_options; without one its value would be taken
// and dropped.
constexpr Option with_values[] = {
    {"--windows", "a folder"},
    {"--drive", "L=DIR, a letter from C to Z and its folder"},
    {"--swap", "file or in-use"},
    {"--tray", "auto, sni, xembed or console"},
    {"--debug", "a comma-separated list of topics"},
    {"--display", "an X display"},
};

}  // namespace

std::string_view name_of(TrayChoice tray) {
    for (const auto& [name, what] : tray_names)
        if (what == tray) return name;
    return "auto";
}

OptionsRead read_options(const std::vector<std::string>& args, const Environment& env) {
    OptionsRead out;
    Given g;
    // Replaces whatever was said, and leaves out.settings as constructed.
    auto stop = [&](std::string line) {
        out.then = OptionsRead::Then::stop;
        out.status = bad_usage;
        out.said = {std::move(line)};
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            out.then = OptionsRead::Then::help;
            return out;
        }
        if (arg == "-V" || arg == "--version") {
            out.then = OptionsRead::Then::version;
            return out;
        }
        // Cut at the first '=', so "--drive=D=/mnt/d" gives "--drive" and leaves "D=/mnt/d" as the
        // value. Without an '=' find returns npos and the name is the whole argument.
        std::string_view name = arg.substr(0, arg.find('='));
        const Option* option = nullptr;
        for (const Option& o : with_values)
            if (o.name == name) option = &o;
        if (!option) return stop("unknown option '" + std::string(arg) + "' (brindlow --help says what there is)");
        std::string value;
        // A shorter name means an '=' was there, so "--windows=" has an empty value and does not
        // take the next argument. Otherwise the next argument is taken whatever it looks like:
        // "--tray --help" reads "--help" as the tray.
        if (name.size() < arg.size())
            value = arg.substr(name.size() + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return stop(std::string(name) + " needs " + std::string(option->what));
        // An empty value is shown as '', so "--windows=" is answered with "--windows '': needs a
        // folder".
        const std::string given = std::string(name) + " " + (value.empty() ? "''" : value) + ": ";
        const std::string needs = given + "needs " + std::string(option->what);
        if (name == "--windows") {
            if (value.empty()) return stop(needs);
            g.windows = value;
        } else if (name == "--drive") {
            auto drive = drive_of(value);
            if (!drive) return stop(needs);
            // A letter given twice keeps its last folder, and "d=" and "D=" are the same letter.
            g.drives[drive->first] = drive->second;
        } else if (name == "--swap") {
            g.swap = choice(swap_names, value);
            if (!g.swap) return stop(given + "the choices are " + listed(swap_names));
        } else if (name == "--tray") {
            g.tray = choice(tray_names, value);
            if (!g.tray) return stop(given + "the choices are " + listed(tray_names));
        } else if (name == "--debug") {
            std::string_view unknown = machine::unknown_trace_topic(value);
            if (!unknown.empty())
                return stop(given + "no topic \"" + std::string(unknown) + "\" (topics: " + machine::trace_topic_names +
                            ")");
            g.debug = value;
        } else if (name == "--display") {
            if (value.empty()) return stop(needs);
            g.display = value;
        }
    }
    // Reached once all arguments are accepted; lines about the variables land in out.said without
    // changing out.then or out.status.
    out.settings = with_environment(std::move(g), env, out.said);
    return out;
}

}  // namespace launcher
