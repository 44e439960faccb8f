/*
 * Keeps the program's checked, enabled and visible states in its own fields and copies them onto
 * the QAction, so the getters still answer once the action has been deleted and the QPointer is
 * null.
 */
#include "platform/window/qt/QtMenuItem.h"

namespace platform::qt {

QtMenuItem::QtMenuItem(const MenuItemDefinition& definition, QAction* action,
                       std::function<void()> shown)
    : m_definition(definition),
      m_action(action),
      m_shown(std::move(shown)),
      m_visible(definition.visible) {
    if (m_action) m_action->setVisible(m_visible);
}

void QtMenuItem::Checked(bool checked) {
    m_checked = checked;
    restoreCheckMark();
}

void QtMenuItem::Enabled(bool enabled) {
    m_enabled = enabled;
    if (m_action) m_action->setEnabled(enabled);
}

void QtMenuItem::Visible(bool visible) {
    const bool changed = visible != m_visible;
    m_visible = visible;
    if (m_action) m_action->setVisible(visible);
    // Runs only on a real change, and last, so that the callback already finds the new state in
    // the item and its action.
    if (changed && m_shown) m_shown();
}

void QtMenuItem::restoreCheckMark() {
    if (!m_action) return;
    // Only a checked item is checkable, so that an unchecked one shows no empty box.
    m_action->setCheckable(m_checked);
    m_action->setChecked(m_checked);
}

}  // namespace platform::qt
