// Applying the scenario's machine changes to the memory disk, the core and the display.
#include "sim/MachineSetup.h"

#include "system/machine/Disk.h"
#include "system/win16/KernelModule.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// Applies a scenario's changes to the headless machine: its memory disk, its display and the win16
// core. is_machine_change tells whether an action belongs here, and apply_machine_change carries
// it out, returning a text only when the change could not be made. Both visit the action with a
// set of lambdas that ends in a catch-all, so a new kind of change compiles without being named in
// either; it has to be added to both, or the first denies it and the second refuses it.
constexpr std::uint8_t any_entry = machine::attr_read_only | machine::attr_hidden | machine::attr_system |
                                   machine::attr_directory | machine::attr_archive;

// Joins several lambdas into one callable by inheriting from each. The using line puts their call
// operators into one overload set; without it a call would be ambiguous between the bases. A
// lambda for the exact type wins over the generic one, so the catch-all takes only what is left.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// clang 14 does not yet deduce an aggregate's arguments by itself.
template <class... F>
Overload(F...) -> Overload<F...>;

// Turns a success flag into the result form used here: nothing when ok, else the reason. The
// caller builds the reason in either case.
std::optional<std::string> unless(bool ok, std::string why) {
    if (ok) return std::nullopt;
    return why;
}

}  // namespace

bool is_machine_change(const Action& action) {
    return std::visit(Overload{[](const SetWindowsDir&) { return true; }, [](const SetFree&) { return true; },
                               [](const AddFile&) { return true; }, [](const AddFolder&) { return true; },
                               [](const AddText&) { return true; }, [](const ResizeFile&) { return true; },
                               [](const RemoveEntry&) { return true; }, [](const RefuseTimers&) { return true; },
                               [](const NoThunks&) { return true; }, [](const SetDosCalls&) { return true; },
                               [](const SetPpi&) { return true; },
                               [](const SetScreen&) { return true; }, [](const auto&) { return false; }},
                      action);
}

std::optional<std::string> apply_machine_change(const Action& action, headless::HeadlessMachine& m) {
    headless::MemoryDisk& disk = m.disk();
    return std::visit(
        Overload{
            [&](const SetWindowsDir& a) -> std::optional<std::string> {
                // The lambdas that return std::nullopt or a plain text spell out their return
                // type, because std::visit needs the same type from every one; those that only
                // return unless(...) already have it.
                disk.set_windows_directory(a.path);
                return std::nullopt;
            },
            [&](const SetFree& a) -> std::optional<std::string> {
                disk.set_free_space(a.drive, a.bytes);
                return std::nullopt;
            },
            [&](const AddFile& a) {
                return unless(disk.add_file(a.path, a.size, a.attr), "cannot make the file " + a.path);
            },
            [&](const AddFolder& a) {
                return unless(disk.add_folder(a.path, a.attr), "cannot make the folder " + a.path);
            },
            [&](const AddText& a) {
                return unless(disk.add_text_file(a.path, a.content, a.attr), "cannot make the file " + a.path);
            },
            [&](const ResizeFile& a) -> std::optional<std::string> {
                // The file keeps its attributes and date; only the size changes.
                machine::FindResult found = disk.find_first(a.path, any_entry);
                // The search mask any_entry lets hidden, system and read-only files be found as
                // well. It also lets folders through, which is why the directory bit is tested
                // here: a folder's path is answered as if there were no such file.
                if (found.error != machine::DosError::none || (found.entry.attr & machine::attr_directory))
                    return "there is no file " + a.path + " to resize";
                // The resize goes through add_file, which takes the whole entry and not just a
                // size, so the old attributes, time and date are read from the found entry and
                // handed back with the new size.
                headless::DosStamp stamp{found.entry.time, found.entry.date};
                return unless(disk.add_file(a.path, a.size, found.entry.attr, stamp), "cannot resize " + a.path);
            },
            [&](const RemoveEntry& a) { return unless(disk.remove(a.path), "there is no " + a.path + " to remove"); },
            [&](const RefuseTimers& a) -> std::optional<std::string> {
                // This change and the thunk setting go to the win16 core by free functions and not
                // through m, so they are not part of the machine passed in.
                win16::fail_next_timers(a.count);
                return std::nullopt;
            },
            [&](const NoThunks&) -> std::optional<std::string> {
                win16::configure_thunks(win16::ThunkSet::none());
                return std::nullopt;
            },
            [&](const SetDosCalls& a) -> std::optional<std::string> {
                disk.set_dos_extensions(a.offered);
                return std::nullopt;
            },
            [&](const SetPpi& a) -> std::optional<std::string> {
                m.display().set_pixels_per_inch(a.ppi);
                return std::nullopt;
            },
            [&](const SetScreen& a) -> std::optional<std::string> {
                m.display().set_screen_size({a.width, a.height});
                return std::nullopt;
            },
            [](const auto&) -> std::optional<std::string> { return "not a change to the machine"; }},
        action);
}

}  // namespace sim
