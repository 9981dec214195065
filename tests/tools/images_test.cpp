// Checks the committed tray pies, application icon and About strip against their drawing rules,
// and that the generator still writes exactly those bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Both roots are macros set outside this code. Committed files come from the source tree and the
// generator from the build tree, so make-images has to be built before the tests that run it.
const fs::path resources_dir = fs::path(BRINDLOW_SOURCE_DIR) / "resources";
const fs::path generator = fs::path(BRINDLOW_BINARY_DIR) / "tools" / "make-images";

// Each value is a position in standard_palette: 7 is {192, 192, 192} and 9 is {255, 0, 0}. The
// enum is unscoped so that its names compare directly with the ints from Image::at and can index
// Census::count.
enum : int { black = 0, dark_red = 1, dark_green = 2, light_grey = 7, red = 9, green = 10 };

struct Rgb {
  int red, green, blue;
};

// The order is part of the check, because a pixel stores its position here and not a colour.
// Entries are written red, green, blue, while the files hold blue first; expect_standard_palette
// does the swap.
constexpr std::array<Rgb, 16> standard_palette{{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// Lists 23 names. The generator test compares them as a set with what was written, so a picture
// added to or dropped from the generator must be changed here as well.
std::vector<std::string> committed_names() {
  std::vector<std::string> names;
  for (int n = 1; n <= 21; ++n) names.push_back("ICON_" + std::to_string(n) + ".ico");
  names.push_back("MAINICON.ico");
  names.push_back("AboutStrip.bmp");
  return names;
}

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size or emptiness themselves.
Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Folds from the highest byte down: E8 02 00 00 at width 4 gives 0x2E8 = 744. Widths up to 4 fit
// the result, and at() throws if the field runs past the end of the bytes.
std::uint32_t little_endian(const Bytes& b, std::size_t offset, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | b.at(offset + std::size_t(i));
  return v;
}

// The offset counts from the start of the file and the width is in bytes, at most 4 because the
// expected value has 32 bits.
struct Field {
  const char* what;
  std::size_t offset;
  int width;
  std::uint32_t expected;
};

// Uses EXPECT rather than ASSERT so that one run reports every wrong header field, each with its
// name and offset.
void expect_fields(const Bytes& b, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    EXPECT_EQ(little_endian(b, f.offset, f.width), f.expected) << f.what << " at offset " << f.offset;
  }
}

// An entry takes four bytes: blue, green, red and a zero. Entry 9, for example, starts 36 bytes
// after the offset and must read 0, 0, 255, 0.
void expect_standard_palette(const Bytes& b, std::size_t offset) {
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t at = offset + 4 * i;
    const Rgb want = standard_palette[i];
    EXPECT_EQ(int(b.at(at + 2)), want.red) << "palette entry " << i;
    EXPECT_EQ(int(b.at(at + 1)), want.green) << "palette entry " << i;
    EXPECT_EQ(int(b.at(at)), want.blue) << "palette entry " << i;
    EXPECT_EQ(int(b.at(at + 3)), 0) << "palette entry " << i;
  }
}

// Palette indices with rows from the top; `clear` marks AND-mask bits of an icon.
struct Image {
  int width = 0;
  int height = 0;
  // Row by row from the top, width * height entries. The parsers start it at -1, which matches no
  // palette index, so pixels that were never read fail the picture checks.
  std::vector<int> index;
  std::vector<bool> clear;
  // Has no range check, so callers must stay inside the image; is_clear is the one that accepts
  // coordinates beyond the edges.
  int at(int x, int y) const { return index[std::size_t(y * width + x)]; }
  // Beyond the edges counts as transparent.
  bool is_clear(int x, int y) const {
    // The range tests must come first: they stop the evaluation before an outside coordinate is
    // turned into a vector index.
    return x < 0 || y < 0 || x >= width || y >= height || clear[std::size_t(y * width + x)];
  }
};

// Rows are stored bottom-up, two pixels a byte, the left one in the high nibble.
void read_nibbles(const Bytes& b, std::size_t offset, Image& image) {
  // Rows are padded to a multiple of four bytes. 32 pixels need 128 bits, giving 16 bytes; the 512
  // pixels of the strip give 256.
  const int row_bytes = (image.width * 4 + 31) / 32 * 4;
  for (int y = 0; y < image.height; ++y) {
    // Turns the stored order over: in a 32-row icon the top row, y = 0, is the last one stored, 31
    // * 16 = 496 bytes after the offset.
    const std::size_t row = offset + std::size_t((image.height - 1 - y) * row_bytes);
    for (int x = 0; x < image.width; ++x) {
      const int byte = b.at(row + std::size_t(x / 2));
      // A byte 0x9A gives 9 (red) at the even x and 10 (green) at the odd x to its right.
      image.index[std::size_t(y * image.width + x)] = x % 2 == 0 ? byte >> 4 : byte & 15;
    }
  }
}

// A one-image 32 x 32 icon at 4 bits per pixel; every header field is checked on the way.
Image parse_icon(const std::string& name) {
  const Bytes b = read_bytes(resources_dir / name);
  // Starts with index -1 and nothing transparent, so the image handed back for a file of the wrong
  // size cannot pass the pixel checks by chance.
  Image image{32, 32, std::vector<int>(32 * 32, -1), std::vector<bool>(32 * 32, false)};
  // 766 = 22 bytes of icon directory + 40 of header + 64 of palette + 512 of colour bits + 128 of
  // mask. The resource size below, 744, is the same sum without the directory.
  EXPECT_EQ(b.size(), 766u) << name;
  // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value, so
  // the early return is what keeps the reads below within the file.
  if (b.size() != 766) return image;
  expect_fields(b, {
      {"reserved", 0, 2, 0}, {"type", 2, 2, 1}, {"image count", 4, 2, 1},
      {"entry width", 6, 1, 32}, {"entry height", 7, 1, 32}, {"entry colours", 8, 1, 16},
      {"entry reserved", 9, 1, 0}, {"entry planes", 10, 2, 1}, {"entry bit count", 12, 2, 4},
      {"bytes in resource", 14, 4, 744}, {"image offset", 18, 4, 22},
      {"header size", 22, 4, 40}, {"width", 26, 4, 32}, {"height of colour bits and mask", 30, 4, 64},
      {"planes", 34, 2, 1}, {"bit count", 36, 2, 4}, {"compression", 38, 4, 0},
      {"image size", 42, 4, 512 + 128}, {"x resolution", 46, 4, 0}, {"y resolution", 50, 4, 0},
      {"colours used", 54, 4, 0}, {"colours important", 58, 4, 0},
  });
  expect_standard_palette(b, 62);
  read_nibbles(b, 126, image);
  // The mask follows directly after the colour bits, 32 rows of 16 bytes.
  const std::size_t mask = 126 + 512;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The mask has one bit a pixel, highest bit leftmost, and 32 pixels fill four bytes without
      // padding. Pixel (10, 31) is in byte 1 of the mask, shifted right by 7 - 2 = 5.
      const int byte = b.at(mask + std::size_t((31 - y) * 4 + x / 8));
      image.clear[std::size_t(y * 32 + x)] = (byte >> (7 - x % 8) & 1) != 0;
    }
  }
  return image;
}

Image parse_strip() {
  const Bytes b = read_bytes(resources_dir / "AboutStrip.bmp");
  // A bitmap has no mask, so `clear` stays false throughout and the strip's tests go by light_grey
  // as the background instead.
  Image image{512, 32, std::vector<int>(512 * 32, -1), std::vector<bool>(512 * 32, false)};
  // 8310 = 14 bytes of file header + 40 of bitmap header + 64 of palette + 32 rows of 256 bytes.
  // The pixels therefore begin at 118.
  EXPECT_EQ(b.size(), 8310u);
  if (b.size() != 8310) return image;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  expect_fields(b, {
      {"file size", 2, 4, 8310}, {"reserved 1", 6, 2, 0}, {"reserved 2", 8, 2, 0},
      {"bits offset", 10, 4, 118}, {"header size", 14, 4, 40}, {"width", 18, 4, 512},
      {"height (bottom-up)", 22, 4, 32}, {"planes", 26, 2, 1}, {"bit count", 28, 2, 4},
      {"compression", 30, 4, 0}, {"image size", 34, 4, 8192}, {"x resolution", 38, 4, 0},
      {"y resolution", 42, 4, 0}, {"colours used", 46, 4, 0}, {"colours important", 50, 4, 0},
  });
  expect_standard_palette(b, 54);
  read_nibbles(b, 118, image);
  return image;
}

// Pixel checks gather their misses so that a wrong picture reports one line, not hundreds.
struct Misses {
  int count = 0;
  std::string first;
  // Keeps the text of the first miss only, but goes on counting, so the report shows both where to
  // look and how widespread the fault is.
  void check(bool ok, const std::string& what) {
    if (ok) return;
    if (count++ == 0) first = what;
  }
};

std::string at_text(int x, int y) { return "at " + std::to_string(x) + "," + std::to_string(y); }

::testing::AssertionResult none(const Misses& m) {
  // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print the count and the first
  // miss when it fails.
  if (m.count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << m.count << " wrong pixels, first " << m.first;
}

// Runs the generator into an empty temporary directory, compares the set of file names first and
// then each file byte for byte with the committed one.
TEST(Images, GeneratorWritesExactlyTheCommittedFiles) {
  std::string pattern = (fs::temp_directory_path() / "brindlow-images-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so the buffer must be writable and `out` may be
  // formed only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path out = pattern;
  // The quotes keep a path with spaces together as one shell argument.
  const std::string command = "'" + generator.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(out)) written.insert(entry.path().filename().string());
  const std::vector<std::string> names = committed_names();
  // Comparing whole sets catches a surplus file as well as a missing one.
  EXPECT_EQ(written, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& name : names) {
    const Bytes fresh = read_bytes(out / name);
    const Bytes committed = read_bytes(resources_dir / name);
    // An unreadable file comes back empty, and two empty vectors would compare equal below.
    EXPECT_FALSE(committed.empty()) << name;
    // With both ends given, the search stops at the end of the shorter file. If one file is the
    // beginning of the other, the reported offset is the shorter length.
    const auto differ = std::mismatch(fresh.begin(), fresh.end(), committed.begin(), committed.end());
    EXPECT_TRUE(fresh == committed) << name << ": generated " << fresh.size() << " bytes, committed "
                                    << committed.size() << ", first difference at offset "
                                    << (differ.first - fresh.begin());
  }
  fs::remove_all(out);
}

// The tray disc's own rule: centred on pixel (15, 15), pixel centres within 15.5 pixels.
constexpr int tray_centre = 15;

// The limit is 15.5 * 15.5 = 240.25. Along an axis 15 steps give 225, inside, and 16 give 256,
// outside, so the disc covers 0 to 30 and leaves column and row 31 empty.
bool in_tray_disc(int x, int y) {
  const int dx = x - tray_centre;
  const int dy = y - tray_centre;
  return dx * dx + dy * dy <= 15.5 * 15.5;
}

// Degrees clockwise from twelve o'clock, in [0, 360).
double degrees_from_noon(double dx, double up) {
  // The arguments are in the opposite order to the usual atan2(y, x), which puts zero at noon and
  // makes angles grow clockwise: (1, 0) gives 90, and (-1, 0) gives -90, turned into 270 below.
  const double d = std::atan2(dx, up) * 180 / std::numbers::pi;
  return d < 0 ? d + 360 : d;
}

// Distance of a point from the ray out of the centre at `degrees` from twelve o'clock.
double distance_from_ray(double dx, double up, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  const double along = dx * std::sin(a) + up * std::cos(a);
  // A point behind the ray's start is nearest to the centre itself. For the ray at 90 degrees,
  // (-5, 0) is 5 away; the perpendicular formula alone would say 0 and treat it as lying on the
  // edge.
  if (along <= 0) return std::hypot(dx, up);
  return std::abs(dx * std::cos(a) - up * std::sin(a));
}

// ICON_n ends up at position n - 1. The trace names the icon in header failures, whose own
// messages give just the field and offset.
std::vector<Image> tray_images() {
  std::vector<Image> images;
  for (int n = 1; n <= 21; ++n) {
    SCOPED_TRACE("ICON_" + std::to_string(n));
    images.push_back(parse_icon("ICON_" + std::to_string(n) + ".ico"));
  }
  return images;
}

// Each icon adds 18 degrees, a twentieth of the disc: ICON_1 is all green, ICON_6 has a quarter
// red and ICON_21 is all red. Edges, angles and the overall share are checked separately.
TEST(Images, TrayPiesShowTheirShareOnA31PixelDisc) {
  const std::vector<Image> images = tray_images();
  for (int n = 1; n <= 21; ++n) {
    SCOPED_TRACE("ICON_" + std::to_string(n));
    const Image& image = images[std::size_t(n - 1)];
    const double sector = (n - 1) * 18.0;
    // The bounds start inside out, so the first disc pixel sets all four.
    int disc = 0, reds = 0, left = 32, right = -1, top = 32, bottom = -1;
    Misses outside, inside, sector_rule;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int c = image.at(x, y);
        const std::string where = at_text(x, y) + ": index " + std::to_string(c);
        if (!in_tray_disc(x, y)) {
          // Black is required as well as the mask bit, because Windows combines the colour bits
          // with the screen by XOR: a transparent pixel with another index would alter the
          // background instead of leaving it.
          outside.check(image.is_clear(x, y) && c == black, where + (image.is_clear(x, y) ? "" : ", opaque"));
          continue;
        }
        ++disc;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        inside.check(!image.is_clear(x, y) && (c == red || c == green), where);
        reds += c == red;
        // Pixels the sector's edges pass close to may go either way; all others follow the angle.
        const double dx = x - tray_centre, up = tray_centre - y;
        // An empty or full disc has no sector edges, so there no pixel is excused from the angle
        // rule.
        const bool whole = n == 1 || n == 21;
        // The centre pixel lies on both rays and is skipped. In ICON_6, with its edge at 90
        // degrees, (20, 15) is skipped too, but (20, 14) is one pixel off at about 79 degrees and
        // must be red.
        if (!whole && (distance_from_ray(dx, up, 0) < 0.75 || distance_from_ray(dx, up, sector) < 0.75)) continue;
        const bool want_red = n == 21 || (n > 1 && degrees_from_noon(dx, up) < sector);
        sector_rule.check((c == red) == want_red, where + " at " + std::to_string(degrees_from_noon(dx, up)) + " degrees");
      }
    }
    EXPECT_TRUE(none(outside)) << "outside the disc";
    EXPECT_TRUE(none(inside)) << "inside the disc";
    EXPECT_TRUE(none(sector_rule)) << "against a sector of " << sector << " degrees";
    EXPECT_EQ(right - left + 1, 31);
    EXPECT_EQ(bottom - top + 1, 31);
    // The tolerance is under half the 0.05 step, so the accepted ranges of neighbouring icons do
    // not overlap: ICON_6 may have 0.23 to 0.27 and ICON_7 0.28 to 0.32.
    EXPECT_NEAR(double(reds) / disc, (n - 1) * 0.05, 0.02) << reds << " red of " << disc;
  }
}

// Bounds a few icons to the region their sector may touch, then compares each icon with the next
// to show that the red only ever grows.
TEST(Images, TraySectorStartsAtNoonAndGrowsClockwise) {
  const std::vector<Image> images = tray_images();
  struct Bound {
    // There is no min_y because none of the regions used here has an upper limit below the top
    // row.
    int n, colour, min_x, max_x, max_y;
  };
  // Where each colour may lie at all: ICON_2 a sliver right of noon, ICON_6 the upper right
  // quarter, ICON_11 the right half; in ICON_16 the green is left in the upper left quarter.
  const Bound bounds[] = {
      {2, red, 15, 20, 15}, {6, red, 15, 31, 15}, {11, red, 15, 31, 31}, {16, green, 0, 15, 15},
  };
  for (const Bound& b : bounds) {
    const Image& image = images[std::size_t(b.n - 1)];
    Misses misses;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (image.at(x, y) != b.colour || image.is_clear(x, y)) continue;
        misses.check(x >= b.min_x && x <= b.max_x && y <= b.max_y, at_text(x, y));
      }
    }
    EXPECT_TRUE(none(misses)) << "ICON_" << b.n << ", index " << b.colour;
  }
  // Both pixels are one column from noon, 14 rows up: (16, 1) is at about 4 degrees, inside the
  // 18-degree sector, and (14, 1) at about 356, outside it.
  EXPECT_EQ(images[1].at(16, 1), red) << "just right of noon in ICON_2";
  EXPECT_EQ(images[1].at(14, 1), green) << "just left of noon in ICON_2";

  for (int n = 1; n < 21; ++n) {
    int before = 0, after = 0;
    Misses lost;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool was = images[std::size_t(n - 1)].at(x, y) == red;
        const bool is = images[std::size_t(n)].at(x, y) == red;
        before += was, after += is;
        // A pixel that is red in one icon has to stay red in the next. The strict comparison of
        // the totals further down also rejects two neighbours that are the same.
        lost.check(!was || is, at_text(x, y));
      }
    }
    EXPECT_TRUE(none(lost)) << "red in ICON_" << n << " but not in ICON_" << n + 1;
    EXPECT_GT(after, before) << "ICON_" << n + 1;
  }
}

// Pixels counted by palette index. reds() and greens() add the bright and the dark shade, so they
// measure a colour over the whole pie and not just its top face.
struct Census {
  std::array<int, 16> count{};
  int reds() const { return count[red] + count[dark_red]; }
  int greens() const { return count[green] + count[dark_green]; }
};

// The strip holds sixteen 32 x 32 frames side by side, frame k starting at column 32 * k. Red
// grows through frame 8, then green grows back until frame 15 leads into frame 0 again.
TEST(Images, AboutStripTurnsGreenToRedAndBack) {
  const Image strip = parse_strip();
  const std::set<int> allowed{black, dark_red, dark_green, light_grey, red, green};
  std::array<Census, 16> frames;
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int c = strip.at(32 * k + x, y);
        // An ASSERT because c becomes an array index on the next line; the -1 of a strip that
        // failed to parse must not get that far.
        ASSERT_TRUE(c >= 0 && allowed.count(c)) << "index " << c << " " << at_text(x, y);
        ++frames[std::size_t(k)].count[std::size_t(c)];
      }
    }
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
      EXPECT_EQ(strip.at(32 * k + x, y), light_grey) << "corner " << x << "," << y;
    }
    Misses outline;
    // Leaves out the frame's rim so that the look-ups one pixel to each side stay inside the same
    // frame.
    for (int y = 1; y < 31; ++y) {
      for (int x = 1; x < 31; ++x) {
        auto grey = [&](int dx, int dy) { return strip.at(32 * k + x + dx, y + dy) == light_grey; };
        const int c = strip.at(32 * k + x, y);
        if (c != light_grey && (grey(-1, 0) || grey(1, 0) || grey(0, -1) || grey(0, 1)))
          outline.check(c == black, at_text(x, y) + ": index " + std::to_string(c));
      }
    }
    EXPECT_TRUE(none(outline)) << "disc pixels beside the background that are not black";
  }
  EXPECT_EQ(frames[0].reds(), 0);
  EXPECT_EQ(frames[8].count[green], 0);
  EXPECT_EQ(frames[8].greens(), 0);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_GT(frames[std::size_t(k)].reds(), frames[std::size_t(k - 1)].reds()) << "frame " << k;
  }
  for (int k = 9; k <= 15; ++k) {
    EXPECT_GT(frames[std::size_t(k)].greens(), frames[std::size_t(k - 1)].greens()) << "frame " << k;
  }
  // Closes the loop: going from the last frame to the first is one more step of growing green.
  EXPECT_GT(frames[0].greens(), frames[15].greens());

  // A quarter turn from noon lies above and right of the top face's centre, found from frame 0.
  int left = 32, right = -1, top = 32, bottom = -1;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Only the bright green counts, so the black outline and the dark shade do not shift the
      // centre. Frame 0 starts at column 0 and needs no offset.
      if (strip.at(x, y) != green) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  const int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
  // Red takes eight frames for a full turn, so frame 2 is its first quarter. Green starts over
  // after frame 8, which makes frame 10 its first quarter.
  for (auto [frame, colour] : {std::pair{2, red}, {10, green}}) {
    Misses misses;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // One pixel of slack on each side allows for the centre being rounded down to a whole
        // pixel.
        if (strip.at(32 * frame + x, y) == colour) misses.check(x >= mid_x - 1 && y <= mid_y + 1, at_text(x, y));
      }
    }
    EXPECT_TRUE(none(misses)) << "frame " << frame << ", index " << colour << ", top face centre " << mid_x << ","
                              << mid_y;
  }
}

TEST(Images, MainIconIsAGreenPieWithARedSliceUpperRight) {
  const Image icon = parse_icon("MAINICON.ico");
  const std::set<int> allowed{black, dark_red, dark_green, red, green};
  Census census;
  double red_x = 0, red_y = 0, top_x = 0, top_y = 0;
  Misses border, clear_bits, colours, outline;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int c = icon.at(x, y);
      const std::string where = at_text(x, y) + ": index " + std::to_string(c);
      if (x == 0 || y == 0 || x == 31 || y == 31) border.check(icon.is_clear(x, y), where);
      if (icon.is_clear(x, y)) {
        clear_bits.check(c == black, where);
        continue;
      }
      colours.check(allowed.count(c) != 0, where);
      // Asks for neighbours at -1 and 32 when the pixel is on the border; is_clear answers true
      // there, so no special case is needed.
      const bool at_edge = icon.is_clear(x - 1, y) || icon.is_clear(x + 1, y) || icon.is_clear(x, y - 1) ||
                           icon.is_clear(x, y + 1);
      outline.check(!at_edge || c == black, where);
      // The checks above only record a miss, so an index of -1 from a failed parse still arrives
      // here and must not reach the array.
      if (c < 0 || c > 15) continue;
      ++census.count[std::size_t(c)];
      if (c == red) red_x += x, red_y += y;
      // The bright shades make up the top face, and the means of these sums are its middle.
      if (c == red || c == green) top_x += x, top_y += y;
    }
  }
  EXPECT_TRUE(none(border)) << "opaque border";
  EXPECT_TRUE(none(clear_bits)) << "transparent pixels with colour bits";
  EXPECT_TRUE(none(colours)) << "colours other than the pie's";
  EXPECT_TRUE(none(outline)) << "pie pixels beside transparent ones that are not black";
  for (int c : allowed) EXPECT_GT(census.count[std::size_t(c)], 0) << "index " << c << " unused";
  const int top = census.count[red] + census.count[green];
  EXPECT_NEAR(double(census.count[red]) / top, 1.0 / 3, 0.1) << census.count[red] << " red of " << top;
  // Compares the mean position of the red pixels with that of the whole top face; y grows
  // downwards, so above means smaller. Without any red pixels the division gives NaN and the
  // comparison fails.
  EXPECT_GT(red_x / census.count[red], top_x / top) << "red slice not right of the top face's middle";
  EXPECT_LT(red_y / census.count[red], top_y / top) << "red slice not above the top face's middle";
  EXPECT_LT(census.count[dark_red], census.count[dark_green]);
}

}  // namespace
