#pragma once
// Where a top-level window stands, in screen pixels, as the program sees it: its outer
// rectangle, frame included, and the frame that the window manager draws around it (known, or
// estimated until the window manager tells). The window system's own window is the outer
// rectangle less the frame.
//
// Geometry requests and the window system's reports cross each other: a report may still
// answer an earlier request while a newer one is on its way. Reports that answer a request
// are acknowledgements and change nothing; any other report is the user's or the window
// manager's doing and becomes the outer rectangle.

#include <QMargins>
#include <QRect>
#include <deque>

namespace platform::qt {

class WindowGeometry {
public:
    QRect outer() const { return m_outer; }
    QMargins frame() const { return m_frame; }
    // The window inside the frame, at least 1 x 1 pixel.
    QRect inner() const;

    void setOuter(const QRect& outer) { m_outer = outer; }
    // Keeps the outer rectangle; the inner one takes up the difference.
    void setFrame(const QMargins& frame) { m_frame = frame; }

    // An inner rectangle sent to the window system, which will report it back.
    void requested(const QRect& inner);
    bool awaitingReports() const { return !m_requested.empty(); }
    // What the window system says the inner rectangle now is. Returns whether the outer
    // rectangle changed.
    bool reported(const QRect& inner);

private:
    // Requests not yet acknowledged are forgotten beyond this many.
    static constexpr std::size_t kRequestsRemembered = 32;

    QRect m_outer;
    QMargins m_frame;
    std::deque<QRect> m_requested;  // oldest first
};

}  // namespace platform::qt
