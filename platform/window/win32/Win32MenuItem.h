#pragma once
// A menu item in a Win32 menu. The check mark, enabled and visible states are the program's.
// A Win32 menu has no hidden item: a hidden item is taken out of its menu and put back at its
// place among its siblings, in the order of the menu tree, when it shows again.

#include <string>
#include <vector>

#include "platform/window/WindowSystem.h"

// After the interface's headers: Windows' macros share names with the blit layer's.
#include <windows.h>

namespace platform::win32 {

class Win32MenuItem final : public MenuItem {
public:
    // `parent` is the menu it goes in and `earlier` its siblings before it there; `submenu` is
    // its own menu when it opens one (it owns none of them); `bar` the window whose menu bar
    // needs redrawing when a level-1 item changes.
    Win32MenuItem(const MenuItemDefinition& definition, UINT command, HMENU parent,
                  std::vector<const Win32MenuItem*> earlier, HMENU submenu, HWND bar);

    void Checked(bool checked) override;
    void Enabled(bool enabled) override;
    void Visible(bool visible) override;
    bool Checked() const override { return m_checked; }
    bool Enabled() const override { return m_enabled; }
    bool Visible() const override { return m_visible; }

    const MenuItemDefinition& definition() const { return m_definition; }
    UINT command() const { return m_command; }
    // A hidden or disabled item delivers no click; neither does a separator or a menu.
    bool clickable() const {
        return m_enabled && m_visible && m_definition.caption != "-" && m_submenu == nullptr;
    }
    // The caption as the menu shows it: UTF-16, the shortcut after a tab.
    std::wstring menuText() const;
    // The window went: nothing is drawn any more.
    void detach() { m_bar = nullptr; }

private:
    UINT position() const;
    void insert();
    void changed() const;

    MenuItemDefinition m_definition;
    UINT m_command;
    HMENU m_parent;
    std::vector<const Win32MenuItem*> m_earlier;
    HMENU m_submenu;
    HWND m_bar;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible;
};

}  // namespace platform::win32
