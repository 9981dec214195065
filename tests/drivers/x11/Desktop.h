// Test fixtures for the X11 driver: a private Xvfb, tray hosts and tools as child processes, a connection of the test's own to look at the screen, and the host machine driven until a condition holds.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/HostMachine.h"
#include "system/win16/User.h"
#include "tests/support/TrayPictureRule.h"

namespace desktop {

// Gives each X11 test a private X server, child processes that end with the test, and a second
// connection to inspect what the driver drew. The server member starts with the fixture, so SetUp
// finds it either up or failed; it then points DISPLAY at it, connects the look and builds the
// machine. TearDown undoes this in reverse while the server still runs. A test changes something
// and calls pump_until, which alternates the message queue with short waits until a condition,
// often one read through Look, holds.
inline bool have_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= p.size();) {
        std::size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(at, end - at);
        // An empty PATH entry, which a shell takes as the current directory, is passed over.
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// A child process that dies with the test: killed by its destructor, and by the kernel should the
// test process itself die first.
class Process {
public:
    Process() = default;
    explicit Process(std::vector<std::string> argv, int keep_fd = -1) { start(std::move(argv), keep_fd); }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Stops any child already held, then forks. A failed exec shows only as a child that exits
    // with 127, and a failed fork leaves pid_ at -1, which the other methods take as no child.
    void start(std::vector<std::string> argv, int keep_fd = -1) {
        stop();
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal covers only a parent that dies after prctl; if it died between fork
            // and prctl, the parent id has already changed and the child leaves by itself.
            if (getppid() != parent) _exit(127);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            // Descriptors inherited from the test, such as its X connection, must not stay open in
            // the child; keep_fd is the one exception.
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keep_fd) close(fd);
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // _exit rather than exit, so that the child does not flush the stdio buffers or run
            // the exit handlers it copied from the test.
            _exit(127);
        }
    }
    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    // Signals and reaps it (SIGKILL after two seconds of SIGTERM being ignored).
    void stop(int sig = SIGTERM) {
        // Also keeps -1 from reaching kill, which would signal every process the user may signal.
        if (pid_ <= 0) return;
        kill(pid_, sig);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                // Once reaped the number may be given to another process, so it is forgotten at
                // once.
                pid_ = -1;
                return;
            }
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// Xvfb on a display number it chooses itself; screen is Xvfb's WIDTHxHEIGHTxDEPTH, optionally
// followed by more of its options ("1024x768x24 -cc 5": a DirectColor root).
class XServer {
public:
    // Returns once the server has reported its display number, or after 15 seconds at most. Every
    // failure leaves name_ empty, and ok() reports that.
    explicit XServer(const std::string& screen = "1024x768x24") {
        if (!have_tool("Xvfb")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        // With -displayfd the server picks a free display and writes its number and a newline to
        // the pipe when it is ready for clients.
        std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0"};
        for (std::size_t at = 0; at < screen.size();) {
            std::size_t end = screen.find(' ', at);
            if (end == std::string::npos) end = screen.size();
            // "1024x768x24 -cc 5" becomes three arguments; the test drops the empty pieces that
            // repeated spaces would give.
            if (end > at) argv.push_back(screen.substr(at, end - at));
            at = end + 1;
        }
        // Without -noreset the server would reset when its last client leaves and lose root
        // properties such as the desktop count.
        for (const char* a : {"-nolisten", "tcp", "-noreset"}) argv.push_back(a);
        process_.start(argv, fds[1]);
        // With the test's write end closed, a server that dies gives end of file, and the loop
        // below stops early instead of waiting out its 15 seconds.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // The digits may come in pieces, so only the newline marks the number as complete: "99\n"
        // gives ":99".
        while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, std::size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return;
        name_ = ":" + number.substr(0, number.find('\n'));
    }
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    // Returns when the server has been reaped. name_ stays, so ok() tells that the server came up,
    // not that it is still running.
    void kill_now() { process_.stop(SIGKILL); }

private:
    Process process_;
    std::string name_;
};

// Runs a shell command on the test's display and returns its standard output.
inline std::string run(const std::string& display, const std::string& command) {
    // The DISPLAY prefix holds for the first command and the redirection for the last, so pass a
    // single command, not a pipeline or list.
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char chunk[512];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    // Waits for the command to end, so its effects were requested before run() returns; the exit
    // status is dropped.
    pclose(pipe);
    return out;
}

// Replies from xcb are allocated with malloc and belong to the caller. A null reply, from a failed
// request, is held as null and never freed.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* r) {
    return {r, &std::free};
}

// The test's own view of the screen.
class Look {
public:
    // The display must already accept connections, as the setup is read at once. The first screen
    // is used, whatever the name says.
    explicit Look(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Look() { xcb_disconnect(c_); }
    xcb_connection_t* c() const { return c_; }
    xcb_window_t root() const { return screen_->root; }

    // Creates the atom if the server does not know the name, so 0 means a failed request rather
    // than an unknown name.
    xcb_atom_t atom(const std::string& name) const {
        auto r = own(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.c_str()), nullptr));
        return r ? r->atom : 0;
    }
    xcb_window_t selection_owner(const std::string& name) const {
        auto r = own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom(name)), nullptr));
        return r ? r->owner : 0;
    }
    // 0 for the root itself and also for a window that no longer exists, so a caller asking
    // whether an icon is docked has to test for both 0 and the root.
    xcb_window_t parent(xcb_window_t w) const {
        auto r = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        return r ? r->parent : 0;
    }
    // Viewable needs every ancestor mapped too: an icon mapped inside a host that is not shown
    // gives false.
    bool viewable(xcb_window_t w) const {
        auto r = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    bool override_redirect(xcb_window_t w) const {
        auto r = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return r && r->override_redirect;
    }
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0, depth = 0;
        int root_x = 0, root_y = 0;
    };
    // x and y are relative to the parent, root_x and root_y to the screen. Empty if the window is
    // gone; if it goes between the two requests, the root position stays 0.
    std::optional<Geometry> geometry(xcb_window_t w) const {
        auto g = own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        if (!g) return std::nullopt;
        auto t = own(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root(), 0, 0), nullptr));
        Geometry out{g->x, g->y, g->width, g->height, g->depth, 0, 0};
        if (t) out.root_x = t->dst_x, out.root_y = t->dst_y;
        return out;
    }
    // The window's pixel values as the server holds them, in the format of its depth (for 24
    // and 32 bits 0xAARRGGBB), alpha 0xFF added where the depth leaves the top byte free;
    // empty on failure.
    std::vector<std::uint32_t> pixels(xcb_window_t w, int width, int height, int depth) const {
        // The server refuses an image of a window that is not viewable or reaches off the screen,
        // and the result is then empty.
        auto r = own(xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u),
            nullptr));
        if (!r) return {};
        const xcb_setup_t* setup = xcb_get_setup(c_);
        int bits = 0, pad = 32;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth) bits = f.data->bits_per_pixel, pad = f.data->scanline_pad;
        if (bits != 16 && bits != 24 && bits != 32) return {};
        std::size_t bytes = std::size_t(bits / 8);
        // Rows are rounded up to the scanline pad: 3 pixels of 16 bits are 48 bits, padded to 64
        // with a pad of 32, so 8 bytes.
        std::size_t row = (std::size_t(width) * std::size_t(bits) + std::size_t(pad) - 1) / std::size_t(pad) * std::size_t(pad) / 8;
        if (std::size_t(xcb_get_image_data_length(r.get())) < row * std::size_t(height)) return {};
        const std::uint8_t* data = xcb_get_image_data(r.get());
        bool msb = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = data + row * std::size_t(y) + bytes * std::size_t(x);
                std::uint32_t v = 0;
                // Bytes 56 34 12 00 give 0x00123456 from a server that sends the least significant
                // byte first; for the other order the first byte gets the highest shift.
                for (std::size_t k = 0; k < bytes; ++k) v |= std::uint32_t(p[k]) << (8 * (msb ? bytes - 1 - k : k));
                out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = with_alpha(v, depth);
            }
        return out;
    }
    // 0xAARRGGBB as pixels() reads it back from a window of that depth: each colour's top bits
    // where the depth's TrueColor visual puts that colour (wider than 8 bits, the 8 repeated
    // from the top, so white is all ones).
    std::uint32_t in_format(std::uint32_t argb, int depth) const {
        if (depth == 32) return argb;
        for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) continue;
                std::uint32_t out = 0;
                const std::uint32_t masks[] = {v.data->red_mask, v.data->green_mask, v.data->blue_mask};
                for (int k = 0; k < 3; ++k) {
                    std::uint32_t value = (argb >> (16 - 8 * k)) & 0xFF;
                    int shift = __builtin_ctz(masks[k]), width = __builtin_popcount(masks[k]);
                    // C0 in 5 bits is C0 >> 3 = 18; in 10 bits it is C0 << 2 | C0 >> 6 = 303, and
                    // FF gives 3FF.
                    out |= (width <= 8 ? value >> (8 - width) : value << (width - 8) | value >> (16 - width)) << shift;
                }
                return with_alpha(out, depth);
            }
        }
        // A depth without a TrueColor visual, as with a DirectColor root alone, is taken to hold
        // the colour unchanged.
        return with_alpha(argb, depth);
    }
    int root_depth() const { return screen_->root_depth; }
    std::vector<std::uint32_t> cardinals(xcb_window_t w, const std::string& property) const {
        auto r = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
        if (!r || r->format != 32) return {};
        auto* d = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        // The length is in bytes, and xcb packs each value into 4 of them, unlike Xlib's long.
        return std::vector<std::uint32_t>(d, d + xcb_get_property_value_length(r.get()) / 4);
    }
    std::string text(xcb_window_t w, const std::string& property) const {
        auto r = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
        if (!r || r->format != 8) return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           std::size_t(xcb_get_property_value_length(r.get())));
    }

private:
    // Makes values comparable whatever the unused bits hold: F800 at depth 16 becomes FF00F800,
    // while depth 30 keeps its low 30 bits and gets no alpha. Depth 32 returns first because
    // shifting 1u by 32 is undefined.
    static std::uint32_t with_alpha(std::uint32_t v, int depth) {
        if (depth == 32) return v;
        if (depth > 24) return v & ((1u << depth) - 1);
        return 0xFF000000u | (v & 0x00FFFFFF);
    }

    xcb_connection_t* c_;
    // Points into the connection's setup data, so it is valid only until the disconnect.
    xcb_screen_t* screen_;
};

// A desktop of its own for each test: the server, the host machine on it, and a loop to run the
// core until something is seen.
class DesktopTest : public ::testing::Test {
protected:
    // A skip or failed assertion only returns from this function, so a derived SetUp must check
    // IsSkipped() and HasFatalFailure() before going on.
    void SetUp() override {
        if (!server.ok()) GTEST_SKIP() << "Xvfb is not available";
        saved_display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        had_display_ = std::getenv("DISPLAY") != nullptr;
        // Set before the machine is built, since the setup passed to it names no display.
        setenv("DISPLAY", server.name().c_str(), 1);
        look = std::make_unique<Look>(server.name());
        // tint2 waits for a window manager until the desktop count is set.
        run(server.name(), "xprop -root -f _NET_NUMBER_OF_DESKTOPS 32c -set _NET_NUMBER_OF_DESKTOPS 1");
        launcher::HostSetup setup;
        setup.disk.drives['C'] = "/";
        setup.disk.windows_folder = "/tmp";
        machine = std::make_unique<launcher::HostMachine>(setup);
        ASSERT_NE(machine->desktop(), nullptr) << "the driver did not reach " << server.name();
    }
    void TearDown() override {
        machine.reset();
        look.reset();
        if (had_display_) {
            setenv("DISPLAY", saved_display_.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

    // Runs the core's queue and the driver until done() or the time-out (milliseconds).
    bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
                // A quit message is recorded but does not end the loop; the test decides what it
                // means.
                if (msg.message == WM_QUIT) quit_code = int(msg.wParam);
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            // Asked after the queue is drained and before the deadline is checked, so it runs at
            // least once, and a condition met on the last turn still counts.
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            machine->clock().wait_until(machine->clock().now() + 20);
        }
    }
    void pump_for(int ms) {
        pump_until([] { return false; }, ms);
    }

    // Declared before look and machine, so it is destroyed after them.
    XServer server;
    std::unique_ptr<Look> look;
    std::unique_ptr<launcher::HostMachine> machine;
    std::optional<int> quit_code;

private:
    std::string saved_display_;
    bool had_display_ = false;
};

}  // namespace desktop
