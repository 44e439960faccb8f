/*
 * Stores the state that a setter is given and then sends the page all three states together, until
 * detach() zeroes the window number.
 */
#include "platform/window/web/WebMenuItem.h"

#include "platform/window/web/Page.h"

namespace platform::web {

void WebMenuItem::Checked(bool checked) {
    m_checked = checked;
    tellPage();
}

void WebMenuItem::Enabled(bool enabled) {
    m_enabled = enabled;
    tellPage();
}

void WebMenuItem::Visible(bool visible) {
    m_visible = visible;
    tellPage();
}

void WebMenuItem::tellPage() const {
    if (m_window != 0) page::setMenuItem(m_window, m_number, m_checked, m_enabled, m_visible);
}

}  // namespace platform::web
