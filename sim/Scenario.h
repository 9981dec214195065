// A scenario for brindlow-sim: the machine it starts on and the steps that drive the program, as read from its file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "system/machine/Disk.h"
#include "system/machine/Display.h"

namespace sim {

// ---- changes to the machine (before `start` or later) ------------------------------------------

struct SetWindowsDir { std::string path; };
struct SetFree { char drive = 'C'; std::optional<std::int64_t> bytes; };  // none: the drive is invalid
struct AddFile { std::string path; std::int64_t size = 0; std::uint8_t attr = 0; };
struct AddFolder { std::string path; std::uint8_t attr = 0; };
struct AddText { std::string path; std::string content; std::uint8_t attr = 0; };
struct ResizeFile { std::string path; std::int64_t size = 0; };
struct RemoveEntry { std::string path; };
struct RefuseTimers { int count = 0; };
// Only before `start`: they shape the machine the program is loaded on.
struct NoThunks {};
struct SetDosCalls { machine::DosExtensions offered = machine::DosExtensions::all(); };
struct SetPpi { int ppi = 120; };
struct SetScreen { int width = 1024; int height = 768; };

// ---- what the user does (after `start`) --------------------------------------------------------

struct Wait { std::uint64_t ms = 0; };
struct Answer { int id = 0; bool all = false; };  // an ID as MessageBox returns it
enum class TrayAction { press, release, click, double_click };
struct Tray { TrayAction action = TrayAction::click; machine::MouseButton button = machine::MouseButton::left; int x = 0, y = 0; };
struct TrayHostRestart {};
struct Menu { std::string caption; };
struct Key { int vk = 0; bool shift = false, ctrl = false, alt = false; };
struct Type { std::string text; };
struct Click { std::string name; };
// The desktop puts a form's window elsewhere: its window manager placing it, the user dragging its title bar.
struct Move { std::string form; int x = 0, y = 0; };
struct Snapshot { std::string window; std::string file; };  // window: a form's name, or "active"
struct Look { std::string form; std::string component; };  // what the transcript says of it, now
struct ExpectExit {};

using Action = std::variant<SetWindowsDir, SetFree, AddFile, AddFolder, AddText, ResizeFile, RemoveEntry,
                            RefuseTimers, NoThunks, SetDosCalls, SetPpi, SetScreen, Wait, Answer, Tray, TrayHostRestart, Menu,
                            Key, Type, Click, Move, Snapshot, Look, ExpectExit>;

struct Step {
    int line = 0;        // where it stands in the file, for messages
    std::string text;    // the line as written, without comment and surrounding blanks
    Action action;
};

struct Scenario {
    std::string file;          // as named on the command line, for messages
    std::vector<Step> setup;   // before `start`, in file order
    std::vector<Step> steps;   // after `start`
};

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;
    std::string describe() const;  // "FILE:LINE: MESSAGE"
};

// Either a scenario or the first error in the text.
std::variant<Scenario, ParseError> parse_scenario(std::string_view text, const std::string& file);

// The file name a snapshot may be written to: relative, without "..", not empty. The reason when not.
std::optional<std::string> check_output_path(std::string_view path);

// The key names a `key` line accepts, "Enter" → VK_RETURN; 0 for none.
int key_code(std::string_view name);
// How `type` gives a character: the key and whether Shift goes with it; vk 0 when it cannot.
Key key_for_char(char c);

// "Yes" → IDYES and back; 0 / "none" for anything else.
int answer_id(std::string_view name);
std::string answer_name(int id);

}  // namespace sim
