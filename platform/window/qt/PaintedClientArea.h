#pragma once
// The client area on any Qt platform: drawn rectangles become update requests, and the paint
// event copies them from the surface. The surface's pixels are 0x00RRGGBB; a compositor takes
// the top byte as alpha, so the painted rectangles go through a buffer that makes them opaque.
// At a device pixel ratio above 1 that buffer is in device pixels, enlarged by our own rule
// rather than by Qt's sampling.

#include <QImage>
#include <QRegion>
#include <vector>

#include "platform/window/qt/ClientArea.h"

class QPainter;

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
    // m_opaque holds at least `size` pixels.
    void reserve(QSize size);
    // At a device pixel ratio other than 1: the areas enlarged pixel by pixel.
    void paintEnlarged(QPainter& painter, const QRegion& region, const QRect& inside, double ratio);

    // What drawing asked to have painted; a paint event that wants more comes from the window
    // system, and the owner redraws first.
    QRegion m_drawnRegion;
    QImage m_opaque;             // one rectangle's pixels as 0xFFRRGGBB, reused
    std::vector<int> m_columns;  // the surface column each device column shows, reused
};

}  // namespace platform::qt
