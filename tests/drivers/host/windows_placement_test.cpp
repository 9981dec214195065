// Where the Windows directory's folder shows to DOS: on the drive that holds it, else a letter of its own, else why not.
#include "system/drivers/host/WindowsPlacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "system/drivers/host/HostDisk.h"

#include "tests/drivers/host/host_disk_fixture.h"

namespace {

// Builds HostDisk objects from a drive map and a Windows folder under the fixture's root, and
// checks the DOS spelling given to the folder or the problem text given instead. The tests make
// their folders before the disk and then question the finished disk: windows_directory() for the
// spelling, folder_of() for where a letter leads, problem() for the reason. The cases about locked
// folders go through problem_as_unprivileged(), which looks from a child process when the test
// runs as root.
TEST_F(HostDiskTest, WindowsDirectoryIsShownOnTheDriveThatHoldsItMostClosely) {
    fs::create_directories(root / "data" / "win");
    // The deepest drive wins: with C on / and D on root/data, root/data/win is D:\win. Trailing
    // "/" or "/." changes nothing. A folder outside the drives takes Z, or Y when Z is already
    // mapped; a Z that holds the folder is used like any other drive.
    struct {
        std::map<char, std::string> drives;
        fs::path windows;
        const char* shown;
    } table[] = {
        {{{'C', root.string()}}, root / "WINDOWS", "C:\\WINDOWS"},
        {{{'C', root.string()}}, root, "C:\\"},
        {{{'C', "/"}, {'D', (root / "data").string()}}, root / "data" / "win", "D:\\win"},
        {{{'C', "/"}, {'D', (root / "data").string() + "/"}}, root / "data" / "win" / ".", "D:\\win"},
        {{{'C', (root / "WINDOWS").string()}}, root / "data", "Z:\\"},
        {{{'C', (root / "WINDOWS").string()}, {'Z', root.string()}}, root / "data", "Z:\\data"},
        {{{'C', (root / "WINDOWS").string()}, {'Z', (root / "WINDOWS").string()}}, root / "data", "Y:\\"},
    };
    for (const auto& c : table) {
        host::HostDisk disk({c.drives, c.windows.string()});
        EXPECT_EQ(disk.windows_directory(), c.shown) << c.windows;
        EXPECT_EQ(disk.problem(), "");
    }
    host::HostDisk disk({{{'C', (root / "WINDOWS").string()}}, (root / "data").string()});
    EXPECT_EQ(fs::path(disk.folder_of('Z')), root / "data");
}

TEST_F(HostDiskTest, WindowsFolderThatDoesNotExistGivesNoWindowsDirectory) {
    host::HostDisk disk = disk_on_root("missing");
    EXPECT_EQ(disk.windows_directory(), "");
    EXPECT_NE(disk.problem().find("missing"), std::string::npos) << disk.problem();
    host::HostDisk none({{{'C', root.string()}}, ""});
    EXPECT_EQ(none.windows_directory(), "");
}

TEST_F(HostDiskTest, WindowsFolderDosCannotSpellGetsALetterOfItsOwn) {
    fs::create_directories(root / u8"窓");
    host::HostDisk disk({{{'C', root.string()}}, (root / u8"窓").string()});
    EXPECT_EQ(disk.windows_directory(), "Z:\\");
}

// The program searches the Windows directory followed by "\win386.swp" and DOS takes 79
// characters of it, so a longer spelling is never found: such a folder becomes a drive's root.
TEST_F(HostDiskTest, WindowsDirectoryTooLongForTheSearchIsTheRootOfALetterOfItsOwn) {
    // "\win386.swp" is 11 characters, so 68 + 11 = 79 still fits and 69 + 11 = 80 does not.
    struct {
        std::size_t dos_length;
        bool own_letter;
    } table[] = {{68, false}, {69, true}, {200, true}, {254, true}, {255, true}, {400, true}};
    for (const auto& c : table) {
        // "C:" and a backslash and a name for each component, 100 characters at most each.
        fs::path folder = root;
        // Length 254 leaves 252 after "C:" and is spent as names of 100, 100 and 49 letters, each
        // with its backslash. A length that leaves exactly 1, such as 104, would append an empty
        // name.
        std::size_t left = c.dos_length - 2;
        for (char letter = 'a'; left > 0; ++letter) {
            std::size_t n = std::min<std::size_t>(left - 1, 100);
            folder /= std::string(n, letter);
            left -= n + 1;
        }
        fs::create_directories(folder);
        make_file(folder / "win386.swp", 9);
        host::HostDisk disk({{{'C', root.string()}}, folder.string()});
        std::string dir = disk.windows_directory();
        if (c.own_letter) {
            EXPECT_EQ(dir, "Z:\\") << c.dos_length;
            EXPECT_EQ(fs::path(disk.folder_of('Z')), folder);
        } else {
            EXPECT_EQ(dir.size(), c.dos_length);
            EXPECT_EQ(dir.substr(0, 3), "C:\\");
        }
        // The size 9 shows that the search reaches the real file; with an own letter the path has
        // two backslashes, "Z:\\win386.swp".
        EXPECT_EQ(disk.find_first(dir + "\\win386.swp", 1).entry.size, 9) << c.dos_length;
        EXPECT_EQ(disk.problem(), "");
    }
}

TEST_F(HostDiskTest, WindowsDirectoryTooLongWithNoLetterLeftIsSaid) {
    fs::path folder = root / std::string(100, 'w');
    fs::create_directories(folder);
    // C to Z are all taken, and "C:\" plus 100 letters is 103 characters, over the 68 allowed.
    std::map<char, std::string> every;
    for (char l = 'C'; l <= 'Z'; ++l) every[l] = root.string();
    host::HostDisk disk({every, folder.string()});
    EXPECT_EQ(disk.windows_directory(), "");
    EXPECT_NE(disk.problem().find("longer than 68 characters"), std::string::npos) << disk.problem();
    EXPECT_NE(disk.problem().find("no drive letter is left"), std::string::npos) << disk.problem();
}

// What the host disk says of a Windows directory that cannot be one, as a user who may not
// enter every folder sees it: root is told nothing is locked, so the look is taken as nobody.
std::string problem_as_unprivileged(const host::HostDiskSetup& setup) {
    if (geteuid() != 0) return host::HostDisk(setup).problem();
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    // Giving up root cannot be undone, so a child does it and the test keeps the rights it needs
    // afterwards.
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        std::string p = host::HostDisk(setup).problem();
        ssize_t written = write(out[1], p.data(), p.size());
        _exit(written == ssize_t(p.size()) ? 0 : 1);
    }
    // While the parent holds a write end, read() would never report the end of the data.
    close(out[1]);
    std::string p;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) p.append(chunk, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return p;
}

TEST_F(HostDiskTest, WindowsFolderThatCannotBeUsedSaysWhy) {
    make_file(root / "a-file", 1);
    fs::create_directories(root / "locked" / "win");
    // Others must be able to pass through root itself, or the unprivileged look would be denied
    // before reaching the folder in question.
    fs::permissions(root, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    fs::permissions(root / "locked", fs::perms::none);
    fs::create_directories(root / "closed");
    fs::permissions(root / "closed", fs::perms::none);
    struct {
        fs::path windows;
        const char* why;
    } table[] = {
        {root / "missing", ": does not exist"},
        {root / "a-file", ": not a folder"},
        {root / "a-file" / "win", ": not a folder"},
        {root / "locked" / "win", ": permission denied"},
        {root / "closed", ": permission denied"},
    };
    for (const auto& c : table) {
        std::string problem = problem_as_unprivileged({{{'C', root.string()}}, c.windows.string()});
        EXPECT_EQ(problem, "Windows directory " + c.windows.string() + c.why) << c.windows;
    }
    // Without these rights the folders could not be listed and removed by an ordinary user.
    fs::permissions(root / "locked", fs::perms::owner_all);
    fs::permissions(root / "closed", fs::perms::owner_all);
}

}  // namespace
