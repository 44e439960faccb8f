#pragma once
// The client area on any Qt platform: drawn rectangles become update requests, and the paint
// event copies them from the surface. The surface's pixels are 0x00RRGGBB; a compositor takes
// the top byte as alpha, so the painted rectangles go through a buffer that makes them opaque.

#include <QImage>
#include <QRegion>

#include "platform/window/qt/ClientArea.h"

namespace platform::qt {

class PaintedClientArea final : public ClientArea {
public:
    PaintedClientArea(QWidget* parent, gdi::PixelView surface, ClientAreaCallbacks callbacks);

    void flush() override {}
    PresenterPath path() const override { return PresenterPath::Painted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawn(const geometry::Rect& rect) override;

    // What drawing asked to have painted; a paint event that wants more comes from the window
    // system, and the owner redraws first.
    QRegion m_drawnRegion;
    QImage m_opaque;  // one rectangle's pixels as 0xFFRRGGBB, reused
};

}  // namespace platform::qt
