// The loader of libraries by name: every call bound or none, and a missing library said once with its package, never an end.
#include "system/machine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GetPid = int (*)();
using Puts = int (*)(const char*);

struct LibcCalls {
    GetPid getpid = nullptr;
    Puts puts = nullptr;
};

TEST(SharedLibrary, BindsEveryCallAndOpensAgainAfterAClose) {
    machine::SharedLibrary library({"libc.so.6", "libc6", "nothing works"});
    LibcCalls calls;
    int binds = 0;
    auto bind_all = [&](machine::SharedLibrary& l) {
        ++binds;
        l.bind("getpid", calls.getpid);
        l.bind("puts", calls.puts);
    };
    testing::internal::CaptureStderr();
    ASSERT_TRUE(library.open(bind_all));
    EXPECT_TRUE(library.open(bind_all));
    EXPECT_EQ(binds, 1) << "an open library is not bound again";
    ASSERT_NE(calls.getpid, nullptr);
    EXPECT_GT(calls.getpid(), 0);
    EXPECT_NE(library.file().find("libc.so.6"), std::string::npos) << library.file();
    library.close();
    EXPECT_FALSE(library.is_open());
    EXPECT_EQ(library.file(), "");
    EXPECT_TRUE(library.open(bind_all));
    EXPECT_EQ(binds, 2);
    EXPECT_FALSE(library.failed());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A library not installed, one that is no library, and one without a call the program makes: one
// line each naming the package and what goes without it, the first time only, and the program
// goes on.
TEST(SharedLibrary, AMissingLibraryOrCallIsSaidOnceWithItsPackage) {
    struct Case {
        const char* what;
        const char* soname;
        const char* call;
        const char* why;  // in the line
    } cases[] = {
        {"not installed", "libbrindlow-none.so.0", "getpid", "cannot open shared object file"},
        {"no library", "/proc/self/status", "getpid", "/proc/self/status"},
        {"a call missing", "libc.so.6", "brindlow_no_such_call", "it has no brindlow_no_such_call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine::SharedLibrary library({c.soname, "libexample1", "the example is off"});
        GetPid slot = nullptr;
        int binds = 0;
        auto bind_all = [&](machine::SharedLibrary& l) {
            ++binds;
            l.bind("puts", slot);
            l.bind(c.call, slot);
        };
        testing::internal::CaptureStderr();
        EXPECT_FALSE(library.open(bind_all));
        EXPECT_FALSE(library.open(bind_all));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(library.is_open());
        EXPECT_TRUE(library.failed());
        EXPECT_LE(binds, 1) << "tried again";
        EXPECT_EQ(said.rfind("brindlow: cannot load " + std::string(c.soname) + " (", 0), 0u) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_NE(said.find("); install libexample1: the example is off\n"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_EQ("brindlow: " + library.failure() + "\n", said);
    }
}

}  // namespace
