// A machine with nothing but a memory disk, installed for one test.
#pragma once

#include <gtest/gtest.h>

#include "system/machine/Machine.h"
#include "system/drivers/headless/MemoryDisk.h"
#include "tests/machine/disk_printers.h"
#include "system/win16/Reset.h"

namespace testing_support {

class MemoryDiskTest : public ::testing::Test {
protected:
    MemoryDiskTest() {
        machine_.disk = &disk;
        machine::install(&machine_);
        win16::reset_system();
    }
    ~MemoryDiskTest() override { machine::install(nullptr); }

    headless::MemoryDisk disk;

private:
    machine::Machine machine_;
};

}  // namespace testing_support
