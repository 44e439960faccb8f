/*
 * Keeps an entry of a Win32 menu in step with the check, enabled and visible states held in the
 * object. Entries are addressed by position, counted from the visible siblings ahead of them, so a
 * state set while the item is hidden is only remembered, and insert() applies it when the item
 * shows again.
 */
#include "platform/window/win32/Win32MenuItem.h"

#include <algorithm>

#include "platform/window/win32/Text.h"

namespace platform::win32 {

Win32MenuItem::Win32MenuItem(const MenuItemDefinition& definition, UINT command, HMENU parent,
                             std::vector<const Win32MenuItem*> earlier, HMENU submenu, HWND bar)
    : m_definition(definition),
      m_command(command),
      m_parent(parent),
      m_earlier(std::move(earlier)),
      m_submenu(submenu),
      m_bar(bar),
      m_visible(definition.visible) {
    // position() already reads the earlier siblings here, so they must have been constructed
    // before this item.
    if (m_visible) insert();
}

std::wstring Win32MenuItem::menuText() const {
    std::wstring text = wide(m_definition.caption);
    if (!m_definition.shortcut.empty()) text += L"\t" + wide(m_definition.shortcut);
    return text;
}

// Hidden siblings take no slot: with three earlier items, one of them hidden, the result is 2. The
// item's own state does not count, so the same number serves to insert and to remove it.
UINT Win32MenuItem::position() const {
    return static_cast<UINT>(
        std::count_if(m_earlier.begin(), m_earlier.end(),
                      [](const Win32MenuItem* item) { return item->m_visible; }));
}

void Win32MenuItem::insert() {
    UINT flags = MF_BYPOSITION;
    UINT_PTR item = m_command;
    std::wstring text;
    if (m_definition.caption == "-") {
        flags |= MF_SEPARATOR;
    } else {
        text = menuText();
        flags |= MF_STRING;
        // With MF_POPUP the item argument is the submenu's handle, which replaces the command
        // number.
        if (m_submenu != nullptr) {
            flags |= MF_POPUP;
            item = reinterpret_cast<UINT_PTR>(m_submenu);
        }
        flags |= m_checked ? MF_CHECKED : MF_UNCHECKED;
        flags |= m_enabled ? MF_ENABLED : MF_GRAYED;
    }
    InsertMenuW(m_parent, position(), flags, item, text.empty() ? nullptr : text.c_str());
}

void Win32MenuItem::changed() const {
    if (m_bar != nullptr && m_definition.level == 1) DrawMenuBar(m_bar);
}

void Win32MenuItem::Checked(bool checked) {
    m_checked = checked;
    // Without an entry of its own, position() would name the next visible sibling, and that one
    // would get the mark.
    if (!m_visible) return;
    CheckMenuItem(m_parent, position(), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void Win32MenuItem::Enabled(bool enabled) {
    m_enabled = enabled;
    if (!m_visible) return;
    EnableMenuItem(m_parent, position(), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    changed();
}

void Win32MenuItem::Visible(bool visible) {
    if (visible == m_visible) return;
    if (visible) {
        m_visible = true;
        insert();
    } else {
        // Taking out an item that opens a menu keeps that menu: it goes back in with the item.
        RemoveMenu(m_parent, position(), MF_BYPOSITION);
        m_visible = false;
    }
    changed();
}

}  // namespace platform::win32
