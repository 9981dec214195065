// The launcher's options over the variables they mirror: each option, each bad value with its line and status, and which wins.
#include "launcher/Options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace launcher {

// GoogleTest finds this by argument-dependent lookup when a comparison of two Settings fails,
// which is why it stands in the namespace of Settings and not in the unnamed one below. Fields
// left unset print as "(unset)", so an unset swap can be told from one set to file, two values the
// tables treat as different.
void PrintTo(const Settings& s, std::ostream* os) {
    *os << "{windows " << s.windows.value_or("(unset)") << ", drives";
    // Drives {'D', "/d"} and {'Z', "/z"} print as ", drives D=/d Z=/z"; with no drives the word
    // "drives" stands alone.
    for (const auto& [letter, folder] : s.drives) *os << " " << letter << "=" << folder;
    *os << ", swap " << (!s.swap ? "(unset)" : *s.swap == SwapChoice::file ? "file" : "in-use") << ", tray "
        << name_of(s.tray) << ", debug \"" << s.debug << "\", display " << s.display.value_or("(unset)") << "}";
}

}  // namespace launcher

namespace {

using launcher::OptionsRead;
using launcher::Settings;
using launcher::SwapChoice;
using launcher::TrayChoice;
using Then = OptionsRead::Then;
using Env = std::map<std::string, std::string>;

// Stands in for the process's environment, so a case sees just the variables of its own row and
// nothing has to be restored afterwards. A name missing from the map gives nullopt, while one
// mapped to "" gives an empty string; that difference lets a row check that read_options takes
// empty variables as unset.
launcher::Environment environment(const Env& env) {
    // The map is captured by copy, because the returned function may be called after the argument
    // is gone.
    return [env](std::string_view name) -> std::optional<std::string> {
        // This map's find takes a std::string, so the view has to be turned into one first.
        auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

// Rows fill this by position, so a new field belongs at the end, with a default. The test compares
// settings for run alone, but it compares said for each outcome: a row that leaves said out also
// asserts that nothing is said.
struct Case {
    const char* what;
    std::vector<std::string> args;
    Env env;
    Then then = Then::run;
    Settings settings = {};               // for run
    std::vector<std::string> said = {};  // lines on standard error, without "brindlow: "
};

// Shows a failing row by its label instead of as a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Holds no state of its own; the three tables below, Each, BadValues and OverVariables, all run
// through the one test body.
class Options : public ::testing::TestWithParam<Case> {};

// Passes the row's arguments and a made-up environment to read_options, then checks the outcome
// and the exact lines. For {"--tray", "bogus"} that means stop, status 2 and the single line
// listing the choices.
TEST_P(Options, GiveTheirSettingsOrOneLineAndStatus2) {
    const Case& c = GetParam();
    OptionsRead read = launcher::read_options(c.args, environment(c.env));
    EXPECT_EQ(read.then, c.then);
    EXPECT_EQ(read.said, c.said);
    // After help, version or stop the settings are not compared, so those rows may leave them at
    // their defaults.
    if (c.then == Then::run) {
        EXPECT_EQ(read.settings, c.settings);
    }
    // Counting the lines also checks the table: a stop row with its line forgotten would match an
    // equally silent read_options above, but fails here.
    if (c.then == Then::stop) {
        EXPECT_EQ(read.status, 2);
        ASSERT_EQ(read.said.size(), 1u);
    }
}

// Starts from default Settings, so a row names just the fields it expects to differ. The parameter
// is a plain function pointer, to which a lambda converts only if it captures nothing.
Settings with(void (*f)(Settings&)) {
    Settings s;
    f(s);
    return s;
}

// Test names may hold only letters, digits and underscores, so "--tray=SNI" becomes "__tray_SNI".
// Names must also be unique within a table: labels "--tray sni" and "--tray=sni" would both turn
// into "__tray_sni" and clash.
std::string named(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.what;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
}

// Rows wrap the text before it in std::string, since two char pointers cannot be joined with +.
const char* const TrayChoices = "the choices are auto, sni, xembed and console";

// Values may follow as the next argument or after the first "=", so "--drive=Z=/z" carries "Z=/z",
// which splits again at its own first "=". Drive letters are folded to upper case: "d=/mnt/d" and
// "D=/d" name the same drive and the later folder stays. Reading ends at the first help or version
// option, so "--help --bogus" is still help and "--version --help" is version.
INSTANTIATE_TEST_SUITE_P(
    Each, Options,
    ::testing::Values(
        Case{"nothing", {}, {}, Then::run, Settings{}},
        Case{"--windows", {"--windows", "/w"}, {}, Then::run, with([](Settings& s) { s.windows = "/w"; })},
        Case{"--windows=", {"--windows=/w w"}, {}, Then::run, with([](Settings& s) { s.windows = "/w w"; })},
        Case{"--drive for two letters, the later one of a letter winning",
             {"--drive", "d=/mnt/d", "--drive=Z=/z", "--drive", "D=/d"},
             {},
             Then::run,
             with([](Settings& s) { s.drives = {{'D', "/d"}, {'Z', "/z"}}; })},
        Case{"--drive with a folder holding =", {"--drive", "E=/a=b"}, {}, Then::run,
             with([](Settings& s) { s.drives = {{'E', "/a=b"}}; })},
        Case{"--swap in-use", {"--swap", "in-use"}, {}, Then::run, with([](Settings& s) { s.swap = SwapChoice::in_use; })},
        Case{"--swap=file", {"--swap=file"}, {}, Then::run, with([](Settings& s) { s.swap = SwapChoice::file; })},
        Case{"--tray sni", {"--tray", "sni"}, {}, Then::run, with([](Settings& s) { s.tray = TrayChoice::sni; })},
        Case{"--tray xembed", {"--tray", "xembed"}, {}, Then::run, with([](Settings& s) { s.tray = TrayChoice::xembed; })},
        Case{"--tray=console", {"--tray=console"}, {}, Then::run,
             with([](Settings& s) { s.tray = TrayChoice::console; })},
        Case{"--tray auto", {"--tray", "auto"}, {}, Then::run, Settings{}},
        Case{"--debug", {"--debug", "tray,x11"}, {}, Then::run, with([](Settings& s) { s.debug = "tray,x11"; })},
        Case{"--debug=all", {"--debug=all"}, {}, Then::run, with([](Settings& s) { s.debug = "all"; })},
        Case{"--display", {"--display", ":7"}, {}, Then::run, with([](Settings& s) { s.display = ":7"; })},
        Case{"-h", {"-h"}, {}, Then::help},
        Case{"--help", {"--help"}, {}, Then::help},
        Case{"-V", {"-V"}, {}, Then::version},
        Case{"--version", {"--version"}, {}, Then::version},
        Case{"--help before a bad option", {"--help", "--bogus"}, {}, Then::help},
        Case{"--help after an option", {"--tray", "sni", "--version", "--help"}, {}, Then::version},
        // A bad variable says nothing when the answer is the help.
        Case{"--help with a bad variable", {"--help"}, {{"BRINDLOW_TRAY", "sideways"}}, Then::help}),
    named);

// Messages quote the value as typed and write an empty one as ''. Both spellings of an option are
// reported alike: "--tray=SNI" is answered as "--tray SNI". Unlike drive letters, the choices are
// case-sensitive, so SNI and In-Use are refused.
INSTANTIATE_TEST_SUITE_P(
    BadValues, Options,
    ::testing::Values(
        Case{"unknown option", {"--verbose"}, {}, Then::stop, {},
             {"unknown option '--verbose' (brindlow --help says what there is)"}},
        Case{"unknown short option", {"-v"}, {}, Then::stop, {}, {"unknown option '-v' (brindlow --help says what there is)"}},
        Case{"an argument", {"win386.swp"}, {}, Then::stop, {},
             {"unknown option 'win386.swp' (brindlow --help says what there is)"}},
        Case{"an unknown option after a good one", {"--tray", "sni", "--tray-mode=sni"}, {}, Then::stop, {},
             {"unknown option '--tray-mode=sni' (brindlow --help says what there is)"}},
        Case{"a bad option before --help", {"--tray", "bogus", "--help"}, {}, Then::stop, {},
             {std::string("--tray bogus: ") + TrayChoices}},
        Case{"--tray bogus", {"--tray", "bogus"}, {}, Then::stop, {}, {std::string("--tray bogus: ") + TrayChoices}},
        Case{"--tray=SNI", {"--tray=SNI"}, {}, Then::stop, {}, {std::string("--tray SNI: ") + TrayChoices}},
        Case{"--tray=", {"--tray="}, {}, Then::stop, {}, {std::string("--tray '': ") + TrayChoices}},
        Case{"--tray without its value", {"--tray"}, {}, Then::stop, {},
             {"--tray needs auto, sni, xembed or console"}},
        Case{"--swap In-Use", {"--swap", "In-Use"}, {}, Then::stop, {},
             {"--swap In-Use: the choices are file and in-use"}},
        Case{"--swap without its value", {"--swap"}, {}, Then::stop, {}, {"--swap needs file or in-use"}},
        Case{"--windows empty", {"--windows="}, {}, Then::stop, {}, {"--windows '': needs a folder"}},
        Case{"--windows without its value", {"--windows"}, {}, Then::stop, {}, {"--windows needs a folder"}},
        Case{"--drive without =", {"--drive", "D"}, {}, Then::stop, {},
             {"--drive D: needs L=DIR, a letter from C to Z and its folder"}},
        Case{"--drive of A:", {"--drive", "A=/a"}, {}, Then::stop, {},
             {"--drive A=/a: needs L=DIR, a letter from C to Z and its folder"}},
        Case{"--drive without a folder", {"--drive", "D="}, {}, Then::stop, {},
             {"--drive D=: needs L=DIR, a letter from C to Z and its folder"}},
        Case{"--drive of two letters", {"--drive", "DE=/d"}, {}, Then::stop, {},
             {"--drive DE=/d: needs L=DIR, a letter from C to Z and its folder"}},
        Case{"--debug colour", {"--debug", "tray,colour"}, {}, Then::stop, {},
             {"--debug tray,colour: no topic \"colour\" (topics: tray, x11, disk, fonts, sni, memory, all)"}},
        Case{"--display empty", {"--display", ""}, {}, Then::stop, {}, {"--display '': needs an X display"}}),
    named);

// Only what the options leave unset comes from the variables; a variable an option overrides is
// not looked at, so its value, good or bad, says nothing.
INSTANTIATE_TEST_SUITE_P(
    OverVariables, Options,
    ::testing::Values(
        Case{"every variable",
             {},
             {{"BRINDLOW_WINDOWS", "/ew"}, {"BRINDLOW_DRIVE_D", "/ed"}, {"BRINDLOW_SWAP", "in-use"},
              {"BRINDLOW_TRAY", "xembed"}, {"BRINDLOW_DEBUG", "disk"}, {"DISPLAY", ":1"}},
             Then::run,
             with([](Settings& s) {
                 s.windows = "/ew";
                 // The drive's letter comes from the end of the variable's name, BRINDLOW_DRIVE_D.
                 s.drives = {{'D', "/ed"}};
                 s.swap = SwapChoice::in_use;
                 s.tray = TrayChoice::xembed;
                 s.debug = "disk";
                 // DISPLAY is read under its usual X11 name, without the prefix of the others.
                 s.display = ":1";
             })},
        Case{"every option over every variable",
             {"--windows", "/ow", "--drive", "d=/od", "--swap", "file", "--tray", "console", "--debug", "tray",
              "--display", ":2"},
             {{"BRINDLOW_WINDOWS", "/ew"}, {"BRINDLOW_DRIVE_D", "/ed"}, {"BRINDLOW_DRIVE_E", "/ee"},
              {"BRINDLOW_SWAP", "in-use"}, {"BRINDLOW_TRAY", "xembed"}, {"BRINDLOW_DEBUG", "disk"}, {"DISPLAY", ":1"}},
             Then::run,
             with([](Settings& s) {
                 s.windows = "/ow";
                 // Drives are merged letter by letter: the option's D replaces the variable's
                 // "/ed", while E, which no option names, still comes from its variable.
                 s.drives = {{'D', "/od"}, {'E', "/ee"}};
                 s.swap = SwapChoice::file;
                 s.tray = TrayChoice::console;
                 s.debug = "tray";
                 s.display = ":2";
             })},
        Case{"options over bad variables",
             {"--swap", "in-use", "--tray", "sni", "--debug", ""},
             {{"BRINDLOW_SWAP", "maybe"}, {"BRINDLOW_TRAY", "sideways"}, {"BRINDLOW_DEBUG", "colour"}},
             Then::run,
             with([](Settings& s) {
                 // Debug is missing from these expectations because "--debug" with an empty value
                 // counts as given: it leaves debug empty and keeps BRINDLOW_DEBUG=colour from
                 // being read or complained of.
                 s.swap = SwapChoice::in_use;
                 s.tray = TrayChoice::sni;
             })},
        Case{"bad variables: a line each, their defaults used",
             {},
             {{"BRINDLOW_SWAP", "In-Use"}, {"BRINDLOW_TRAY", "sideways"}, {"BRINDLOW_DEBUG", "tray,colour"}},
             Then::run,
             with([](Settings& s) {
                 // A bad swap variable leaves swap set to file, not unset, so it has to be named
                 // here. The bad tray falls back to auto, which is already the default.
                 s.swap = SwapChoice::file;
                 // The text is kept whole, unknown topic included, though a line is said about
                 // "colour". The same text given to --debug stops the program instead.
                 s.debug = "tray,colour";
             }),
             {"BRINDLOW_SWAP=In-Use is neither \"file\" nor \"in-use\"; watching the swap file",
              "BRINDLOW_TRAY: no tray \"sideways\" (auto, sni, xembed, console); auto is used",
              "BRINDLOW_DEBUG: no topic \"colour\" (topics: tray, x11, disk, fonts, sni, memory, all)"}},
        Case{"empty variables count as unset",
             {},
             {{"BRINDLOW_WINDOWS", ""}, {"BRINDLOW_DRIVE_C", ""}, {"BRINDLOW_SWAP", ""}, {"BRINDLOW_TRAY", ""},
              {"DISPLAY", ""}},
             Then::run,
             Settings{}},
        Case{"drive variables of A: and B: are no drives", {}, {{"BRINDLOW_DRIVE_A", "/a"}, {"BRINDLOW_DRIVE_B", "/b"}},
             Then::run, Settings{}},
        Case{"a bad option stops before a bad variable is said", {"--swap", "x"}, {{"BRINDLOW_TRAY", "sideways"}},
             Then::stop, {}, {"--swap x: the choices are file and in-use"}}),
    named);

}  // namespace
