// The messages of a StatusNotifierItem: its properties as the bus carries them, and the small readers of what hosts send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/machine/Tray.h"
#include "system/drivers/sni/DbusLibrary.h"

namespace sni {

constexpr const char* ItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* ItemPath = "/StatusNotifierItem";

// The sizes hosts pick from; a host scales the nearest itself.
constexpr int PixmapSizes[] = {16, 22, 24, 32, 48, 64};

// One size of the picture as IconPixmap carries it: ARGB32, each pixel's bytes A, R, G, B.
struct ItemPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// Made when a host first asks after the picture changed, kept until it changes again.
class ItemPixmaps {
public:
    void clear() { sizes_.clear(); }
    const std::vector<ItemPixmap>& of(const machine::TrayIconInfo& info);

private:
    std::vector<ItemPixmap> sizes_;
};

struct ItemState {
    const machine::TrayIconInfo& info;
    ItemPixmaps& pixmaps;
};

std::vector<ItemPixmap> pixmaps_of(const machine::TrayPicture& picture);

// The answer to an org.freedesktop.DBus.Properties call (Get, GetAll, Set) on the item.
DBusMessage* answer_properties(const DbusCalls& d, DBusMessage* call, std::string_view member, ItemState& item);
DBusMessage* answer_introspection(const DbusCalls& d, DBusMessage* call);

void append_string(const DbusCalls& d, DBusMessage* m, const char* text);
// The arguments of a message, when they have the types asked for; none otherwise.
std::optional<std::string> first_string(const DbusCalls& d, DBusMessage* m);
std::vector<std::string> strings(const DbusCalls& d, DBusMessage* m);  // the leading string arguments
std::optional<bool> first_variant_bool(const DbusCalls& d, DBusMessage* m);
std::vector<std::string> variant_strings(const DbusCalls& d, DBusMessage* m);  // a first argument v holding as
std::optional<std::pair<int, int>> two_ints(const DbusCalls& d, DBusMessage* m);

}  // namespace sni
