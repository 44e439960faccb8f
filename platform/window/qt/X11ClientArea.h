#pragma once
// The client area on X11: a native window of its own that Qt does not paint. Drawn
// rectangles are collected and put into the window through Qt's connection when the event
// that drew them has been handled, followed by one flush of the connection. Where the X server
// shares memory with the program (MIT-SHM), the surface itself lives in the shared memory and a
// rectangle travels as a request of a few bytes; otherwise the requests carry the pixels.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/qt/ClientArea.h"

namespace platform::qt {

// Pixels in memory that the X server maps as well: rows of `width` pixels, all 0 at first.
class SharedPixels {
public:
    // Null when the server cannot map the program's memory: no MIT-SHM, a server on another
    // machine or in another IPC namespace, or no memory to share.
    static std::shared_ptr<SharedPixels> create(xcb_connection_t* connection, std::int32_t width,
                                                std::int32_t height);
    ~SharedPixels();
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    std::uint32_t* pixels() const { return m_pixels; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    xcb_shm_seg_t segment() const { return m_segment; }

private:
    SharedPixels(xcb_connection_t* connection, xcb_shm_seg_t segment, std::uint32_t* pixels,
                 std::int32_t width, std::int32_t height)
        : m_connection(connection),
          m_segment(segment),
          m_pixels(pixels),
          m_width(width),
          m_height(height) {}

    xcb_connection_t* m_connection;
    xcb_shm_seg_t m_segment;
    std::uint32_t* m_pixels;
    std::int32_t m_width;
    std::int32_t m_height;
};

class X11ClientArea final : public ClientArea {
public:
    // Null when the window does not take the surface's pixels as they are; the caller then
    // uses the painted area. When `shared` holds the surface's pixels, rectangles are put from
    // there; otherwise (null, or other pixels) the requests carry them.
    static std::unique_ptr<X11ClientArea> create(QWidget* parent, xcb_connection_t* connection,
                                                 gdi::PixelView surface,
                                                 ClientAreaCallbacks callbacks,
                                                 std::shared_ptr<SharedPixels> shared = nullptr);
    ~X11ClientArea() override;

    void flush() override;
    PresenterPath path() const override {
        return m_shared ? PresenterPath::X11SharedMemory : PresenterPath::X11Requests;
    }
    void detach() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    X11ClientArea(QWidget* parent, xcb_connection_t* connection, gdi::PixelView surface,
                  ClientAreaCallbacks callbacks);
    void drawn(const geometry::Rect& rect) override;
    void put(const QRect& area);
    void putShared(const QRect& area);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_gcontext_t m_context = XCB_NONE;
    std::size_t m_requestBytes = 0;          // largest PutImage the server takes
    std::vector<QRect> m_drawn;              // since the last flush
    std::vector<std::uint32_t> m_rows;       // one request's pixels, reused
    std::shared_ptr<SharedPixels> m_shared;  // the surface's pixels, when the server maps them
};

}  // namespace platform::qt
