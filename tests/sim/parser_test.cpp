// Reading scenario files: each command's arguments, set-up blocks, and a table of lines that must be refused with their place.
#include <gtest/gtest.h>

#include <ostream>

#include <random>
#include <string>
#include <string_view>

#include "sim/Scenario.h"
#include "system/machine/Disk.h"
#include "system/win16/User.h"

namespace {

using namespace sim;

// Feeds scenario text held in string literals to parse_scenario and inspects the variant it
// returns, either a Scenario or a ParseError. Tests of accepted text go through parse_ok, which
// reports a ParseError as a test failure and hands back an empty Scenario, so the size assertions
// that follow stop the test before an index is used. Refusals are rows of one table, run by a
// parameterized test that compares the line number, a part of the message and the start of
// describe(). The last tests call the output-path and key helpers directly, then feed seeded
// random mixes of words to the parser.
Scenario parse_ok(const std::string& text) {
    auto r = parse_scenario(text, "t.scn");
    if (auto* e = std::get_if<ParseError>(&r)) {
        ADD_FAILURE() << e->describe();
        // ADD_FAILURE records the failure but does not leave the function, and the ASSERT macros
        // cannot be used in a function that returns a value, so an empty Scenario goes back to the
        // caller.
        return {};
    }
    return std::get<Scenario>(r);
}

// Neither the comment line nor start itself makes an entry: the seven commands above start fill
// setup and the five below it fill steps. Index 4 of setup, no-thunks, is covered by the count
// alone.
TEST(SimParser, SetUpCommandsAndStepsLandOnEitherSideOfStart) {
    Scenario sc = parse_ok(
        "# a comment line\n"
        "windows C:\\WINDOWS\n"
        "drive C free 33554432   # trailing comment\n"
        "drive D invalid\n"
        "file C:\\WINDOWS\\WIN386.SWP size 1048576 hidden system\n"
        "no-thunks\n"
        "ppi 96\n"
        "refuse-timers 2\n"
        "start\n"
        "wait 1000ms\n"
        "size C:\\WINDOWS\\WIN386.SWP 2097152\n"
        "free C invalid\n"
        "tray double-click middle at 900 750\n"
        "expect-exit\n");
    // Both counts are asserted rather than expected, because the indexing below would run past the
    // end of a shorter vector.
    ASSERT_EQ(sc.setup.size(), 7u);
    ASSERT_EQ(sc.steps.size(), 5u);
    EXPECT_EQ(std::get<SetWindowsDir>(sc.setup[0].action).path, "C:\\WINDOWS");
    // bytes is an optional, and comparing it with a number succeeds only when it holds one, so
    // this also tells a free drive from an invalid one.
    EXPECT_EQ(std::get<SetFree>(sc.setup[1].action).bytes, 33554432);
    // The stored text ends before the trailing comment and the blanks in front of it.
    EXPECT_EQ(sc.setup[1].text, "drive C free 33554432");
    EXPECT_EQ(sc.setup[1].line, 3);
    EXPECT_EQ(std::get<SetFree>(sc.setup[2].action).drive, 'D');
    // An invalid drive is the same action with an empty optional, which keeps it apart from a
    // drive with 0 bytes free.
    EXPECT_FALSE(std::get<SetFree>(sc.setup[2].action).bytes.has_value());
    const auto& f = std::get<AddFile>(sc.setup[3].action);
    EXPECT_EQ(f.size, 1048576);
    // The words after the size may be several, and each adds its own bit.
    EXPECT_EQ(f.attr, machine::attr_hidden | machine::attr_system);
    EXPECT_EQ(std::get<SetPpi>(sc.setup[5].action).ppi, 96);
    EXPECT_EQ(std::get<RefuseTimers>(sc.setup[6].action).count, 2);
    // The ms suffix is dropped: 1000ms is stored as 1000.
    EXPECT_EQ(std::get<Wait>(sc.steps[0].action).ms, 1000u);
    EXPECT_EQ(std::get<ResizeFile>(sc.steps[1].action).size, 2097152);
    EXPECT_FALSE(std::get<SetFree>(sc.steps[2].action).bytes.has_value());
    const auto& t = std::get<Tray>(sc.steps[3].action);
    EXPECT_EQ(t.action, TrayAction::double_click);
    EXPECT_EQ(t.button, machine::MouseButton::middle);
    EXPECT_EQ(t.x, 900);
    EXPECT_EQ(t.y, 750);
    EXPECT_TRUE(std::holds_alternative<ExpectExit>(sc.steps[4].action));
}

// Two ways to give a file's content. The profile block runs until the first line that is not
// indented, and the four blanks of its first line come off both lines, so the six before
// PagingDrive leave two. The text block runs until end and keeps its lines as written, with their
// own indent.
TEST(SimParser, ProfileBlockTakesTheIndentedLinesAsDosText) {
    Scenario sc = parse_ok(
        "profile C:\\WINDOWS\\SYSTEM.INI\n"
        "    [386enh]\n"
        "      PagingDrive=D:\n"
        "text C:\\WINDOWS\\WIN.INI readonly\n"
        "[intl]\n"
        "  sDecimal=,\n"
        "end\n"
        "start\n");
    ASSERT_EQ(sc.setup.size(), 2u);
    const auto& p = std::get<AddText>(sc.setup[0].action);
    EXPECT_EQ(p.path, "C:\\WINDOWS\\SYSTEM.INI");
    // Each line ends in CR LF, the last one included, although the scenario text has bare LF.
    EXPECT_EQ(p.content, "[386enh]\r\n  PagingDrive=D:\r\n");
    const auto& w = std::get<AddText>(sc.setup[1].action);
    EXPECT_EQ(w.content, "[intl]\r\n  sDecimal=,\r\n");
    EXPECT_EQ(w.attr, machine::attr_read_only);
}

// Sizes beyond 32 bits must come through whole in set-up commands and in steps alike:
// 5497558138880 is 5 × 2^40 and 73014444032 is 68 × 2^30.
TEST(SimParser, BigDrivesAndFilesAndTheDosCallsThatCarryThem) {
    Scenario sc = parse_ok(
        "dos-calls old\n"
        "dos-calls Long-Find\n"
        "dos-calls EXTENDED\n"
        "drive C free 9007199254740992\n"
        "file C:\\WINDOWS\\WIN386.SWP size 5497558138880\n"
        "start\n"
        "size C:\\WINDOWS\\WIN386.SWP 9007199254740992\n"
        "free C 73014444032\n");
    ASSERT_EQ(sc.setup.size(), 5u);
    ASSERT_EQ(sc.steps.size(), 2u);
    // The three words are matched whatever their case, as Long-Find and EXTENDED show, and old
    // means that no extension is offered.
    EXPECT_EQ(std::get<SetDosCalls>(sc.setup[0].action).offered, machine::DosExtensions::none());
    EXPECT_EQ(std::get<SetDosCalls>(sc.setup[1].action).offered, machine::DosExtensions{.long_find = true});
    EXPECT_EQ(std::get<SetDosCalls>(sc.setup[2].action).offered, machine::DosExtensions::all());
    // 2^53 is the largest size accepted; the table of refusals holds the same command with one
    // byte more.
    EXPECT_EQ(std::get<SetFree>(sc.setup[3].action).bytes, std::int64_t(1) << 53);
    EXPECT_EQ(std::get<AddFile>(sc.setup[4].action).size, std::int64_t(5) << 40);
    EXPECT_EQ(std::get<ResizeFile>(sc.steps[0].action).size, std::int64_t(1) << 53);
    EXPECT_EQ(std::get<SetFree>(sc.steps[1].action).bytes, std::int64_t(68) << 30);
}

TEST(SimParser, InputStepsKeepTheirArguments) {
    Scenario sc = parse_ok(
        "start\n"
        "menu \"&About...\"\n"
        "key Shift+Tab\n"
        "key enter\n"
        "type 2500\n"
        "click Button1\n"
        "move Form1 300 -20\n"
        "answer Yes\n"
        "answer-all no\n"
        "snapshot Form1 shots/form.png\n"
        "snapshot active out.png\n"
        "look AboutBox.AnimImage1\n");
    ASSERT_EQ(sc.steps.size(), 11u);
    // The quotes are taken off but the ampersand stays, since it is part of the caption.
    EXPECT_EQ(std::get<Menu>(sc.steps[0].action).caption, "&About...");
    const auto& k = std::get<Key>(sc.steps[1].action);
    // The part before the plus sign becomes a flag and the part after it the key code.
    EXPECT_EQ(k.vk, VK_TAB);
    EXPECT_TRUE(k.shift);
    // Key names are accepted in lower case too.
    EXPECT_EQ(std::get<Key>(sc.steps[2].action).vk, VK_RETURN);
    // What is to be typed stays text, even when it is all digits.
    EXPECT_EQ(std::get<Type>(sc.steps[3].action).text, "2500");
    EXPECT_EQ(std::get<Click>(sc.steps[4].action).name, "Button1");
    const auto& mv = std::get<Move>(sc.steps[5].action);
    EXPECT_EQ(mv.form, "Form1");
    EXPECT_EQ(mv.x, 300);
    // A position may be negative, unlike the time of a wait step, where -5 is refused.
    EXPECT_EQ(mv.y, -20);
    EXPECT_EQ(std::get<Answer>(sc.steps[6].action).id, IDYES);
    // answer and answer-all make the same action; this flag alone tells them apart.
    EXPECT_FALSE(std::get<Answer>(sc.steps[6].action).all);
    EXPECT_EQ(std::get<Answer>(sc.steps[7].action).id, IDNO);
    EXPECT_TRUE(std::get<Answer>(sc.steps[7].action).all);
    EXPECT_EQ(std::get<Snapshot>(sc.steps[8].action).file, "shots/form.png");
    EXPECT_EQ(std::get<Snapshot>(sc.steps[9].action).window, "active");
    // The argument is split at the dot into form and component; the table refuses it when either
    // side is missing.
    EXPECT_EQ(std::get<Look>(sc.steps[10].action).form, "AboutBox");
    EXPECT_EQ(std::get<Look>(sc.steps[10].action).component, "AnimImage1");
}

// One row of the table. Only a fragment of the message is given, so the wording around it can
// change without touching the row.
struct BadCase {
    const char* name;
    // A string_view because one row has a NUL byte inside: its length is given by hand, and a
    // plain C string would end at that byte.
    std::string_view text;
    // Counted from 1; an empty text has no line to name and reports 0.
    int line;
    const char* message;  // part of the message
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
    // bytes of the struct.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class SimParserBadLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimParserBadLine, IsRefusedWithFileLineAndReason) {
    const BadCase& c = GetParam();
    auto r = parse_scenario(c.text, "bad.scn");
    // Asserted, because std::get below would throw if the text had been accepted.
    ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << "accepted: " << c.text;
    const ParseError& e = std::get<ParseError>(r);
    EXPECT_EQ(e.line, c.line) << e.describe();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.describe();
    // rfind from position 0 can match only at the very start, so the result is 0 or npos. For
    // UnknownCommand the description must begin with "bad.scn:2: ".
    EXPECT_EQ(e.describe().rfind("bad.scn:" + std::to_string(c.line) + ": ", 0), 0u) << e.describe();
}

const BadCase bad_cases[] = {
    {"UnknownCommand", "start\nfly away\n", 2, "unknown command \"fly\""},
    {"NoStart", "windows C:\\WINDOWS\n", 1, "no \"start\""},
    {"EmptyFile", "", 0, "no \"start\""},
    {"StartTwice", "start\nstart\n", 2, "only once"},
    {"StartWithArgument", "start now\n", 1, "unexpected \"now\""},
    {"WaitBeforeStart", "wait 100\nstart\n", 1, "belongs after"},
    {"PpiAfterStart", "start\nppi 96\n", 2, "belongs before"},
    {"NoThunksAfterStart", "start\nno-thunks\n", 2, "belongs before"},
    {"DosCallsAfterStart", "start\ndos-calls old\n", 2, "belongs before"},
    {"DosCallsUnknown", "dos-calls 7.1\nstart\n", 1, "expected \"old\", \"long-find\" or \"extended\", not \"7.1\""},
    {"DosCallsMissing", "dos-calls\nstart\n", 1, "is missing"},
    {"DosCallsExtra", "dos-calls old new\nstart\n", 1, "unexpected \"new\""},
    {"FreePast2To53", "free C 9007199254740993\nstart\n", 1, "from 0 to 9007199254740992"},
    {"SizePast2To53", "start\nsize C:\\A 9007199254740993\n", 2, "from 0 to 9007199254740992"},
    {"WaitNotANumber", "start\nwait soon\n", 2, "whole number"},
    {"WaitNegative", "start\nwait -5\n", 2, "whole number"},
    {"WaitHuge", "start\nwait 99999999999999999999\n", 2, "whole number"},
    {"WaitMissing", "start\nwait\n", 2, "is missing"},
    {"WaitExtra", "start\nwait 10 20\n", 2, "unexpected \"20\""},
    {"DriveBadLetter", "drive CC free 1\nstart\n", 1, "not a drive letter"},
    {"DriveBadWord", "drive C full\nstart\n", 1, "\"free\" or \"invalid\""},
    {"FreeNegative", "free C -1\nstart\n", 1, "whole number"},
    {"FileWithoutSize", "file C:\\A.TXT\nstart\n", 1, "\"size\" is missing"},
    {"FileBadAttribute", "file C:\\A.TXT size 1 shiny\nstart\n", 1, "unknown attribute \"shiny\""},
    {"RelativeDosPath", "file A.TXT size 1\nstart\n", 1, "not a full DOS path"},
    {"ProfileWithoutLines", "profile C:\\WINDOWS\\SYSTEM.INI\nstart\n", 1, "no indented lines"},
    {"TextWithoutEnd", "text C:\\A.INI\n[x]\nstart\n", 1, "no \"end\""},
    {"StrayIndentedLine", "start\n  wait 10\n", 2, "indented line"},
    {"UnclosedQuote", "start\nmenu \"&About...\n", 2, "no closing"},
    {"QuoteRunsOn", "start\nmenu \"&About\"x\n", 2, "runs into"},
    {"MenuWithoutQuotes", "start\nmenu About\n", 2, "in quotes"},
    {"MenuEmpty", "start\nmenu \"\"\n", 2, "caption is empty"},
    {"TrayUnknownAction", "start\ntray poke left at 1 2\n", 2, "unknown action \"poke\""},
    {"TrayUnknownButton", "start\ntray click fourth at 1 2\n", 2, "unknown button"},
    {"TrayWithoutAt", "start\ntray click left 1 2\n", 2, "expected \"at\""},
    {"TrayOffScreen", "start\ntray click left at 1 40000\n", 2, "whole number"},
    {"KeyUnknown", "start\nkey Hyper\n", 2, "unknown key \"Hyper\""},
    {"KeyUnknownModifier", "start\nkey Meta+A\n", 2, "unknown modifier"},
    {"TypeUntypable", "start\ntype \"a~b\"\n", 2, "no key gives"},
    {"AnswerUnknown", "start\nanswer Maybe\n", 2, "unknown answer"},
    {"SnapshotEscapes", "start\nsnapshot Form1 ../out.png\n", 2, "leaves the output folder"},
    {"SnapshotEscapesLater", "start\nsnapshot Form1 a/../../out.png\n", 2, "leaves the output folder"},
    {"SnapshotAbsolute", "start\nsnapshot Form1 /tmp/out.png\n", 2, "absolute"},
    {"SnapshotDrive", "start\nsnapshot Form1 C:\\out.png\n", 2, "absolute"},
    {"SnapshotBackslash", "start\nsnapshot Form1 a\\out.png\n", 2, "use /"},
    {"SnapshotFolder", "start\nsnapshot Form1 shots/\n", 2, "names a folder"},
    {"SnapshotNoFile", "start\nsnapshot Form1\n", 2, "is missing"},
    {"MoveWithoutY", "start\nmove Form1 300\n", 2, "is missing"},
    {"MoveOffTheCore", "start\nmove Form1 40000 0\n", 2, "x"},
    {"LookWithoutComponent", "start\nlook AboutBox\n", 2, "name a form and its component"},
    {"LookWithoutForm", "start\nlook .AnimImage1\n", 2, "name a form and its component"},
    {"LookBeforeStart", "look AboutBox.AnimImage1\nstart\n", 1, "belongs after \"start\""},
    {"ExpectExitNotLast", "start\nexpect-exit\nwait 10\n", 2, "must be the last"},
    {"NulByte", std::string_view("start\nwait \0 1\n", 14), 2, "NUL"},
    {"RefuseTimersNegative", "refuse-timers -1\nstart\n", 1, "whole number"},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SimParserBadLine, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// check_output_path gives back something only when it objects, so a false result means that the
// path is accepted.
TEST(SimParser, OutputPathsInsideTheFolderAreAccepted) {
    EXPECT_FALSE(check_output_path("out.png"));
    EXPECT_FALSE(check_output_path("shots/today/out.png"));
    // Two dots inside a longer name are harmless; they lead upwards only as a whole part of the
    // path.
    EXPECT_FALSE(check_output_path("a..b.png"));
}

// A letter has one key code in both cases, that of the capital, and shift makes the difference.
TEST(SimParser, TypedCharactersMapToTheKeysThatGiveThem) {
    EXPECT_EQ(key_for_char('a').vk, 'A');
    EXPECT_FALSE(key_for_char('a').shift);
    EXPECT_TRUE(key_for_char('A').shift);
    EXPECT_EQ(key_for_char('7').vk, '7');
    // Minus and plus map to the codes of the numeric keypad.
    EXPECT_EQ(key_for_char('-').vk, VK_SUBTRACT);
    EXPECT_EQ(key_for_char('+').vk, VK_ADD);
    EXPECT_EQ(key_for_char('.').vk, VK_OEM_PERIOD);
    EXPECT_EQ(key_for_char('!').vk, '1');
    EXPECT_TRUE(key_for_char('!').shift);
    // Code 0 means that no key gives the character; the TypeUntypable row shows the parser
    // refusing such text.
    EXPECT_EQ(key_for_char('~').vk, 0);
    EXPECT_EQ(key_code("F12"), VK_F12);
    // key_code also uses 0 for a name it does not know.
    EXPECT_EQ(key_code("f13"), 0);
    EXPECT_EQ(key_code("Backspace"), VK_BACK);
}

// Lines put together from the format's own words and stray bytes: each file is either read or
// refused with a line inside it, and nothing escapes the parser.
TEST(SimParser, GarbleOfWordsIsReadOrRefusedWithALineNumber) {
    const char* const words[] = {"start", "wait", "tray", "click", "left", "at", "menu", "\"&A\"", "\"", "key",
                                 "type", "snapshot", "../x", "profile", "text", "end", "  ", "\t", "#", "C:\\X",
                                 "size", "free", "drive", "C", "invalid", "-1", "99999999999", "answer", "Yes",
                                 "expect-exit", "file", "\xff", "\r", "+", "&", "ms"};
    // The fixed seed makes a failure repeatable. The standard fixes the numbers mt19937 yields,
    // and the remainders below add nothing that depends on the library.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // One to six lines of none to five words each, so blank lines occur too.
        int lines = int(random() % 6) + 1;
        for (int l = 0; l < lines; ++l) {
            int n = int(random() % 6);
            // One time in three no blank follows, so words run together, such as start and wait
            // into startwait.
            for (int w = 0; w < n; ++w) text += std::string(words[random() % std::size(words)]) + (random() % 3 ? " " : "");
            text += "\n";
        }
        auto r = parse_scenario(text, "g.scn");
        if (auto* e = std::get_if<ParseError>(&r)) {
            EXPECT_GE(e->line, 0) << text;
            // Each text ends in a newline, so the bound leaves room for an error placed on the
            // empty line after the last one.
            EXPECT_LE(e->line, lines + 1) << text;
            EXPECT_FALSE(e->message.empty()) << text;
        }
    }
}

}  // namespace
