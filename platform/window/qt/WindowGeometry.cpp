#include "platform/window/qt/WindowGeometry.h"

#include <algorithm>

namespace platform::qt {

QRect WindowGeometry::inner() const {
    const QRect inside = m_outer.marginsRemoved(m_frame);
    return {inside.topLeft(), QSize(std::max(1, inside.width()), std::max(1, inside.height()))};
}

void WindowGeometry::place(const QRect& inner) {
    m_outer = inner.marginsAdded(m_frame);
    m_outerSizeSet = false;
    m_outerPlaceSet = false;
}

void WindowGeometry::resize(const QSize& outer) {
    m_outer.setSize(outer);
    m_outerSizeSet = true;
}

void WindowGeometry::move(const QPoint& outer) {
    m_outer.moveTopLeft(outer);
    m_outerPlaceSet = true;
}

void WindowGeometry::setFrame(const QMargins& frame) {
    const QRect inside = m_outer.marginsRemoved(m_frame).marginsAdded(frame);
    m_frame = frame;
    if (!m_outerSizeSet) m_outer.setSize(inside.size());
    if (!m_outerPlaceSet) m_outer.moveTopLeft(inside.topLeft());
}

void WindowGeometry::forgetBefore(qint64 now) {
    while (!m_requested.empty() && now - m_requested.front().time > kAnswerWithinMs) {
        m_requested.pop_front();
    }
}

void WindowGeometry::requested(const QRect& inner, qint64 now) {
    forgetBefore(now);
    m_requested.push_back({inner, now});
}

bool WindowGeometry::reported(const QRect& inner, qint64 now) {
    forgetBefore(now);
    const auto answered =
        std::find_if(m_requested.begin(), m_requested.end(),
                     [&](const Request& request) { return request.inner == inner; });
    if (answered != m_requested.end()) {
        // Earlier requests were overtaken; later ones will be answered in turn.
        m_requested.erase(m_requested.begin(), answered + 1);
        return false;
    }
    // Qt reports a move and a resize one after the other, so while two requests cross, a
    // report may carry the place of one and the size of the other. Both stay to be answered.
    const auto placed = std::find_if(m_requested.begin(), m_requested.end(), [&](const Request& r) {
        return r.inner.topLeft() == inner.topLeft();
    });
    const auto sized = std::find_if(m_requested.begin(), m_requested.end(), [&](const Request& r) {
        return r.inner.size() == inner.size();
    });
    if (placed != m_requested.end() && sized != m_requested.end()) {
        m_requested.erase(m_requested.begin(), std::min(placed, sized));
        return false;
    }
    m_requested.clear();
    const QRect outer = inner.marginsAdded(m_frame);
    m_outerSizeSet = true;
    m_outerPlaceSet = true;
    if (outer == m_outer) return false;
    m_outer = outer;
    return true;
}

}  // namespace platform::qt
