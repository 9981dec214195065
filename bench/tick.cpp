// The monitoring tick and its parts on the headless machine, beside the host's stat and statvfs that a tick cannot do without.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/Program.h"
#include "app/Unit1.h"
#include "app/Unit3.h"
#include "controls/W95Meter.h"
#include "system/classlib/Application.h"
#include "system/machine/fonts/Fonts.h"
#include "system/drivers/headless/HeadlessMachine.h"
#include "system/drivers/host/HostDisk.h"
#include "system/runtime/Numbers.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/Shell.h"
#include "tray/Call32.h"

#ifdef BRINDLOW_HAVE_SNI
#include <signal.h>
#include <sys/wait.h>

#include "system/drivers/sni/DbusLibrary.h"
#include "system/drivers/sni/SniTray.h"
#endif

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

// A swap file of 1 MiB in C:\WINDOWS with 31 MiB free: the figures the program's tests know.
void set_up_disk(headless::MemoryDisk& disk) {
    disk.set_windows_directory("C:\\WINDOWS");
    disk.add_folder("C:\\WINDOWS");
    disk.add_file("C:\\WINDOWS\\win386.swp", MiB);
    disk.set_free_space('C', 31 * MiB);
}

// The same layout on the host, in a folder of its own under /tmp that C: stands for.
class HostFolder {
public:
    HostFolder() {
        char name[] = "/tmp/brindlow-bench-XXXXXX";
        root_ = mkdtemp(name) ? name : "";
        std::filesystem::create_directory(windows());
        std::FILE* f = std::fopen(swap_file().c_str(), "wb");
        if (f) {
            std::fseek(f, MiB - 1, SEEK_SET);
            std::fputc(0, f);
            std::fclose(f);
        }
    }
    ~HostFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& root() const { return root_; }
    std::string windows() const { return root_ + "/WINDOWS"; }
    std::string swap_file() const { return windows() + "/win386.swp"; }

private:
    std::string root_;
};

// The program on the installed machine. Once its first tick has passed and `setup` has run, each
// idle turn of its loop is one benchmark iteration: `body`, then `step` ms of virtual time, then
// whatever the loop has to do (paints included) before it is idle again.
class ProgramRun {
public:
    ProgramRun(headless::HeadlessMachine& m, benchmark::State& state) : machine_(m), state_(state) {}

    std::function<void()> setup = [] {};
    std::function<void()> body = [] {};
    machine::Millis step = 0;
    // Records the headless machine keeps for tests, dropped now and then so that they do not grow.
    std::function<void()> forget = [] {};

    void run() {
        machine_.clock().set_idle([this] { return idle(); });
        int code = RunBrindlow();
        machine_.clock().set_idle(nullptr);
        if (code != 0 || !done_) state_.SkipWithError("the program ended before the benchmark did");
    }

private:
    bool idle() {
        switch (phase_) {
            case 0:
                machine_.clock().allow(1000);
                ++phase_;
                return true;
            case 1:
                setup();
                ++phase_;
                return true;
            case 2:
                if (state_.KeepRunning()) {
                    body();
                    if (step) machine_.clock().allow(step);
                    if ((++iterations_ & 1023) == 0) forget();
                    return true;
                }
                done_ = true;
                ++phase_;
                Application->Terminate();
                return true;
            default: return false;
        }
    }

    headless::HeadlessMachine& machine_;
    benchmark::State& state_;
    int phase_ = 0;
    std::uint64_t iterations_ = 0;
    bool done_ = false;
};

void forget_records(headless::HeadlessMachine& m) {
    m.tray().clear_tray_records();
    m.display().clear_events();
    m.disk().clear_searched_paths();
}

// ---- the floor: the host calls a tick needs ------------------------------------------------------

void BM_HostStat(benchmark::State& state) {
    HostFolder folder;
    struct stat st {};
    for (auto _ : state) benchmark::DoNotOptimize(stat(folder.swap_file().c_str(), &st));
}
BENCHMARK(BM_HostStat);

void BM_HostStatvfs(benchmark::State& state) {
    HostFolder folder;
    struct statvfs vfs {};
    for (auto _ : state) benchmark::DoNotOptimize(statvfs(folder.root().c_str(), &vfs));
}
BENCHMARK(BM_HostStatvfs);

void BM_HostStatAndStatvfs(benchmark::State& state) {
    HostFolder folder;
    const std::string file = folder.swap_file();
    struct stat st {};
    struct statvfs vfs {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat(file.c_str(), &st));
        benchmark::DoNotOptimize(statvfs(folder.root().c_str(), &vfs));
    }
}
BENCHMARK(BM_HostStatAndStatvfs);

// ---- the tick ------------------------------------------------------------------------------------

enum class Info { hidden, shown, shown_changing };

void tick(benchmark::State& state, Info info) {
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    ProgramRun run(m, state);
    run.setup = [&] {
        if (info != Info::hidden) Form1->showinfo1Click(nullptr);
    };
    bool big = false;
    run.body = [&] {
        // The share moving between 3 % and 50 % makes the meter rise and fall, and every text change.
        if (info == Info::shown_changing) m.disk().add_file("C:\\WINDOWS\\win386.swp", (big = !big) ? 31 * MiB : MiB);
        Form1->Timer1Timer(nullptr);
    };
    run.forget = [&] { forget_records(m); };
    run.run();
}
void BM_TickInfoHidden(benchmark::State& state) { tick(state, Info::hidden); }
void BM_TickInfoShown(benchmark::State& state) { tick(state, Info::shown); }
void BM_TickInfoShownChanging(benchmark::State& state) { tick(state, Info::shown_changing); }
BENCHMARK(BM_TickInfoHidden);
BENCHMARK(BM_TickInfoShown);
BENCHMARK(BM_TickInfoShownChanging);

// One second of the loop on the virtual clock at the default interval: the check and whatever
// else wakes the program meanwhile.
void BM_LoopSecondInfoHidden(benchmark::State& state) {
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    ProgramRun run(m, state);
    run.step = 1000;
    run.forget = [&] { forget_records(m); };
    run.run();
}
BENCHMARK(BM_LoopSecondInfoHidden);

// The tick with the real host disk behind the DOS calls; or only its check, MeasureSwap: the
// search for the swap file and the free space, without the texts and the tray. The later calls
// (the long-name find beside the first one, and 7303h for the free space) unless said.
void tick_on_host(benchmark::State& state, const std::string& root, const std::string& windows,
                  bool check_only = false, machine::DosExtensions dos = machine::DosExtensions::all()) {
    headless::HeadlessMachine m;
    host::HostDisk disk(host::HostDiskSetup{.drives = {{'C', root}}, .windows_folder = windows, .dos = dos});
    machine::Machine on_host{&disk, &m.clock(), &m.display(), &m.tray()};
    machine::install(&on_host);
    ProgramRun run(m, state);
    if (check_only)
        run.body = [] { Form1->MeasureSwap(); };
    else
        run.body = [] { Form1->Timer1Timer(nullptr); };
    run.forget = [&] {
        m.tray().clear_tray_records();
        m.display().clear_events();
    };
    run.run();
    machine::install(nullptr);
}

void BM_TickHostDisk(benchmark::State& state) {
    HostFolder folder;
    tick_on_host(state, folder.root(), folder.windows());
}
BENCHMARK(BM_TickHostDisk);

// The same with the first DOS calls only, as before figures past 2 GiB: one search fewer.
void BM_TickHostDiskOldCalls(benchmark::State& state) {
    HostFolder folder;
    tick_on_host(state, folder.root(), folder.windows(), false, machine::DosExtensions::none());
}
BENCHMARK(BM_TickHostDiskOldCalls);

// The Windows directory crowded with empty files, and the swap file spelled as the program asks
// for it, in another case, or missing; made once for each size, since making 200,000 files takes
// longer than the benchmark.
enum class Spelling { lower, upper, missing };

class CrowdedFolder {
public:
    static CrowdedFolder& of(std::int64_t entries) {
        static std::map<std::int64_t, std::unique_ptr<CrowdedFolder>> made;
        auto& f = made[entries];
        if (!f) f.reset(new CrowdedFolder(entries));
        return *f;
    }
    ~CrowdedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_.root(), ignored);
    }

    void spell(Spelling s) {
        const std::string lower = folder_.swap_file(), upper = folder_.windows() + "/WIN386.SWP";
        const std::string& now = spelling_ == Spelling::lower ? lower : upper;
        const std::string& next = s == Spelling::lower ? lower : upper;
        if (spelling_ == Spelling::missing && s != Spelling::missing) {
            std::FILE* f = std::fopen(next.c_str(), "wb");
            if (f) std::fclose(f);
        } else if (s == Spelling::missing) {
            std::remove(now.c_str());
        } else if (now != next) {
            std::rename(now.c_str(), next.c_str());
        }
        spelling_ = s;
        // A folder that has not changed for a while, as a Windows directory mostly is.
        struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, folder_.windows().c_str(), times, 0);
    }
    const HostFolder& folder() const { return folder_; }

private:
    explicit CrowdedFolder(std::int64_t entries) {
        for (std::int64_t i = 1; i < entries; ++i) {
            std::string name = folder_.windows() + "/entry" + std::to_string(i) + ".dat";
            int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) close(fd);
        }
    }
    HostFolder folder_;
    Spelling spelling_ = Spelling::lower;
};

void check_in_crowded_folder(benchmark::State& state, Spelling spelling) {
    CrowdedFolder& crowded = CrowdedFolder::of(state.range(0));
    crowded.spell(spelling);
    tick_on_host(state, crowded.folder().root(), crowded.folder().windows(), true);
}
void BM_CheckHostDiskCrowdedLowerCase(benchmark::State& state) { check_in_crowded_folder(state, Spelling::lower); }
void BM_CheckHostDiskCrowdedUpperCase(benchmark::State& state) { check_in_crowded_folder(state, Spelling::upper); }
void BM_CheckHostDiskCrowdedMissing(benchmark::State& state) { check_in_crowded_folder(state, Spelling::missing); }
BENCHMARK(BM_CheckHostDiskCrowdedLowerCase)->Arg(10)->Arg(10000)->Arg(200000);
BENCHMARK(BM_CheckHostDiskCrowdedUpperCase)->Arg(10)->Arg(10000)->Arg(200000);
BENCHMARK(BM_CheckHostDiskCrowdedMissing)->Arg(10)->Arg(10000)->Arg(200000);

#ifdef BRINDLOW_HAVE_SNI
// A session bus of the benchmark's own, with a watcher that takes every item: enough for the item
// to be registered, so that the ticks below cost what they cost on a desktop with a host.
class PrivateBus {
public:
    PrivateBus() {
        char name[] = "/tmp/brindlow-bench-bus-XXXXXX";
        if (!mkdtemp(name)) return;
        dir_ = name;
        address_ = "unix:path=" + dir_ + "/bus";
        daemon_ = fork();
        if (daemon_ == 0) {
            std::string arg = "--address=" + address_;
            // It says on standard error that it may not raise its descriptor limit, at every start.
            if (std::FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", arg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && !std::filesystem::exists(dir_ + "/bus"); ++i) usleep(10000);
        watcher_ = dbus_connection_open_private(address_.c_str(), nullptr);
        if (watcher_ && !dbus_bus_register(watcher_, nullptr)) watcher_ = nullptr;
        if (watcher_) dbus_bus_request_name(watcher_, "org.kde.StatusNotifierWatcher", 0, nullptr);
    }
    ~PrivateBus() {
        if (watcher_) {
            dbus_connection_close(watcher_);
            dbus_connection_unref(watcher_);
        }
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return watcher_ != nullptr; }
    const std::string& address() const { return address_; }

    // Answers what has come to the watcher: a host is registered, and every item is welcome.
    void serve() {
        dbus_connection_read_write(watcher_, 0);
        while (DBusMessage* m = dbus_connection_pop_message(watcher_)) {
            if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                DBusMessage* r = dbus_message_new_method_return(m);
                if (dbus_message_is_method_call(m, "org.freedesktop.DBus.Properties", "Get")) {
                    DBusMessageIter it, v;
                    dbus_message_iter_init_append(r, &it);
                    dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &v);
                    dbus_bool_t yes = 1;
                    dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
                    dbus_message_iter_close_container(&it, &v);
                }
                dbus_connection_send(watcher_, r, nullptr);
                dbus_message_unref(r);
            }
            dbus_message_unref(m);
        }
        dbus_connection_flush(watcher_);
    }

private:
    std::string dir_, address_;
    pid_t daemon_ = -1;
    DBusConnection* watcher_ = nullptr;
};

// A check with the program's item registered on the bus: the tick, then the turn of the loop that
// sends what it made. Unchanged, nothing goes on the bus; changing, the tip at every check and the
// picture one check later.
void tick_item(benchmark::State& state, bool changing) {
    PrivateBus bus;
    if (!bus.ok()) {
        state.SkipWithError("no dbus-daemon to make a session bus with");
        return;
    }
    std::string why;
    std::unique_ptr<sni::SniTray> item = sni::SniTray::connect(bus.address(), &why);
    if (!item) {
        state.SkipWithError(why.c_str());
        return;
    }
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    machine::Machine with_item{&m.disk(), &m.clock(), &m.display()};
    with_item.tray = item.get();
    machine::install(&with_item);
    auto turn = [&] {
        machine::WaitSource::Wait w = item->prepare_wait();
        item->dispatch(w.ready);
    };
    ProgramRun run(m, state);
    run.setup = [&] {
        // Registered once the watcher has answered: a few turns of both sides.
        for (int i = 0; i < 50; ++i) {
            turn();
            bus.serve();
            usleep(1000);
            item->dispatch(true);
        }
    };
    bool big = false;
    run.body = [&] {
        if (changing) m.disk().add_file("C:\\WINDOWS\\win386.swp", (big = !big) ? 31 * MiB : MiB);
        Form1->Timer1Timer(nullptr);
        turn();
    };
    run.forget = [&] { forget_records(m); };
    run.run();
    state.counters["signals"] = benchmark::Counter(double(item->signals_sent()));
    machine::install(nullptr);
}
void BM_TickItemRegistered(benchmark::State& state) { tick_item(state, false); }
void BM_TickItemRegisteredChanging(benchmark::State& state) { tick_item(state, true); }
BENCHMARK(BM_TickItemRegistered);
BENCHMARK(BM_TickItemRegisteredChanging);
#endif

// ---- the parts -----------------------------------------------------------------------------------

// Percent writes on the main window's meter, shown: values 1..100 each rising from the one
// before (0 before 1), or 99..0 each falling; the step back at the wrap is not timed.
void meter(benchmark::State& state, bool rising) {
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    ProgramRun run(m, state);
    TW95Meter* gauge = nullptr;
    int i = 0;
    run.setup = [&] {
        Form1->showinfo1Click(nullptr);
        gauge = Form1->Win95Gauge1;
    };
    run.body = [&] {
        if (i == 0) {
            state.PauseTiming();
            gauge->SetPercent(rising ? 0 : 100);
            state.ResumeTiming();
        }
        gauge->SetPercent(Integer(rising ? 1 + i : 99 - i));
        i = (i + 1) % 100;
    };
    run.forget = [&] { forget_records(m); };
    run.run();
}
void BM_MeterRising(benchmark::State& state) { meter(state, true); }
void BM_MeterFalling(benchmark::State& state) { meter(state, false); }
BENCHMARK(BM_MeterRising);
BENCHMARK(BM_MeterFalling);

// One frame of the About box's strip, the box shown.
void BM_AnimationFrame(benchmark::State& state) {
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    ProgramRun run(m, state);
    run.setup = [] { AboutBox->Show(); };
    run.body = [] { AboutBox->AnimImage1->AdvanceFrame(nullptr); };
    run.forget = [&] { forget_records(m); };
    run.run();
}
BENCHMARK(BM_AnimationFrame);

void BM_FormatFloatOneDecimal(benchmark::State& state) {
    headless::HeadlessMachine m;
    init_decimal_separator();
    Extended v = 12.3456L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(FormatFloat("0.0", v));
    }
}
BENCHMARK(BM_FormatFloatOneDecimal);

void BM_FormatFloatWhole(benchmark::State& state) {
    headless::HeadlessMachine m;
    init_decimal_separator();
    Extended v = 45.5L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(FormatFloat("0", v));
    }
}
BENCHMARK(BM_FormatFloatWhole);

// NIM_MODIFY of the program's icon with a tip, through the bridge: Call32Invoke, CallProc32W,
// shell32. The record is a global block of its own, as 16-bit code would hold it.
void BM_NotifyModifyThroughBridge(benchmark::State& state) {
    headless::HeadlessMachine m;
    set_up_disk(m.disk());
    ProgramRun run(m, state);
    LongInt id = -1;
    HGLOBAL block{};
    SEGPTR record = 0;
    run.setup = [&] {
        id = Call32Declare("Shell_NotifyIcon", "shell32", "ip");
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 89);
        record = GlobalLock(block);
        Byte* r = static_cast<Byte*>(win16::host_ptr(record, 89));
        auto put = [r](int at, DWORD v) { std::memcpy(r + at, &v, 4); };
        put(0, 89);
        put(4, static_cast<Word>(Form1->TrayIcon1->WindowHandle()));
        put(12, NIF_TIP);
        std::strcpy(reinterpret_cast<char*>(r + 24), "disk space used by swap file: 1.0 MB (3 %)");
    };
    run.body = [&] { benchmark::DoNotOptimize(Call32Invoke(LongInt(NIM_MODIFY), record, id)); };
    run.forget = [&] { forget_records(m); };
    run.run();
    GlobalUnlock(block);
    GlobalFree(block);
}
BENCHMARK(BM_NotifyModifyThroughBridge);

// What the idle program pays for not keeping the font engine: after the host has let it go, the
// first glyph not yet rendered loads FreeType, opens the face and renders; beside it the same
// with FreeType loaded. Each iteration takes a size not drawn before and each benchmark a letter
// of its own, so that the glyph is never in a cache; each repetition starts with no font made, so
// that it draws the sizes the first one drew afresh. The sizes start above those whose glyphs the
// build made (system/machine/fonts/MadeGlyphSizes.h), which no engine draws.
void glyph_of_a_new_size(benchmark::State& state, bool engine_unloaded, unsigned char letter) {
    constexpr int first_size = 27;
    int size = first_size;
    machine::fonts::forget_fonts();
    for (auto _ : state) {
        if (engine_unloaded) machine::fonts::release_faces();
        auto font = machine::fonts::open({-size, 400, false, "MS Sans Serif"});
        benchmark::DoNotOptimize(font->glyph(letter).advance);
        size = size < 900 ? size + 1 : first_size;
    }
    machine::fonts::release_faces();
}
void BM_GlyphAfterFontEngineUnloaded(benchmark::State& state) { glyph_of_a_new_size(state, true, 'A'); }
void BM_GlyphEngineLoaded(benchmark::State& state) { glyph_of_a_new_size(state, false, 'B'); }
BENCHMARK(BM_GlyphAfterFontEngineUnloaded)->Iterations(800);
BENCHMARK(BM_GlyphEngineLoaded)->Iterations(800);

}  // namespace

BENCHMARK_MAIN();
