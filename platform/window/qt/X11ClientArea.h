#pragma once
// The client area on X11: a native window of its own that Qt does not paint. Drawn
// rectangles are collected and put into the window through Qt's connection when the event
// that drew them has been handled, followed by one flush of the connection. Where the X server
// shares memory with the program (MIT-SHM), the rectangles go through a shared copy of the
// surface; otherwise the requests carry the pixels.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QRect>
#include <memory>
#include <vector>

#include "platform/window/qt/ClientArea.h"

namespace platform::qt {

class X11ClientArea final : public ClientArea {
public:
    // Null when the window does not take the surface's pixels as they are; the caller then
    // uses the painted area.
    static std::unique_ptr<X11ClientArea> create(QWidget* parent, xcb_connection_t* connection,
                                                 gdi::PixelView surface,
                                                 ClientAreaCallbacks callbacks,
                                                 bool shareMemory = true);
    ~X11ClientArea() override;

    void flush() override;
    PresenterPath path() const override {
        return m_segment != XCB_NONE ? PresenterPath::X11SharedMemory : PresenterPath::X11Requests;
    }
    void detach() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    X11ClientArea(QWidget* parent, xcb_connection_t* connection, gdi::PixelView surface,
                  ClientAreaCallbacks callbacks);
    void drawn(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    bool attachSharedMemory();
    void put(const QRect& area);
    void putShared(const QRect& area);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_gcontext_t m_context = XCB_NONE;
    std::size_t m_requestBytes = 0;     // largest PutImage the server takes
    std::vector<QRect> m_drawn;         // since the last flush
    std::vector<std::uint32_t> m_rows;  // one request's pixels, reused
    // A copy of the surface that the X server reads; a rectangle is copied in just before it
    // is put, so the server never shows anything older than what was drawn.
    xcb_shm_seg_t m_segment = XCB_NONE;
    std::uint32_t* m_shared = nullptr;
};

}  // namespace platform::qt
