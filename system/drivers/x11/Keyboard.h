// Keys: X key codes to the core's virtual-key codes through xkbcommon, with the keyboard's own layout.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <set>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace x11 {

class Connection;
struct KeyboardCalls;

class Keyboard {
public:
    // Null when the server has no XKB or the keyboard's libraries cannot be loaded; keys are then
    // not delivered.
    static std::unique_ptr<Keyboard> create(Connection& x);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The core's VK code of a key, 0 for one the core has no name for.
    int vk_of(xcb_keycode_t key) const;
    // A press or release as the core should hear it; a held key's repeats are presses too.
    void deliver(xcb_keycode_t key, bool down);
    // Focus went elsewhere: the core must not think a key is still held.
    void release_all();

private:
    Keyboard(const KeyboardCalls& calls, xkb_context* context, xkb_keymap* keymap, xkb_state* state);

    const KeyboardCalls& calls_;

    xkb_context* context_;
    xkb_keymap* keymap_;
    xkb_state* state_;
    std::set<int> down_;
};

}  // namespace x11
