#pragma once
// Where a top-level window stands, in screen pixels, as the program sees it: its outer
// rectangle, frame included, and the frame that the window manager draws around it (known, or
// estimated until the window manager tells). The window system's own window is the outer
// rectangle less the frame.
//
// Geometry requests and the window system's reports cross each other: a report may still
// answer an earlier request while a newer one is on its way. Reports that answer a recent
// request are acknowledgements and change nothing, and so are reports with the place of one
// recent request and the size of another (Qt reports a move and a resize one at a time); any
// other report is the user's or the window manager's doing and becomes the outer rectangle.
// Times are milliseconds on any steady clock.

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

    // Where the window first stands: the inner rectangle, from the form's definition.
    void place(const QRect& inner);
    // The program's own writes of the outer size and place.
    void resize(const QSize& outer);
    void move(const QPoint& outer);
    // A frame other than the one estimated: what the program wrote of the outer rectangle
    // stays, and the rest keeps the inner rectangle where it was.
    void setFrame(const QMargins& frame);

    // An inner rectangle sent to the window system, which will report it back.
    void requested(const QRect& inner, qint64 now);
    // What the window system says the inner rectangle now is. Returns whether the outer
    // rectangle changed.
    bool reported(const QRect& inner, qint64 now);

private:
    // A window manager answers within a few milliseconds; a request older than this has been
    // answered, or never will be, and no longer explains a report.
    static constexpr qint64 kAnswerWithinMs = 500;

    struct Request {
        QRect inner;
        qint64 time;
    };
    void forgetBefore(qint64 now);

    QRect m_outer;
    QMargins m_frame;
    bool m_outerSizeSet = false;  // by the program or the window system, not the definition
    bool m_outerPlaceSet = false;
    std::deque<Request> m_requested;  // oldest first
};

}  // namespace platform::qt
