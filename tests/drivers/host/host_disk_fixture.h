// The host disk's tests' fixture: a temporary folder of their own as drive C:, with a WINDOWS folder in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "system/drivers/host/HostDisk.h"

namespace fs = std::filesystem;

class HostDiskTest : public ::testing::Test {
protected:
    HostDiskTest() {
        std::random_device rd;
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("brindlow-disk-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root / "WINDOWS");
        // The folder has to exist before its path can be made canonical, with links in it
        // resolved.
        root = fs::canonical(root);
    }
    ~HostDiskTest() override {
        std::error_code ec;
        // Both calls report through ec, since an exception leaving a destructor would end the test
        // program.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    void make_file(const fs::path& p, std::size_t size) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    }

    host::HostDisk disk_on_root(std::string windows = "WINDOWS") {
        return host::HostDisk({{{'C', root.string()}}, (root / windows).string()});
    }

    fs::path root;
};
