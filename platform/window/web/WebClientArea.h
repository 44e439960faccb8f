#pragma once
// A form's client area on the page: a canvas as large as the screen, of which the window shows
// the client area's part. Drawing into the window DC tells the area which rectangles changed;
// flush() copies exactly those from the surface bitmap into the canvas, opaque, merged where
// merging adds no pixel.

#include <vector>

#include "platform/blit/Gdi.h"
#include "platform/window/DrawnRects.h"

namespace platform::web {

class WebClientArea final : public gdi::DrawListener {
public:
    WebClientArea(int window, gdi::PixelView surface) : m_window(window), m_surface(surface) {}

    void drawn(const geometry::Rect& area) override { m_drawn.add(area); }
    // Puts what was drawn since the last flush on the page.
    void flush();
    // The surface is going away: nothing is read from it any more.
    void detach() {
        m_surface = {};
        m_drawn.clear();
    }

private:
    int m_window;
    gdi::PixelView m_surface;
    DrawnRects m_drawn;
    std::vector<std::uint32_t> m_rgba;  // one rectangle in the canvas's byte order
};

}  // namespace platform::web
