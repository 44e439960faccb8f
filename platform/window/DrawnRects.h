#pragma once
// The rectangles that drawing into a window DC changed since the window last put them on the
// screen. Rectangles are merged only where the union covers exactly the pixels of both (one
// inside the other, or two that line up along a whole side), so presenting the list puts
// exactly the drawn pixels on the screen, each once where the drawing allows.

#include <vector>

#include "platform/geometry/Rect.h"

namespace platform {

class DrawnRects {
public:
    // Empty rectangles are ignored.
    void add(geometry::Rect rect);
    const std::vector<geometry::Rect>& rects() const { return m_rects; }
    bool empty() const { return m_rects.empty(); }
    void clear() { m_rects.clear(); }

private:
    std::vector<geometry::Rect> m_rects;
};

}  // namespace platform
