#pragma once
// A menu item on a QAction. The check mark, enabled and visible states are the program's:
// Qt shows them and never changes them on its own.

#include <QAction>
#include <QPointer>
#include <functional>

#include "platform/window/WindowSystem.h"

namespace platform::qt {

class QtMenuItem final : public MenuItem {
public:
    // `shown` is told when the item's visibility changes; may be empty.
    QtMenuItem(const MenuItemDefinition& definition, QAction* action,
               std::function<void()> shown = {});

    void Checked(bool checked) override;
    void Enabled(bool enabled) override;
    void Visible(bool visible) override;
    bool Checked() const override { return m_checked; }
    bool Enabled() const override { return m_enabled; }
    bool Visible() const override { return m_visible; }

    const MenuItemDefinition& definition() const { return m_definition; }
    QAction* action() const { return m_action; }
    // A hidden or disabled item delivers no click; neither does a separator.
    bool clickable() const { return m_enabled && m_visible && m_definition.caption != "-"; }
    // Qt flips a checkable action's mark when it is chosen; this puts the program's back.
    void restoreCheckMark();

private:
    MenuItemDefinition m_definition;
    QPointer<QAction> m_action;  // gone with the window
    std::function<void()> m_shown;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible;
};

}  // namespace platform::qt
