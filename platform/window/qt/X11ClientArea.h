#pragma once
// The client area on X11: a native window of its own that Qt does not paint. Drawn
// rectangles are collected and put into the window with PutImage through Qt's connection when
// the event that drew them has been handled, followed by one flush of the connection.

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
                                                 ClientAreaCallbacks callbacks);
    ~X11ClientArea() override;

    void flush() override;
    bool direct() const override { return true; }
    void detach() override;

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    X11ClientArea(QWidget* parent, xcb_connection_t* connection, gdi::PixelView surface,
                  ClientAreaCallbacks callbacks);
    void drawn(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void put(const QRect& area);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_gcontext_t m_context = XCB_NONE;
    std::size_t m_requestBytes = 0;  // largest PutImage the server takes
    std::vector<QRect> m_drawn;      // since the last flush
    std::vector<std::uint32_t> m_rows;  // one request's pixels, reused
};

}  // namespace platform::qt
