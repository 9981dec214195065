// The item's life on the bus: the watcher followed through its name, the item registered and registered again, its signals and the host's calls.
#include "system/drivers/sni/SniTray.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "system/machine/Clock.h"
#include "system/machine/Machine.h"
#include "system/machine/Trace.h"
#include "system/drivers/sni/DbusLibrary.h"
#include "system/drivers/sni/DbusMenu.h"
#include "system/drivers/sni/ItemMessages.h"
#include "system/win16/Shell.h"
#include "system/win16/UserDriver.h"

namespace sni {
namespace {

constexpr const char* BusName = "org.freedesktop.DBus";
constexpr const char* BusPath = "/org/freedesktop/DBus";
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* WatcherPath = "/StatusNotifierWatcher";
constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";
// A watcher that refused the item is asked again this soon, well within a second of its start.
constexpr machine::Millis RegisterRetry = 200;
constexpr int RegisterRetries = 10;
// A host takes an item, reads it, and may drop it again (GNOME's extension drops one without an Id
// or a menu): the item counts as shown when the watcher still lists it this long after it took it.
constexpr machine::Millis ShownCheck = 3000;
// Hosts on Wayland know only where in their own icon the click was (waybar sends 10, 16): a point
// inside a box this size, the largest picture offered, is taken as such, and the pointer's place
// used, as for 0, 0.
constexpr int IconAreaSize = 64;

machine::Millis now() {
    if (machine::installed() && machine::current().clock) return machine::current().clock->now();
    return machine::Millis(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

std::string session_bus_address() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    // Where systemd's user session puts the bus when nobody exported its address.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::string path = std::string(run) + "/bus";
        if (access(path.c_str(), F_OK) == 0) return "unix:path=" + path;
    }
    return {};
}

}  // namespace

struct SniTray::Impl {
    const DbusCalls& d;
    DBusConnection* bus = nullptr;
    bool connected = true;
    std::string name;
    std::string unique_name;

    // The watcher, known by the unique name that holds its well-known one ("" while none does).
    std::string watcher;
    bool owner_known = false;
    bool host_known = false;
    bool host_registered = false;
    dbus_uint32_t owner_call = 0, host_call = 0, register_call = 0;
    bool registered_once = false;
    std::optional<machine::Millis> retry_at;  // when to ask a watcher that refused again
    int retries_left = 0;

    std::optional<machine::TrayIconId> icon;
    machine::TrayIconInfo info;
    ItemPixmaps pixmaps;
    bool name_owned = false;
    unsigned long signals = 0;

    // Whether the watcher still lists the item a while after it took it.
    bool registered_now = false;
    Shown shown = Shown::unknown;
    std::optional<machine::Millis> check_at;
    dbus_uint32_t list_call = 0;

    DbusMenu menu;

    explicit Impl(const DbusCalls& calls) : d(calls), menu(calls, [this](DBusMessage* m) { send(m); }) {}

    dbus_uint32_t send(DBusMessage* m) {
        dbus_uint32_t serial = 0;
        if (!m) return 0;
        if (connected) d.dbus_connection_send(bus, m, &serial);
        d.dbus_message_unref(m);
        return serial;
    }

    DBusMessage* call(const char* destination, const char* path, const char* interface, const char* member) {
        DBusMessage* m = d.dbus_message_new_method_call(destination, path, interface, member);
        // A watcher that is not running is not to be started for us.
        if (m) d.dbus_message_set_auto_start(m, false);
        return m;
    }

    void ask_owner() {
        DBusMessage* m = call(BusName, BusPath, BusName, "GetNameOwner");
        if (!m) return;
        append_string(d, m, WatcherName);
        owner_call = send(m);
    }

    void ask_host() {
        if (watcher.empty()) return;
        DBusMessage* m = call(watcher.c_str(), WatcherPath, PropertiesInterface, "Get");
        if (!m) return;
        append_string(d, m, WatcherName);
        append_string(d, m, "IsStatusNotifierHostRegistered");
        host_call = send(m);
    }

    void ask_list() {
        if (watcher.empty()) return;
        DBusMessage* m = call(watcher.c_str(), WatcherPath, PropertiesInterface, "Get");
        if (!m) return;
        append_string(d, m, WatcherName);
        append_string(d, m, "RegisteredStatusNotifierItems");
        list_call = send(m);
    }

    // Watchers list an item by the name it registered or the connection's unique name, some with
    // its object's path behind it ("/StatusNotifierItem", GNOME's "@/StatusNotifierItem").
    bool names_us(const std::string& entry) const {
        auto is = [&](const std::string& who) {
            if (who.empty() || entry.compare(0, who.size(), who) != 0) return false;
            return entry.size() == who.size() || entry[who.size()] == '/' || entry[who.size()] == '@';
        };
        return is(name) || is(unique_name);
    }

    void forget_registration() {
        registered_now = false;
        shown = Shown::unknown;
        check_at.reset();
        list_call = 0;
    }

    void listed(DBusMessage* m, bool error) {
        list_call = 0;
        if (!registered_now) return;
        if (error) {
            // A watcher that does not say what it lists cannot be doubted.
            shown = Shown::yes;
            BRINDLOW_TRACE(sni, "the watcher does not say which items it lists");
            return;
        }
        bool found = false;
        for (const std::string& entry : variant_strings(d, m)) found = found || names_us(entry);
        Shown now_shown = found ? Shown::yes : Shown::no;
        if (now_shown != shown) BRINDLOW_TRACE(sni, "the watcher %s the item", found ? "lists" : "does not list");
        shown = now_shown;
    }

    void register_item() {
        retry_at.reset();
        if (watcher.empty() || !icon || !name_owned) return;
        DBusMessage* m = call(watcher.c_str(), WatcherPath, WatcherName, "RegisterStatusNotifierItem");
        if (!m) return;
        // By the connection's unique name, which every watcher takes as a bus name with the item at
        // /StatusNotifierItem. Given the well-known name, GNOME's extension watches that name as
        // well, and when the watch's first report comes after it read the item's properties it
        // forgets Id and Menu and drops the item (one start in four or five here).
        append_string(d, m, unique_name.empty() ? name.c_str() : unique_name.c_str());
        register_call = send(m);
    }

    void watcher_changed(const std::string& owner) {
        watcher = owner;
        owner_known = true;
        host_registered = false;
        host_known = owner.empty();
        register_call = 0;
        retries_left = RegisterRetries;
        forget_registration();
        if (owner.empty()) {
            BRINDLOW_TRACE(sni, "no watcher on the bus");
            return;
        }
        BRINDLOW_TRACE(sni, "watcher seen: %s", owner.c_str());
        ask_host();
        register_item();
    }

    void reply(DBusMessage* m) {
        dbus_uint32_t serial = d.dbus_message_get_reply_serial(m);
        bool error = d.dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_ERROR;
        if (serial == 0) return;
        if (serial == owner_call) {
            owner_call = 0;
            std::optional<std::string> owner = error ? std::nullopt : first_string(d, m);
            watcher_changed(owner.value_or(""));
        } else if (serial == host_call) {
            host_call = 0;
            host_known = true;
            host_registered = !error && first_variant_bool(d, m).value_or(false);
            BRINDLOW_TRACE(sni, "the watcher says a host is %s", host_registered ? "registered" : "not registered");
        } else if (serial == register_call) {
            register_call = 0;
            if (error) {
                // A watcher that has just taken its name may not serve yet: ask again shortly.
                const char* why = d.dbus_message_get_error_name(m);
                BRINDLOW_TRACE(sni, "the watcher refused the item (%s)", why ? why : "?");
                if (retries_left > 0) {
                    --retries_left;
                    retry_at = now() + RegisterRetry;
                }
                return;
            }
            retry_at.reset();
            BRINDLOW_TRACE(sni, "%s as %s", registered_once ? "re-registered" : "registered", name.c_str());
            registered_once = true;
            registered_now = true;
            shown = Shown::unknown;
            check_at = now() + ShownCheck;
        } else if (serial == list_call) {
            listed(m, error);
        }
    }

    void signal(DBusMessage* m) {
        if (d.dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            lose_bus();
        } else if (d.dbus_message_is_signal(m, BusName, "NameOwnerChanged") && d.dbus_message_has_sender(m, BusName)) {
            std::vector<std::string> args = strings(d, m);
            if (args.size() == 3 && args[0] == WatcherName) watcher_changed(args[2]);
        } else if (!watcher.empty() && d.dbus_message_has_sender(m, watcher.c_str())) {
            if (d.dbus_message_is_signal(m, WatcherName, "StatusNotifierHostRegistered")) {
                host_known = host_registered = true;
                BRINDLOW_TRACE(sni, "a host registered with the watcher");
            } else if (d.dbus_message_is_signal(m, WatcherName, "StatusNotifierHostUnregistered")) {
                ask_host();  // another host may remain
            } else if (d.dbus_message_is_signal(m, WatcherName, "StatusNotifierItemUnregistered")) {
                // Dropped by a host: asked at once rather than at the check, so that another tray
                // can show the icon soon.
                std::optional<std::string> who = first_string(d, m);
                if (registered_now && who && names_us(*who)) {
                    BRINDLOW_TRACE(sni, "the watcher dropped the item");
                    ask_list();
                }
            }
        }
    }

    void lose_bus() {
        if (!connected) return;
        connected = false;
        watcher.clear();
        host_registered = false;
        BRINDLOW_TRACE(sni, "the session bus went away");
    }

    void emit(const char* member) {
        if (!name_owned || watcher.empty()) return;
        DBusMessage* m = d.dbus_message_new_signal(ItemPath, ItemInterface, member);
        if (send(m)) {
            ++signals;
            BRINDLOW_TRACE(sni, "signal %s sent", member);
        }
    }

    // The host's press at x, y. A point within the host's own icon (Wayland hosts cannot know the
    // screen's; some send 0, 0) is the pointer's place when the display knows it.
    void click(int x, int y, machine::MouseButton button, win16::TrayPress press) {
        if (!icon) return;
        bool in_icon = x >= 0 && y >= 0 && x < IconAreaSize && y < IconAreaSize;
        if (in_icon && machine::installed() && machine::current().display)
            if (auto at = machine::current().display->pointer_position()) x = at->x, y = at->y;
        BRINDLOW_TRACE(sni, "click of button %d at %d, %d", int(button), x, y);
        machine::TrayIconId id = *icon;
        // The program asks where the cursor is when it hears of the click (the menu opens there).
        win16::deliver_mouse(x, y, machine::MouseAction::move);
        win16::deliver_tray_mouse(id, x, y, machine::MouseAction::press, button, press);
        win16::deliver_tray_mouse(id, x, y, machine::MouseAction::release, button);
    }

    DBusHandlerResult method(DBusMessage* m) {
        const char* member = d.dbus_message_get_member(m);
        if (!member) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        std::string_view what = member;
        if (d.dbus_message_is_method_call(m, ItemInterface, member)) {
            machine::MouseButton button = what == "Activate"            ? machine::MouseButton::left
                                          : what == "ContextMenu"       ? machine::MouseButton::right
                                          : what == "SecondaryActivate" ? machine::MouseButton::middle
                                                                        : machine::MouseButton::none;
            if (button == machine::MouseButton::none && what != "Scroll") return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            std::optional<std::pair<int, int>> at = button == machine::MouseButton::none ? std::pair{0, 0} : two_ints(d, m);
            if (!at) {
                send(d.dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "two integers (x, y) expected"));
                return DBUS_HANDLER_RESULT_HANDLED;
            }
            // The answer goes first: the program's reaction (a menu) may take the user a while.
            send(d.dbus_message_new_method_return(m));
            // Each ContextMenu is one request for the menu: two are never a double click (under X
            // the open menu takes the second click), while two Activate calls are how hosts pass
            // one on.
            if (button != machine::MouseButton::none)
                click(at->first, at->second, button,
                      what == "ContextMenu" ? win16::TrayPress::alone : win16::TrayPress::may_pair);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (d.dbus_message_is_method_call(m, PropertiesInterface, member)) {
            ItemState state{info, pixmaps};
            send(answer_properties(d, m, what, state));
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (d.dbus_message_is_method_call(m, DBUS_INTERFACE_INTROSPECTABLE, "Introspect")) {
            send(answer_introspection(d, m));
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
};

namespace {

DBusHandlerResult filter(DBusConnection*, DBusMessage* m, void* data) {
    auto* impl = static_cast<SniTray::Impl*>(data);
    int type = impl->d.dbus_message_get_type(m);
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) impl->reply(m);
    if (type == DBUS_MESSAGE_TYPE_SIGNAL) impl->signal(m);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

DBusHandlerResult item_call(DBusConnection*, DBusMessage* m, void* data) {
    return static_cast<SniTray::Impl*>(data)->method(m);
}

DBusHandlerResult menu_call(DBusConnection*, DBusMessage* m, void* data) {
    bool answered = static_cast<SniTray::Impl*>(data)->menu.answer(m);
    return answered ? DBUS_HANDLER_RESULT_HANDLED : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

const DBusObjectPathVTable item_table = {nullptr, item_call, nullptr, nullptr, nullptr, nullptr};
const DBusObjectPathVTable menu_table = {nullptr, menu_call, nullptr, nullptr, nullptr, nullptr};

}  // namespace

std::unique_ptr<SniTray> SniTray::connect(std::string* why) {
    std::string address = session_bus_address();
    if (address.empty()) {
        if (why) why->clear();
        return nullptr;
    }
    return connect(address, why);
}

std::unique_ptr<SniTray> SniTray::connect(const std::string& address, std::string* why) {
    const char* missing = nullptr;
    const DbusCalls* d = dbus_calls(&missing);
    if (!d) {
        if (why) *why = missing;
        return nullptr;
    }
    DBusError error;
    d->dbus_error_init(&error);
    DBusConnection* bus = d->dbus_connection_open_private(address.c_str(), &error);
    if (bus && !d->dbus_bus_register(bus, &error)) {
        d->dbus_connection_close(bus);
        d->dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (!bus) {
        if (why) *why = std::string("the session bus cannot be reached (") + (error.message ? error.message : "?") + ")";
        d->dbus_error_free(&error);
        return nullptr;
    }
    d->dbus_connection_set_exit_on_disconnect(bus, false);
    auto impl = std::make_unique<Impl>(*d);
    impl->bus = bus;
    impl->name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    d->dbus_connection_add_filter(bus, filter, impl.get(), nullptr);
    d->dbus_connection_register_object_path(bus, ItemPath, &item_table, impl.get());
    d->dbus_connection_register_object_path(bus, MenuPath, &menu_table, impl.get());
    if (const char* unique = d->dbus_bus_get_unique_name(bus)) impl->unique_name = unique;
    // Without an error to fill, the matches are sent without waiting for the bus's answer.
    d->dbus_bus_add_match(bus,
                          "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                          "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                          nullptr);
    d->dbus_bus_add_match(bus, "type='signal',interface='org.kde.StatusNotifierWatcher'", nullptr);
    BRINDLOW_TRACE(sni, "session bus connected as %s", d->dbus_bus_get_unique_name(bus));
    impl->ask_owner();
    return std::unique_ptr<SniTray>(new SniTray(std::move(impl)));
}

SniTray::SniTray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SniTray::~SniTray() {
    const DbusCalls& d = impl_->d;
    if (impl_->connected && impl_->d.dbus_connection_has_messages_to_send(impl_->bus))
        d.dbus_connection_flush(impl_->bus);
    d.dbus_connection_close(impl_->bus);
    d.dbus_connection_unref(impl_->bus);
}

bool SniTray::host_ready() const { return impl_->connected && !impl_->watcher.empty() && impl_->host_registered; }

bool SniTray::settled() const {
    const Impl& i = *impl_;
    return !i.connected || (i.owner_known && (i.watcher.empty() || i.host_known));
}

bool SniTray::connected() const { return impl_->connected; }

void SniTray::settle(int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!settled()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        Wait w = prepare_wait();
        if (w.fd < 0) return;
        bool readable = w.ready;
        if (!readable) {
            pollfd p{w.fd, POLLIN, 0};
            readable = poll(&p, 1, int(left.count())) > 0;
        }
        dispatch(readable);
    }
}

void SniTray::icon_added(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    Impl& i = *impl_;
    if (i.icon && *i.icon == icon) {
        icon_changed(icon, info);
        return;
    }
    if (i.icon) {
        BRINDLOW_TRACE(sni, "a second icon (window %u, id %u) has no item of its own", unsigned(icon.window), icon.id);
        return;
    }
    i.icon = icon;
    i.info = info;
    i.pixmaps.clear();
    i.menu.serve(icon);
    if (!i.connected) return;
    if (!i.name_owned) {
        DBusError error;
        i.d.dbus_error_init(&error);
        int got = i.d.dbus_bus_request_name(i.bus, i.name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        i.name_owned = got == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || got == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
        i.d.dbus_error_free(&error);
        if (!i.name_owned) BRINDLOW_TRACE(sni, "the name %s could not be had", i.name.c_str());
    }
    i.register_item();
}

void SniTray::icon_changed(const machine::TrayIconId& icon, const machine::TrayIconInfo& info) {
    Impl& i = *impl_;
    if (!i.icon || !(*i.icon == icon)) return;
    bool picture = !machine::same_picture(i.info, info);
    bool tip = i.info.tip != info.tip;
    i.info.picture_key = info.picture_key;
    if (picture) {
        i.info.has_picture = info.has_picture;
        i.info.picture = info.picture;
        i.pixmaps.clear();
        i.emit("NewIcon");
    }
    if (tip) {
        i.info.tip = info.tip;
        i.emit("NewToolTip");
    }
}

void SniTray::icon_removed(const machine::TrayIconId& icon) {
    Impl& i = *impl_;
    if (!i.icon || !(*i.icon == icon)) return;
    i.icon.reset();
    i.info = {};
    i.pixmaps.clear();
    i.menu.serve(std::nullopt);
    i.forget_registration();
    if (i.name_owned && i.connected) {
        // The watcher drops the item when its name goes.
        DBusError error;
        i.d.dbus_error_init(&error);
        i.d.dbus_bus_release_name(i.bus, i.name.c_str(), &error);
        i.d.dbus_error_free(&error);
        BRINDLOW_TRACE(sni, "item withdrawn");
    }
    i.name_owned = false;
    i.register_call = 0;
}

void SniTray::notify_called(const machine::TrayCall& call) {
    // After any change the call made has gone out: a check that changed nothing shows as this line alone.
    BRINDLOW_TRACE(sni, "the shell was called (message %u)", unsigned(call.message));
}

machine::WaitSource::Wait SniTray::prepare_wait() {
    Impl& i = *impl_;
    if (!i.connected) return {};
    // Whatever the program changed in its menu since the last sleep goes out now, once.
    if (i.icon) i.menu.look_again();
    if (i.d.dbus_connection_has_messages_to_send(i.bus)) i.d.dbus_connection_flush(i.bus);
    Wait w;
    int fd = -1;
    if (i.d.dbus_connection_get_unix_fd(i.bus, &fd)) w.fd = fd;
    w.ready = i.d.dbus_connection_get_dispatch_status(i.bus) == DBUS_DISPATCH_DATA_REMAINS;
    w.deadline = i.retry_at;
    if (i.check_at && (!w.deadline || *i.check_at < *w.deadline)) w.deadline = i.check_at;
    return w;
}

void SniTray::dispatch(bool readable) {
    Impl& i = *impl_;
    if (!i.connected) return;
    if (readable) i.d.dbus_connection_read_write(i.bus, 0);
    while (i.connected && i.d.dbus_connection_get_dispatch_status(i.bus) == DBUS_DISPATCH_DATA_REMAINS)
        i.d.dbus_connection_dispatch(i.bus);
    if (i.connected && !i.d.dbus_connection_get_is_connected(i.bus)) i.lose_bus();
    if (i.retry_at && now() >= *i.retry_at) i.register_item();
    if (i.check_at && now() >= *i.check_at) {
        i.check_at.reset();
        i.ask_list();
    }
}

const std::string& SniTray::bus_name() const { return impl_->name; }
SniTray::Shown SniTray::shown() const { return impl_->shown; }
const DbusMenu& SniTray::menu() const { return impl_->menu; }
unsigned long SniTray::signals_sent() const { return impl_->signals; }

}  // namespace sni
