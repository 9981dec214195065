// The built brindlow as a child process of a test, and the drive it watches: a tmpfs of known size holding the Windows folder and its swap file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

namespace fs = std::filesystem;

inline const char* const BrindlowExe = BRINDLOW_BINARY_DIR "/launcher/brindlow";

inline fs::path fresh_scratch(const std::string& what) {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("brindlow-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

// Asks again every 20 ms until done or the time-out.
inline bool poll_until(const std::function<bool()>& done, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        usleep(20000);
    }
}

// A display number nobody serves: no socket of that number exists.
inline std::string unreachable_display() {
    for (int n = 4242; n < 4342; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return ":" + std::to_string(n);
    return ":4342";
}

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 32 MiB tmpfs: folders take no space on it, so a swap file of S bytes in the Windows folder
// leaves exactly 32 MiB - S free, and the swap file's share is S / 32 MiB.
class SwapDisk {
public:
    static constexpr std::uint64_t Size = 32u << 20;

    // exact false: a plain folder where the test runs, for tests that need no known share.
    explicit SwapDisk(const fs::path& at, bool exact = true) : root_(at / "disk"), exact_(exact) {
        fs::create_directories(root_);
        std::string command = "mount -t tmpfs -o size=32M tmpfs '" + root_.string() + "' 2>/dev/null";
        mounted_ = exact && geteuid() == 0 && std::system(command.c_str()) == 0;
        if (mounted_ || !exact) fs::create_directories(windows());
    }
    ~SwapDisk() {
        if (mounted_ && std::system(("umount '" + root_.string() + "' 2>/dev/null").c_str()) != 0 &&
            std::system(("umount -l '" + root_.string() + "' 2>/dev/null").c_str()) != 0)
            std::fprintf(stderr, "cannot unmount %s\n", root_.c_str());
    }
    SwapDisk(const SwapDisk&) = delete;
    SwapDisk& operator=(const SwapDisk&) = delete;

    bool ready() const { return mounted_ || !exact_; }
    const fs::path& drive_c() const { return root_; }
    fs::path windows() const { return root_ / "WINDOWS"; }

    // Written out in full: a sparse file would take no space and leave the free space as it was.
    bool set_swap_size(std::uint64_t bytes) {
        fs::path p = windows() / "win386.swp";
        std::error_code ec;
        fs::remove(p, ec);
        {
            std::ofstream out(p, std::ios::binary);
            std::string block(1 << 16, 's');
            for (std::uint64_t left = bytes; left > 0;) {
                std::size_t n = std::size_t(std::min<std::uint64_t>(left, block.size()));
                out.write(block.data(), std::streamsize(n));
                left -= n;
            }
        }
        return !exact_ || fs::space(root_).available == Size - bytes;
    }

private:
    fs::path root_;
    bool exact_;
    bool mounted_ = false;
};

// brindlow started with the given environment on top of the test's; its output goes to files.
// Killed and reaped by the destructor, and by the kernel should the test itself die.
class Brindlow {
public:
    using Env = std::vector<std::pair<std::string, std::string>>;

    Brindlow() = default;
    ~Brindlow() { kill_now(); }
    Brindlow(const Brindlow&) = delete;
    Brindlow& operator=(const Brindlow&) = delete;

    // argv_prefix runs the program under another one (strace …); output files go into dir.
    void start(const Env& env, const fs::path& dir, std::vector<std::string> argv_prefix = {}) {
        kill_now();
        out_ = dir / "stdout.txt";
        err_ = dir / "stderr.txt";
        status_.reset();
        started_ = std::chrono::steady_clock::now();
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            int null = open("/dev/null", O_RDONLY);
            int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0), dup2(out, 1), dup2(err, 2);
            for (int fd = 3; fd < 256; ++fd) close(fd);
            argv_prefix.push_back(BrindlowExe);
            std::vector<char*> args;
            for (std::string& a : argv_prefix) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    pid_t pid() const { return pid_; }
    std::chrono::steady_clock::time_point started() const { return started_; }
    void signal(int sig) const {
        if (pid_ > 0 && !status_) kill(pid_, sig);
    }
    bool running() { return pid_ > 0 && !reap(false); }

    // The wait status once it has ended within timeout_ms, else none.
    std::optional<int> ended(int timeout_ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!reap(false) && std::chrono::steady_clock::now() < end) usleep(10000);
        return status_;
    }
    std::string out() const { return read_text(out_); }
    std::string err() const { return read_text(err_); }

    void kill_now() {
        if (pid_ <= 0) return;
        if (!status_) {
            kill(pid_, SIGTERM);
            if (!ended(2000)) {
                kill(pid_, SIGKILL);
                reap(true);
            }
        }
        pid_ = -1;
    }

private:
    bool reap(bool block) {
        if (status_) return true;
        if (pid_ <= 0) return true;
        int st = 0;
        if (waitpid(pid_, &st, block ? 0 : WNOHANG) != pid_) return false;
        status_ = st;
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::chrono::steady_clock::time_point started_;
    fs::path out_, err_;
};

inline std::string describe_status(std::optional<int> st) {
    if (!st) return "still running";
    if (WIFEXITED(*st)) return "exit code " + std::to_string(WEXITSTATUS(*st));
    if (WIFSIGNALED(*st)) return "killed by signal " + std::to_string(WTERMSIG(*st));
    return "status " + std::to_string(*st);
}

inline bool exited_with(std::optional<int> st, int code) { return st && WIFEXITED(*st) && WEXITSTATUS(*st) == code; }

}  // namespace desktop
