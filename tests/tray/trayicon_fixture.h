// The tray component's tests: a headless machine with the bridge started, pictures, and the record as the shell got it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "system/win16/UserIcons.h"
#include "tests/support/HeadlessTest.h"
#include "tray/Call32.h"
#include "tray/TrayIcon.h"

namespace trayicon_test {

// A 16 x 16 opaque picture of its own; shade tells pictures apart.
inline HICON make_picture(Byte shade) {
    std::array<Byte, 32> and_bits{};
    std::array<Byte, 32> xor_bits;
    xor_bits.fill(shade);
    return CreateIcon(HINSTANCE{}, 16, 16, 1, 1, and_bits.data(), xor_bits.data());
}

// The 65 bytes of the tip field, written from the text; the rest stays 0.
inline std::array<Byte, 65> tip_field(std::string_view text) {
    std::array<Byte, 65> field{};
    for (std::size_t i = 0; i < text.size() && i < field.size(); ++i) field[i] = Byte(text[i]);
    return field;
}

// The record the shell should have read, laid out by hand from its published offsets.
inline std::vector<Byte> expected_record(HWND window, DWORD flags, HICON icon, const std::array<Byte, 65>& tip) {
    std::vector<Byte> r(89, 0);
    auto put = [&](std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i) r[at + std::size_t(i)] = Byte(v >> (8 * i));
    };
    put(0, 89);
    put(4, static_cast<Word>(window));
    put(12, flags);
    put(16, 1124);
    put(20, static_cast<Word>(icon));
    for (std::size_t i = 0; i < tip.size(); ++i) r[24 + i] = tip[i];
    return r;
}

// The header as six words, then the tip bytes, so a failing comparison shows which field differs.
inline std::string dump(const std::vector<Byte>& r) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (i < 24 && i % 4 == 0) out += i ? " | " : "";
        if (i == 24) out += " | tip:";
        std::snprintf(buf, sizeof buf, "%02X", unsigned(r[i]));
        out += buf;
    }
    return out + " (" + std::to_string(r.size()) + " bytes)";
}

inline DWORD dword_at(const std::vector<Byte>& r, std::size_t at) {
    if (r.size() < at + 4) return 0xFFFFFFFF;
    return DWORD(r[at]) | DWORD(r[at + 1]) << 8 | DWORD(r[at + 2]) << 16 | DWORD(r[at + 3]) << 24;
}

// The shell's messages in the order they came.
inline std::vector<DWORD> messages(const std::vector<machine::TrayCall>& calls) {
    std::vector<DWORD> out;
    for (const auto& c : calls) out.push_back(c.message);
    return out;
}

class TrayIconTest : public HeadlessTest {
protected:
    // As the program starts: the bridge's initialisation comes before any form.
    void SetUp() override { Call32Init(); }

    const std::vector<machine::TrayCall>& calls() { return machine.tray().tray_calls(); }
    machine::TrayIconId key(const TTrayIcon& tray) { return {static_cast<Word>(tray.WindowHandle()), 0}; }
};

}  // namespace trayicon_test
