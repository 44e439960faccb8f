/*
 * Copies the rectangles drawn since the last flush out of the surface bitmap, converts them to the
 * canvas's byte order and hands them to the page one by one.
 */
#include "platform/window/web/WebClientArea.h"

#include "platform/window/web/Page.h"

namespace platform::web {

void WebClientArea::flush() {
    // After detach() there are no pixels to read, so pending rectangles are discarded.
    if (m_surface.pixels == nullptr) {
        m_drawn.clear();
        return;
    }
    for (const geometry::Rect& rect : m_drawn.rects()) {
        m_rgba.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
        std::uint32_t* out = m_rgba.data();
        for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
            // The stride counts pixels, not bytes, since the pointer is to 32-bit words.
            const std::uint32_t* row =
                m_surface.pixels + static_cast<std::size_t>(y) * m_surface.stride + rect.x;
            // 0x00RRGGBB to the bytes R, G, B, 255 of a little-endian word.
            for (std::int32_t x = 0; x < rect.width; ++x) {
                // For example 0x00112233 becomes 0xFF332211, stored as the bytes 11 22 33 FF.
                const std::uint32_t pixel = row[x];
                *out++ =
                    0xFF000000u | (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
            }
        }
        page::putPixels(m_window, reinterpret_cast<const std::uint8_t*>(m_rgba.data()), rect.x,
                        rect.y, rect.width, rect.height);
    }
    m_drawn.clear();
}

}  // namespace platform::web
