#pragma once
// A menu item of an HTML menu. The check mark, enabled and visible states are the program's;
// the page shows them and never changes them on its own.

#include "platform/window/WindowSystem.h"

namespace platform::web {

class WebMenuItem final : public MenuItem {
public:
    // `window` and `number` (its place in the menu definition) name it to the page.
    WebMenuItem(const MenuItemDefinition& definition, int window, int number)
        : m_definition(definition),
          m_window(window),
          m_number(number),
          m_visible(definition.visible) {}

    void Checked(bool checked) override;
    void Enabled(bool enabled) override;
    void Visible(bool visible) override;
    bool Checked() const override { return m_checked; }
    bool Enabled() const override { return m_enabled; }
    bool Visible() const override { return m_visible; }

    const MenuItemDefinition& definition() const { return m_definition; }
    // A hidden or disabled item delivers no click; neither does a separator.
    bool clickable() const { return m_enabled && m_visible && m_definition.caption != "-"; }
    // The window is gone: the page is told nothing more.
    void detach() { m_window = 0; }

private:
    void tellPage() const;

    MenuItemDefinition m_definition;
    int m_window;
    int m_number;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible;
};

}  // namespace platform::web
