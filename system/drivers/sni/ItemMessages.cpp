// Writing the item's properties into messages and reading the few arguments hosts and the bus send.
#include "system/machine/CodePages.h"
#include "system/drivers/sni/ItemMessages.h"

#include "system/machine/TrayScaling.h"
#include "system/drivers/sni/DbusMenu.h"
#include "system/machine/fonts/Fonts.h"

namespace sni {
namespace {

// Element type of the pixmap arrays: width, height, then the pixel bytes. An array container must
// be opened with its element signature even when nothing goes into it, so an empty list of pixmaps
// still has a type on the bus.
constexpr const char* PixmapSignature = "(iiay)";

// The text hosts get from Introspect. It repeats the names and types of the properties table below
// in the same order, and nothing ties the two together, so a property added, dropped or retyped in
// one must be changed in the other.
constexpr const char* Introspection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"org.kde.StatusNotifierItem\">\n"
    "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "  <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
    "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>\n"
    "  <signal name=\"NewTitle\"/>\n"
    "  <signal name=\"NewIcon\"/>\n"
    "  <signal name=\"NewAttentionIcon\"/>\n"
    "  <signal name=\"NewOverlayIcon\"/>\n"
    "  <signal name=\"NewToolTip\"/>\n"
    "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n"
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

// The names and types of the properties, in the order GetAll gives them.
enum class Kind { text, object, number, flag, pixmaps, no_pixmaps, tooltip };
// One row per property. The signature is what the variant is opened with and the kind decides what
// put_value writes into it, so the two must agree: a flag row needs "b", a number row "i".
struct Property {
    const char* name;
    const char* signature;
    Kind kind;
    // Read for the text and object kinds only; the other rows leave it null, and their values come
    // from put_value or the item.
    const char* text;
};
constexpr Property properties[] = {
    {"Category", "s", Kind::text, "Hardware"},
    {"Id", "s", Kind::text, "brindlow"},
    {"Title", "s", Kind::text, "Brindlow"},
    {"Status", "s", Kind::text, "Active"},
    {"WindowId", "i", Kind::number, nullptr},
    {"IconName", "s", Kind::text, ""},
    {"IconPixmap", "a(iiay)", Kind::pixmaps, nullptr},
    {"OverlayIconName", "s", Kind::text, ""},
    {"OverlayIconPixmap", "a(iiay)", Kind::no_pixmaps, nullptr},
    {"AttentionIconName", "s", Kind::text, ""},
    {"AttentionIconPixmap", "a(iiay)", Kind::no_pixmaps, nullptr},
    {"AttentionMovieName", "s", Kind::text, ""},
    {"ToolTip", "(sa(iiay)ss)", Kind::tooltip, nullptr},
    {"ItemIsMenu", "b", Kind::flag, nullptr},
    {"Menu", "o", Kind::object, MenuPath},
};

// Compares contents, case included. The pointer is into the constant table, so it stays valid and
// is never freed; null means no such property.
const Property* property_named(std::string_view name) {
    for (const Property& p : properties)
        if (name == p.name) return &p;
    return nullptr;
}

void put_string(const DbusCalls& d, DBusMessageIter* it, const char* text) {
    // The append takes the address of the value, which for a string is the address of the pointer.
    // The characters are copied into the message, so the caller's buffer may go afterwards.
    d.dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &text);
}

// Writes an array of pixmaps at the iterator. A null list gives an empty but typed array, the same
// as a list with no entries.
void put_pixmaps(const DbusCalls& d, DBusMessageIter* it, const std::vector<ItemPixmap>* sizes) {
    DBusMessageIter array;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, PixmapSignature, &array);
    if (sizes) {
        for (const ItemPixmap& p : *sizes) {
            DBusMessageIter entry, bytes;
            // Structs are opened with a null signature, since their type follows from what is
            // appended; only arrays and variants are given one.
            d.dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
            // The append reads exactly 32 bits from the address it gets, so the sizes go through
            // variables of the bus's own integer type.
            dbus_int32_t w = p.width, h = p.height;
            d.dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &w);
            d.dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &h);
            d.dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
            const std::uint8_t* data = p.bytes.data();
            // Appends the pixels as one block. It wants the address of the pointer to the data,
            // and the count is in elements, which here are bytes.
            d.dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(p.bytes.size()));
            // Containers close innermost first; a parent iterator must not be appended to while a
            // child of it is open.
            d.dbus_message_iter_close_container(&entry, &bytes);
            d.dbus_message_iter_close_container(&array, &entry);
        }
    }
    d.dbus_message_iter_close_container(it, &array);
}

// Escapes in a single pass over the input, so the ampersands it writes are not escaped again:
// "a<b" grows from 3 to 6 characters. Going byte by byte is enough for UTF-8, because the bytes of
// multi-byte characters are all above the ASCII range and cannot match the three tested here.
std::string markup_text(const std::string& plain) {
    std::string out;
    out.reserve(plain.size());
    for (char c : plain) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Writes one property as a variant, the form both Get and GetAll need. The item is not const
// because asking for its pixmaps may fill their cache.
void put_value(const DbusCalls& d, DBusMessageIter* it, const Property& p, ItemState& item) {
    DBusMessageIter v;
    d.dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, p.signature, &v);
    switch (p.kind) {
    case Kind::text: put_string(d, &v, p.text); break;
    case Kind::object: d.dbus_message_iter_append_basic(&v, DBUS_TYPE_OBJECT_PATH, &p.text); break;
    case Kind::number: {
        dbus_int32_t none = 0;
        d.dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &none);
        break;
    }
    case Kind::flag: {
        // A bus boolean is 32 bits wide, so a C++ bool must not be passed by address here.
        dbus_bool_t no = false;
        d.dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &no);
        break;
    }
    case Kind::pixmaps: put_pixmaps(d, &v, &item.pixmaps.of(item.info)); break;
    case Kind::no_pixmaps: put_pixmaps(d, &v, nullptr); break;
    case Kind::tooltip: {
        // The tip is Windows-1252 as the program wrote it; the bus carries UTF-8, and hosts read
        // the text as markup (a decimal separator of "&" or "<" must stay a character).
        std::string text = markup_text(machine::utf8_of_cp1252(item.info.tip));
        DBusMessageIter tip;
        d.dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &tip);
        // The four fields follow the signature "(sa(iiay)ss)": icon name, icon pixmaps, title,
        // text. Name and pixmaps are left empty, so the tip carries no icon.
        put_string(d, &tip, "");
        put_pixmaps(d, &tip, nullptr);
        put_string(d, &tip, "Brindlow");
        put_string(d, &tip, text.c_str());
        d.dbus_message_iter_close_container(&v, &tip);
        break;
    }
    }
    d.dbus_message_iter_close_container(it, &v);
}


// The leading string arguments of a message.
std::vector<std::string> leading_strings(const DbusCalls& d, DBusMessage* m, std::size_t most) {
    // Collects strings from the first argument on and stops at the first of another type, at the
    // end of the message or at the limit. Arguments past that point are not reported, so a caller
    // that checks the count cannot tell that more followed.
    std::vector<std::string> out;
    DBusMessageIter it;
    if (!d.dbus_message_iter_init(m, &it)) return out;
    do {
        if (d.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) break;
        // The pointer belongs to the message, so the text is copied into the result at once.
        const char* s = nullptr;
        d.dbus_message_iter_get_basic(&it, &s);
        out.emplace_back(s ? s : "");
    } while (out.size() < most && d.dbus_message_iter_next(&it));
    return out;
}

}  // namespace

// Scales the picture to each of the PixmapSizes, in their order, so a host can pick the size that
// fits.
std::vector<ItemPixmap> pixmaps_of(const machine::TrayPicture& picture) {
    std::vector<ItemPixmap> out;
    for (int size : PixmapSizes) {
        machine::TrayPicture scaled = machine::scale_tray_picture(picture, size, size);
        ItemPixmap p{scaled.width, scaled.height, {}};
        p.bytes.reserve(scaled.argb.size() * 4);
        for (std::uint32_t v : scaled.argb) {
            // Highest byte first, whatever the machine's byte order, as the bus format wants it:
            // the pixel 0x80102030 becomes 80 10 20 30, alpha leading.
            p.bytes.push_back(std::uint8_t(v >> 24));
            p.bytes.push_back(std::uint8_t(v >> 16));
            p.bytes.push_back(std::uint8_t(v >> 8));
            p.bytes.push_back(std::uint8_t(v));
        }
        out.push_back(std::move(p));
    }
    return out;
}

const std::vector<ItemPixmap>& ItemPixmaps::of(const machine::TrayIconInfo& info) {
    // Scales only on the first request and keeps the result. Once filled, the list is returned
    // whatever the info holds now, so a new picture shows only after sizes_ is empty again.
    // Without a picture the list stays empty and the next call tries again.
    if (sizes_.empty() && info.has_picture) sizes_ = pixmaps_of(info.picture);
    return sizes_;
}

// Answers a call on the properties interface with a reply or an error that the caller owns and
// must release; null means the message could not be allocated.
DBusMessage* answer_properties(const DbusCalls& d, DBusMessage* call, std::string_view member, ItemState& item) {
    std::vector<std::string> args = leading_strings(d, call, 2);
    // An empty interface name is accepted as the item's own, since the bus lets a caller leave it
    // unspecified.
    bool ours = !args.empty() && (args[0] == ItemInterface || args[0].empty());
    if (member == "GetAll" && args.size() == 1) {
        DBusMessage* r = d.dbus_message_new_method_return(call);
        if (!r) return nullptr;
        DBusMessageIter it, dict;
        d.dbus_message_iter_init_append(r, &it);
        d.dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
        // For a foreign interface GetAll still succeeds, with an empty dictionary, whereas Get
        // below answers with an error.
        if (ours) {
            for (const Property& p : properties) {
                DBusMessageIter entry;
                d.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                put_string(d, &entry, p.name);
                put_value(d, &entry, p, item);
                d.dbus_message_iter_close_container(&dict, &entry);
            }
        }
        d.dbus_message_iter_close_container(&it, &dict);
        return r;
    }
    if (member == "Get" && args.size() == 2) {
        // A foreign interface and an unknown name end in the same error.
        const Property* p = ours ? property_named(args[1]) : nullptr;
        if (!p) return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
        DBusMessage* r = d.dbus_message_new_method_return(call);
        if (!r) return nullptr;
        DBusMessageIter it;
        d.dbus_message_iter_init_append(r, &it);
        put_value(d, &it, *p, item);
        return r;
    }
    // Tested without looking at the arguments, so each Set is refused alike, even for a name that
    // does not exist.
    if (member == "Set") return d.dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "the item's properties are read-only");
    return d.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
}

DBusMessage* answer_introspection(const DbusCalls& d, DBusMessage* call) {
    DBusMessage* r = d.dbus_message_new_method_return(call);
    if (r) append_string(d, r, Introspection);
    return r;
}

void append_string(const DbusCalls& d, DBusMessage* m, const char* text) {
    DBusMessageIter it;
    // The iterator starts at the end of the message, so repeated calls add further arguments in
    // turn.
    d.dbus_message_iter_init_append(m, &it);
    put_string(d, &it, text);
}

// None when the message is empty or starts with another type; an empty string that was really sent
// comes back as a value.
std::optional<std::string> first_string(const DbusCalls& d, DBusMessage* m) {
    std::vector<std::string> s = leading_strings(d, m, 1);
    if (s.empty()) return std::nullopt;
    return s[0];
}

// At most eight leading strings; further ones are dropped.
std::vector<std::string> strings(const DbusCalls& d, DBusMessage* m) { return leading_strings(d, m, 8); }

// None unless the first argument is a variant that holds a boolean, so a caller can tell "false"
// from "not given".
std::optional<bool> first_variant_bool(const DbusCalls& d, DBusMessage* m) {
    DBusMessageIter it, v;
    if (!d.dbus_message_iter_init(m, &it) || d.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    d.dbus_message_iter_recurse(&it, &v);
    if (d.dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_BOOLEAN) return std::nullopt;
    dbus_bool_t b = false;
    d.dbus_message_iter_get_basic(&v, &b);
    return b != 0;
}

// Reads an array of strings inside a variant. Another type gives an empty list, just as an empty
// array does.
std::vector<std::string> variant_strings(const DbusCalls& d, DBusMessage* m) {
    std::vector<std::string> out;
    DBusMessageIter it, v, a;
    if (!d.dbus_message_iter_init(m, &it) || d.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) return out;
    d.dbus_message_iter_recurse(&it, &v);
    if (d.dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_ARRAY) return out;
    d.dbus_message_iter_recurse(&v, &a);
    // Past the last element the type reads as invalid, which ends the loop; an array of something
    // else ends it before the first round.
    while (d.dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_STRING) {
        const char* s = nullptr;
        d.dbus_message_iter_get_basic(&a, &s);
        out.emplace_back(s ? s : "");
        d.dbus_message_iter_next(&a);
    }
    return out;
}

std::optional<std::pair<int, int>> two_ints(const DbusCalls& d, DBusMessage* m) {
    DBusMessageIter it;
    dbus_int32_t xy[2] = {0, 0};
    if (!d.dbus_message_iter_init(m, &it)) return std::nullopt;
    for (int i = 0; i < 2; ++i) {
        if (d.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32) return std::nullopt;
        d.dbus_message_iter_get_basic(&it, &xy[i]);
        // Steps on only after the first number, and fails there if it was the only argument.
        // Nothing is asked after the second, so (5, 7) is accepted, and so is (5, 7, "x").
        if (i == 0 && !d.dbus_message_iter_next(&it)) return std::nullopt;
    }
    return std::pair{int(xy[0]), int(xy[1])};
}

}  // namespace sni
