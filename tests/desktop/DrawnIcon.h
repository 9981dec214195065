// Finding the tray picture where a desktop's own panel draws an item: in a picture of the screen, by the tray's rule, at the sizes a panel scales it to.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "tests/desktop/IconFile.h"

namespace desktop {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF; }
};

inline Screenshot read_png_file(const std::filesystem::path& file) {
    Screenshot s;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return s;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return s;
    s.width = int(image.width), s.height = int(image.height);
    s.rgb.resize(std::size_t(s.width) * std::size_t(s.height));
    for (std::size_t i = 0; i < s.rgb.size(); ++i)
        s.rgb[i] = std::uint32_t(bytes[3 * i]) << 16 | std::uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return s;
}

struct DrawnIcon {
    int x = 0, y = 0, size = 0;  // the icon-sized box that holds the picture
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where tray image n is drawn inside the area, in a square box of one of the sizes; none when it is
// nowhere. A panel scales the item's pixmap of its choice to its icon size itself, smoothing as it
// goes: each pixel the rule has opaque is taken within a few steps of the rule's, and the edges,
// mixed with the panel, are left out. That tells the shares' pictures apart, which differ in
// whole slices of the disc. fewest_wrong, when given, says how close the best place came (the
// pixels out of step there), for a message.
inline std::optional<DrawnIcon> find_drawn_icon(const Screenshot& s, int image, Area area, const std::vector<int>& sizes,
                                                int* fewest_wrong = nullptr) {
    IconPicture p = tray_image(image);
    if (p.width != 32) return std::nullopt;
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 8) return false;
        return true;
    };
    if (fewest_wrong) *fewest_wrong = -1;
    for (int size : sizes) {
        std::vector<std::uint32_t> want = in_box(p, size, size);
        std::vector<int> opaque;
        for (int i = 0; i < size * size; ++i)
            if ((want[std::size_t(i)] >> 24) == 0xFF) opaque.push_back(i);
        int right = std::min(area.x + area.width, s.width), bottom = std::min(area.y + area.height, s.height);
        for (int y = std::max(area.y, 0); y + size <= bottom; ++y)
            for (int x = std::max(area.x, 0); x + size <= right; ++x) {
                int wrong = 0;
                for (std::size_t k = 0; k < opaque.size() && (wrong == 0 || fewest_wrong); ++k)
                    wrong += !near(s.at(x + opaque[k] % size, y + opaque[k] / size), want[std::size_t(opaque[k])]);
                if (wrong == 0) return DrawnIcon{x, y, size};
                if (fewest_wrong && (*fewest_wrong < 0 || wrong < *fewest_wrong)) *fewest_wrong = wrong;
            }
    }
    return std::nullopt;
}

}  // namespace desktop
