// The host's defaults under the settings, and the environment read as the process has it.
#include "launcher/HostSetup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "system/drivers/host/Meminfo.h"

namespace launcher {
namespace {

// The folder a user's own Windows directory is in when none is set; "" without a home.
std::string default_windows_folder(const Environment& env) {
    auto value = [&](std::string_view name) { return env(name).value_or(""); };
    std::string config = value("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (config.empty() || config.front() != '/') {
        std::string home = value("HOME");
        config = home.empty() ? "" : home + "/.config";
    }
    return config.empty() ? "" : config + "/brindlow";
}

}  // namespace

Environment process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* v = std::getenv(std::string(name).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

HostSetup host_setup(const Settings& settings, const Environment& env) {
    HostSetup setup;
    setup.disk.drives = settings.drives;
    setup.disk.drives.try_emplace('C', "/");
    if (settings.windows) {
        setup.disk.windows_folder = *settings.windows;
    } else {
        // Anything of that name is the user's own, even a link that leads nowhere: it is used,
        // and what is wrong with it said.
        std::string folder = default_windows_folder(env);
        std::error_code ec;
        bool there = !folder.empty() &&
                     std::filesystem::symlink_status(folder, ec).type() != std::filesystem::file_type::not_found;
        if (there) {
            setup.disk.windows_folder = folder;
        } else {
            setup.disk.windows_in_memory = true;
            setup.looked_in = folder;
        }
    }
    setup.swap_in_use = settings.swap ? *settings.swap == SwapChoice::in_use : setup.disk.windows_in_memory;
    setup.tray = settings.tray;
    setup.display = settings.display;
    return setup;
}

std::string first_run_words(const HostSetup& setup) {
    if (!setup.disk.windows_in_memory) return "";
    std::string where = setup.looked_in.empty() ? "no Windows directory is set and there is no home folder"
                                                : "no Windows directory is set and " + setup.looked_in +
                                                      " does not exist";
    if (!setup.swap_in_use) return where + "; a Windows directory held in memory has no swap file: 0.0 MB (0 %)";
    host::MeminfoReading now = host::read_meminfo_swap(setup.meminfo);
    if (!now.swap) return where + "; showing the swap in use from a Windows directory held in memory";
    std::int64_t total = now.swap->in_use + now.swap->free;
    if (total == 0)
        return where + ", and this machine has no swap; a Windows directory held in memory shows 0.0 MB (0 %)";
    char of[64];
    std::snprintf(of, sizeof of, "%.1f MB", double(total) / 1048576.0);
    return where + "; showing the swap in use (of " + of + ") from a Windows directory held in memory";
}

}  // namespace launcher
