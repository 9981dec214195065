// brindlow itself on this machine: a real tmpfs with exact free space, and a set-up that locates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// exit_code stays -1, a value no shell status takes, when the pipe cannot be opened or the output
// carries no exit marker.
struct ProgramRun {
    std::string out;
    std::string err;
    int exit_code = -1;
};

// Runs the built program with nothing in its environment but what is given.
ProgramRun run_brindlow(const fs::path& scratch, const std::string& env) {
    // The error file lies beside the tmpfs mounted at scratch/disk, not on it, so it takes nothing
    // from the free space being measured.
    fs::path err = scratch / "stderr.txt";
    // The shell prints the program's status as a last "exit=N" on the same pipe, so output and
    // status arrive together. The single quotes keep paths with spaces whole.
    std::string command = "env -i " + env + " '" BRINDLOW_BINARY_DIR "/app/brindlow' 2>'" + err.string() +
                          "'; echo \"exit=$?\"";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.out.append(chunk, n);
    pclose(pipe);
    // The search runs from the end, so an "exit=" printed by the program itself would stay in out.
    // For "3\nexit=0\n" the status is 0 and out becomes "3\n".
    std::size_t mark = run.out.rfind("exit=");
    if (mark != std::string::npos) {
        run.exit_code = std::atoi(run.out.c_str() + mark + 5);
        run.out.erase(mark);
    }
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    run.err = s.str();
    return run;
}

class BrindlowHost : public ::testing::Test {
protected:
    BrindlowHost() {
        std::random_device rd;
        scratch = fs::temp_directory_path() / ("brindlow-run-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(scratch);
    }
    ~BrindlowHost() override {
        // The unmount must come before remove_all, which cannot delete a directory that is still a
        // mount point. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        if (mounted) std::system(("umount '" + (scratch / "disk").string() + "'").c_str());
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    fs::path scratch;
    bool mounted = false;
};

TEST_F(BrindlowHost, PrintsTheFiguresOfASwapFileOnATmpfs) {
    fs::path disk = scratch / "disk";
    fs::create_directories(disk);
    std::string mount = "mount -t tmpfs -o size=32M tmpfs '" + disk.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    // Set only after the mount succeeded, so a skipped test unmounts nothing, while a failed
    // assertion below still does.
    mounted = true;
    // Folders take no space on a tmpfs; the 1 MiB file leaves exactly 31 MiB.
    fs::create_directories(disk / "WINDOWS");
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the space is measured.
    std::ofstream(disk / "WINDOWS" / "win386.swp", std::ios::binary) << std::string(1024 * 1024, 's');
    ASSERT_EQ(fs::space(disk).available, 31u * 1024 * 1024);

    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + disk.string() + "' BRINDLOW_WINDOWS='" +
                                        (disk / "WINDOWS").string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // 1 MiB used beside 31 MiB free is 1/32, or 3.125 %, shown as 3 %.
    EXPECT_EQ(run.out, "disk space used by swap file: 1.0 MB (3 %)\nICON_2\n3\n16.0\n32.0\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(BrindlowHost, WindowsDirectoryThatDoesNotExistEndsWithAnError) {
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                        (scratch / "missing").string() + "'");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("brindlow: "), 0u) << run.err;
    EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    // One newline means the whole error is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(BrindlowHost, SwapFileMissingEverywhereShowsNothingUsed) {
    fs::create_directories(scratch / "WINDOWS");
    ProgramRun run = run_brindlow(scratch, "BRINDLOW_DRIVE_C='" + scratch.string() + "' BRINDLOW_WINDOWS='" +
                                        (scratch / "WINDOWS").string() + "'");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Only the start of the output is compared, because free space here is whatever the machine's
    // temporary directory has.
    EXPECT_EQ(run.out.find("disk space used by swap file: 0.0 MB (0 %)\nICON_2\n0\n"), 0u) << run.out;
}

}  // namespace
