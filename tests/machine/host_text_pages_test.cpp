// The program's code mapping handed back to the kernel: found, dropped and run again, and kept when a page of it was written.
#include "system/machine/host/TextPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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
