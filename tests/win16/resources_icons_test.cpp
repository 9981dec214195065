// The embedded resources: lookup by name, every tray icon and the application icon, the About strip.
#include "system/win16/UserIcons.h"
#include "system/win16/Reset.h"
#include "system/win16/KernelResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Follows the embedded resources from lookup by name to the icons and bitmaps made from them, and
// reads pixels back to prove the data was understood. The fixture resets the win16 system before
// each test, so icon_count() can be compared with a number the test worked out itself. Lookups are
// compared by address, which shows that two spellings reach one entry and not two equal ones. The
// icon tests expect one shared handle per name, while each bitmap and palette is a separate object
// that the test deletes.
struct ResourcesTest : ::testing::Test {
    void SetUp() override { win16::reset_system(); }
};

std::vector<std::string> icon_names() {
    std::vector<std::string> names{"MAINICON"};
    // MAINICON plus ICON_1 to ICON_21 makes 22 names, the number the loading test ends up
    // comparing with icon_count().
    for (int n = 1; n <= 21; ++n) names.push_back("ICON_" + std::to_string(n));
    return names;
}

TEST_F(ResourcesTest, NamesAreFoundWhateverTheirCaseAndByFileName) {
    const win16::Resource* strip = win16::find_resource("AboutStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(win16::find_resource("aboutstrip"), strip);
    EXPECT_EQ(win16::find_resource("ABOUTSTRIP.BMP"), strip);
    // The second argument limits the search to one extension, so the same name finds the bitmap
    // under .bmp and nothing under .ico.
    EXPECT_EQ(win16::find_resource("AboutStrip", ".bmp"), strip);
    EXPECT_EQ(win16::find_resource("AboutStrip", ".ico"), nullptr);
    EXPECT_EQ(win16::find_resource("AboutStri"), nullptr);
    EXPECT_EQ(win16::find_resource(""), nullptr);
}

TEST_F(ResourcesTest, EveryFileOfTheFolderIsEmbeddedByteForByte) {
    namespace fs = std::filesystem;
    // The loop proves that each file on disk is embedded; comparing this count with the table
    // sizes afterwards proves that nothing extra is embedded.
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(BRINDLOW_SOURCE_DIR) / "resources")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string file = entry.path().filename().string();
        const win16::Resource* r = win16::find_resource(file);
        ASSERT_NE(r, nullptr) << file << " is in resources/ but not embedded";
        EXPECT_EQ(r->file, file);
        EXPECT_FALSE(r->name.empty()) << file;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> on_disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A fatal check, because std::equal below takes no end for on_disk and would read past it
        // if the embedded copy were longer.
        ASSERT_EQ(r->bytes.size(), on_disk.size()) << file;
        // The cast matters where char is signed: a byte 0xFF read from the file would be -1 and
        // never equal 255.
        EXPECT_TRUE(std::equal(r->bytes.begin(), r->bytes.end(), on_disk.begin(),
                               [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
            << file << " differs from its embedded copy";
    }
    EXPECT_EQ(files, win16::embedded_file_count);
    EXPECT_EQ(win16::all_resources().size(), files);
}

TEST_F(ResourcesTest, EveryTrayImageAndTheApplicationIconLoadAs32By32Shared) {
    int loaded = 0;
    for (const std::string& name : icon_names()) {
        ASSERT_NE(win16::find_resource(name, ".ico"), nullptr) << name;
        HICON h = LoadIcon(HINSTANCE{1}, name.c_str());
        ASSERT_NE(h, HICON{}) << name << " is there but does not read";
        EXPECT_EQ(LoadIcon(HINSTANCE{1}, name.c_str()), h) << name << ": a second load is the same icon";
        win16::IconImage img = win16::icon_image(h);
        EXPECT_EQ(img.width, 32) << name;
        EXPECT_EQ(img.height, 32) << name;
        // The top byte is alpha: 0 is transparent, 0xFF is opaque.
        EXPECT_EQ(img.at(0, 0) >> 24, 0u) << name << ": the corner lies outside the picture";
        EXPECT_EQ(img.at(16, 16) >> 24, 0xFFu) << name << ": the centre is drawn";
        ++loaded;
    }
    // Each name was loaded twice, yet the count must be 22 and not 44, because a repeated load
    // hands out the existing icon.
    int count = win16::icon_count();
    EXPECT_EQ(count, loaded);
    HICON nine = LoadIcon(HINSTANCE{1}, "icon_9");
    ASSERT_NE(nine, HICON{});
    // DestroyIcon reports success on a shared icon but leaves it alive, so the next load returns
    // the same handle and the count stays put.
    EXPECT_EQ(DestroyIcon(nine), TRUE);
    EXPECT_EQ(LoadIcon(HINSTANCE{1}, "ICON_9"), nine) << "a shared icon outlives DestroyIcon";
    EXPECT_EQ(win16::icon_count(), count);
}

TEST_F(ResourcesTest, TrayImagesRunFromAllGreenToAllRed) {
    HICON first = LoadIcon(HINSTANCE{1}, "ICON_1");
    HICON last = LoadIcon(HINSTANCE{1}, "ICON_21");
    ASSERT_NE(first, HICON{});
    ASSERT_NE(last, HICON{});
    // Just right of the centre, in the upper half: green at first, red at last.
    EXPECT_EQ(win16::icon_image(first).at(20, 10) & 0xFFFFFF, 0x00FF00u);
    // The mask drops alpha, leaving 0xRRGGBB.
    EXPECT_EQ(win16::icon_image(last).at(20, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ResourcesTest, UnknownNamesGiveNoIcon) {
    // One past the last tray icon; the calls after it try a negative number, a null name and an
    // integer resource, and none may leave an icon behind.
    EXPECT_EQ(LoadIcon(HINSTANCE{1}, "ICON_22"), HICON{});
    EXPECT_EQ(LoadIcon(HINSTANCE{1}, "ICON_-1"), HICON{});
    EXPECT_EQ(LoadIcon(HINSTANCE{1}, nullptr), HICON{});
    EXPECT_EQ(LoadIcon(HINSTANCE{1}, MAKEINTRESOURCE(32512)), HICON{});
    EXPECT_EQ(win16::icon_count(), 0);
}

TEST_F(ResourcesTest, AboutStripIsA512By32BitmapWithItsSixteenColourPalette) {
    const win16::Resource* res = win16::find_resource("AboutStrip", ".bmp");
    ASSERT_NE(res, nullptr);
    // The size fits an uncompressed 4-bit bitmap: 512 pixels take 256 bytes a row, 32 rows take
    // 8192, and 14 + 40 bytes of headers with 16 palette entries of 4 bytes add 118.
    EXPECT_EQ(res->bytes.size(), 8310u);
    HPALETTE pal{};
    std::string error;
    HBITMAP bmp = win16::bitmap_from_bmp(res->bytes, &pal, &error);
    ASSERT_NE(bmp, HBITMAP{}) << error;
    win16::BitmapPixels px = win16::bitmap_pixels(bmp);
    EXPECT_EQ(px.width, 512);
    EXPECT_EQ(px.height, 32);
    EXPECT_EQ(px.at(0, 0), 0xC0C0C0u) << "light grey background";
    // Asking for zero entries with no buffer returns the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 16);
    HBITMAP again = LoadBitmap(HINSTANCE{1}, "ABOUTSTRIP");
    EXPECT_NE(again, HBITMAP{});
    EXPECT_NE(again, bmp) << "every LoadBitmap is a bitmap of its own";
    // Counted while both bitmaps and the palette are alive, so the three deletions must lower it
    // by exactly 3.
    int objects = win16::gdi_object_count();
    DeleteObject(again);
    DeleteObject(bmp);
    DeleteObject(pal);
    EXPECT_EQ(win16::gdi_object_count(), objects - 3);
}

}  // namespace
