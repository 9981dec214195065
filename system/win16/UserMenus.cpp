// USER's pop-up menus: the table of menus and their items, the calls that change them and the queries.
#include "system/win16/UserMenus.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace win16 {
namespace {

// Keeps pop-up menus in one table keyed by the handle's 16-bit value and carries out the menu
// calls on it. Calls that name an item turn its id or position into an index through position_of,
// and new or replaced items are built by entry_of. An edit that alters a menu ends in changed,
// which gives the menu a new serial, so a caller that kept menu_serial knows when menu_entries is
// worth reading again. The default item is an index held beside the items, so inserting and
// deleting must shift it to stay on the same item.
constexpr Word first_menu = 0x2000;
constexpr Word last_menu = 0x3FF0;
// A menu the program fills item by item has a few; one that grows without end is a fault.
constexpr std::size_t most_items = 1024;

struct Menu {
    std::vector<MenuEntry> items;  // MF_DEFAULT is kept in default_position, not in the items
    std::optional<std::size_t> default_position;
    std::uint32_t serial = 0;
};

struct MenuTable {
    std::unordered_map<Word, Menu> menus;
    Word next = first_menu;
    std::uint32_t next_serial = 1;
};

MenuTable table;
// The hook swaps in a fresh table, which drops the menus and starts handles at first_menu and
// serials at 1 again.
const ResetHook reset_menus{[] { table = MenuTable{}; }};

std::uint32_t new_serial() {
    std::uint32_t s = table.next_serial++;
    // On wrap-around 0 is skipped, because menu_serial answers 0 for no menu: after 0xFFFFFFFF
    // comes 1.
    if (table.next_serial == 0) table.next_serial = 1;
    return s;
}

// The pointer leads into the map's own element. Adding other menus leaves it valid, erasing this
// one does not.
Menu* find(HMENU h) {
    auto it = table.menus.find(Word(h));
    return it == table.menus.end() ? nullptr : &it->second;
}

// The position an item is named by; none when there is no such item.
std::optional<std::size_t> position_of(const Menu& m, UINT where, UINT flags) {
    if (flags & MF_BYPOSITION) {
        if (where < m.items.size()) return where;
        return std::nullopt;
    }
    // By command the first of several equal ids wins. Separators are passed over, so they can be
    // reached by position only.
    for (std::size_t i = 0; i < m.items.size(); ++i)
        if (m.items[i].id == where && !(m.items[i].state & MF_SEPARATOR)) return i;
    return std::nullopt;
}

// The item the flags and text describe; none for what this USER does not keep.
std::optional<MenuEntry> entry_of(UINT flags, UINT id, LPCSTR text) {
    if (flags & (MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) return std::nullopt;
    MenuEntry e;
    e.id = id;
    // The mask matters because callers pass one flags word that also says how to find an item;
    // MF_BYPOSITION must not end up in the state.
    e.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
    if (!(flags & MF_SEPARATOR) && text) e.text = text;
    return e;
}

void changed(Menu& m) { m.serial = new_serial(); }

BOOL put(HMENU h, std::optional<std::size_t> before, UINT flags, UINT id, LPCSTR text) {
    Menu* m = find(h);
    std::optional<MenuEntry> e = entry_of(flags, id, text);
    if (!m || !e || m->items.size() >= most_items) return FALSE;
    std::size_t at = before.value_or(m->items.size());
    m->items.insert(m->items.begin() + long(at), std::move(*e));
    // An insertion at or ahead of the default pushes it down by one: with the default at 2,
    // inserting at 1 or 2 makes it 3, inserting at 3 leaves it alone.
    if (m->default_position && *m->default_position >= at) ++*m->default_position;
    changed(*m);
    return TRUE;
}

// Sets the bits of mask to bits; returns the previous ones, -1 for no such item.
BOOL set_state(HMENU h, UINT where, UINT flags, UINT mask, UINT bits) {
    Menu* m = find(h);
    if (!m) return -1;
    std::optional<std::size_t> at = position_of(*m, where, flags);
    if (!at) return -1;
    MenuEntry& e = m->items[*at];
    UINT before = e.state & mask;
    // Callers must keep bits within mask. A stray bit would make this comparison differ on every
    // call and hand out a new serial each time.
    if (before != bits) {
        e.state = (e.state & ~mask) | bits;
        changed(*m);
    }
    return BOOL(before);
}

}  // namespace

std::uint32_t menu_serial(HMENU menu) {
    const Menu* m = find(menu);
    return m ? m->serial : 0;
}

std::vector<MenuEntry> menu_entries(HMENU menu) {
    const Menu* m = find(menu);
    if (!m) return {};
    // MF_DEFAULT is added to a copy, so the stored items never carry it.
    std::vector<MenuEntry> out = m->items;
    if (m->default_position) out[*m->default_position].state |= MF_DEFAULT;
    return out;
}

int menu_count() { return int(table.menus.size()); }

}  // namespace win16

using namespace win16;

HMENU CreatePopupMenu() {
    // Each handle in the range is tried at most once, 0x3FF0 - 0x2000 + 1 = 8177 of them; with all
    // in use the null handle comes back.
    for (std::size_t tries = 0; tries <= std::size_t(last_menu - first_menu); ++tries) {
        Word h = table.next;
        // The counter moves on even past a handle in use, so a destroyed menu's handle is not
        // given out again until the range has gone round.
        table.next = h >= last_menu ? first_menu : Word(h + 1);
        if (table.menus.count(h)) continue;
        table.menus[h].serial = new_serial();
        return HMENU(h);
    }
    return HMENU{};
}

BOOL DestroyMenu(HMENU menu) { return table.menus.erase(Word(menu)) ? TRUE : FALSE; }

BOOL IsMenu(HMENU menu) { return find(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) { return put(menu, std::nullopt, flags, id, text); }

BOOL InsertMenu(HMENU menu, UINT where, UINT flags, UINT id, LPCSTR text) {
    Menu* m = find(menu);
    if (!m) return FALSE;
    // MENU_NONE as a position appends. A position equal to the count is refused by position_of:
    // with 3 items, 0 to 2 are accepted.
    if ((flags & MF_BYPOSITION) && where == MENU_NONE) return put(menu, std::nullopt, flags, id, text);
    std::optional<std::size_t> at = position_of(*m, where, flags);
    if (!at) return FALSE;
    return put(menu, at, flags, id, text);
}

BOOL ModifyMenu(HMENU menu, UINT where, UINT flags, UINT id, LPCSTR text) {
    Menu* m = find(menu);
    if (!m) return FALSE;
    std::optional<std::size_t> at = position_of(*m, where, flags);
    std::optional<MenuEntry> e = entry_of(flags, id, text);
    if (!at || !e) return FALSE;
    // The same item again is no change: a reader that compares serials reads nothing anew.
    if (!(m->items[*at] == *e)) {
        // The item is replaced whole, so state bits absent from flags are cleared. The default
        // mark belongs to the position and stays.
        m->items[*at] = std::move(*e);
        changed(*m);
    }
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT where, UINT flags) {
    Menu* m = find(menu);
    if (!m) return FALSE;
    std::optional<std::size_t> at = position_of(*m, where, flags);
    if (!at) return FALSE;
    m->items.erase(m->items.begin() + long(*at));
    // Deleting the default leaves none; deleting an earlier item moves it up, so default 3 becomes
    // 2 when item 1 goes.
    if (m->default_position) {
        if (*m->default_position == *at)
            m->default_position.reset();
        else if (*m->default_position > *at)
            --*m->default_position;
    }
    changed(*m);
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT where, UINT flags) {
    // Both bits are replaced together, so flags with neither of them enable the item.
    return set_state(menu, where, flags, MF_GRAYED | MF_DISABLED, flags & (MF_GRAYED | MF_DISABLED));
}

BOOL CheckMenuItem(HMENU menu, UINT where, UINT flags) {
    return set_state(menu, where, flags, MF_CHECKED, flags & MF_CHECKED);
}

int GetMenuItemCount(HMENU menu) {
    const Menu* m = find(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const Menu* m = find(menu);
    if (!m || position < 0 || std::size_t(position) >= m->items.size()) return MENU_NONE;
    return m->items[std::size_t(position)].id;
}

UINT GetMenuState(HMENU menu, UINT where, UINT flags) {
    const Menu* m = find(menu);
    if (!m) return MENU_NONE;
    std::optional<std::size_t> at = position_of(*m, where, flags);
    if (!at) return MENU_NONE;
    return m->items[*at].state | (m->default_position == at ? MF_DEFAULT : 0);
}

int GetMenuString(HMENU menu, UINT where, LPSTR buffer, int size, UINT flags) {
    const Menu* m = find(menu);
    if (!m) return 0;
    std::optional<std::size_t> at = position_of(*m, where, flags);
    if (!at) return 0;
    const std::string& text = m->items[*at].text;
    if (!buffer) return int(text.size());
    if (size <= 0) return 0;
    // size counts the terminator: "Open" with size 4 is copied as "Ope" and 3 is returned.
    std::size_t n = std::min(text.size(), std::size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT where, BOOL by_position) {
    Menu* m = find(menu);
    if (!m) return FALSE;
    // Stays empty for MENU_NONE, which clears the default below.
    std::optional<std::size_t> at;
    if (where != MENU_NONE) {
        at = position_of(*m, where, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
        if (!at || (m->items[*at].state & MF_SEPARATOR)) return FALSE;
    }
    if (m->default_position != at) {
        m->default_position = at;
        changed(*m);
    }
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, BOOL by_position, UINT) {
    const Menu* m = find(menu);
    if (!m || !m->default_position) return MENU_NONE;
    return by_position ? UINT(*m->default_position) : m->items[*m->default_position].id;
}
