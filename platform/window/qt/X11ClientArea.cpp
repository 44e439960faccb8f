#include "platform/window/qt/X11ClientArea.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <QPaintEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/window/qt/X11.h"

namespace platform::qt {

namespace {

// A PutImage request's own fields, ahead of its pixels.
constexpr std::size_t kPutImageHeaderBytes = 24;

qint64 pixelCount(const QRect& area) {
    return qint64(area.width()) * area.height();
}

}  // namespace

std::shared_ptr<SharedPixels> SharedPixels::create(xcb_connection_t* connection, std::int32_t width,
                                                   std::int32_t height) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0 || width < 1 || height < 1) return nullptr;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    // A server on another machine, or in another IPC namespace, refuses here.
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_shm_attach_checked(connection, segment, std::uint32_t(id), 0));
    // Both sides have attached: the segment goes when the last of them detaches.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        std::free(error);
        shmdt(address);
        return nullptr;
    }
    return std::shared_ptr<SharedPixels>(
        new SharedPixels(connection, segment, static_cast<std::uint32_t*>(address), width, height));
}

SharedPixels::~SharedPixels() {
    // The server lets go of it with the connection in any case; Qt's connection may be gone.
    if (x11::connection() == m_connection) xcb_shm_detach(m_connection, m_segment);
    shmdt(m_pixels);
}

std::unique_ptr<X11ClientArea> X11ClientArea::create(QWidget* parent, xcb_connection_t* connection,
                                                     gdi::PixelView surface,
                                                     ClientAreaCallbacks callbacks,
                                                     std::shared_ptr<SharedPixels> shared) {
    std::unique_ptr<X11ClientArea> area(
        new X11ClientArea(parent, connection, surface, std::move(callbacks)));
    if (!x11::takesRgb32(connection, area->m_window)) return nullptr;
    area->m_context = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, area->m_context, area->m_window, XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
    if (shared && shared->pixels() == surface.pixels && shared->width() == surface.stride &&
        shared->height() >= surface.height) {
        area->m_shared = std::move(shared);
    }
    return area;
}

X11ClientArea::X11ClientArea(QWidget* parent, xcb_connection_t* connection, gdi::PixelView surface,
                             ClientAreaCallbacks callbacks)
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

void X11ClientArea::paintEvent(QPaintEvent* event) {
    // The server wants these pixels: the surface's go up at the next flush, merged with what
    // the owner's paint handler draws over them, so that a part the owner leaves alone shows
    // the surface rather than whatever the server had there.
    for (const QRect& area : event->region())
        drawn(geometry::Rect{area.x(), area.y(), area.width(), area.height()});
    exposed();
}

void X11ClientArea::drawn(const geometry::Rect& rect) {
    QRect area(rect.x, rect.y, rect.width, rect.height);
    // Within one event a sprite's rectangles repeat and overlap: one rectangle around two that
    // overlap enough carries fewer pixels than both.
    for (std::size_t i = 0; i < m_drawn.size();) {
        const QRect united = m_drawn[i] | area;
        if (m_drawn[i].intersects(area) &&
            qint64(united.width()) * united.height() <= pixelCount(m_drawn[i]) + pixelCount(area)) {
            area = united;
            m_drawn.erase(m_drawn.begin() + std::ptrdiff_t(i));
            i = 0;  // the larger rectangle may now take in earlier ones
        } else {
            ++i;
        }
    }
    m_drawn.push_back(area);
    pending();
}

void X11ClientArea::flush() {
    if (m_drawn.empty()) return;
    if (isVisible() && surface().pixels != nullptr) {
        for (const QRect& area : m_drawn) {
            if (m_shared) {
                putShared(area);
            } else {
                put(area);
            }
        }
        xcb_flush(m_connection);
    }
    m_drawn.clear();
}

void X11ClientArea::putShared(const QRect& requested) {
    const gdi::PixelView& pixels = surface();
    const QRect area = requested & QRect(0, 0, pixels.width, pixels.height);
    if (area.isEmpty()) return;
    // The server reads the rectangle when it handles the request, in practice long before the
    // next event draws into the surface; should it read later, it shows newer pixels, which
    // the next flush puts again.
    xcb_shm_put_image(
        m_connection, m_window, m_context, std::uint16_t(pixels.stride),
        std::uint16_t(pixels.height), std::uint16_t(area.left()), std::uint16_t(area.top()),
        std::uint16_t(area.width()), std::uint16_t(area.height()), std::int16_t(area.left()),
        std::int16_t(area.top()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_shared->segment(), 0);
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
