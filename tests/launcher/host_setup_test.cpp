// The host's set-up from the environment: drives, Windows directory and swap watched, with a home's defaults.
#include "launcher/HostSetup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/Options.h"

namespace {

struct EnvCase {
    std::map<std::string, std::string> env;
    std::map<char, std::string> drives;
    std::string windows;
    bool swap_in_use = false;
    std::string problem = {};
};

TEST(HostSetup, ComesFromTheEnvironment) {
    const char* names[] = {"BRINDLOW_WINDOWS", "XDG_CONFIG_HOME", "HOME", "BRINDLOW_DRIVE_C", "BRINDLOW_DRIVE_D",
                           "BRINDLOW_DRIVE_Z", "BRINDLOW_DRIVE_A", "BRINDLOW_SWAP"};
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* n : names) saved[n] = std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt;

    EnvCase table[] = {
        {{{"HOME", "/home/u"}}, {{'C', "/"}}, "/home/u/.config/brindlow"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x"}}, {{'C', "/"}}, "/x/brindlow"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel"}}, {{'C', "/"}}, "/home/u/.config/brindlow"},
        {{{"HOME", "/home/u"}, {"BRINDLOW_WINDOWS", "/w"}, {"XDG_CONFIG_HOME", "/x"}}, {{'C', "/"}}, "/w"},
        {{{"BRINDLOW_DRIVE_C", "/c"}, {"BRINDLOW_DRIVE_D", "/d"}, {"BRINDLOW_DRIVE_Z", "/z"},
          {"BRINDLOW_DRIVE_A", "/a"}},
         {{'C', "/c"}, {'D', "/d"}, {'Z', "/z"}},
         ""},
        {{{"BRINDLOW_DRIVE_C", ""}, {"BRINDLOW_WINDOWS", ""}, {"HOME", ""}}, {{'C', "/"}}, ""},
        {{{"BRINDLOW_SWAP", "in-use"}}, {{'C', "/"}}, "", true},
        {{{"BRINDLOW_SWAP", "file"}}, {{'C', "/"}}, "", false},
        {{{"BRINDLOW_SWAP", ""}}, {{'C', "/"}}, "", false},
        {{{"BRINDLOW_SWAP", "In-Use"}},
         {{'C', "/"}},
         "",
         false,
         "BRINDLOW_SWAP=In-Use is neither \"file\" nor \"in-use\"; watching the swap file"},
    };
    for (const EnvCase& c : table) {
        for (const char* n : names) unsetenv(n);
        for (const auto& [k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
        launcher::Environment env = launcher::process_environment();
        launcher::OptionsRead read = launcher::read_options({}, env);
        launcher::HostSetup setup = launcher::host_setup(read.settings, env);
        EXPECT_EQ(setup.disk.drives, c.drives);
        EXPECT_EQ(setup.disk.windows_folder, c.windows);
        EXPECT_EQ(setup.swap_in_use, c.swap_in_use);
        EXPECT_EQ(read.said, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
        EXPECT_EQ(setup.meminfo, "/proc/meminfo");
    }
    for (const auto& [k, v] : saved) {
        if (v)
            setenv(k.c_str(), v->c_str(), 1);
        else
            unsetenv(k.c_str());
    }
}

}  // namespace
