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
    const QRect inside = event->region().boundingRect() & QRect(0, 0, pixels.width, pixels.height);
    if (m_opaque.width() < inside.width() || m_opaque.height() < inside.height()) {
        m_opaque = QImage(inside.size().expandedTo(m_opaque.size()), QImage::Format_RGB32);
    }
    for (const QRect& painted : event->region()) {
        const QRect area = painted & inside;
        for (int row = 0; row < area.height(); ++row) {
            const std::uint32_t* from =
                pixels.pixels + std::ptrdiff_t(area.y() + row) * pixels.stride + area.x();
            auto* to = reinterpret_cast<std::uint32_t*>(m_opaque.scanLine(row));
            for (int column = 0; column < area.width(); ++column) {
                to[column] = from[column] | 0xFF000000u;
            }
        }
        painter.drawImage(area.topLeft(), m_opaque, QRect(QPoint(0, 0), area.size()));
    }
}

}  // namespace platform::qt
