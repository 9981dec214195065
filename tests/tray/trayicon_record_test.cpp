// The tray component's record as the shell reads it: flags, picture, tip bytes, and when it is sent.
#include <string>
#include <vector>

#include "tests/tray/trayicon_fixture.h"

namespace trayicon_test {
namespace {

using TrayIconRecord = TrayIconTest;

// Compares the 89-byte record sent to the shell with one built by hand, and checks which property
// writes cause a message. While hidden, writes to the tip and the icon only prepare the record;
// enabling sends it as an add (0), later writes send a change (1), and disabling sends a delete
// (2). A picture put straight into the icon object sends nothing by itself and travels with the
// next write that refills the record. Many checks therefore depend on the order in which a test
// writes its properties.
struct FlagsCase {
    bool picture;
    const char* tip;
    DWORD flags;
    friend void PrintTo(const FlagsCase& c, std::ostream* os) { *os << (c.picture ? "picture" : "no picture") << ", tip \"" << (c.tip ? c.tip : "") << "\""; }
};

class TrayIconFlags : public TrayIconTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(TrayIconFlags, AddSendsTheWholeRecordByteForByte) {
    const FlagsCase& c = GetParam();
    TTrayIcon tray(nullptr);
    HICON picture{};
    if (c.picture) {
        picture = make_picture(0xF0);
        tray.Icon()->SetHandle(picture);
    }
    tray.SetTip(c.tip);
    tray.SetEnabled(true);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].message, 0u);
    // Comparing text dumps makes a failure show the differing field. Without a picture the
    // expected icon handle is 0.
    EXPECT_EQ(dump(calls()[0].record), dump(expected_record(tray.WindowHandle(), c.flags, picture, tip_field(c.tip))));
}

// The flags add up: 1 in every case, 2 with a picture, 4 with a tip. So picture and tip give 7, a
// picture alone 3, a tip alone 5.
INSTANTIATE_TEST_SUITE_P(Table, TrayIconFlags,
                         ::testing::Values(FlagsCase{true, "tip", 7}, FlagsCase{true, "", 3},
                                           FlagsCase{false, "tip", 5}, FlagsCase{false, "", 1}));

TEST_F(TrayIconRecord, ALongTipIsCutTo63CharactersAndReadBackSo) {
    std::string text;
    // The characters run from '!' to 'z' and repeat only after 90, so the first 63 all differ and
    // a cut at the wrong place shows.
    for (int i = 0; i < 100; ++i) text += char('!' + i % 90);
    TTrayIcon tray(nullptr);
    // Only 63 of the field's 65 bytes take text. The cut is visible in Tip() before anything is
    // sent.
    tray.SetTip(ShortString(text));
    EXPECT_EQ(tray.Tip().str(), text.substr(0, 63));
    tray.SetEnabled(true);
    const machine::TrayIconInfo* shown = machine.tray().tray_icon(key(tray));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->tip, text.substr(0, 63));
}

// A shorter tip overwrites only its characters and NUL; the shell reads up to the NUL.
TEST_F(TrayIconRecord, AShortTipAfterALongOneLeavesTheLongOnesTailAndTheLastByteZero) {
    std::string long_tip(100, 'L');
    for (std::size_t i = 0; i < long_tip.size(); ++i) long_tip[i] = char('a' + i % 26);
    TTrayIcon tray(nullptr);
    tray.SetTip(ShortString(long_tip));
    tray.SetEnabled(true);
    tray.SetTip("short");
    ASSERT_EQ(messages(calls()), (std::vector<DWORD>{0, 1}));
    // Starts from what the long tip left in the field: 63 letters and two zero bytes.
    std::array<Byte, 65> tip = tip_field(long_tip.substr(0, 63));
    const char* s = "short";
    // Six bytes are five letters and the closing NUL. From index 6 on, the old text stays,
    // beginning with 'g'.
    for (int i = 0; i < 6; ++i) tip[std::size_t(i)] = Byte(s[i]);
    EXPECT_EQ(dump(calls()[1].record), dump(expected_record(tray.WindowHandle(), 5, HICON{}, tip)));
    EXPECT_EQ(tray.Tip().str(), "short");
    EXPECT_EQ(machine.tray().tray_icon(key(tray))->tip, "short");
}

TEST_F(TrayIconRecord, AnEmptyTipWhileShownModifiesWithoutTheTipFlag) {
    TTrayIcon tray(nullptr);
    HICON picture = make_picture(0x0F);
    tray.Icon()->SetHandle(picture);
    tray.SetTip("before");
    tray.SetEnabled(true);
    tray.SetTip("");
    ASSERT_EQ(messages(calls()), (std::vector<DWORD>{0, 1}));
    // The flags fall from 7 to 3: the picture is still announced, the tip no longer is.
    EXPECT_EQ(dword_at(calls()[1].record, 12), 3u);
    EXPECT_EQ(calls()[1].record.at(24), 0) << dump(calls()[1].record);
    EXPECT_EQ(tray.Tip().str(), "");
}

struct EnabledCase {
    // The last entry is also the state expected at the end, so this list must not be empty.
    std::vector<bool> writes;
    std::vector<DWORD> sent;
    friend void PrintTo(const EnabledCase& c, std::ostream* os) { *os << c.writes.size() << " writes of Enabled"; }
};

class TrayIconEnabledWrites : public TrayIconTest, public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(TrayIconEnabledWrites, SendOnlyForAChange) {
    TTrayIcon tray(nullptr);
    for (bool v : GetParam().writes) tray.SetEnabled(v);
    EXPECT_EQ(messages(calls()), GetParam().sent);
    EXPECT_EQ(tray.Enabled(), GetParam().writes.back());
}

// Only a change of state sends something. A component starts hidden, so a first false is silent,
// and showing it again after a delete is a new add.
INSTANTIATE_TEST_SUITE_P(Table, TrayIconEnabledWrites,
                         ::testing::Values(EnabledCase{{true, true}, {0}}, EnabledCase{{false}, {}},
                                           EnabledCase{{true, false, false}, {0, 2}},
                                           EnabledCase{{true, false, true}, {0, 2, 0}}));

TEST_F(TrayIconRecord, WhileHiddenTipAndIconWritesSendNothingAndGoOutWithTheAdd) {
    TTrayIcon tray(nullptr);
    TIcon source;
    source.SetHandle(make_picture(0x3C));
    tray.SetTip("waiting");
    tray.SetIcon(&source);
    EXPECT_TRUE(calls().empty());
    tray.SetEnabled(true);
    ASSERT_EQ(calls().size(), 1u);
    // The expected handle is taken from the component's own icon, since SetIcon copies the picture
    // and the source's handle is a different one.
    EXPECT_EQ(dump(calls()[0].record),
              dump(expected_record(tray.WindowHandle(), 7, tray.Icon()->Handle(), tip_field("waiting"))));
}

// The property copies the picture: the shell gets the component's own copy, and the source may go.
TEST_F(TrayIconRecord, WritingIconWhileShownSendsACopyOfThePicture) {
    TTrayIcon tray(nullptr);
    tray.SetEnabled(true);
    {
        TIcon source;
        source.SetHandle(make_picture(0xAA));
        tray.SetIcon(&source);
        ASSERT_EQ(messages(calls()), (std::vector<DWORD>{0, 1}));
        // Compared while both icons exist. The checks after the block then show that the
        // component's picture survives the source.
        EXPECT_NE(tray.Icon()->Handle(), source.Handle());
    }
    EXPECT_TRUE(win16::is_icon(tray.Icon()->Handle()));
    EXPECT_EQ(dword_at(calls()[1].record, 20), static_cast<Word>(tray.Icon()->Handle()));
    // 1 plus 2 for the picture; no tip was ever set, so 4 is missing.
    EXPECT_EQ(dword_at(calls()[1].record, 12), 3u);
    const machine::TrayIconInfo* shown = machine.tray().tray_icon(key(tray));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->has_picture);
}

// The record goes to the shell as it was last filled, whatever the icon object holds now.
TEST_F(TrayIconRecord, DeletingSendsTheRecordUnchanged) {
    TTrayIcon tray(nullptr);
    tray.SetTip("tip");
    tray.SetEnabled(true);
    // Changes the icon object without sending a message or refilling the record, so the delete
    // still carries the handle field from the add, which is 0.
    tray.Icon()->SetHandle(make_picture(0x55));
    tray.SetEnabled(false);
    ASSERT_EQ(messages(calls()), (std::vector<DWORD>{0, 2}));
    EXPECT_EQ(dump(calls()[1].record), dump(calls()[0].record));
    EXPECT_TRUE(machine.tray().tray_shown().empty());
}

// The monitoring cycle writes Tip, puts a new picture into the icon object, then writes Enabled:
// the first tick adds both, every later one shows the new tip with the previous tick's picture.
TEST_F(TrayIconRecord, APictureSetThroughTheHandleGoesOutOneTickLate) {
    TTrayIcon tray(nullptr);
    std::vector<Word> pictures;
    // On tick 1 the icon is hidden, so SetEnabled sends tip and picture together. On later ticks
    // SetTip sends at once, before the new picture is set, and SetEnabled(true) changes nothing.
    for (int tick = 1; tick <= 3; ++tick) {
        std::string tip = "tick " + std::to_string(tick);
        tray.SetTip(ShortString(tip));
        HICON picture = make_picture(Byte(tick * 0x11));
        // The handle's value is noted because the next tick compares it after the icon object has
        // been given another picture.
        pictures.push_back(static_cast<Word>(picture));
        tray.Icon()->SetHandle(picture);
        tray.SetEnabled(true);
        // One message per tick: neither SetHandle nor a repeated SetEnabled(true) adds a second.
        ASSERT_EQ(calls().size(), std::size_t(tick));
        const machine::TrayCall& sent = calls().back();
        EXPECT_EQ(sent.message, tick == 1 ? 0u : 1u) << "tick " << tick;
        if (tick == 1) {
            EXPECT_EQ(dump(sent.record), dump(expected_record(tray.WindowHandle(), 7, picture, tip_field(tip))));
        } else {
            // pictures counts from 0, so tick - 2 is the previous tick's entry: tick 2 expects
            // pictures[0], set during tick 1.
            EXPECT_EQ(dump(sent.record), dump(expected_record(tray.WindowHandle(), 7, HICON{pictures[std::size_t(tick - 2)]},
                                                              tip_field(tip))))
                << "tick " << tick;
        }
        EXPECT_EQ(machine.tray().tray_icon(key(tray))->tip, tip);
    }
}

}  // namespace
}  // namespace trayicon_test
