// shell32's notification area: Shell_NotifyIcon's rules, the record's fields, picture copies and mouse callbacks.
#include "system/win16/Shell.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "system/win16/UserIcons.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/KernelThunks.h"
#include "system/win16/User.h"
#include "tests/win16/thunk_test_machine.h"

namespace {

// The constructor writes this into the callback field whatever the flags say, so a stored 0 means
// the shell skipped the field.
constexpr UINT Callback = WM_USER + 100;

// The 89-byte record as a caller lays it out, little-endian.
struct NotifyRecord {
    std::array<Byte, 89> bytes{};
    // Points at this object's own bytes, so bytes has to be declared first, and a later put shows
    // through the same pointer.
    win16::FarAlias far{bytes.data(), 89};

    // Fields sit at 0 size, 4 window, 8 id, 12 flags, 16 callback message, 20 icon and 24 tip.
    // They are filled whatever flags holds, so a test can offer a value its flags do not announce.
    NotifyRecord(DWORD window, DWORD flags, DWORD icon = 0, const std::string& tip = "", DWORD id = 0) {
        put(0, 89);
        put(4, window);
        put(8, id);
        put(12, flags);
        put(16, Callback);
        put(20, icon);
        // From 24 to the end there are 89 - 24 = 65 bytes, hence the cut. A tip of 65 characters
        // leaves no NUL; a shorter one ends in the zeros already there.
        std::memcpy(bytes.data() + 24, tip.data(), std::min<std::size_t>(tip.size(), 65));
    }
    void put(std::size_t at, DWORD v) {
        // Lowest byte first: put(0, 89) stores 59 00 00 00 in hex.
        for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = Byte(v >> (8 * i));
    }
    DWORD flat() const { return win16::flat_of(far.ptr()); }
};

// Gives a test a host window on a freshly reset core. Tests pass a NotifyRecord to notify and then
// look from three sides: tray_icons for what the shell holds, machine.tray for what the display
// was told, and posted for what reached the window's queue.
class ShellTest : public ::testing::Test {
protected:
    // Built before SetUp registers a class: its constructor installs the fake devices and resets
    // the core, and its destructor resets it again.
    thunk_test::Machine machine;
    HWND w{};
    DWORD w16 = 0;

    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TrayHost";
        RegisterClass(&wc);
        w = CreateWindow("TrayHost", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        w16 = static_cast<Word>(w);
    }
    static BOOL notify(DWORD message, const NotifyRecord& r) { return BOOL(win16::shell_notify_icon(message, r.flat())); }
    // A 2 x 2 icon of one colour (0x00RRGGBB, stored B, G, R, x), the top-left pixel transparent.
    static HICON make_icon(std::uint32_t rgb) {
        const Byte and_bits[4] = {0x80, 0, 0, 0};
        std::array<std::uint32_t, 4> xor_bits;
        xor_bits.fill(rgb);
        // Under a set mask bit the colour has to be 0 for the pixel to be transparent; another
        // colour would be XORed into the screen.
        xor_bits[0] = 0;
        return CreateIcon(HINSTANCE{}, 2, 2, 1, 32, and_bits, xor_bits.data());
    }
    std::vector<MSG> posted() {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessage(&m, w, 0, 0, PM_REMOVE)) out.push_back(m);
        return out;
    }
};

struct RuleCase {
    std::vector<DWORD> messages;
    std::vector<BOOL> results;
    // gtest finds this by argument lookup when it prints a case; without it the parameter would
    // show as raw bytes.
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.messages.size() << " messages, first " << (c.messages.empty() ? 0u : c.messages[0]); }
};

class NotifyRules : public ShellTest, public ::testing::WithParamInterface<RuleCase> {};

// One record serves the whole sequence, so the key stays the same and the results depend on the
// messages alone.
TEST_P(NotifyRules, AddNeedsAnAbsentKeyModifyAndDeleteAPresentOne) {
    NotifyRecord r(w16, NIF_MESSAGE | NIF_TIP, 0, "tip");
    std::vector<BOOL> results;
    for (DWORD m : GetParam().messages) results.push_back(notify(m, r));
    EXPECT_EQ(results, GetParam().results);
}

// The five-step row deletes the key, then finds modify and delete refused but add accepted: a
// deleted key is absent again. The last row sends 3, which is neither add, modify nor delete.
INSTANTIATE_TEST_SUITE_P(
    Sequences, NotifyRules,
    ::testing::Values(RuleCase{{NIM_ADD, NIM_ADD}, {TRUE, FALSE}}, RuleCase{{NIM_MODIFY}, {FALSE}},
                      RuleCase{{NIM_DELETE}, {FALSE}}, RuleCase{{NIM_ADD, NIM_MODIFY, NIM_DELETE}, {TRUE, TRUE, TRUE}},
                      RuleCase{{NIM_ADD, NIM_DELETE, NIM_MODIFY, NIM_DELETE, NIM_ADD}, {TRUE, TRUE, FALSE, FALSE, TRUE}},
                      RuleCase{{3}, {FALSE}}));

TEST_F(ShellTest, IconsAreKeyedByWindowAndId) {
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w16, 0, 0, "", 1)), TRUE);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w16, 0, 0, "", 2)), TRUE);
    EXPECT_EQ(notify(NIM_DELETE, NotifyRecord(w16, 0, 0, "", 1)), TRUE);
    ASSERT_EQ(win16::tray_icons().size(), 1u);
    EXPECT_EQ(win16::tray_icons()[0].id, 2u);
}

TEST_F(ShellTest, TheFlagsDecideWhichFieldsAreTaken) {
    HICON icon = make_icon(0x00FF00);
    // The record carries a callback message, a real icon and a tip, but with flags 0 the add
    // succeeds and takes none of them.
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, 0, static_cast<Word>(icon), "ignored")), TRUE);
    win16::TrayIconView v = win16::tray_icons().at(0);
    EXPECT_EQ(v.callback_message, 0u);
    EXPECT_EQ(v.picture, HICON{});
    EXPECT_EQ(v.tip, "");

    ASSERT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON | NIF_MESSAGE, static_cast<Word>(icon), "still ignored")), TRUE);
    v = win16::tray_icons().at(0);
    EXPECT_EQ(v.callback_message, Callback);
    EXPECT_NE(v.picture, HICON{});
    EXPECT_EQ(v.tip, "");

    // The next record has icon 0, which would clear the picture if the shell read that field
    // without NIF_ICON. The same handle afterwards shows that the copy was left alone.
    HICON kept = v.picture;
    ASSERT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_TIP, 0, "new tip")), TRUE);
    v = win16::tray_icons().at(0);
    EXPECT_EQ(v.picture, kept);
    EXPECT_EQ(v.tip, "new tip");
}

TEST_F(ShellTest, TheTipKeepsAtMost63CharactersEvenWithoutANul) {
    NotifyRecord r(w16, NIF_TIP, 0, std::string(65, 'x'));
    // A size of 88 covers 88 - 24 = 64 tip bytes, all of them 'x'. The shell keeps 63, as a
    // 64-byte tip has to hold its terminator too.
    r.put(0, 88);
    ASSERT_EQ(notify(NIM_ADD, r), TRUE);
    EXPECT_EQ(win16::tray_icons().at(0).tip, std::string(63, 'x'));
}

struct SizeCase {
    DWORD cb_size;
    DWORD flags;
    BOOL result;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << "cbSize " << c.cb_size << " flags " << c.flags; }
};

class RecordSize : public ShellTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSize, MustCoverTheFieldsTheFlagsAskFor) {
    NotifyRecord r(w16, GetParam().flags, 0, "tip");
    r.put(0, GetParam().cb_size);
    EXPECT_EQ(notify(NIM_ADD, r), GetParam().result) << "cbSize " << GetParam().cb_size << " flags " << GetParam().flags;
}

// The limit is the end of the last field asked for: the tip for 7 at 24 + 64 = 88, the icon for 3
// at 20 + 4 = 24, the callback message for 1 at 16 + 4 = 20. With flags 0 the four leading fields,
// 16 bytes, are enough.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordSize,
                         ::testing::Values(SizeCase{89, 7, TRUE}, SizeCase{88, 7, TRUE}, SizeCase{87, 7, FALSE},
                                           SizeCase{24, 3, TRUE}, SizeCase{23, 3, FALSE}, SizeCase{20, 1, TRUE},
                                           SizeCase{19, 1, FALSE}, SizeCase{16, 0, TRUE}, SizeCase{0, 0, FALSE}));

TEST_F(ShellTest, ARecordPastTheEndOfItsSegmentIsRefused) {
    std::array<Byte, 40> short_block{};
    // Window and flag are valid and the size claims 89, but the alias ends at 40 while the tip
    // would run to 88, so the segment's length must decide.
    short_block[0] = 89;
    short_block[4] = Byte(w16);
    short_block[5] = Byte(w16 >> 8);
    short_block[12] = Byte(NIF_TIP);
    win16::FarAlias far(short_block.data(), 40);
    EXPECT_EQ(win16::shell_notify_icon(NIM_ADD, win16::flat_of(far.ptr())), 0u);
    EXPECT_EQ(win16::shell_notify_icon(NIM_ADD, far.ptr()), 0u) << "a far pointer is not flat";
}

TEST_F(ShellTest, BothHandleWidthsNameTheSameWindow) {
    DWORD w32 = win16::hwnd32_of(w);
    ASSERT_NE(w32, w16);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w32, NIF_TIP, 0, "a")), TRUE);
    EXPECT_EQ(win16::tray_icons().at(0).window, w);
    // The icon was added through the 32-bit handle, yet the 16-bit one finds the key taken: the
    // key is the window, not the number passed.
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_TIP, 0, "b")), FALSE);
    EXPECT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_TIP, 0, "c")), TRUE);
    EXPECT_EQ(notify(NIM_DELETE, NotifyRecord(w32, 0)), TRUE);
}

TEST_F(ShellTest, AValueThatNamesNoWindowIsRefused) {
    HWND dead = CreateWindow("TrayHost", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    // Asked for while the window still exists, so that both widths can be tried after it is gone.
    DWORD dead32 = win16::hwnd32_of(dead);
    DestroyWindow(dead);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(static_cast<Word>(dead), 0)), FALSE);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(dead32, 0)), FALSE);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(0, 0)), FALSE);
}

TEST_F(ShellTest, ThePictureIsACopyThatOutlivesTheCallersIcon) {
    // Taken before the test makes an icon. The test destroys red and blue itself, so the count
    // returns to this number only if the shell destroys both of its copies.
    int baseline = win16::icon_count();
    HICON red = make_icon(0xFF0000);
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_ICON, static_cast<Word>(red))), TRUE);
    HICON copy = win16::tray_icons().at(0).picture;
    EXPECT_NE(copy, red);
    DestroyIcon(red);
    EXPECT_TRUE(win16::is_icon(copy));
    ASSERT_EQ(machine.tray.events.size(), 1u);
    // Refers into the events vector, so it is good until the next recorded event; nothing reads it
    // after the modify below.
    const machine::TrayPicture& shown = machine.tray.events[0].info.picture;
    EXPECT_TRUE(machine.tray.events[0].info.has_picture);
    EXPECT_EQ(shown.width, 2);
    // Index 3 is the bottom-right pixel: 0xFF0000 with alpha 0xFF, as its mask bit is clear.
    EXPECT_EQ(shown.argb.at(3), 0xFFFF0000u) << std::hex << shown.argb.at(3);
    std::vector<std::uint32_t> alpha;
    for (std::uint32_t p : shown.argb) alpha.push_back(p >> 24);
    EXPECT_EQ(alpha, (std::vector<std::uint32_t>{0, 255, 255, 255}));

    HICON blue = make_icon(0x0000FF);
    ASSERT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON, static_cast<Word>(blue))), TRUE);
    EXPECT_FALSE(win16::is_icon(copy)) << "the old copy is destroyed";
    HICON second = win16::tray_icons().at(0).picture;
    DestroyIcon(blue);
    ASSERT_EQ(notify(NIM_DELETE, NotifyRecord(w16, 0)), TRUE);
    EXPECT_FALSE(win16::is_icon(second));
    EXPECT_EQ(win16::icon_count(), baseline);
}

// The refused add must leave no entry, as the next one uses the same window and id and would fail
// as a duplicate.
TEST_F(ShellTest, AnIconHandleThatIsNoIconRefusesTheCall) {
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_ICON, 0x4321)), FALSE);
    EXPECT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_ICON, 0)), TRUE) << "0 is no picture";
    EXPECT_FALSE(machine.tray.events.at(0).info.has_picture);
}

TEST_F(ShellTest, TheDisplayHearsOfEveryChangeAndEveryCall) {
    NotifyRecord r(w16, NIF_TIP | NIF_MESSAGE, 0, "one");
    notify(NIM_ADD, r);
    // The key exists, so this add fails: it makes no event but is logged, hence 4 calls against 3
    // events.
    notify(NIM_ADD, r);
    notify(NIM_MODIFY, NotifyRecord(w16, NIF_TIP, 0, "two"));
    notify(NIM_DELETE, r);
    std::vector<std::string> what;
    // The remove entry ends at its colon because the recorder gets no info with a removal and
    // stores an empty one.
    for (const auto& e : machine.tray.events) what.push_back(e.what + ":" + e.info.tip);
    EXPECT_EQ(what, (std::vector<std::string>{"add:one", "change:two", "remove:"}));
    ASSERT_EQ(machine.tray.calls.size(), 4u);
    EXPECT_EQ(machine.tray.calls[1].message, NIM_ADD);
    EXPECT_FALSE(machine.tray.calls[1].result);
    EXPECT_EQ(machine.tray.calls[0].record, std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end()));
    EXPECT_EQ(machine.tray.events[0].icon, (machine::TrayIconId{w16, 0}));
}

TEST_F(ShellTest, ReplacingTheTrayHostAddsEveryIconAgain) {
    notify(NIM_ADD, NotifyRecord(w16, NIF_TIP, 0, "first", 1));
    notify(NIM_ADD, NotifyRecord(w16, NIF_TIP, 0, "second", 2));
    machine.tray.events.clear();
    // Adds nothing by itself; the adds come from the PeekMessage below, in the order the icons
    // were made.
    win16::tray_host_replaced();
    MSG m;
    PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE);  // the loop's next turn
    ASSERT_EQ(machine.tray.events.size(), 2u);
    EXPECT_EQ(machine.tray.events[0].what + machine.tray.events[0].info.tip, "addfirst");
    EXPECT_EQ(machine.tray.events[1].icon.id, 2u);
}

// A backend that hears of a new host while it is being given the icons (a host replaced twice
// quickly) says so from inside the shell's own add. Before, the shell added its icons again from
// inside that call, and from inside the next: without end. Now each replacement costs one round
// of adds at most, at the loop's next turn, and nothing is added from inside the backend's call.
TEST_F(ShellTest, AHostReplacedDuringTheAddsWaitsForTheLoopsNextTurn) {
    // Measures how deeply icon_added is nested and reports a new host from inside the call, at
    // most twice so that the rounds can end.
    struct Restless : thunk_test::Tray {
        int depth = 0, deepest = 0, replacements_left = 2;
        void icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) override {
            ++depth;
            deepest = std::max(deepest, depth);
            thunk_test::Tray::icon_added(icon, info);
            // The first add passes quietly. The second uses one replacement, and the first add of
            // the next round, event 3, uses the other.
            if (replacements_left > 0 && events.size() > 1) {
                --replacements_left;
                win16::tray_host_replaced();
            }
            --depth;
        }
    } restless;
    machine.m.tray = &restless;
    notify(NIM_ADD, NotifyRecord(w16, NIF_TIP, 0, "first", 1));
    notify(NIM_ADD, NotifyRecord(w16, NIF_TIP, 0, "second", 2));
    EXPECT_EQ(restless.events.size(), 2u) << "the replacement waits for the loop";
    // The second add already left a replacement waiting. This one joins it, so the first turn
    // costs one round: 2 + 2 = 4 events.
    win16::tray_host_replaced();
    MSG m;
    std::vector<std::size_t> after_each_turn;
    // The replacement told at event 3 brings the second turn to 6. None is left after that, and
    // two more turns show the count standing still.
    for (int turn = 0; turn < 4; ++turn) {
        PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE);
        after_each_turn.push_back(restless.events.size());
    }
    // Two replacements told during one round make one more round, then all is quiet.
    EXPECT_EQ(after_each_turn, (std::vector<std::size_t>{4, 6, 6, 6}));
    EXPECT_EQ(restless.deepest, 1) << "an add from inside an add";
    // restless ends with this body, before the fixture's machine resets the core, so the pointer
    // must not stay on it.
    machine.m.tray = &machine.tray;
}

// The shell stops an unchanged record itself: the tray hears nothing of it, and every call is
// still logged for those who keep a log.
TEST_F(ShellTest, AnUnchangedRecordGoesNoFurtherThanTheShell) {
    HICON red = make_icon(0xFF0000);
    NotifyRecord r(w16, NIF_ICON | NIF_TIP | NIF_MESSAGE, static_cast<Word>(red), "tip");
    ASSERT_EQ(notify(NIM_ADD, r), TRUE);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(notify(NIM_MODIFY, r), TRUE);
    // red is still alive, so this is another handle with equal pixels. Neither of the two modifies
    // that follow may reach the tray.
    HICON same_pixels = make_icon(0xFF0000);
    EXPECT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON | NIF_TIP, static_cast<Word>(same_pixels), "tip")), TRUE);
    EXPECT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON | NIF_TIP, static_cast<Word>(same_pixels), "tip")), TRUE);
    ASSERT_EQ(machine.tray.events.size(), 1u) << machine.tray.events.back().what;
    EXPECT_EQ(machine.tray.calls.size(), 6u);
    HICON blue = make_icon(0x0000FF);
    EXPECT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON | NIF_TIP, static_cast<Word>(blue), "tip")), TRUE);
    EXPECT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON | NIF_TIP, static_cast<Word>(blue), "new tip")), TRUE);
    ASSERT_EQ(machine.tray.events.size(), 3u);
    // Bound after the last notify, since a further event could move the vector's elements.
    const machine::TrayIconInfo& first = machine.tray.events[0].info;
    const machine::TrayIconInfo& second = machine.tray.events[1].info;
    const machine::TrayIconInfo& third = machine.tray.events[2].info;
    EXPECT_EQ(second.picture.argb.at(3), 0xFF0000FFu) << std::hex << second.picture.argb.at(3);
    EXPECT_EQ(second.tip, "tip");
    EXPECT_EQ(third.tip, "new tip");
    EXPECT_NE(first.picture_key, 0u);
    EXPECT_NE(first.picture_key, second.picture_key) << "another picture has another key";
    EXPECT_EQ(second.picture_key, third.picture_key) << "a new tip keeps the picture's key";
    DestroyIcon(red);
    DestroyIcon(same_pixels);
    DestroyIcon(blue);
}

// Icons never change, but their handles come round again: a new picture under the handle of the
// one the shell copied last must reach the tray, not be taken for the picture it has.
TEST_F(ShellTest, APictureMadeAgainUnderTheSameHandleReachesTheTray) {
    HICON red = make_icon(0xFF0000);
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_ICON, static_cast<Word>(red))), TRUE);
    DestroyIcon(red);
    HICON again{};
    // Misses are destroyed at once so that handles do not run out while the loop waits for red's
    // old value. The bound ends a search that finds nothing, and the assertion below reports it.
    for (int made = 0; made < 40000 && again != red; ++made) {
        again = make_icon(0x00FF00);
        if (again != red) DestroyIcon(again);
    }
    ASSERT_EQ(again, red) << "the handles never came round";
    // The same number as in the add but green pixels: comparing handles alone would see no change.
    ASSERT_EQ(notify(NIM_MODIFY, NotifyRecord(w16, NIF_ICON, static_cast<Word>(again))), TRUE);
    ASSERT_EQ(machine.tray.events.size(), 2u);
    EXPECT_EQ(machine.tray.events[1].what, "change");
    EXPECT_EQ(machine.tray.events[1].info.picture.argb.at(3), 0xFF00FF00u)
        << std::hex << machine.tray.events[1].info.picture.argb.at(3);
    DestroyIcon(again);
}

// A new host is given the whole picture, however long the shell has kept it unchanged.
TEST_F(ShellTest, ANewHostGetsThePictureThatNoChangeHasSentSince) {
    HICON red = make_icon(0xFF0000);
    NotifyRecord r(w16, NIF_ICON | NIF_TIP, static_cast<Word>(red), "tip");
    ASSERT_EQ(notify(NIM_ADD, r), TRUE);
    // These send nothing, so the add was the one time the tray got the picture, and the clear
    // below discards that.
    for (int i = 0; i < 3; ++i) notify(NIM_MODIFY, r);
    machine.tray.events.clear();
    win16::tray_host_replaced();
    MSG m;
    PeekMessage(&m, HWND{}, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(machine.tray.events.size(), 1u);
    const machine::TrayIconInfo& info = machine.tray.events[0].info;
    EXPECT_EQ(machine.tray.events[0].what, "add");
    ASSERT_TRUE(info.has_picture);
    EXPECT_EQ(info.picture.argb, (std::vector<std::uint32_t>{0, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}));
    EXPECT_EQ(info.tip, "tip");
    DestroyIcon(red);
}

TEST_F(ShellTest, ThroughTheThunkTheRecordPointerMustBeMarked) {
    DWORD shell32 = LoadLibraryEx32W("shell32", 0, 0);
    DWORD proc = GetProcAddress32W(shell32, "Shell_NotifyIcon");
    NotifyRecord r(w16, NIF_TIP, 0, "x");
    // The record pointer is the last argument, and bit 0 of the conversion mask stands for the
    // last one. With mask 0 it arrives still far and is refused; with 1 it is made flat first.
    const std::array<DWORD, 2> args{NIM_ADD, r.far.ptr()};
    EXPECT_EQ(CallProc32W(args, proc, 0, 2), 0u);
    EXPECT_EQ(CallProc32W(args, proc, 1, 2), 1u);
}

// --- the mouse on an icon ----------------------------------------------------------------------

using machine::MouseAction;
using machine::MouseButton;

// One mouse event. wait counts from the step before, so the gap between two presses is the sum of
// the waits after the first.
struct Step {
    machine::Millis wait;
    int x;
    MouseAction action;
    MouseButton button;
    win16::TrayPress press = win16::TrayPress::may_pair;
};

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<LPARAM> posted;
    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class TrayMouse : public ShellTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TrayMouse, PostsTheCallbackWithDoubleClicksFromTimingAndDistance) {
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_MESSAGE, 0, "", 7)), TRUE);
    for (const Step& s : GetParam().steps) {
        machine.clock.advance(s.wait);
        win16::deliver_tray_mouse({w16, 7}, s.x, 100, s.action, s.button, s.press);
    }
    std::vector<LPARAM> got;
    for (const MSG& m : posted()) {
        EXPECT_EQ(m.message, Callback);
        EXPECT_EQ(m.wParam, 7);
        got.push_back(m.lParam);
    }
    EXPECT_EQ(got, GetParam().posted) << GetParam().name;
}

constexpr auto P = MouseAction::press;
constexpr auto R = MouseAction::release;
constexpr auto L = MouseButton::left;
// Such a press pairs neither with the one before it nor with the one after, as the last three
// cases show.
constexpr auto Alone = win16::TrayPress::alone;

// Time counts from press to press: 100 + 100 = 200 ms in the first case, with 500 still in and 501
// out. A move from 10 to 12 pairs, one to 13 does not. A double click uses up both presses, so a
// third starts a new pair.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TrayMouse,
    ::testing::Values(
        ClickCase{"double", {{0, 10, P, L}, {100, 10, R, L}, {100, 10, P, L}, {50, 10, R, L}},
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        ClickCase{"at the time limit", {{0, 10, P, L}, {500, 10, P, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        ClickCase{"too slow", {{0, 10, P, L}, {501, 10, P, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        ClickCase{"near enough", {{0, 10, P, L}, {10, 12, P, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        ClickCase{"too far", {{0, 10, P, L}, {10, 13, P, L}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        ClickCase{"other button", {{0, 10, P, L}, {10, 10, P, MouseButton::right}},
                  {WM_LBUTTONDOWN, WM_RBUTTONDOWN}},
        ClickCase{"third press starts over", {{0, 10, P, L}, {10, 10, P, L}, {10, 10, P, L}},
                  {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
        ClickCase{"right and middle",
                  {{0, 10, P, MouseButton::right}, {0, 10, R, MouseButton::right}, {0, 10, P, MouseButton::right},
                   {900, 10, P, MouseButton::middle}, {0, 10, R, MouseButton::middle}, {0, 10, P, MouseButton::middle}},
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}},
        // A host's request for the menu is one press whenever it comes.
        ClickCase{"two presses alone",
                  {{0, 10, P, MouseButton::right, Alone}, {0, 10, R, MouseButton::right}, {100, 10, P, MouseButton::right, Alone}},
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN}},
        ClickCase{"a press alone after a press", {{0, 10, P, MouseButton::right}, {100, 10, P, MouseButton::right, Alone}},
                  {WM_RBUTTONDOWN, WM_RBUTTONDOWN}},
        ClickCase{"a press after a press alone", {{0, 10, P, MouseButton::right, Alone}, {100, 10, P, MouseButton::right}},
                  {WM_RBUTTONDOWN, WM_RBUTTONDOWN}}));

TEST_F(ShellTest, AnIconWithoutCallbackMessageOrKeyPostsNothing) {
    // Flags 0 leave icon 0 without a callback message; id 99 in the second delivery was not added
    // at all.
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, 0)), TRUE);
    win16::deliver_tray_mouse({w16, 0}, 1, 1, P, L);
    win16::deliver_tray_mouse({w16, 99}, 1, 1, P, L);
    EXPECT_TRUE(posted().empty());
}

TEST_F(ShellTest, TheDoubleClickTimeIsUsersSetting) {
    SetDoubleClickTime(200);
    ASSERT_EQ(notify(NIM_ADD, NotifyRecord(w16, NIF_MESSAGE)), TRUE);
    win16::deliver_tray_mouse({w16, 0}, 1, 1, P, L);
    // 300 ms would pair under the 500 ms limit of the cases above, but not under 200.
    machine.clock.advance(300);
    win16::deliver_tray_mouse({w16, 0}, 1, 1, P, L);
    std::vector<MSG> m = posted();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].lParam, WM_LBUTTONDOWN);
}

}  // namespace
