// Putting the host's disks together.
#include "launcher/HostDisks.h"

namespace launcher {

// Builds the host disk and, only when the set-up asks for it, the swap disk over it; problem()
// joins what both report.
HostDisks::HostDisks(const HostSetup& setup) : host_(setup.disk) {
    if (setup.swap_in_use) swap_.emplace(host_, setup.meminfo);
}

std::string HostDisks::problem() const {
    std::string out = host_.problem();
    if (swap_ && !swap_->problem().empty()) out += (out.empty() ? "" : "; ") + swap_->problem();
    return out;
}

}  // namespace launcher
