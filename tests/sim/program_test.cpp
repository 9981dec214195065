// brindlow-sim itself on the scenarios in tests/sim/scenarios: each transcript must equal its .expected file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Compare.h"

namespace {

namespace fs = std::filesystem;

// Runs the built simulator through the shell, once for each scenario file, and compares its
// standard output with the text stored beside the scenario. The names are read from the folder
// when the tests are registered, so a new .scn file becomes a test without a change here. Each run
// gets a scratch folder from fresh_work for its output. A separate test cuts the example out of
// the documentation, runs it too and looks for one line in its transcript.
const fs::path scenario_dir = fs::path(BRINDLOW_SOURCE_DIR) / "tests/sim/scenarios";

std::vector<std::string> scenario_names() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty range instead
    // of an exception.
    for (const auto& e : fs::directory_iterator(scenario_dir, ec))
        if (e.path().extension() == ".scn") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps line ends as they are. A file that cannot be opened reads as empty text.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of this run's own: two builds' suites may run at once on one machine.
fs::path fresh_work(const std::string& name) {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the folder's real name afterwards.
    std::string pattern = (fs::temp_directory_path() / ("brindlow-sim-" + name + "-XXXXXX")).string();
    // An empty path stands for failure; both callers assert on it before they build a path from
    // it.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

class SimProgram : public ::testing::TestWithParam<std::string> {};

// BRINDLOW_UPDATE_EXPECTED=1 writes each transcript over its .expected file instead, for a
// change of the program whose new transcript has been read through.
TEST_P(SimProgram, TranscriptIsTheExpectedOne) {
    const fs::path scn = scenario_dir / (GetParam() + ".scn");
    const fs::path expected_file = scenario_dir / (GetParam() + ".expected");
    const fs::path work = fresh_work(GetParam());
    ASSERT_FALSE(work.empty()) << "no scratch folder under " << fs::temp_directory_path();
    const fs::path out = work / "transcript.txt", err = work / "errors.txt";
    // The quotes let paths contain blanks. Errors go to a file of their own so that they cannot
    // mix with the transcript being compared.
    const std::string command = std::string("\"") + BRINDLOW_SIM_EXE + "\" \"" + scn.string() + "\" --out \"" +
                                (work / "snapshots").string() + "\" > \"" + out.string() + "\" 2> \"" +
                                err.string() + "\"";
    fs::create_directories(work / "snapshots");
    const int status = std::system(command.c_str());
    const std::string actual = read_file(out);
    EXPECT_EQ(status, 0) << read_file(err) << actual;
    // Only the exact value 1 switches to writing; unset or anything else compares.
    if (const char* update = std::getenv("BRINDLOW_UPDATE_EXPECTED"); update && std::string(update) == "1") {
        std::ofstream(expected_file, std::ios::binary) << actual;
    } else {
        ASSERT_TRUE(fs::exists(expected_file)) << expected_file << " is missing; the transcript was:\n" << actual;
        const std::string diff = sim::first_difference(read_file(expected_file), actual);
        EXPECT_TRUE(diff.empty()) << GetParam() << ".scn:\n" << diff;
    }
    fs::remove_all(work);
}

// The example that docs/scenarios.md gives runs as it stands and finds its swap file: 1 MiB
// beside 32 MiB free is 3 %.
TEST(SimProgramExample, DocumentedExampleFindsItsSwapFile) {
    const std::string doc = read_file(fs::path(BRINDLOW_SOURCE_DIR) / "docs/scenarios.md");
    const std::size_t heading = doc.find("## Example");
    ASSERT_NE(heading, std::string::npos);
    // The opening fence must have its newline right behind the three backticks. Those four
    // characters are skipped, so the text starts on the first line inside the block.
    const std::size_t open = doc.find("```\n", heading), close = doc.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    const fs::path work = fresh_work("documented-example");
    ASSERT_FALSE(work.empty()) << "no scratch folder under " << fs::temp_directory_path();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(work / "example.scn", std::ios::binary) << doc.substr(open + 4, close - open - 4);
    const fs::path out = work / "transcript.txt";
    const std::string command = std::string("\"") + BRINDLOW_SIM_EXE + "\" \"" + (work / "example.scn").string() +
                                "\" > \"" + out.string() + "\" 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(out);
    EXPECT_NE(read_file(out).find("NIM_ADD flags NIF_MESSAGE|NIF_ICON|NIF_TIP icon ICON_2 tip \"disk space used by "
                                  "swap file: 1.0 MB (3 %)\""),
              std::string::npos)
        << read_file(out);
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SimProgram, ::testing::ValuesIn(scenario_names()),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores: a file a-b
                             // becomes a_b, and would clash with a file already called a_b.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
