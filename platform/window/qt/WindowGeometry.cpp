#include "platform/window/qt/WindowGeometry.h"

#include <algorithm>

namespace platform::qt {

QRect WindowGeometry::inner() const {
    const QRect inside = m_outer.marginsRemoved(m_frame);
    return {inside.topLeft(), QSize(std::max(1, inside.width()), std::max(1, inside.height()))};
}

void WindowGeometry::requested(const QRect& inner) {
    if (!m_requested.empty() && m_requested.back() == inner) return;
    m_requested.push_back(inner);
    if (m_requested.size() > kRequestsRemembered) m_requested.pop_front();
}

bool WindowGeometry::reported(const QRect& inner) {
    const auto answered = std::find(m_requested.begin(), m_requested.end(), inner);
    if (answered != m_requested.end()) {
        // Earlier requests were overtaken; later ones will be answered in turn.
        m_requested.erase(m_requested.begin(), answered + 1);
        return false;
    }
    m_requested.clear();
    const QRect outer = inner.marginsAdded(m_frame);
    if (outer == m_outer) return false;
    m_outer = outer;
    return true;
}

}  // namespace platform::qt
