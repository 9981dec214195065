// A session bus of the test's own (dbus-daemon as a child) and a small client of it: the watcher's list, the item's properties and calls, and the signals the item sends.
#pragma once

#include <dbus/dbus.h>
#undef TRUE
#undef FALSE

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/Running.h"
#include "tests/drivers/x11/Desktop.h"

namespace desktop {

// Runs a private dbus-daemon for a test and speaks to it over one libdbus connection, so the test
// can check what a status notifier item publishes and how it answers. The constructor starts the
// daemon, exports its address and registers the connection; ok() must be true before the other
// calls mean anything. Property reads go through get() and with_value(), which open the reply's
// variant and let small readers copy the value out. Requests block for at most 3 seconds. Signals
// reach the shared list only while the connection is dispatched, which call() does after its reply
// and signals() does on demand.
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* WatcherPath = "/StatusNotifierWatcher";
constexpr const char* ItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* ItemPath = "/StatusNotifierItem";

// One picture of the item's icon, copied out of the reply. At four bytes a pixel, a 22 by 22
// picture takes 22 * 22 * 4 = 1936 bytes.
struct Pixmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;  // A, R, G, B for each pixel
};

// The text parts of the item's tip; the pictures sent between icon name and title are skipped by
// tool_tip().
struct ToolTip {
    std::string icon_name, title, text;
};

// Lives as long as the test needs the bus. The address is put in the environment of the whole
// process, so two of these at once would overwrite each other's.
class SessionBus {
public:
    // Started in dir; DBUS_SESSION_BUS_ADDRESS is set for the test and everything it starts.
    explicit SessionBus(const fs::path& dir) {
        // Each early return leaves c_ null, which ok() reports as false; the caller decides
        // whether to skip or fail.
        if (!have_tool("dbus-daemon")) return;
        fs::path socket = dir / "bus";
        address_ = "unix:path=" + socket.string();
        // --nofork keeps the daemon in the process started here, so that stopping daemon_ in the
        // destructor reaches it.
        daemon_.start({"dbus-daemon", "--session", "--nofork", "--address=" + address_});
        // The socket's file appearing is the sign that the daemon is up; connecting earlier would
        // fail.
        if (!poll_until([&] { return fs::exists(socket); }, 10000)) return;
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        DBusError e;
        dbus_error_init(&e);
        // A private connection is not shared with other libdbus users in the process, and libdbus
        // requires it to be closed before the last reference is dropped.
        c_ = dbus_connection_open_private(address_.c_str(), &e);
        // A connection opened by address has to say hello to the bus before it may send anything
        // else; registering does that and gets it a unique name.
        if (c_ && !dbus_bus_register(c_, &e)) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
            c_ = nullptr;
        }
        dbus_error_free(&e);
        // The filter keeps this pointer, so the object must stay where it is while the connection
        // lives.
        if (c_) dbus_connection_add_filter(c_, collect, this, nullptr);
    }
    ~SessionBus() {
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
        daemon_.stop(SIGKILL);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // A copy would close the same connection twice, and the filter would still point at the first
    // object.
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool ok() const { return c_ != nullptr; }
    const std::string& address() const { return address_; }
    // The connection that owns a name; "" for none.
    std::string owner_of(const std::string& name) { return unique_name_of(name); }


    bool has_owner(const std::string& name) {
        DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner");
        // libdbus takes the address of the char pointer, not the characters, hence the named
        // variable.
        const char* n = name.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &n, DBUS_TYPE_INVALID);
        DBusMessage* r = call(m);
        // dbus_bool_t is wider than bool, and libdbus writes its full width. Without a reply it
        // stays false.
        dbus_bool_t has = false;
        if (r) dbus_message_get_args(r, nullptr, DBUS_TYPE_BOOLEAN, &has, DBUS_TYPE_INVALID);
        if (r) dbus_message_unref(r);
        return has;
    }

    // A watcher and a host that shows items.
    bool host_ready() {
        // Asked first because a call to a name without an owner can make the bus try to start a
        // service for it.
        if (!has_owner(WatcherName)) return false;
        bool yes = false;
        with_value(WatcherName, WatcherPath, WatcherName, "IsStatusNotifierHostRegistered", [&](DBusMessageIter* v) {
            yes = boolean(v).value_or(false);
        });
        return yes;
    }

    std::vector<std::string> registered_items() {
        std::vector<std::string> out;
        with_value(WatcherName, WatcherPath, WatcherName, "RegisteredStatusNotifierItems", [&](DBusMessageIter* v) {
            if (dbus_message_iter_get_arg_type(v) != DBUS_TYPE_ARRAY) return;
            DBusMessageIter a;
            dbus_message_iter_recurse(v, &a);
            // At the end of the array the type becomes DBUS_TYPE_INVALID, which ends the loop; an
            // empty array ends it at once.
            while (dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_STRING) {
                out.push_back(basic_string(&a));
                dbus_message_iter_next(&a);
            }
        });
        return out;
    }
    // Watchers list a bus name, perhaps with the object's path after it, or the unique name.
    bool item_listed(const std::string& name) {
        // Empty when nobody owns the name. It must then be left out of the comparison, since every
        // string starts with "" and any listed item would match.
        std::string unique = unique_name_of(name);
        for (const std::string& s : registered_items())
            if (s.rfind(name, 0) == 0 || (!unique.empty() && s.rfind(unique, 0) == 0)) return true;
        return false;
    }

    // "" stands for a failed call, a value that is not a string, and an empty string alike.
    std::string string_property(const std::string& dest, const char* name) {
        std::string out;
        with_value(dest, ItemPath, ItemInterface, name, [&](DBusMessageIter* v) { out = basic_string(v); });
        return out;
    }
    // None when the call failed or the value is not a boolean, so a missing property can be told
    // from false.
    std::optional<bool> bool_property(const std::string& dest, const char* name) {
        std::optional<bool> out;
        with_value(dest, ItemPath, ItemInterface, name, [&](DBusMessageIter* v) { out = boolean(v); });
        return out;
    }
    std::vector<Pixmap> icon_pixmap(const std::string& dest) {
        std::vector<Pixmap> out;
        with_value(dest, ItemPath, ItemInterface, "IconPixmap", [&](DBusMessageIter* v) {
            if (dbus_message_iter_get_arg_type(v) == DBUS_TYPE_ARRAY) out = pixmaps(v);
        });
        return out;
    }
    std::optional<ToolTip> tool_tip(const std::string& dest) {
        std::optional<ToolTip> out;
        with_value(dest, ItemPath, ItemInterface, "ToolTip", [&](DBusMessageIter* v) {
            if (dbus_message_iter_get_arg_type(v) != DBUS_TYPE_STRUCT) return;
            DBusMessageIter s;
            dbus_message_iter_recurse(v, &s);
            ToolTip t;
            // The steps follow the struct's order: icon name, pictures, title, text. A field that
            // is not a string reads as "".
            t.icon_name = basic_string(&s);
            dbus_message_iter_next(&s);
            dbus_message_iter_next(&s);  // the tip's own pictures
            t.title = basic_string(&s);
            dbus_message_iter_next(&s);
            t.text = basic_string(&s);
            out = t;
        });
        return out;
    }

    // Activate, ContextMenu, SecondaryActivate: true when the item answered without an error.
    bool click(const std::string& dest, const char* member, int x, int y) {
        DBusMessage* m = dbus_message_new_method_call(dest.c_str(), ItemPath, ItemInterface, member);
        dbus_int32_t a = x, b = y;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID);
        DBusMessage* r = call(m);
        if (r) dbus_message_unref(r);
        return r != nullptr;
    }

    // A call with one string argument; the error's name, "" when it succeeded.
    std::string call_with_text(const std::string& dest, const char* interface, const char* member, const char* text) {
        // Sends by itself because call() discards the error. It does not dispatch either, so
        // signals that arrive meanwhile wait for the next call() or signals().
        DBusMessage* m = dbus_message_new_method_call(dest.c_str(), ItemPath, interface, member);
        dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
        DBusError e;
        dbus_error_init(&e);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(c_, m, 3000, &e);
        dbus_message_unref(m);
        // Copied before dbus_error_free releases the name. A time-out sets an error too, so
        // silence is not taken for success.
        std::string error = dbus_error_is_set(&e) ? e.name : "";
        dbus_error_free(&e);
        if (r) dbus_message_unref(r);
        return error;
    }
    // The bus's signal that a name changed hands, as any client may send it: from itself.
    void forge_name_owner_changed(const char* name, const char* before, const char* after) {
        // The bus stamps the real sender on each message, so receivers see this connection's
        // unique name and not org.freedesktop.DBus.
        DBusMessage* m = dbus_message_new_signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged");
        dbus_message_append_args(m, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING, &after,
                                 DBUS_TYPE_INVALID);
        dbus_connection_send(c_, m, nullptr);
        dbus_message_unref(m);
        // Sending only queues the message; the flush blocks until it has been written out.
        dbus_connection_flush(c_);
    }

    // The item's signals from now on, in the order they came.
    void watch_item_signals() {
        // With no error argument the match is sent without waiting for an answer. The ping after
        // it is answered only once the bus has handled the match, and it also dispatches older
        // signals, which the clear then drops.
        dbus_bus_add_match(c_, "type='signal',interface='org.kde.StatusNotifierItem'", nullptr);
        ping_bus();
        signals_.clear();
    }
    // Everything the item sent before it answers a call sent now is in signals() afterwards.
    const std::vector<std::string>& signals_after_ping(const std::string& dest) {
        // The bus keeps one sender's messages in order, so signals sent before the reply are
        // already queued when it arrives, and call() dispatches them.
        DBusMessage* m = dbus_message_new_method_call(dest.c_str(), ItemPath, "org.freedesktop.DBus.Peer", "Ping");
        DBusMessage* r = call(m);
        if (r) dbus_message_unref(r);
        return signals_;
    }
    // Takes in what has already arrived, without waiting. The reference is to the live list, which
    // later calls extend or clear.
    const std::vector<std::string>& signals() {
        dbus_connection_read_write(c_, 0);
        while (dbus_connection_dispatch(c_) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        return signals_;
    }
    // Drops only what was collected; signals still queued are added at the next dispatch.
    void forget_signals() { signals_.clear(); }

private:
    // Blocking calls hold back the other messages; dispatching afterwards hands the signals to the filter.
    DBusMessage* call(DBusMessage* m) {
        // Releases m after sending and returns a reply the caller must unref. Null covers an error
        // reply, a time-out and a missing connection.
        if (!c_ || !m) return nullptr;
        DBusError e;
        dbus_error_init(&e);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(c_, m, 3000, &e);
        dbus_message_unref(m);
        dbus_error_free(&e);
        while (dbus_connection_dispatch(c_) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        return r;
    }
    void ping_bus() {
        DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus.Peer", "Ping");
        if (DBusMessage* r = call(m)) dbus_message_unref(r);
    }
    DBusMessage* get(const std::string& dest, const char* path, const char* interface, const char* name) {
        DBusMessage* m = dbus_message_new_method_call(dest.c_str(), path, "org.freedesktop.DBus.Properties", "Get");
        dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        return call(m);
    }
    // The value of a property, handed to fn inside its variant; nothing when the call failed.
    template <typename Fn>
    void with_value(const std::string& dest, const char* path, const char* interface, const char* name, Fn fn) {
        DBusMessage* r = get(dest, path, interface, name);
        if (!r) return;
        DBusMessageIter it, v;
        // The iterators and any strings read from them point into r, so fn must copy what it keeps
        // before the unref below.
        if (dbus_message_iter_init(r, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&it, &v);
            fn(&v);
        }
        dbus_message_unref(r);
    }
    static std::optional<bool> boolean(DBusMessageIter* it) {
        if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_BOOLEAN) return std::nullopt;
        dbus_bool_t b = false;
        dbus_message_iter_get_basic(it, &b);
        return b != 0;
    }
    std::string unique_name_of(const std::string& name) {
        DBusMessage* m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetNameOwner");
        const char* n = name.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &n, DBUS_TYPE_INVALID);
        DBusMessage* r = call(m);
        std::string out;
        // A name without an owner brings an error reply, which call() turns into null, so the
        // result stays "".
        if (r && dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
            DBusMessageIter it;
            dbus_message_iter_init(r, &it);
            out = basic_string(&it);
        }
        if (r) dbus_message_unref(r);
        return out;
    }
    static std::string basic_string(DBusMessageIter* it) {
        int t = dbus_message_iter_get_arg_type(it);
        // dbus_message_iter_get_basic writes whatever type it finds, so anything but string-like
        // values is turned away before a char pointer is filled.
        if (t != DBUS_TYPE_STRING && t != DBUS_TYPE_OBJECT_PATH) return {};
        const char* s = nullptr;
        dbus_message_iter_get_basic(it, &s);
        return s ? s : "";
    }
    // Expects an array of structs, each holding two 32-bit integers and a byte array; the caller
    // has checked only that it is an array.
    static std::vector<Pixmap> pixmaps(DBusMessageIter* array) {
        std::vector<Pixmap> out;
        DBusMessageIter a;
        dbus_message_iter_recurse(array, &a);
        while (dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_STRUCT) {
            DBusMessageIter s, bytes;
            dbus_message_iter_recurse(&a, &s);
            Pixmap p;
            dbus_int32_t w = 0, h = 0;
            dbus_message_iter_get_basic(&s, &w);
            dbus_message_iter_next(&s);
            dbus_message_iter_get_basic(&s, &h);
            dbus_message_iter_next(&s);
            dbus_message_iter_recurse(&s, &bytes);
            const std::uint8_t* data = nullptr;
            int n = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &n);
            p.width = w, p.height = h;
            // data points into the message, so the bytes are copied while the reply still exists.
            p.bytes.assign(data, data + n);
            out.push_back(std::move(p));
            dbus_message_iter_next(&a);
        }
        return out;
    }
    // Runs inside dispatch and keeps the member name alone, whichever connection sent the signal.
    // Answering "not yet handled" lets libdbus carry on with the message as usual.
    static DBusHandlerResult collect(DBusConnection*, DBusMessage* m, void* self) {
        if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_SIGNAL && dbus_message_has_interface(m, ItemInterface))
            static_cast<SessionBus*>(self)->signals_.push_back(dbus_message_get_member(m));
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    Process daemon_;
    std::string address_;
    // Null unless the connection was both opened and registered.
    DBusConnection* c_ = nullptr;
    // Added to only by collect(); emptied by watch_item_signals() and forget_signals().
    std::vector<std::string> signals_;
};

}  // namespace desktop
