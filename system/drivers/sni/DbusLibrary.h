// libdbus-1, loaded by its soname when the program first looks for a session bus.
#pragma once

#include <dbus/dbus.h>

// libdbus defines TRUE and FALSE as macros when nobody has; the core's are constants.
#undef TRUE
#undef FALSE

// Measured on Debian 12 (a program that connects and takes a name): libdbus-1 adds about 1.5 MB
// to the resident set and 160 kB of private pages, sd-bus about 1.6 MB and 380 kB. Loaded rather
// than linked, a desktop without a session bus, or a user who chose another tray, keeps neither
// it nor libsystemd and theirs (libgcrypt, liblzma, libzstd, liblz4, libcap) in memory.
namespace sni {

#define BRINDLOW_DBUS_CALLS(X)              \
    X(dbus_error_init)                      \
    X(dbus_error_free)                      \
    X(dbus_connection_open_private)         \
    X(dbus_connection_close)                \
    X(dbus_connection_unref)                \
    X(dbus_connection_set_exit_on_disconnect) \
    X(dbus_connection_get_unix_fd)          \
    X(dbus_connection_get_is_connected)     \
    X(dbus_connection_read_write)           \
    X(dbus_connection_dispatch)             \
    X(dbus_connection_get_dispatch_status)  \
    X(dbus_connection_has_messages_to_send) \
    X(dbus_connection_flush)                \
    X(dbus_connection_send)                 \
    X(dbus_connection_add_filter)           \
    X(dbus_connection_register_object_path) \
    X(dbus_bus_register)                    \
    X(dbus_bus_get_unique_name)             \
    X(dbus_bus_request_name)                \
    X(dbus_bus_release_name)                \
    X(dbus_bus_add_match)                   \
    X(dbus_message_new_method_call)         \
    X(dbus_message_new_method_return)       \
    X(dbus_message_new_error)               \
    X(dbus_message_new_signal)              \
    X(dbus_message_unref)                   \
    X(dbus_message_set_auto_start)          \
    X(dbus_message_get_type)                \
    X(dbus_message_get_reply_serial)        \
    X(dbus_message_get_error_name)          \
    X(dbus_message_get_interface)           \
    X(dbus_message_get_member)              \
    X(dbus_message_get_sender)              \
    X(dbus_message_has_sender)              \
    X(dbus_message_is_signal)               \
    X(dbus_message_is_method_call)          \
    X(dbus_message_has_signature)           \
    X(dbus_message_iter_init)               \
    X(dbus_message_iter_init_append)        \
    X(dbus_message_iter_next)               \
    X(dbus_message_iter_get_arg_type)       \
    X(dbus_message_iter_get_basic)          \
    X(dbus_message_iter_recurse)            \
    X(dbus_message_iter_append_basic)       \
    X(dbus_message_iter_append_fixed_array) \
    X(dbus_message_iter_open_container)     \
    X(dbus_message_iter_close_container)

#define BRINDLOW_DBUS_CALL_MEMBER(name) decltype(&::name) name = nullptr;

struct DbusCalls {
    BRINDLOW_DBUS_CALLS(BRINDLOW_DBUS_CALL_MEMBER)
};

#undef BRINDLOW_DBUS_CALL_MEMBER

// Null when the library is not installed or lacks a call (said once on standard error, with the
// package); why then says so in short. Loaded once and kept: a connection made through it lives as
// long as the program.
const DbusCalls* dbus_calls(const char** why = nullptr);

}  // namespace sni
