// Fuzzes the profile reader: the input is system.ini and win.ini on the memory disk, read back key by key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/machine/Machine.h"
#include "system/drivers/headless/MemoryDisk.h"
#include "system/win16/Kernel.h"
#include "system/win16/Reset.h"

namespace {

struct Disk {
    headless::MemoryDisk disk;
    machine::Machine machine;
    Disk() {
        machine.disk = &disk;
        machine::install(&machine);
        win16::reset_system();
        disk.set_windows_directory("C:\\WINDOWS");
    }
};

// A buffer of exactly size bytes, so that a write past it is the sanitizer's to see.
struct Read {
    std::vector<char> buffer;
    int n = 0;
};

Read read(const char* section, const char* key, const char* fallback, int size, const char* file) {
    Read r;
    r.buffer.assign(std::size_t(size), char(0xCC));
    r.n = file ? GetPrivateProfileString(section, key, fallback, r.buffer.data(), size, file)
               : GetProfileString(section, key, fallback, r.buffer.data(), size);
    if (r.n < 0 || r.n >= size || r.buffer[std::size_t(r.n)] != '\0') __builtin_trap();
    return r;
}

// The names of a NUL-separated list, which must end in two NULs within what was written.
std::vector<std::string> names_of(const Read& r) {
    if (r.n > 0 && (r.n + 1 > int(r.buffer.size()) || r.buffer[std::size_t(r.n) - 1] != '\0')) __builtin_trap();
    std::vector<std::string> out;
    for (std::size_t at = 0; at < std::size_t(r.n);) {
        std::string name(r.buffer.data() + at);
        at += name.size() + 1;
        out.push_back(std::move(name));
    }
    return out;
}

// Every buffer size that cuts a list or a value differently; each read takes the next one, so that an
// input is walked with a few dozen reads rather than every size for every name.
constexpr int sizes[] = {1, 2, 3, 5, 8, 300, 4096};
constexpr std::size_t max_names = 8;  // enough to walk every part of the reader, few enough to stay fast

struct Walk {
    const char* file;
    std::size_t turn = 0;
    int next_size() { return sizes[turn++ % std::size(sizes)]; }

    void run() {
        read(nullptr, nullptr, "", next_size(), file);
        std::vector<std::string> sections = names_of(read(nullptr, nullptr, "", 4096, file));
        sections.push_back("386enh");
        sections.push_back("intl");
        for (std::size_t s = 0; s < sections.size() && s < max_names; ++s) {
            const char* section = sections[s].c_str();
            std::vector<std::string> keys = names_of(read(section, nullptr, "", 4096, file));
            read(section, nullptr, "", next_size(), file);
            keys.push_back("PagingDrive");
            keys.push_back("sDecimal");
            for (std::size_t k = 0; k < keys.size() && k < max_names; ++k)
                read(section, keys[k].c_str(), "default", next_size(), file);
        }
        // Callers hand their own buffer in as the default.
        std::vector<char> own(16, 'x');
        own.back() = '\0';
        GetPrivateProfileString("386enh", "none such", own.data(), own.data(), int(own.size()), file);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Disk machine;
    std::string text(reinterpret_cast<const char*>(data), size);
    machine.disk.add_text_file("C:\\WINDOWS\\SYSTEM.INI", text);
    machine.disk.add_text_file("C:\\WINDOWS\\WIN.INI", text);
    Walk{"system.ini", size}.run();
    Walk{nullptr, size + 3}.run();
    return 0;
}
