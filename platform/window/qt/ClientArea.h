#pragma once
// A form's client area: a widget whose pixels are those of the form's surface bitmap. Drawing
// into the window DC tells the area which rectangles changed (DrawListener); the area puts
// exactly those on the screen, by the time flush() returns at the latest. When the window
// system needs pixels that the area cannot supply itself (first show, uncovering, growing), it
// calls back `exposed`, and the owner's paint handler redraws through the DC.

#include <QWidget>
#include <functional>

#include "platform/blit/Gdi.h"

namespace platform::qt {

// How a client area reaches the screen.
enum class PresenterPath {
    Painted,          // Qt's painting: update requests, paint events, the backing store
    X11Requests,      // its own X window, the pixels carried in the requests
    X11SharedMemory,  // its own X window, the pixels in memory shared with the X server
};

struct ClientAreaCallbacks {
    std::function<void()> exposed;  // the window system wants the whole area redrawn
    std::function<void()> pending;  // rectangles wait for flush()
};

class ClientArea : public QWidget, public gdi::DrawListener {
public:
    ClientArea(QWidget* parent, gdi::PixelView surface, ClientAreaCallbacks callbacks)
        : QWidget(parent), m_surface(surface), m_callbacks(std::move(callbacks)) {}

    // Puts what was drawn since the last flush on the screen.
    virtual void flush() = 0;
    virtual PresenterPath path() const = 0;
    // The surface is going away: nothing is read from it any more.
    virtual void detach() { m_surface = {}; }

protected:
    const gdi::PixelView& surface() const { return m_surface; }
    void exposed() const {
        if (m_callbacks.exposed) m_callbacks.exposed();
    }
    void pending() const {
        if (m_callbacks.pending) m_callbacks.pending();
    }

private:
    gdi::PixelView m_surface;
    ClientAreaCallbacks m_callbacks;
};

}  // namespace platform::qt
