#include "platform/window/qt/PaintedClientArea.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

namespace platform::qt {

PaintedClientArea::PaintedClientArea(QWidget* parent, gdi::PixelView surface,
                                     ClientAreaCallbacks callbacks)
    : ClientArea(parent, surface, std::move(callbacks)) {
    // Every paint covers its whole region from the surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintedClientArea::drawn(const geometry::Rect& rect) {
    const QRect area(rect.x, rect.y, rect.width, rect.height);
    m_drawnRegion += area;
    update(area);
}

void PaintedClientArea::paintEvent(QPaintEvent* event) {
    const QRegion drawnBefore = std::exchange(m_drawnRegion, QRegion());
    if (!(event->region() - drawnBefore).isEmpty()) exposed();

    QPainter painter(this);
    const gdi::PixelView& pixels = surface();
    if (pixels.pixels == nullptr) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    const QImage image(reinterpret_cast<const uchar*>(pixels.pixels), pixels.width, pixels.height,
                       qsizetype(pixels.stride) * 4, QImage::Format_RGB32);
    for (const QRect& area : event->region()) painter.drawImage(area.topLeft(), image, area);
}

}  // namespace platform::qt
