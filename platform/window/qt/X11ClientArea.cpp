#include "platform/window/qt/X11ClientArea.h"

#include <algorithm>
#include <cstring>

#include "platform/window/qt/X11.h"

namespace platform::qt {

namespace {

// A PutImage request's own fields, ahead of its pixels.
constexpr std::size_t kPutImageHeaderBytes = 24;

}  // namespace

std::unique_ptr<X11ClientArea> X11ClientArea::create(QWidget* parent,
                                                     xcb_connection_t* connection,
                                                     gdi::PixelView surface,
                                                     ClientAreaCallbacks callbacks) {
    std::unique_ptr<X11ClientArea> area(
        new X11ClientArea(parent, connection, surface, std::move(callbacks)));
    if (!x11::takesRgb32(connection, area->m_window)) return nullptr;
    area->m_context = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, area->m_context, area->m_window, XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
    return area;
}

X11ClientArea::X11ClientArea(QWidget* parent, xcb_connection_t* connection,
                             gdi::PixelView surface, ClientAreaCallbacks callbacks)
    : ClientArea(parent, surface, std::move(callbacks)),
      m_connection(connection),
      m_requestBytes(x11::maximumRequestBytes(connection)) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_window = xcb_window_t(winId());
}

X11ClientArea::~X11ClientArea() {
    if (m_context != XCB_NONE) xcb_free_gc(m_connection, m_context);
}

void X11ClientArea::detach() {
    ClientArea::detach();
    m_drawn.clear();
}

void X11ClientArea::paintEvent(QPaintEvent* /*event*/) { exposed(); }

void X11ClientArea::drawn(std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) {
    const QRect area(x, y, width, height);
    // A ball's rectangles often repeat or nest within one event.
    for (const QRect& earlier : m_drawn) {
        if (earlier.contains(area)) return;
    }
    std::erase_if(m_drawn, [&](const QRect& earlier) { return area.contains(earlier); });
    m_drawn.push_back(area);
    pending();
}

void X11ClientArea::flush() {
    if (m_drawn.empty()) return;
    if (isVisible() && surface().pixels != nullptr) {
        for (const QRect& area : m_drawn) put(area);
        xcb_flush(m_connection);
    }
    m_drawn.clear();
}

void X11ClientArea::put(const QRect& requested) {
    const gdi::PixelView& pixels = surface();
    const QRect area = requested & QRect(0, 0, pixels.width, pixels.height);
    if (area.isEmpty()) return;
    const std::size_t rowBytes = std::size_t(area.width()) * 4;
    const int rowsPerRequest = int(std::clamp<std::size_t>(
        (m_requestBytes - kPutImageHeaderBytes) / rowBytes, 1, std::size_t(area.height())));
    for (int top = area.top(); top <= area.bottom(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, area.bottom() + 1 - top);
        m_rows.resize(std::size_t(area.width()) * std::size_t(rows));
        for (int row = 0; row < rows; ++row) {
            const std::uint32_t* source =
                pixels.pixels + std::ptrdiff_t(top + row) * pixels.stride + area.left();
            std::memcpy(m_rows.data() + std::size_t(row) * std::size_t(area.width()), source,
                        rowBytes);
        }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_context,
                      std::uint16_t(area.width()), std::uint16_t(rows), std::int16_t(area.left()),
                      std::int16_t(top), 0, 24, std::uint32_t(rowBytes * std::size_t(rows)),
                      reinterpret_cast<const std::uint8_t*>(m_rows.data()));
    }
}

}  // namespace platform::qt
