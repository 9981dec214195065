// The disk the program sees on the host: the host disk, wrapped by the swap in use when that is watched.
#pragma once

#include <optional>
#include <string>

#include "launcher/HostSetup.h"
#include "system/machine/Disk.h"
#include "system/drivers/host/HostDisk.h"
#include "system/drivers/host/SwapInUseDisk.h"

namespace launcher {

class HostDisks {
public:
    explicit HostDisks(const HostSetup& setup);
    HostDisks(const HostDisks&) = delete;
    HostDisks& operator=(const HostDisks&) = delete;

    machine::Disk& disk() { return swap_ ? static_cast<machine::Disk&>(*swap_) : host_; }
    host::HostDisk& host_disk() { return host_; }
    // What the set-up lacks or should point out, for one line ("" when nothing).
    std::string problem() const;

private:
    host::HostDisk host_;
    std::optional<host::SwapInUseDisk> swap_;
};

}  // namespace launcher
