// The D-Bus menu: the program's tray menu read through the shell and written as com.canonical.dbusmenu's layout, the hosts' calls answered, changes signalled.
#include "system/drivers/sni/DbusMenu.h"

#include <algorithm>
#include <utility>

#include "system/machine/CodePages.h"
#include "system/machine/Trace.h"
#include "system/win16/Shell.h"
#include "system/win16/User.h"

namespace sni {
namespace {

constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";
// An item: its id, its properties and its children. A D-Bus signature cannot refer to itself, so
// the children are an array of variants, each holding this same signature again.
constexpr const char* LayoutSignature = "(ia{sv}av)";
// Answered as the Version property. It has libdbus's 32-bit type because that property goes out as
// a "u".
constexpr dbus_uint32_t ProtocolVersion = 3;
// Items whose command cannot name them on the bus (none, or shared with another item) are known
// by their position above every command.
constexpr int PositionIds = 0x10000;

// Kept by hand in step with the code: the methods are those answer() dispatches, their argument
// types those each handler checks with dbus_message_has_signature, and the four properties those
// listed in properties_call().
constexpr const char* Introspection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"com.canonical.dbusmenu\">\n"
    "  <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
    "  <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
    "  <method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
    "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
    "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>\n"
    "  <method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>\n"
    "  <method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
    "<arg type=\"v\" name=\"value\" direction=\"out\"/></method>\n"
    "  <method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
    "<arg type=\"v\" name=\"data\" direction=\"in\"/><arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>\n"
    "  <method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\" name=\"updatedProps\"/>"
    "<arg type=\"a(ias)\" name=\"removedProps\"/></signal>\n"
    "  <signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/><arg type=\"i\" name=\"parent\"/></signal>\n"
    "  <signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\"/><arg type=\"u\" name=\"timestamp\"/>"
    "</signal>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "  <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"out\"/></method>\n"
    "  <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>\n"
    "  <method name=\"Set\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"v\" direction=\"in\"/></method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n"
    " </interface>\n"
    "</node>\n";

// These three helpers fill the one value that belongs to the kind and give the others fixed
// values, so properties of the same kind and name differ only in the value that counts.
MenuProperty text(const char* name, std::string value) {
    return {MenuProperty::Kind::text, name, std::move(value), false, 0};
}
MenuProperty flag(const char* name, bool value) { return {MenuProperty::Kind::flag, name, {}, value, 0}; }
MenuProperty number(const char* name, int value) { return {MenuProperty::Kind::number, name, {}, false, value}; }

// What GetProperty answers for a property an item leaves at the protocol's default.
const MenuProperty defaults[] = {
    text("type", "standard"),     text("label", ""),       flag("enabled", true),     flag("visible", true),
    text("children-display", ""), text("toggle-type", ""), number("toggle-state", -1)};

// The root is item 0 and stands for the menu itself; it has no entry in the node list. It says it
// has a submenu even when the menu is empty.
std::vector<MenuProperty> root_properties() { return {text("children-display", "submenu")}; }

// The protocol has no mark for a default item and no host shows one; it goes as a property of
// this program's own, under the vendor prefix the protocol sets aside for that.
std::vector<MenuProperty> properties_of(const win16::MenuEntry& e) {
    // A separator carries nothing but its type; whatever text or other state the entry has is
    // dropped.
    if (e.state & MF_SEPARATOR) return {text("type", "separator")};
    std::vector<MenuProperty> out{text("label", menu_label(e.text))};
    // Only departures from the protocol's defaults are listed, so an enabled item has no "enabled"
    // at all. Grayed and disabled come out the same on the bus.
    if (e.state & (MF_GRAYED | MF_DISABLED)) out.push_back(flag("enabled", false));
    // An unchecked item has neither property, so unchecking one makes read_menu() report both as
    // removed rather than as changed to 0.
    if (e.state & MF_CHECKED) {
        out.push_back(text("toggle-type", "checkmark"));
        out.push_back(number("toggle-state", 1));
    }
    if (e.state & MF_DEFAULT) out.push_back(flag("x-brindlow-default", true));
    return out;
}

// The result points into the vector passed in and is good only as long as that vector lives
// unchanged.
const MenuProperty* find_property(const std::vector<MenuProperty>& ps, const std::string& name) {
    for (const MenuProperty& p : ps)
        if (p.name == name) return &p;
    return nullptr;
}

bool wanted(const std::vector<std::string>& names, const std::string& name) {
    // An empty list of names asks for all properties, as the protocol has it. read_menu() relies
    // on this too when it writes a changed set whole.
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// ---- writing ------------------------------------------------------------------------------------

struct Writer {
    // libdbus is loaded at run time, so its functions are called through this table and not by
    // name. The writer holds only the reference and can be made on the spot wherever something is
    // written.
    const DbusCalls& d;

    // Takes the address of the value, whose type must have the width libdbus expects for the type
    // code. For a string that is the address of the pointer, not the pointer itself.
    void basic(DBusMessageIter* it, int type, const void* value) const {
        d.dbus_message_iter_append_basic(it, type, value);
    }
    // D-Bus strings must be valid UTF-8, which is why labels pass through menu_label() before they
    // get here.
    void string(DBusMessageIter* it, const char* s) const { basic(it, DBUS_TYPE_STRING, &s); }
    void int32(DBusMessageIter* it, int v) const {
        dbus_int32_t x = v;
        basic(it, DBUS_TYPE_INT32, &x);
    }

    // The signature the variant is opened with has to agree with the value appended inside it, so
    // both are chosen from the same kind.
    void value(DBusMessageIter* it, const MenuProperty& p) const {
        const char* signature = p.kind == MenuProperty::Kind::text   ? "s"
                                : p.kind == MenuProperty::Kind::flag ? "b"
                                                                     : "i";
        DBusMessageIter v;
        d.dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &v);
        if (p.kind == MenuProperty::Kind::text) {
            string(&v, p.text.c_str());
        } else if (p.kind == MenuProperty::Kind::flag) {
            // libdbus reads a boolean as 32 bits; the address of a C++ bool would make it read
            // past the variable.
            dbus_bool_t b = p.flag;
            basic(&v, DBUS_TYPE_BOOLEAN, &b);
        } else {
            int32(&v, p.number);
        }
        d.dbus_message_iter_close_container(it, &v);
    }

    // a{sv}
    void properties(DBusMessageIter* it, const std::vector<MenuProperty>& ps,
                    const std::vector<std::string>& names) const {
        // Containers are closed in the reverse of the order they were opened, and a parent is not
        // written to while a child is open. The same holds for all the writing below.
        DBusMessageIter dict;
        d.dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "{sv}", &dict);
        for (const MenuProperty& p : ps) {
            if (!wanted(names, p.name)) continue;
            DBusMessageIter entry;
            // libdbus wants a null signature for dict entries and structs, since their types
            // follow from what is put in them; arrays and variants must name theirs.
            d.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            string(&entry, p.name.c_str());
            value(&entry, p);
            d.dbus_message_iter_close_container(&dict, &entry);
        }
        d.dbus_message_iter_close_container(it, &dict);
    }

    // (ia{sv}av), the children one level down each in a variant; they have none of their own.
    void node(DBusMessageIter* it, int id, const std::vector<MenuProperty>& ps, const std::vector<std::string>& names,
              const std::vector<MenuNode>* children) const {
        // Calls itself once for each child, passing null for the children, so the recursion ends
        // one level down. The names filter applies to the children as well as to the item itself.
        DBusMessageIter s, kids;
        d.dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &s);
        int32(&s, id);
        properties(&s, ps, names);
        // Opened even without children: the signature promises an array here, and an empty one is
        // how an item says it has none.
        d.dbus_message_iter_open_container(&s, DBUS_TYPE_ARRAY, "v", &kids);
        if (children) {
            for (const MenuNode& child : *children) {
                DBusMessageIter v;
                d.dbus_message_iter_open_container(&kids, DBUS_TYPE_VARIANT, LayoutSignature, &v);
                node(&v, child.id, child.properties, names, nullptr);
                d.dbus_message_iter_close_container(&kids, &v);
            }
        }
        d.dbus_message_iter_close_container(&s, &kids);
        d.dbus_message_iter_close_container(it, &s);
    }

    // An empty list still writes an empty array, which the replies need to keep their signature.
    void ints(DBusMessageIter* it, const std::vector<int>& values) const {
        DBusMessageIter a;
        d.dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "i", &a);
        for (int v : values) int32(&a, v);
        d.dbus_message_iter_close_container(it, &a);
    }
};

// ---- reading ------------------------------------------------------------------------------------

int get_int(const DbusCalls& d, DBusMessageIter* it) {
    // libdbus writes the value without checking that the variable fits it, so the caller must
    // already know the argument is an int32, from the message's signature or the element's type.
    dbus_int32_t v = 0;
    d.dbus_message_iter_get_basic(it, &v);
    return int(v);
}

// The pointer libdbus gives belongs to the message; the copy made here may outlive it.
std::string get_string(const DbusCalls& d, DBusMessageIter* it) {
    const char* s = nullptr;
    d.dbus_message_iter_get_basic(it, &s);
    return s ? s : "";
}

// The elements of the array it stands on, of one basic type.
template <typename T, typename Get>
std::vector<T> elements(const DbusCalls& d, DBusMessageIter* it, int type, Get get) {
    std::vector<T> out;
    DBusMessageIter a;
    // Reads through a sub-iterator and leaves the caller's own on the array, so the caller still
    // has to step past it to reach the next argument. At the end of the array the type is
    // DBUS_TYPE_INVALID, which ends the loop, at once for an empty array.
    d.dbus_message_iter_recurse(it, &a);
    while (d.dbus_message_iter_get_arg_type(&a) == type) {
        out.push_back(get(d, &a));
        d.dbus_message_iter_next(&a);
    }
    return out;
}

}  // namespace

// Turns Windows' "&" access-key marks into the "_" of the D-Bus menu, where a literal underscore
// is doubled. "&Open_all && quit&" becomes "_Open__all & quit".
std::string menu_label(const std::string& cp1252) {
    std::string out;
    out.reserve(cp1252.size() + 2);
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        char c = cp1252[i];
        if (c == '_') {
            out += "__";
        } else if (c != '&') {
            out += c;
        } else if (i + 1 < cp1252.size()) {
            // "&&" is a plain "&"; "&x" marks x. A lone "&" at the end marks nothing.
            out += cp1252[i + 1] == '&' ? '&' : '_';
            // Skips the second "&" of a pair; read again, it would mark the character after it.
            if (cp1252[i + 1] == '&') ++i;
        }
    }
    // The scan runs before the conversion because in code page 1252 each byte is one character, so
    // "&" and "_" are found byte by byte.
    return machine::utf8_of_cp1252(out);
}

DbusMenu::DbusMenu(const DbusCalls& d, Send send) : d_(d), send_(std::move(send)) {}

// Takes over another icon's menu, or an empty one for no icon, without a signal and without
// raising the revision. Icon and nodes change together here, which is why take_event() may use the
// icon once it has found a node.
void DbusMenu::serve(std::optional<machine::TrayIconId> icon) {
    icon_ = icon;
    read_menu(false);
}

// Comparing serials is the cheap test; the whole menu is read and compared only when they differ.
void DbusMenu::look_again() {
    std::uint32_t serial = icon_ ? win16::tray_menu_serial(*icon_) : 0;
    if (serial != serial_) read_menu(true);
}

void DbusMenu::read_menu(bool announce) {
    win16::TrayMenu menu = icon_ ? win16::tray_menu(*icon_) : win16::TrayMenu{};
    // Taken from the same reading as the items, so a change made after it shows as a different
    // serial at the next look.
    serial_ = menu.serial;
    std::vector<MenuNode> nodes;
    for (std::size_t p = 0; p < menu.items.size(); ++p) {
        const win16::MenuEntry& e = menu.items[p];
        bool shared = std::count_if(menu.items.begin(), menu.items.end(),
                                    [&](const win16::MenuEntry& o) { return o.id == e.id; }) > 1;
        // Id 0 is the root's, so an item without a command cannot use it. Commands 100, 0, 200,
        // 200 get the ids 100, 65537, 65538 and 65539: both items that share 200 go by position,
        // not just the second.
        int id = e.id != 0 && !shared ? int(e.id) : PositionIds + int(p);
        // The position and command are kept beside the bus id, because a click is passed on to the
        // shell by those two.
        nodes.push_back({id, properties_of(e), p, e.id});
    }
    // The new nodes are in place before any signal goes out, while the old ones stay at hand for
    // the comparison. A new serial over equal nodes sends nothing.
    std::vector<MenuNode> before = std::exchange(nodes_, std::move(nodes));
    if (!announce || before == nodes_) return;
    auto ids = [](const std::vector<MenuNode>& ns) {
        std::vector<int> out;
        for (const MenuNode& n : ns) out.push_back(n.id);
        return out;
    };
    Writer w{d_};
    // Ids are compared in order, so a moved item counts as a new layout just like an added or
    // removed one. Past this block, index i means the same item in both lists.
    if (ids(before) != ids(nodes_)) {
        // Raised before the signal is written, so the signal and the GetLayout replies after it
        // carry the same number. Changed properties alone do not raise it.
        ++revision_;
        DBusMessage* m = d_.dbus_message_new_signal(MenuPath, MenuInterface, "LayoutUpdated");
        if (!m) return;
        DBusMessageIter it;
        d_.dbus_message_iter_init_append(m, &it);
        dbus_uint32_t r = revision_;
        w.basic(&it, DBUS_TYPE_UINT32, &r);
        // Parent 0: the host is to read the layout again from the root.
        w.int32(&it, 0);
        BRINDLOW_TRACE(sni, "the menu's items changed: LayoutUpdated, revision %u", unsigned(revision_));
        emit(m);
        return;
    }
    // The same items: only what changed of each, and what went back to the protocol's default.
    DBusMessage* m = d_.dbus_message_new_signal(MenuPath, MenuInterface, "ItemsPropertiesUpdated");
    if (!m) return;
    DBusMessageIter it, updated, removed;
    d_.dbus_message_iter_init_append(m, &it);
    d_.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(ia{sv})", &updated);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        std::vector<MenuProperty> changed;
        for (const MenuProperty& p : nodes_[i].properties) {
            const MenuProperty* old = find_property(before[i].properties, p.name);
            // Counts a property as changed when it is new to the item or its value differs. An
            // item just checked lists toggle-type and toggle-state here, and its untouched label
            // is left out.
            if (!old || !(*old == p)) changed.push_back(p);
        }
        if (changed.empty()) continue;
        DBusMessageIter s;
        d_.dbus_message_iter_open_container(&updated, DBUS_TYPE_STRUCT, nullptr, &s);
        w.int32(&s, nodes_[i].id);
        // The empty name list writes all that was collected.
        w.properties(&s, changed, {});
        d_.dbus_message_iter_close_container(&updated, &s);
    }
    d_.dbus_message_iter_close_container(&it, &updated);
    // The signal's second argument has to be there even when nothing was removed; it is then an
    // empty array.
    d_.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(ias)", &removed);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        // These point into the old nodes' strings, which live until the method returns.
        std::vector<const char*> gone;
        for (const MenuProperty& p : before[i].properties)
            if (!find_property(nodes_[i].properties, p.name)) gone.push_back(p.name.c_str());
        if (gone.empty()) continue;
        DBusMessageIter s, names;
        d_.dbus_message_iter_open_container(&removed, DBUS_TYPE_STRUCT, nullptr, &s);
        w.int32(&s, nodes_[i].id);
        d_.dbus_message_iter_open_container(&s, DBUS_TYPE_ARRAY, "s", &names);
        for (const char* name : gone) w.string(&names, name);
        d_.dbus_message_iter_close_container(&s, &names);
        d_.dbus_message_iter_close_container(&removed, &s);
    }
    d_.dbus_message_iter_close_container(&it, &removed);
    BRINDLOW_TRACE(sni, "the menu's items changed: ItemsPropertiesUpdated");
    emit(m);
}

void DbusMenu::emit(DBusMessage* signal) {
    // Both signals go out through here, so the count covers each one sent. The message is not
    // touched after it has been handed to send_.
    ++signals_;
    send_(signal);
}

// Never finds 0, since read_menu() gives no item that id. Callers deal with the root before they
// ask.
const MenuNode* DbusMenu::node(int id) const {
    for (const MenuNode& n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

// False means the call is not one this menu knows, and nothing has been sent in reply. True means
// it was taken; a wrong argument also counts as taken and is answered with an error.
bool DbusMenu::answer(DBusMessage* call) {
    const char* member = d_.dbus_message_get_member(call);
    if (!member) return false;
    // A change made since the last look goes out before the answer that shows it.
    look_again();
    std::string_view what = member;
    DBusMessage* reply = nullptr;
    // With the call's own member passed in, this tests the message type and the interface. libdbus
    // lets a call that names no interface match.
    if (d_.dbus_message_is_method_call(call, MenuInterface, member)) {
        if (what == "GetLayout")
            reply = get_layout(call);
        else if (what == "GetGroupProperties")
            reply = group_properties(call);
        else if (what == "GetProperty")
            reply = property(call);
        else if (what == "Event")
            reply = event(call);
        else if (what == "EventGroup")
            reply = event_group(call);
        else if (what == "AboutToShow")
            reply = about_to_show(call);
        else if (what == "AboutToShowGroup")
            reply = about_to_show_group(call);
        else
            return false;
    } else if (d_.dbus_message_is_method_call(call, PropertiesInterface, member)) {
        reply = properties_call(call, member);
    } else if (d_.dbus_message_is_method_call(call, DBUS_INTERFACE_INTROSPECTABLE, "Introspect")) {
        reply = d_.dbus_message_new_method_return(call);
        if (reply) {
            DBusMessageIter it;
            d_.dbus_message_iter_init_append(reply, &it);
            Writer{d_}.string(&it, Introspection);
        }
    } else {
        return false;
    }
    // A null reply means libdbus had no memory for one; the call still counts as taken.
    if (reply) send_(reply);
    return true;
}

DBusMessage* DbusMenu::get_layout(DBusMessage* call) {
    // The signature is checked before anything is read, because the readers take the types on
    // trust. The other handlers begin the same way.
    if (!d_.dbus_message_has_signature(call, "iias"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS,
                                         "GetLayout takes (parentId i, recursionDepth i, propertyNames as)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    int parent = get_int(d_, &it);
    d_.dbus_message_iter_next(&it);
    int depth = get_int(d_, &it);
    d_.dbus_message_iter_next(&it);
    std::vector<std::string> names = elements<std::string>(d_, &it, DBUS_TYPE_STRING, get_string);
    // From here on a null node stands for the root; an unknown parent leaves with an error on the
    // next line.
    const MenuNode* n = parent == 0 ? nullptr : node(parent);
    if (parent != 0 && !n) return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "no such item in the menu");
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    Writer w{d_};
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    dbus_uint32_t revision = revision_;
    w.basic(&out, DBUS_TYPE_UINT32, &revision);
    // An item has no children, so the depth matters only for the root: 0 gives the root alone,
    // while -1 (no limit), 1 or more give the same single level of items.
    if (n)
        w.node(&out, n->id, n->properties, names, nullptr);
    else
        w.node(&out, 0, root_properties(), names, depth == 0 ? nullptr : &nodes_);
    return r;
}

DBusMessage* DbusMenu::group_properties(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "aias"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS,
                                         "GetGroupProperties takes (ids ai, propertyNames as)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    std::vector<int> ids = elements<int>(d_, &it, DBUS_TYPE_INT32, get_int);
    d_.dbus_message_iter_next(&it);
    std::vector<std::string> names = elements<std::string>(d_, &it, DBUS_TYPE_STRING, get_string);
    // No ids asks for everything, and the root comes first.
    if (ids.empty()) {
        ids.push_back(0);
        for (const MenuNode& n : nodes_) ids.push_back(n.id);
    }
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    Writer w{d_};
    DBusMessageIter out, array;
    d_.dbus_message_iter_init_append(r, &out);
    d_.dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
    // Ids the menu does not have are left out; at most once each, however often they are asked for.
    std::vector<int> done;
    for (int id : ids) {
        const MenuNode* n = id == 0 ? nullptr : node(id);
        // Looked up in the list of ids already written, so asking for 5, 5, 9 in a menu without 9
        // gives one entry, for 5.
        if ((id != 0 && !n) || std::find(done.begin(), done.end(), id) != done.end()) continue;
        done.push_back(id);
        DBusMessageIter s;
        d_.dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &s);
        w.int32(&s, id);
        w.properties(&s, n ? n->properties : root_properties(), names);
        d_.dbus_message_iter_close_container(&array, &s);
    }
    d_.dbus_message_iter_close_container(&out, &array);
    return r;
}

DBusMessage* DbusMenu::property(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "is"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "GetProperty takes (id i, name s)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    int id = get_int(d_, &it);
    d_.dbus_message_iter_next(&it);
    std::string name = get_string(d_, &it);
    const MenuNode* n = id == 0 ? nullptr : node(id);
    if (id != 0 && !n) return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "no such item in the menu");
    // A copy, so that the pointer found next leads either into this vector or into the table of
    // defaults; both last until the value is written.
    std::vector<MenuProperty> ps = n ? n->properties : root_properties();
    const MenuProperty* p = find_property(ps, name);
    // Used only when the item does not set the property itself: "enabled" of an ordinary item
    // answers true from here, and "label" of a separator answers "". A name in neither place is an
    // error.
    for (const MenuProperty& fallback : defaults)
        if (!p && fallback.name == name) p = &fallback;
    if (!p) return d_.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property of a menu item");
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    Writer{d_}.value(&out, *p);
    return r;
}

// Returns why the event was refused, and nothing when it was accepted. event() makes an error
// reply of the reason; event_group() only notes the id.
std::optional<std::string> DbusMenu::take_event(int id, const std::string& kind) {
    // Hovering, opening and closing change nothing here; events of other vendors neither.
    bool clicked = kind == "clicked";
    if (!clicked) BRINDLOW_TRACE(sni, "menu event %s on item %d", kind.c_str(), id);
    // The root is no node, so it is handled before the lookup. Its opening and closing are
    // accepted, a click on it is refused.
    if (id == 0) {
        if (clicked) return "the menu itself cannot be clicked";
        return std::nullopt;
    }
    const MenuNode* n = node(id);
    // An unknown id is refused for any kind of event, so this comes before clicks are told from
    // the rest.
    if (!n) return "no such item in the menu";
    if (!clicked) return std::nullopt;
    // The shell gets the position as well as the command, since a command shared by two items
    // would not say which was clicked. The menu may have changed since it was read, hence the
    // answer that there is no such item.
    switch (win16::choose_tray_menu_item(*icon_, n->position, n->command)) {
        case win16::TrayMenuChoice::posted:
            BRINDLOW_TRACE(sni, "menu item %d clicked: command %u", id, n->command);
            return std::nullopt;
        case win16::TrayMenuChoice::separator: return "a separator cannot be clicked";
        case win16::TrayMenuChoice::disabled: return "the item is disabled";
        // Leaves the switch for the return below, which also gives the method a result after any
        // other value.
        case win16::TrayMenuChoice::no_item: break;
    }
    return "the item is no longer in the menu";
}

DBusMessage* DbusMenu::event(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "isvu"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS,
                                         "Event takes (id i, eventId s, data v, timestamp u)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    int id = get_int(d_, &it);
    d_.dbus_message_iter_next(&it);
    std::string kind = get_string(d_, &it);
    // Only the id and the kind are read; the event's data and timestamp play no part.
    if (std::optional<std::string> why = take_event(id, kind))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, why->c_str());
    return d_.dbus_message_new_method_return(call);
}

DBusMessage* DbusMenu::event_group(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "a(isvu)"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "EventGroup takes (events a(isvu))");
    DBusMessageIter it, array;
    d_.dbus_message_iter_init(call, &it);
    d_.dbus_message_iter_recurse(&it, &array);
    std::vector<int> errors;
    int events = 0;
    while (d_.dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        DBusMessageIter s;
        d_.dbus_message_iter_recurse(&array, &s);
        // Reads the first two of the struct's four fields. The rest can stay unread, because
        // stepping the outer iterator passes over the whole struct.
        int id = get_int(d_, &s);
        d_.dbus_message_iter_next(&s);
        std::string kind = get_string(d_, &s);
        ++events;
        // One entry for each refused event, repeats included, so that the count can be set against
        // the number of events.
        if (take_event(id, kind)) errors.push_back(id);
        d_.dbus_message_iter_next(&array);
    }
    // An error only when all were refused: two events on the same missing id 7 make two errors for
    // two events. One refused out of three gives a normal reply listing its id, and an empty group
    // succeeds with an empty list.
    if (events > 0 && int(errors.size()) == events)
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "none of the events could be taken");
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    Writer{d_}.ints(&out, errors);
    return r;
}

// The program hears of it (OnPopup) as before its own pop-up opens; what it changes then goes out
// as a change of the layout, so no host needs to be told to read again here.
DBusMessage* DbusMenu::about_to_show(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "i"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "AboutToShow takes (id i)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    int id = get_int(d_, &it);
    if (id != 0 && !node(id))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "no such item in the menu");
    // Only the root opens a menu, as the items have no submenus; showing an item is accepted
    // without telling the shell. What the program changes in response is found by the next
    // look_again(), not by the one that came before this call.
    if (id == 0 && icon_) win16::tray_menu_opening(*icon_);
    BRINDLOW_TRACE(sni, "the host is about to show the menu");
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    // libdbus's 32-bit boolean, as its address is passed on.
    dbus_bool_t no = false;
    Writer{d_}.basic(&out, DBUS_TYPE_BOOLEAN, &no);
    return r;
}

DBusMessage* DbusMenu::about_to_show_group(DBusMessage* call) {
    if (!d_.dbus_message_has_signature(call, "ai"))
        return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "AboutToShowGroup takes (ids ai)");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    std::vector<int> errors;
    for (int id : elements<int>(d_, &it, DBUS_TYPE_INT32, get_int)) {
        // Unknown ids are gathered for the second list; even if none is known the reply is a
        // normal one, unlike EventGroup's.
        if (id != 0 && !node(id)) errors.push_back(id);
        if (id == 0 && icon_) win16::tray_menu_opening(*icon_);
    }
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    Writer w{d_};
    // The order follows the introspection: first the updates needed, empty for the same reason
    // AboutToShow answers false, then the ids not found.
    w.ints(&out, {});
    w.ints(&out, errors);
    return r;
}

DBusMessage* DbusMenu::properties_call(DBusMessage* call, const char* member) {
    std::string_view what = member;
    // Refused before its arguments are looked at, whatever the property or interface.
    if (what == "Set")
        return d_.dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "the menu's properties are read-only");
    bool get = what == "Get" && d_.dbus_message_has_signature(call, "ss");
    bool all = what == "GetAll" && d_.dbus_message_has_signature(call, "s");
    // Catches any other member of the interface as well as Get and GetAll with the wrong
    // arguments.
    if (!get && !all) return d_.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
    DBusMessageIter it;
    d_.dbus_message_iter_init(call, &it);
    std::string interface = get_string(d_, &it);
    std::string name;
    if (get) {
        d_.dbus_message_iter_next(&it);
        name = get_string(d_, &it);
    }
    // An empty interface name is taken as the menu's own.
    bool ours = interface == MenuInterface || interface.empty();
    static const char* const names[] = {"Version", "TextDirection", "Status", "IconThemePath"};
    // Get with another interface is an error, while GetAll with one goes on and answers an empty
    // dictionary.
    if (get && (!ours || std::find(std::begin(names), std::end(names), name) == std::end(names)))
        return d_.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    DBusMessage* r = d_.dbus_message_new_method_return(call);
    if (!r) return nullptr;
    Writer w{d_};
    // Writes one property's value as a variant, for Get straight into the reply and for GetAll
    // into a dict entry. It expects one of the four names: whatever is not matched earlier comes
    // out as the text direction.
    auto put = [&](DBusMessageIter* at, std::string_view which) {
        DBusMessageIter v;
        if (which == "Version") {
            d_.dbus_message_iter_open_container(at, DBUS_TYPE_VARIANT, "u", &v);
            dbus_uint32_t version = ProtocolVersion;
            w.basic(&v, DBUS_TYPE_UINT32, &version);
        } else if (which == "IconThemePath") {
            d_.dbus_message_iter_open_container(at, DBUS_TYPE_VARIANT, "as", &v);
            DBusMessageIter none;
            // An empty list of folders still needs its array opened and closed, or the variant
            // would hold no value.
            d_.dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "s", &none);
            d_.dbus_message_iter_close_container(&v, &none);
        } else {
            d_.dbus_message_iter_open_container(at, DBUS_TYPE_VARIANT, "s", &v);
            w.string(&v, which == "Status" ? "normal" : "ltr");
        }
        d_.dbus_message_iter_close_container(at, &v);
    };
    DBusMessageIter out;
    d_.dbus_message_iter_init_append(r, &out);
    if (get) {
        put(&out, name);
        return r;
    }
    DBusMessageIter dict;
    // Opened whether or not the interface is the menu's, so the reply keeps the type a{sv} in both
    // cases.
    d_.dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &dict);
    if (ours) {
        for (const char* n : names) {
            DBusMessageIter entry;
            d_.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            w.string(&entry, n);
            put(&entry, n);
            d_.dbus_message_iter_close_container(&dict, &entry);
        }
    }
    d_.dbus_message_iter_close_container(&out, &dict);
    return r;
}

}  // namespace sni
