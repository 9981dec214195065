// A StatusNotifierWatcher with a host that takes each item, lists it for a moment and then drops it, as GNOME's AppIndicator extension does with an item it cannot read; served on a thread of its own.
#pragma once

#include <dbus/dbus.h>
#undef TRUE
#undef FALSE

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

// Serves the watcher's bus name on a private D-Bus connection and plays both the registry and its
// host for tray items under test. The constructor claims the name and starts a thread; that thread
// alone dispatches messages, so handle() and the drop pass in run() take turns there and never
// overlap. A registering item goes into listed_, which the property reply is built from, and into
// ever_, which is never trimmed. A caller checks ok() first, then steers the drops with drop_now()
// and reads registered() from its own thread, across atomics and mutex_.
class DroppingWatcher {
public:
    // Drops each item drop_after after it registered; with none, when drop_now() says so.
    DroppingWatcher(const std::string& address, std::optional<std::chrono::milliseconds> drop_after)
        : drop_after_(drop_after) {
        DBusError e;
        dbus_error_init(&e);
        c_ = dbus_connection_open_private(address.c_str(), &e);
        if (c_ && !dbus_bus_register(c_, &e)) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
            c_ = nullptr;
        }
        // Without queueing, a name that already has an owner gives a reply other than
        // PRIMARY_OWNER, so the object ends up with no connection instead of waiting its turn. An
        // error return fails the same comparison.
        if (c_ && dbus_bus_request_name(c_, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) !=
                      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
            c_ = nullptr;
        }
        dbus_error_free(&e);
        if (!c_) return;
        static const DBusObjectPathVTable table = {nullptr, handle, nullptr, nullptr, nullptr, nullptr};
        dbus_connection_register_object_path(c_, "/StatusNotifierWatcher", &table, this);
        // Started last: calls that arrive once the name is owned wait in the connection's queue
        // until this thread dispatches them, and by then the handler is registered.
        thread_ = std::thread([this] { run(); });
    }
    ~DroppingWatcher() {
        // The thread uses c_, so it must be stopped and joined before the connection is closed.
        // After a failed constructor there is no thread to join.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
    }
    DroppingWatcher(const DroppingWatcher&) = delete;
    DroppingWatcher& operator=(const DroppingWatcher&) = delete;

    bool ok() const { return c_ != nullptr; }
    // Every item listed now goes.
    void drop_now() { drop_all_ = true; }
    // Every item that registered, dropped or not.
    std::vector<std::string> registered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return ever_;
    }

private:
    struct Listed {
        // The string the item passed when registering, not the sender's bus name.
        std::string name;
        std::chrono::steady_clock::time_point since;
    };

    void run() {
        while (!stop_) {
            // Waits at most 20 ms for traffic, so drops and the stop flag are still looked at when
            // the bus is quiet.
            dbus_connection_read_write_dispatch(c_, 20);
            auto now = std::chrono::steady_clock::now();
            std::vector<std::string> gone;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Reads and clears the request in one step, so it covers only what is listed at
                // this moment. A drop_now() consumed while the list is empty does not touch items
                // that register later.
                bool all = drop_all_.exchange(false);
                for (auto it = listed_.begin(); it != listed_.end();) {
                    // With a drop_after of 500 ms, an item listed for 480 ms stays and one listed
                    // for 500 ms goes. With none, the test stops before the empty optional is
                    // read.
                    if (!all && (!drop_after_ || now - it->since < *drop_after_)) {
                        ++it;
                        continue;
                    }
                    gone.push_back(it->name);
                    it = listed_.erase(it);
                }
            }
            // Sent after the lock is released, so registered() need not wait for the bus, and
            // after the erase, so a client that reads the list on this signal no longer finds the
            // item.
            for (const std::string& name : gone) signal("StatusNotifierItemUnregistered", name);
        }
    }

    void signal(const char* member, const std::string& name) {
        DBusMessage* m = dbus_message_new_signal("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", member);
        const char* n = name.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &n, DBUS_TYPE_INVALID);
        dbus_connection_send(c_, m, nullptr);
        dbus_message_unref(m);
        dbus_connection_flush(c_);
    }

    // For the array, type and value are ignored and the names come from listed_. That branch takes
    // mutex_, which is not recursive, so the caller must not hold it.
    void answer_variant(DBusMessage* call, int type, const void* value, bool array) {
        DBusMessage* r = dbus_message_new_method_return(call);
        DBusMessageIter it, v, a;
        dbus_message_iter_init_append(r, &it);
        if (!array) {
            char sig[2] = {char(type), 0};
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, sig, &v);
            dbus_message_iter_append_basic(&v, type, value);
        } else {
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "as", &v);
            dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "s", &a);
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Listed& l : listed_) {
                const char* n = l.name.c_str();
                dbus_message_iter_append_basic(&a, DBUS_TYPE_STRING, &n);
            }
            dbus_message_iter_close_container(&v, &a);
        }
        dbus_message_iter_close_container(&it, &v);
        dbus_connection_send(c_, r, nullptr);
        dbus_message_unref(r);
    }

    static DBusHandlerResult handle(DBusConnection*, DBusMessage* m, void* self) {
        auto* w = static_cast<DroppingWatcher*>(self);
        if (dbus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) {
            const char* name = nullptr;
            if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
                return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            {
                // Nothing looks for duplicates: an item that registers twice is listed twice, and
                // each entry is timed and signalled by itself.
                std::lock_guard<std::mutex> lock(w->mutex_);
                w->listed_.push_back({name, std::chrono::steady_clock::now()});
                w->ever_.push_back(name);
            }
            DBusMessage* r = dbus_message_new_method_return(m);
            dbus_connection_send(w->c_, r, nullptr);
            dbus_message_unref(r);
            w->signal("StatusNotifierItemRegistered", name);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierHost")) {
            DBusMessage* r = dbus_message_new_method_return(m);
            dbus_connection_send(w->c_, r, nullptr);
            dbus_message_unref(r);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_method_call(m, "org.freedesktop.DBus.Properties", "Get")) {
            const char* interface = nullptr;
            const char* name = nullptr;
            if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                                       DBUS_TYPE_INVALID))
                return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            std::string what = name;
            if (what == "IsStatusNotifierHostRegistered") {
                dbus_bool_t yes = true;
                w->answer_variant(m, DBUS_TYPE_BOOLEAN, &yes, false);
            } else if (what == "ProtocolVersion") {
                dbus_int32_t zero = 0;
                w->answer_variant(m, DBUS_TYPE_INT32, &zero, false);
            } else if (what == "RegisteredStatusNotifierItems") {
                w->answer_variant(m, DBUS_TYPE_STRING, nullptr, true);
            } else {
                // libdbus answers a method call left unhandled with an unknown-method error, so
                // the asker of any other property gets a reply.
                return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            }
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    DBusConnection* c_ = nullptr;
    std::optional<std::chrono::milliseconds> drop_after_;
    std::atomic<bool> drop_all_{false};
    // Declared before members its loop uses, so it is started in the constructor's body, when they
    // all exist, and not in the initializer list.
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Listed> listed_;
    std::vector<std::string> ever_;
};

}  // namespace desktop
