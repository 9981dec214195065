// The committed strikes of our own are what their generator draws from the installed Liberation Sans.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so the comparison is exact. A file that cannot be
// opened gives an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Strikes, GeneratorWritesExactlyTheCommittedStrikes) {
    std::string pattern = (fs::temp_directory_path() / "brindlow-strikes-XXXXXX").string();
    // Fills in the X's of `pattern` in place; the output path and the final clean-up both rely on
    // the changed string.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path out = fs::path(pattern) / "OwnStrikes.cpp";
    const fs::path generator = fs::path(BRINDLOW_BINARY_DIR) / "tools" / "make-strikes";
    const std::string command = "'" + generator.string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string fresh = read_text(out);
    const std::string committed = read_text(fs::path(BRINDLOW_SOURCE_DIR) / "system/machine/fonts/OwnStrikes.cpp");
    // Guards against two unreadable files comparing as equal.
    EXPECT_FALSE(committed.empty());
    // Comparing inside EXPECT_TRUE reports just the two sizes; EXPECT_EQ would print both sources
    // in full.
    EXPECT_TRUE(fresh == committed) << "generated " << fresh.size() << " bytes, committed " << committed.size()
                                    << " (another Liberation Sans? docs/fonts.md says how to draw them again)";
    fs::remove_all(pattern);
}

}  // namespace
