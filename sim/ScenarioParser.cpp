// Reading a scenario file: lines, words and quoted texts, set-up blocks, and each command's arguments.
#include <algorithm>
#include <charconv>
#include <limits>

#include "sim/Lines.h"
#include "sim/Scenario.h"
#include "system/machine/Disk.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// Turns the text of a scenario file into a Scenario or a ParseError. parse_scenario goes through
// the lines, splits a command line into Tokens and wraps them in Args, from which the command's
// entry in the table reads its arguments and makes an Action. The line "start" switches the target
// from setup to steps; profile and text blocks, which span several lines, are gathered in the loop
// itself. Helpers report a fault by throwing Failure, and parse_scenario adds the file and line to
// it. The lookups at the end turn names and characters into key codes and answer IDs.
struct Token {
    std::string text;
    bool quoted = false;
};

// Thrown by the helpers and caught in parse_scenario. It does not derive from std::exception, so a
// handler for those would not catch one that got past.
struct Failure {
    std::string message;
};

// Counting '\r' as blank lets files with CRLF line ends read like those with LF: the '\r'
// disappears between words and at the end of a line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Words and "quoted texts"; a '#' outside quotes at the start of a word begins a comment.
std::vector<Token> split(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            ++i;
            continue;
        }
        // Reached only where a word would begin, so a#b stays one word while a #b is cut down to
        // a.
        if (line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            // There are no escapes: the next quote ends the text, so a text cannot hold one. "a b"
            // gives one token with the blank kept, and "" gives an empty token that still counts
            // as an argument.
            std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) throw Failure{"a quoted text has no closing \""};
            t.text = std::string(line.substr(i + 1, end - i - 1));
            t.quoted = true;
            i = end + 1;
            if (i < line.size() && !is_blank(line[i])) throw Failure{"a quoted text runs into the next word"};
        } else {
            std::size_t end = i;
            while (end < line.size() && !is_blank(line[end])) ++end;
            t.text = std::string(line.substr(i, end - i));
            i = end;
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The line without its comment, for the echo in the transcript.
std::string echo_text(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Toggling keeps a '#' inside quotes, as in type "a #1", from being taken for a comment.
        // The quotes themselves stay in the echo.
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) return std::string(trim(line.substr(0, i)));
    }
    return std::string(trim(line));
}

template <class T>
T number(const Token& t, T min, T max, std::string_view what) {
    T value{};
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars takes no leading blank or plus sign and stops at the first character it cannot
    // use, hence the test on end: 12x stops at x and fails. Overflow comes back in ec, and for an
    // unsigned T a minus sign is an error.
    if (t.text.empty() || ec != std::errc{} || end != last || value < min || value > max)
        throw Failure{std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ", not \"" + t.text + "\""};
    return value;
}

// Walks the words of one command line. next() throws when the words run out and done() throws when
// some are left, so the command parsers need not count their arguments.
class Args {
public:
    Args(std::vector<Token> tokens, std::string command) : tokens_(std::move(tokens)), command_(std::move(command)) {}

    // what names the missing argument in the message. The reference points into tokens_, which
    // does not change after construction, so it stays good across further calls.
    const Token& next(std::string_view what) {
        if (at_ >= tokens_.size()) throw Failure{command_ + ": " + std::string(what) + " is missing"};
        return tokens_[at_++];
    }
    bool more() const { return at_ < tokens_.size(); }
    void keyword(std::string_view word) {
        // Appended piece by piece: gcc 12 at -O3 warns of an overlapping copy in a + b + c.
        std::string what = "\"";
        what += word;
        what += '"';
        const Token& t = next(what);
        // word has to be passed in lower case, since the token is lowered before the comparison.
        // In quotes the word is not accepted as a keyword.
        if (t.quoted || lower(t.text) != word)
            throw Failure{command_ + ": expected \"" + std::string(word) + "\", not \"" + t.text + "\""};
    }
    void done() {
        if (more()) throw Failure{command_ + ": unexpected \"" + tokens_[at_].text + "\""};
    }
    const std::string& command() const { return command_; }

private:
    std::vector<Token> tokens_;
    std::string command_;
    // Starts at 1 because tokens_[0] is the command itself.
    std::size_t at_ = 1;
};

std::string dos_path(Args& a) {
    const Token& t = a.next("a path");
    // Besides passing split_dos_path, the path needs a drive and something after it: C: alone is
    // two characters long and fails.
    if (!machine::split_dos_path(t.text, 'C') || t.text.size() < 3 || t.text[1] != ':')
        throw Failure{a.command() + ": \"" + t.text + "\" is not a full DOS path such as C:\\WINDOWS"};
    return t.text;
}

char drive_letter(Args& a) {
    const Token& t = a.next("a drive letter");
    std::string s = t.text;
    if (s.size() == 2 && s[1] == ':') s.pop_back();
    if (s.size() != 1 || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        throw Failure{a.command() + ": \"" + t.text + "\" is not a drive letter"};
    // Clearing bit 0x20 turns a small ASCII letter into its capital: 'd' is 0x64 and becomes 0x44,
    // 'D'. So d, d: and D give the same drive.
    return char(s[0] & ~0x20);
}

// Figures up to 2^53 bytes reach the program whole through the later DOS calls.
constexpr std::int64_t max_bytes = std::int64_t(1) << 53;

std::optional<std::int64_t> free_bytes(Args& a) {
    const Token& t = a.next("the free space");
    // An empty optional marks the drive as invalid, so free D invalid and drive D invalid make the
    // same action.
    if (lower(t.text) == "invalid") return std::nullopt;
    return number<std::int64_t>(t, 0, max_bytes, "free space");
}

std::uint8_t attributes(Args& a) {
    std::uint8_t attr = 0;
    // Takes words until none is left, so it must be the last thing a command reads. A repeated
    // attribute just sets the same bit again.
    while (a.more()) {
        const Token& t = a.next("an attribute");
        std::string w = lower(t.text);
        if (w == "hidden") attr |= machine::attr_hidden;
        else if (w == "readonly") attr |= machine::attr_read_only;
        else if (w == "system") attr |= machine::attr_system;
        else if (w == "archive") attr |= machine::attr_archive;
        else throw Failure{a.command() + ": unknown attribute \"" + t.text + "\" (hidden, readonly, system, archive)"};
    }
    return attr;
}

machine::MouseButton mouse_button(Args& a) {
    const Token& t = a.next("a button (left, right, middle)");
    std::string w = lower(t.text);
    if (w == "left") return machine::MouseButton::left;
    if (w == "right") return machine::MouseButton::right;
    if (w == "middle") return machine::MouseButton::middle;
    throw Failure{a.command() + ": unknown button \"" + t.text + "\" (left, right, middle)"};
}

Key key_spec(const Token& t) {
    Key k;
    std::string_view rest = t.text;
    for (;;) {
        std::size_t plus = rest.find('+');
        // A plus at the very end is no separator, so the loop stops and the rest goes to key_code.
        // Ctrl+Shift+F4 sets two flags and leaves F4; Ctrl+ stays whole and is reported as an
        // unknown key.
        if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
        std::string mod = lower(rest.substr(0, plus));
        if (mod == "shift") k.shift = true;
        else if (mod == "ctrl") k.ctrl = true;
        else if (mod == "alt") k.alt = true;
        else throw Failure{"key: unknown modifier \"" + std::string(rest.substr(0, plus)) + "\" (Shift, Ctrl, Alt)"};
        rest.remove_prefix(plus + 1);
    }
    k.vk = key_code(rest);
    if (k.vk == 0) throw Failure{"key: unknown key \"" + std::string(rest) + "\""};
    return k;
}

std::uint64_t duration(const Token& t) {
    Token digits = t;
    // The size test keeps a lone "ms" whole, so that the message quotes it as written. 500ms and
    // 500 both give 500.
    if (digits.text.size() > 2 && lower(digits.text.substr(digits.text.size() - 2)) == "ms")
        digits.text.resize(digits.text.size() - 2);
    return number<std::uint64_t>(digits, 0, 1'000'000'000, "wait");
}

int answer_arg(Args& a) {
    const Token& t = a.next("an answer (OK, Cancel, Abort, Retry, Ignore, Yes, No)");
    int id = answer_id(t.text);
    if (id == 0) throw Failure{a.command() + ": unknown answer \"" + t.text + "\" (OK, Cancel, Abort, Retry, Ignore, Yes, No)"};
    return id;
}

Action tray_action(Args& a) {
    const Token& t = a.next("an action (press, release, click, double-click, restart-host)");
    std::string w = lower(t.text);
    // Returns before a button and a position are read, so words after restart-host are refused by
    // done().
    if (w == "restart-host") return TrayHostRestart{};
    Tray tr;
    if (w == "press") tr.action = TrayAction::press;
    else if (w == "release") tr.action = TrayAction::release;
    else if (w == "click") tr.action = TrayAction::click;
    else if (w == "double-click") tr.action = TrayAction::double_click;
    else throw Failure{"tray: unknown action \"" + t.text + "\" (press, release, click, double-click, restart-host)"};
    tr.button = mouse_button(a);
    a.keyword("at");
    tr.x = number<int>(a.next("x"), -32768, 32767, "x");
    tr.y = number<int>(a.next("y"), -32768, 32767, "y");
    return tr;
}

// Which part of the file a command belongs in: the machine's set-up before "start", the run after
// it, or either.
enum class Part { setup, run, either };

struct Command {
    std::string_view name;
    Part part;
    Action (*parse)(Args&);
};

// Names are in lower case because the command word is lowered before the lookup. start, profile
// and text have no entry, since parse_scenario handles them itself.
const Command commands[] = {
    {"windows", Part::setup, [](Args& a) -> Action { return SetWindowsDir{dos_path(a)}; }},
    {"drive", Part::either,
     [](Args& a) -> Action {
         char letter = drive_letter(a);
         const Token& t = a.next("\"free BYTES\" or \"invalid\"");
         std::string w = lower(t.text);
         if (w == "invalid") return SetFree{letter, std::nullopt};
         if (w == "free") return SetFree{letter, number<std::int64_t>(a.next("the free space"), 0, max_bytes, "free space")};
         throw Failure{"drive: expected \"free\" or \"invalid\", not \"" + t.text + "\""};
     }},
    {"free", Part::either,
     [](Args& a) -> Action {
         char letter = drive_letter(a);
         return SetFree{letter, free_bytes(a)};
     }},
    {"file", Part::either,
     [](Args& a) -> Action {
         std::string path = dos_path(a);
         a.keyword("size");
         // The size must be read before attributes(), which takes the remaining words.
         std::int64_t size = number<std::int64_t>(a.next("the size"), 0, max_bytes, "size");
         return AddFile{path, size, attributes(a)};
     }},
    {"folder", Part::either,
     [](Args& a) -> Action {
         std::string path = dos_path(a);
         return AddFolder{path, attributes(a)};
     }},
    {"size", Part::either,
     [](Args& a) -> Action {
         std::string path = dos_path(a);
         return ResizeFile{path, number<std::int64_t>(a.next("the size"), 0, max_bytes, "size")};
     }},
    {"remove", Part::either, [](Args& a) -> Action { return RemoveEntry{dos_path(a)}; }},
    {"refuse-timers", Part::either,
     [](Args& a) -> Action { return RefuseTimers{number<int>(a.next("a count"), 0, 10000, "refuse-timers")}; }},
    {"no-thunks", Part::setup, [](Args&) -> Action { return NoThunks{}; }},
    {"dos-calls", Part::setup,
     [](Args& a) -> Action {
         const Token& t = a.next("\"old\", \"long-find\" or \"extended\"");
         std::string w = lower(t.text);
         if (w == "old") return SetDosCalls{machine::DosExtensions::none()};
         if (w == "long-find") return SetDosCalls{{.long_find = true}};
         if (w == "extended") return SetDosCalls{machine::DosExtensions::all()};
         throw Failure{"dos-calls: expected \"old\", \"long-find\" or \"extended\", not \"" + t.text + "\""};
     }},
    {"ppi", Part::setup,
     [](Args& a) -> Action { return SetPpi{number<int>(a.next("pixels per inch"), 24, 480, "ppi")}; }},
    {"screen", Part::setup,
     [](Args& a) -> Action {
         int w = number<int>(a.next("the width"), 64, 8192, "screen width");
         return SetScreen{w, number<int>(a.next("the height"), 64, 8192, "screen height")};
     }},
    {"answer", Part::either, [](Args& a) -> Action { return Answer{answer_arg(a), false}; }},
    {"answer-all", Part::either, [](Args& a) -> Action { return Answer{answer_arg(a), true}; }},
    {"wait", Part::run, [](Args& a) -> Action { return Wait{duration(a.next("a time in ms"))}; }},
    {"tray", Part::run, tray_action},
    {"menu", Part::run,
     [](Args& a) -> Action {
         const Token& t = a.next("a caption in quotes");
         if (!t.quoted) throw Failure{"menu: the caption goes in quotes, as in menu \"&About...\""};
         if (t.text.empty()) throw Failure{"menu: the caption is empty"};
         return Menu{t.text};
     }},
    {"key", Part::run, [](Args& a) -> Action { return key_spec(a.next("a key")); }},
    {"type", Part::run,
     [](Args& a) -> Action {
         const Token& t = a.next("the text to type");
         // Checked here so that a character without a key is reported with its line before the
         // program starts, not in the middle of a run.
         for (char ch : t.text)
             if (key_for_char(ch).vk == 0) throw Failure{std::string("type: no key gives the character '") + ch + "'"};
         return Type{t.text};
     }},
    {"click", Part::run, [](Args& a) -> Action { return Click{a.next("a component name").text}; }},
    {"move", Part::run,
     [](Args& a) -> Action {
         Move m;
         m.form = a.next("a form name").text;
         m.x = number<int>(a.next("x"), -32768, 32767, "x");
         m.y = number<int>(a.next("y"), -32768, 32767, "y");
         return m;
     }},
    {"snapshot", Part::run,
     [](Args& a) -> Action {
         std::string window = a.next("a form name or \"active\"").text;
         const Token& f = a.next("a file name");
         if (auto why = check_output_path(f.text)) throw Failure{"snapshot: " + *why};
         return Snapshot{window, f.text};
     }},
    {"look", Part::run,
     [](Args& a) -> Action {
         const std::string what = a.next("FORM.COMPONENT").text;
         // Splits at the first dot: A.B.C gives form A and component B.C. A dot at either end
         // would leave one name empty and is refused.
         const std::size_t dot = what.find('.');
         if (dot == std::string::npos || dot == 0 || dot + 1 == what.size())
             throw Failure{"look: name a form and its component, as in look AboutBox.AnimImage1"};
         return Look{what.substr(0, dot), what.substr(dot + 1)};
     }},
    {"expect-exit", Part::run, [](Args&) -> Action { return ExpectExit{}; }},
};

// One command line (blocks are gathered by the caller); started says which part of the file it is in.
Action parse_command(Args& a, bool started) {
    const std::string& c = a.command();
    for (const Command& command : commands) {
        if (command.name != c) continue;
        // The part is checked before the arguments are read, so a misplaced command is reported as
        // such even when its arguments are wrong too.
        if (command.part == Part::setup && started) throw Failure{c + " belongs before \"start\""};
        if (command.part == Part::run && !started) throw Failure{c + " belongs after \"start\""};
        Action out = command.parse(a);
        a.done();
        return out;
    }
    throw Failure{"unknown command \"" + c + "\""};
}

bool indented(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// Takes off one '\r', because the content is put together again with "\r\n" and a line that kept
// its own would end in two.
std::string strip_cr(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string ParseError::describe() const { return file + ":" + std::to_string(line) + ": " + message; }

// i stays on a block's command line until the block is complete, so a block without content or
// without its "end" is reported at the command. Lines are counted from 1 in messages, hence i + 1.
std::variant<Scenario, ParseError> parse_scenario(std::string_view text, const std::string& file) {
    Scenario sc;
    sc.file = file;
    std::vector<std::string_view> lines = lines_of(text);
    bool started = false;
    std::size_t i = 0;
    try {
        for (; i < lines.size(); ++i) {
            std::string_view raw = lines[i];
            if (raw.find('\0') != std::string_view::npos) throw Failure{"the line holds a NUL byte"};
            // Splitting comes before the test for indentation, so blank lines and comment lines
            // may be indented without being refused.
            std::vector<Token> tokens = split(raw);
            if (tokens.empty()) continue;
            if (indented(raw)) throw Failure{"an indented line belongs under \"profile\""};
            if (tokens[0].quoted) throw Failure{"a line starts with a command, not a quoted text"};
            std::string command = lower(tokens[0].text);
            Step step;
            step.line = int(i + 1);
            step.text = echo_text(raw);
            if (command == "start") {
                if (started) throw Failure{"\"start\" comes only once"};
                if (tokens.size() > 1) throw Failure{"start: unexpected \"" + tokens[1].text + "\""};
                started = true;
                continue;
            }
            // Both commands make an AddText and are accepted before and after "start"; they differ
            // in how the block ends.
            if (command == "profile" || command == "text") {
                Args a(std::move(tokens), command);
                AddText t;
                t.path = dos_path(a);
                t.attr = attributes(a);
                std::vector<std::string> body;
                if (command == "profile") {
                    // The block is the run of indented lines; the first one's indentation is taken off all.
                    std::size_t j = i + 1;
                    std::size_t indent = 0;
                    if (j < lines.size() && indented(lines[j])) {
                        while (indent < lines[j].size() && (lines[j][indent] == ' ' || lines[j][indent] == '\t')) ++indent;
                    }
                    for (; j < lines.size() && indented(lines[j]); ++j) {
                        std::string_view l = lines[j];
                        // Takes off at most the first line's indentation: with 4 blanks there, a
                        // line indented by 6 keeps 2 and one indented by 2 loses both.
                        std::size_t k = 0;
                        while (k < indent && k < l.size() && (l[k] == ' ' || l[k] == '\t')) ++k;
                        body.push_back(strip_cr(l.substr(k)));
                    }
                    if (body.empty()) throw Failure{"profile: no indented lines follow"};
                    // The loop's ++i then lands on j, the first line after the block. An empty
                    // line ends the block as well, as it has no indentation.
                    i = j - 1;
                } else {
                    std::size_t j = i + 1;
                    // Lines go in as they are, with '#' and blank lines included, up to one that
                    // trims to "end" in small letters; such a line cannot be part of the content.
                    for (; j < lines.size() && trim(lines[j]) != "end"; ++j) body.push_back(strip_cr(lines[j]));
                    if (j == lines.size()) throw Failure{"text: the block has no \"end\" line"};
                    // i rests on the "end" line, so the loop's ++i steps over it and it is not
                    // read as a command.
                    i = j;
                }
                for (const std::string& l : body) t.content += l + "\r\n";
                step.action = std::move(t);
            } else {
                Args a(std::move(tokens), command);
                step.action = parse_command(a, started);
            }
            (started ? sc.steps : sc.setup).push_back(std::move(step));
        }
    } catch (const Failure& f) {
        return ParseError{file, int(i + 1), f.message};
    }
    if (!started) return ParseError{file, int(lines.size()), "the scenario has no \"start\" line"};
    // k + 1 < size() leaves out the last step, where expect-exit is allowed, and unlike size() - 1
    // it does not wrap round for an empty list. The runner ends the run at expect-exit, so steps
    // after it would not be performed.
    for (std::size_t k = 0; k + 1 < sc.steps.size(); ++k)
        if (std::holds_alternative<ExpectExit>(sc.steps[k].action))
            return ParseError{file, sc.steps[k].line, "expect-exit must be the last step"};
    return sc;
}

std::optional<std::string> check_output_path(std::string_view path) {
    if (path.empty()) return "the file name is empty";
    // The quoted path, then what is wrong with it.
    auto problem = [path](std::string_view what) {
        std::string message = "\"";
        message += path;
        message += '"';
        message += what;
        return message;
    };
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'))
        return problem(" is absolute; name a file inside the output folder");
    std::string_view rest = path;
    while (!rest.empty()) {
        // Both separators split here, so a\..\b is refused for its ".." and not for the backslash.
        std::size_t sep = rest.find_first_of("/\\");
        std::string_view part = rest.substr(0, sep);
        if (part == "..") return problem(" leaves the output folder");
        if (part.empty() || part == ".") return problem(" has an empty or \".\" part");
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
        // A separator at the end leaves nothing after it: in shots/ the part shots passes and the
        // rest is empty.
        if (rest.empty()) return problem(" names a folder");
    }
    if (path.find('\\') != std::string_view::npos) return problem(": use / between folders");
    return std::nullopt;
}

int key_code(std::string_view name) {
    static const std::pair<const char*, int> named[] = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"tab", VK_TAB},       {"backspace", VK_BACK},
        {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},   {"space", VK_SPACE},   {"up", VK_UP},
        {"down", VK_DOWN},     {"left", VK_LEFT},    {"right", VK_RIGHT},   {"home", VK_HOME},
        {"end", VK_END},       {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"delete", VK_DELETE},
        {"insert", VK_INSERT}, {"plus", VK_ADD},     {"minus", VK_SUBTRACT},
    };
    std::string w = lower(name);
    for (const auto& [n, vk] : named)
        if (w == n) return vk;
    // Windows key codes for letters and digits are the ASCII codes of the capitals and the digits,
    // so a gives 'A', 0x41. 'a' lies above '9' in ASCII, so one comparison tells the two apart.
    if (w.size() == 1 && ((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= '0' && w[0] <= '9')))
        return w[0] >= 'a' ? w[0] - 'a' + 'A' : w[0];
    // f alone was taken as a letter above. At most two digits are read, so n cannot overflow: f12
    // gives VK_F1 + 11, and f13 falls through to 0.
    if (w.size() >= 2 && w.size() <= 3 && w[0] == 'f') {
        int n = 0;
        for (std::size_t k = 1; k < w.size(); ++k) {
            if (w[k] < '0' || w[k] > '9') return 0;
            n = n * 10 + (w[k] - '0');
        }
        if (n >= 1 && n <= 12) return VK_F1 + n - 1;
    }
    return 0;
}

Key key_for_char(char c) {
    Key k;
    if (c >= 'a' && c <= 'z') k.vk = c - 'a' + 'A';
    else if (c >= 'A' && c <= 'Z') k.vk = c, k.shift = true;
    else if (c >= '0' && c <= '9') k.vk = c;
    else {
        switch (c) {
        case ' ': k.vk = VK_SPACE; break;
        case '+': k.vk = VK_ADD; break;
        case '-': k.vk = VK_SUBTRACT; break;
        case '*': k.vk = VK_MULTIPLY; break;
        case '/': k.vk = VK_DIVIDE; break;
        case '.': k.vk = VK_OEM_PERIOD; break;
        case ',': k.vk = VK_OEM_COMMA; break;
        case '=': k.vk = VK_OEM_PLUS; break;
        case '_': k.vk = VK_OEM_MINUS, k.shift = true; break;
        default: {
            // Characters over the digits on a US keyboard, placed so that the index is the digit:
            // '%' is at 5 and gives Shift with '5'. '*' holds place 8 so that '(' lands on 9, but
            // its own case above takes it first.
            static constexpr std::string_view shifted = ")!@#$%^&*(";
            std::size_t at = shifted.find(c);
            if (c != 0 && at != std::string_view::npos) k.vk = int('0' + at), k.shift = true;
        }
        }
    }
    return k;
}

int answer_id(std::string_view name) {
    static const std::pair<const char*, int> names[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                        {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                        {"no", IDNO}};
    std::string w = lower(name);
    for (const auto& [n, id] : names)
        if (w == n) return id;
    return 0;
}

std::string answer_name(int id) {
    // Indexed by the ID: in Windows IDOK is 1 and IDNO is 7, with "none" filling place 0. Other
    // numbers come back as digits, 8 as "8".
    static const char* const names[] = {"none", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return id >= 0 && id <= 7 ? names[id] : std::to_string(id);
}

}  // namespace sim
