// What the packaging tests run commands and keep their files with: a shell command's status and output, and a scratch folder of the test's own.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace packaging_test {

struct Output {
    int status = -1;
    std::string text;  // standard output and standard error
};

inline Output shell(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.text.append(chunk, n);
    int st = pclose(pipe);
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A new empty folder under the temporary directory that no other run can be given, so that two
// builds' suites may run at once.
inline std::filesystem::path fresh_scratch(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("brindlow-" + what + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder " + pattern);
    return pattern;
}

}  // namespace packaging_test
