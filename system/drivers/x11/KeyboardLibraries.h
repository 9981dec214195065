// xkbcommon, xkbcommon-x11 and XCB's XKB extension, loaded by their sonames when the key map is first needed.
#pragma once

// xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

// Measured on Debian 12: linked, the three keep about 230 kB of their pages resident for the life
// of a program that may never see a key (it sits in the tray and is worked with the mouse).
namespace x11 {

#define BRINDLOW_XKBCOMMON_CALLS(X)    \
    X(xkb_context_new)                 \
    X(xkb_context_unref)               \
    X(xkb_keymap_unref)                \
    X(xkb_keymap_key_get_syms_by_level) \
    X(xkb_state_unref)                 \
    X(xkb_state_key_get_layout)        \
    X(xkb_state_key_get_one_sym)       \
    X(xkb_state_update_key)

#define BRINDLOW_XKBCOMMON_X11_CALLS(X)   \
    X(xkb_x11_setup_xkb_extension)        \
    X(xkb_x11_get_core_keyboard_device_id) \
    X(xkb_x11_keymap_new_from_device)     \
    X(xkb_x11_state_new_from_device)

#define BRINDLOW_XCB_XKB_CALLS(X) \
    X(xcb_xkb_per_client_flags)   \
    X(xcb_xkb_per_client_flags_reply)

#define BRINDLOW_KEYBOARD_CALL_MEMBER(name) decltype(&::name) name = nullptr;

struct KeyboardCalls {
    BRINDLOW_XKBCOMMON_CALLS(BRINDLOW_KEYBOARD_CALL_MEMBER)
    BRINDLOW_XKBCOMMON_X11_CALLS(BRINDLOW_KEYBOARD_CALL_MEMBER)
    BRINDLOW_XCB_XKB_CALLS(BRINDLOW_KEYBOARD_CALL_MEMBER)
};

#undef BRINDLOW_KEYBOARD_CALL_MEMBER

// Loaded at the first call and kept: the key map made with them lives as long as the display.
// Null, said once on standard error, when a library or one of its calls is missing; keys are then
// not delivered, as on a server without XKB.
const KeyboardCalls* keyboard_calls();
// For tests: whether the first call has loaded them.
bool keyboard_libraries_loaded();

}  // namespace x11
