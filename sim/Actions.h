// The user's side of a scenario: the mouse on the tray icon, keys, clicks on named controls, menu choices and snapshots.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sim/Scenario.h"
#include "system/drivers/headless/HeadlessDisplay.h"
#include "system/drivers/headless/HeadlessTray.h"

namespace sim {

// Each returns what the transcript should say when the action found nothing to act on (no icon,
// no such control), and nothing when it was done.
std::optional<std::string> do_tray(const Tray& tray, headless::HeadlessTray& area);
std::optional<std::string> do_key(const Key& key);
std::optional<std::string> do_type(const Type& type);
// The item of the open pop-up menu with that caption, clicked in its middle.
std::optional<std::string> do_menu(const Menu& menu);
// A component of the active form by Name, or in any other active window a child window by its
// text; the mouse clicks its centre.
std::optional<std::string> do_click(const Click& click);

// The form's window put at that screen position by the desktop, as a window manager moves it.
std::optional<std::string> do_move(const Move& move);

// Presses the button of that ID in the open message box (a box that came up before its answer
// was given).
std::optional<std::string> answer_open_box(machine::WindowId box, int id);

struct SnapshotResult {
    bool ok = false;
    std::string text;  // the transcript's line
};
// Writes the window's picture to folder / file (making the folders file names on the way).
SnapshotResult do_snapshot(const Snapshot& snapshot, const std::filesystem::path& folder);

}  // namespace sim
