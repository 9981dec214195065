// The program's and the libraries' code handed back to the kernel: found, dropped and run again; kept when a page of it was written, and a data file mapped read-only left alone.
#include "system/drivers/host/TextPages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Code that runs after the hand-back, from pages mapped again.
__attribute__((noinline)) std::string spelled(int n) { return std::to_string(n * 7) + " ok"; }

TEST(TextPages, TheCodeMappingIsHandedBackAndItsCodeRunsAgain) {
    EXPECT_EQ(spelled(6), "42 ok");
    host::TextRelease first = host::release_program_text();
    EXPECT_GT(first.mapping, 0u);
    EXPECT_TRUE(first.released);
    EXPECT_EQ(spelled(7), "49 ok");
    // Again, as a later hand-back would: the mapping is still the one found.
    host::TextRelease again = host::release_program_text();
    EXPECT_EQ(again.mapping, first.mapping);
    EXPECT_TRUE(again.released);
    EXPECT_EQ(spelled(8), "56 ok");
}

// KiB resident in the mappings of a file (a path ending so) with those permissions, from /proc/self/smaps.
long resident_kib(const std::string& file_end, const std::string& perms) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    long kib = 0;
    bool counting = false;
    while (std::getline(smaps, line)) {
        std::istringstream words(line);
        std::string range, p, offset, dev, inode, name;
        if (line.find('-') < line.find(' ') && (words >> range >> p >> offset >> dev >> inode) && p.size() == 4) {
            words >> name;
            counting = p == perms && name.size() >= file_end.size() &&
                       name.compare(name.size() - file_end.size(), file_end.size(), file_end) == 0;
            continue;
        }
        long v = 0;
        if (counting && std::sscanf(line.c_str(), "Rss: %ld kB", &v) == 1) kib += v;
    }
    return kib;
}

// The shared objects' code goes too: the test program has run through much of the C library's
// code by now, and the hand-back leaves resident only what ran since.
TEST(TextPages, TheLibrariesCodeIsHandedBackAndRunsAgain) {
    long before = resident_kib("/libc.so.6", "r-xp");
    ASSERT_GT(before, 64) << "the C library's code is not mapped as expected";
    host::TextRelease r = host::release_program_text();
    long after = resident_kib("/libc.so.6", "r-xp");
    EXPECT_GT(r.libraries, 0u);
    EXPECT_LT(after, before);
    char text[32];
    std::snprintf(text, sizeof text, "%d %s", 42, "ok");
    EXPECT_STREQ(text, "42 ok");
}

// Fills a deep stretch of stack and sums it back: a call as deep as the start's deepest.
__attribute__((noinline)) unsigned deep_sum(unsigned seed) {
    volatile unsigned char block[256 * 1024];
    for (std::size_t i = 0; i < sizeof block; i += 512) block[i] = static_cast<unsigned char>(seed + i / 512);
    unsigned sum = 0;
    for (std::size_t i = 0; i < sizeof block; i += 512) sum += block[i];
    return sum;
}

// What a deep call left on the stack is dead once it has returned: those pages go, and a call as
// deep again gets zeroed pages that work as before.
TEST(TextPages, TheStackBelowTheCallerIsHandedBackAndWorksAgain) {
    unsigned first = deep_sum(1);
    long before = resident_kib("[stack]", "rw-p");
    ASSERT_GE(before, 256);
    host::TextRelease r = host::release_program_text();
    EXPECT_GE(r.stack / 1024, 256u);
    EXPECT_LT(resident_kib("[stack]", "rw-p"), before - 200);
    EXPECT_EQ(deep_sum(1), first);
}

// A file mapped read-only as data is not code: its pages stay as they are.
TEST(TextPages, ADataFileMappedReadOnlyIsLeftAlone) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/text-pages-XXXXXX";
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    std::string data(64 * 1024, 'd');
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    void* p = mmap(nullptr, data.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    ASSERT_NE(p, MAP_FAILED);
    volatile unsigned sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4096) sum = sum + static_cast<const unsigned char*>(p)[i];
    std::string name = path.substr(path.rfind('/'));
    long before = resident_kib(name, "r--p");
    host::release_program_text();
    EXPECT_EQ(resident_kib(name, "r--p"), before);
    EXPECT_EQ(before, 64);
    munmap(p, data.size());
    unlink(path.c_str());
}

// A debugger's breakpoint is a written page of the code mapping; dropping it would lose the
// breakpoint, so the mapping is kept whole.
TEST(TextPages, AWrittenPageKeepsTheCodeMappingAsItIs) {
    auto* code = reinterpret_cast<volatile unsigned char*>(&host::release_program_text);
    long page_size = sysconf(_SC_PAGESIZE);
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(code) & ~std::uintptr_t(page_size - 1));
    ASSERT_EQ(mprotect(page, std::size_t(page_size), PROT_READ | PROT_WRITE | PROT_EXEC), 0);
    *code = *code;  // the same byte, now in a page of the process's own
    ASSERT_EQ(mprotect(page, std::size_t(page_size), PROT_READ | PROT_EXEC), 0);
    host::TextRelease r = host::release_program_text();
    EXPECT_GT(r.mapping, 0u);
    EXPECT_FALSE(r.released);
    EXPECT_EQ(spelled(9), "63 ok");
}

}  // namespace
