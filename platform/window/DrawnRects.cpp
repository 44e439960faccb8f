#include "platform/window/DrawnRects.h"

namespace platform {
namespace {

// Two spans, of rows or of columns, that overlap or touch.
bool spansMeet(std::int64_t start, std::int64_t end, std::int64_t otherStart,
               std::int64_t otherEnd) {
    return otherStart <= end && start <= otherEnd;
}

// The union of two rectangles when it is itself exactly their pixels: one inside the other, or
// the same columns with rows that overlap or touch, or the same the other way round.
bool mergeExactly(geometry::Rect& into, const geometry::Rect& rect) {
    const bool sameColumns = into.x == rect.x && into.width == rect.width;
    const bool sameRows = into.y == rect.y && into.height == rect.height;
    if (into.contains(rect) || rect.contains(into) ||
        (sameColumns && spansMeet(into.y, into.bottom(), rect.y, rect.bottom())) ||
        (sameRows && spansMeet(into.x, into.right(), rect.x, rect.right()))) {
        into = into.united(rect);
        return true;
    }
    return false;
}

}  // namespace

void DrawnRects::add(geometry::Rect rect) {
    if (rect.empty()) return;
    // A merged rectangle may now merge with another one: keep folding until nothing does.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            if (mergeExactly(rect, *it)) {
                m_rects.erase(it);
                merged = true;
                break;
            }
        }
    }
    m_rects.push_back(rect);
}

}  // namespace platform
