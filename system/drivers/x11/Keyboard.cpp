// The keyboard's map from key symbols to virtual keys, and the keys held down.
#include "system/drivers/x11/Keyboard.h"

#include <cstdlib>

#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/KeyboardLibraries.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

// Letters of either case give the capital's ASCII code and digits their own, which is how virtual
// keys number them: XKB_KEY_c and XKB_KEY_C both give 'C'. A result of 0 means the symbol has no
// virtual key, and deliver then tells the core nothing.
int vk_of_symbol(xkb_keysym_t s) {
    if (s >= XKB_KEY_a && s <= XKB_KEY_z) return int('A' + (s - XKB_KEY_a));
    if (s >= XKB_KEY_A && s <= XKB_KEY_Z) return int('A' + (s - XKB_KEY_A));
    if (s >= XKB_KEY_0 && s <= XKB_KEY_9) return int('0' + (s - XKB_KEY_0));
    if (s >= XKB_KEY_KP_0 && s <= XKB_KEY_KP_9) return VK_NUMPAD0 + int(s - XKB_KEY_KP_0);
    if (s >= XKB_KEY_F1 && s <= XKB_KEY_F12) return VK_F1 + int(s - XKB_KEY_F1);
    switch (s) {
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_space: case XKB_KEY_KP_Space: return VK_SPACE;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return VK_DELETE;
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return VK_INSERT;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return VK_HOME;
    case XKB_KEY_End: case XKB_KEY_KP_End: return VK_END;
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return VK_PRIOR;
    case XKB_KEY_Next: case XKB_KEY_KP_Next: return VK_NEXT;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return VK_DOWN;
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L: case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: case XKB_KEY_Meta_L: case XKB_KEY_Meta_R: return VK_MENU;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Decimal: case XKB_KEY_KP_Separator: return VK_DECIMAL;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    case XKB_KEY_plus: case XKB_KEY_equal: return VK_OEM_PLUS;
    case XKB_KEY_minus: return VK_OEM_MINUS;
    case XKB_KEY_comma: return VK_OEM_COMMA;
    case XKB_KEY_period: return VK_OEM_PERIOD;
    default: return 0;
    }
}

// Relies on the numeric order of the keysyms: the range holds the keypad's digits, its movement
// keys, its Enter and its operators.
bool is_keypad(xkb_keysym_t s) { return s >= XKB_KEY_KP_Space && s <= XKB_KEY_KP_9; }

}  // namespace

// Each step needs the one before: the extension is set up on the connection before the device is
// asked for, and the device and context before the keymap and its state.
std::unique_ptr<Keyboard> Keyboard::create(Connection& x) {
    const KeyboardCalls* k = keyboard_calls();
    if (!k) return nullptr;
    if (!k->xkb_x11_setup_xkb_extension(x.c(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    std::int32_t device = k->xkb_x11_get_core_keyboard_device_id(x.c());
    if (device < 0) return nullptr;
    xkb_context* context = k->xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return nullptr;
    xkb_keymap* keymap = k->xkb_x11_keymap_new_from_device(context, x.c(), device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A failed keymap leaves the state null too, so the one check below covers both failures and
    // drops whatever was made.
    xkb_state* state = keymap ? k->xkb_x11_state_new_from_device(keymap, x.c(), device) : nullptr;
    if (!state) {
        if (keymap) k->xkb_keymap_unref(keymap);
        k->xkb_context_unref(context);
        return nullptr;
    }
    // Held keys then repeat as presses alone, as the core's key messages expect.
    std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The flag is passed twice, as the mask of what to change and as its new value. The reply is
    // heap memory the caller must free; a failed request gives null, which free accepts, and the
    // keyboard is created all the same.
    std::free(k->xcb_xkb_per_client_flags_reply(
        x.c(), k->xcb_xkb_per_client_flags(x.c(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    return std::unique_ptr<Keyboard>(new Keyboard(*k, context, keymap, state));
}

// Takes over the caller's references without adding any; the destructor gives them back.
Keyboard::Keyboard(const KeyboardCalls& calls, xkb_context* context, xkb_keymap* keymap, xkb_state* state)
    : calls_(calls), context_(context), keymap_(keymap), state_(state) {}

Keyboard::~Keyboard() {
    calls_.xkb_state_unref(state_);
    calls_.xkb_keymap_unref(keymap_);
    calls_.xkb_context_unref(context_);
}

// Reads the state without changing it, so the answer for a keypad key depends on what deliver has
// fed into state_ so far.
int Keyboard::vk_of(xcb_keycode_t key) const {
    // The key's first level names it whatever the modifiers: Shift+1 is still the key '1'. The
    // keypad is the exception, where Num Lock decides between digits and movement.
    const xkb_keysym_t* syms = nullptr;
    // The layout is the one in effect for this key, so switching the keyboard's group changes the
    // names of its letters.
    xkb_layout_index_t layout = calls_.xkb_state_key_get_layout(state_, key);
    if (layout == XKB_LAYOUT_INVALID) layout = 0;
    int n = calls_.xkb_keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms);
    xkb_keysym_t base = n > 0 ? syms[0] : XKB_KEY_NoSymbol;
    // With Num Lock on, the keypad's 7 has KP_Home at its first level but KP_7 from the state, so
    // it becomes VK_NUMPAD7; with it off it stays VK_HOME.
    if (is_keypad(base) || base == XKB_KEY_NoSymbol) base = calls_.xkb_state_key_get_one_sym(state_, key);
    return vk_of_symbol(base);
}

void Keyboard::deliver(xcb_keycode_t key, bool down) {
    // Looked up before the state is updated, so a key is named by the modifiers in force before it
    // moved.
    int vk = vk_of(key);
    // Done even for keys without a virtual key: Num Lock has none here, yet the state must see it
    // for the keypad lookup in vk_of to follow it.
    calls_.xkb_state_update_key(state_, key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (vk == 0) return;
    if (down) {
        // A repeat finds the key already in the set, which stays as it was, and the press is still
        // delivered.
        down_.insert(vk);
    } else if (down_.erase(vk) == 0) {
        return;  // its press went to someone else
    }
    win16::deliver_key(vk, down);
}

// Once the set is empty, the real release of such a key finds nothing to erase in deliver and is
// dropped, so the core hears one release and not two.
void Keyboard::release_all() {
    for (int vk : down_) win16::deliver_key(vk, false);
    down_.clear();
}

}  // namespace x11
