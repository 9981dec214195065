// The host's defaults under the settings, and the environment read as the process has it.
#include "launcher/HostSetup.h"

#include <cstdlib>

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
    setup.disk.windows_folder = settings.windows.value_or(default_windows_folder(env));
    setup.swap_in_use = settings.swap == SwapChoice::in_use;
    setup.tray = settings.tray;
    setup.display = settings.display;
    return setup;
}

}  // namespace launcher
