// The item's menu on the bus (com.canonical.dbusmenu): the program's tray menu as hosts read it, their calls, and the signals that say it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Tray.h"
#include "system/drivers/sni/DbusLibrary.h"

namespace sni {

constexpr const char* MenuPath = "/MenuBar";
constexpr const char* MenuInterface = "com.canonical.dbusmenu";

// What an item of the menu says about itself on the bus; only what differs from the protocol's
// defaults is carried, as the protocol asks.
struct MenuProperty {
    enum class Kind { text, flag, number } kind = Kind::text;
    std::string name;
    std::string text;
    bool flag = false;
    int number = 0;
    friend bool operator==(const MenuProperty&, const MenuProperty&) = default;
};
struct MenuNode {
    int id = 0;
    std::vector<MenuProperty> properties;
    // Where the item is in the program's menu, and the command that chooses it.
    std::size_t position = 0;
    unsigned command = 0;
    friend bool operator==(const MenuNode&, const MenuNode&) = default;
};

// The program's items as hosts see them: "&x" marks the access key as "_x" does on the bus, "&&"
// is a plain "&", an underscore is doubled; Windows-1252 becomes UTF-8.
std::string menu_label(const std::string& cp1252);

// The menu at MenuPath. It is always the program's own menu as the shell has it now, read again
// when its serial changed; the revision counts the changes of its items' order.
class DbusMenu {
public:
    using Send = std::function<void(DBusMessage*)>;
    DbusMenu(const DbusCalls& d, Send send);

    // The icon whose menu is served; none: an empty menu. Nothing is sent for the change.
    void serve(std::optional<machine::TrayIconId> icon);
    // Answers a call at MenuPath; false when it is none of the menu's (the bus answers it).
    bool answer(DBusMessage* call);
    // Sends LayoutUpdated or ItemsPropertiesUpdated when the menu changed since it was last read,
    // nothing otherwise.
    void look_again();

    std::uint32_t revision() const { return revision_; }
    unsigned long signals_sent() const { return signals_; }

private:
    void read_menu(bool announce);
    const MenuNode* node(int id) const;
    DBusMessage* get_layout(DBusMessage* call);
    DBusMessage* group_properties(DBusMessage* call);
    DBusMessage* property(DBusMessage* call);
    DBusMessage* event(DBusMessage* call);
    DBusMessage* event_group(DBusMessage* call);
    DBusMessage* about_to_show(DBusMessage* call);
    DBusMessage* about_to_show_group(DBusMessage* call);
    DBusMessage* properties_call(DBusMessage* call, const char* member);
    // Why an event on the item cannot be taken; none when it was.
    std::optional<std::string> take_event(int id, const std::string& kind);
    void emit(DBusMessage* signal);

    const DbusCalls& d_;
    Send send_;
    std::optional<machine::TrayIconId> icon_;
    std::uint32_t serial_ = 0;
    std::vector<MenuNode> nodes_;  // the root's children
    std::uint32_t revision_ = 1;
    unsigned long signals_ = 0;
};

}  // namespace sni
