/*
 * Turns drawing into Qt update requests, and answers paint events by copying the surface's pixels
 * to the widget. Rectangles passed to drawn() collect in a region that the next paint event takes
 * and compares with what it is asked to paint; any excess calls exposed() before the copy. At a
 * ratio of 1 pixels are copied one to one, otherwise paintEnlarged() picks a source pixel for each
 * device pixel. Both routes go through one reused image.
 */
#include "platform/window/qt/PaintedClientArea.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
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
    // Emptied before exposed() runs, so that whatever is drawn during that call counts towards the
    // next paint event.
    const QRegion drawnBefore = std::exchange(m_drawnRegion, QRegion());
    // With columns 0 to 9 drawn and 0 to 19 to paint, ten columns remain and exposed() is called.
    if (!(event->region() - drawnBefore).isEmpty()) exposed();

    QPainter painter(this);
    const gdi::PixelView& pixels = surface();
    // Tested after exposed(), whose handler may unload the form. Qt erases nothing under an opaque
    // widget, so the background is filled here.
    if (pixels.pixels == nullptr) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    const QRect inside = event->region().boundingRect() & QRect(0, 0, pixels.width, pixels.height);
    const double ratio = devicePixelRatioF();
    if (ratio != 1.0) {
        paintEnlarged(painter, event->region(), inside, ratio);
        return;
    }
    // The bounding rectangle's size is enough for each rectangle in the loop.
    reserve(inside.size());
    for (const QRect& painted : event->region()) {
        const QRect area = painted & inside;
        for (int row = 0; row < area.height(); ++row) {
            const std::uint32_t* from =
                pixels.pixels + std::ptrdiff_t(area.y() + row) * pixels.stride + area.x();
            auto* to = reinterpret_cast<std::uint32_t*>(m_opaque.scanLine(row));
            for (int column = 0; column < area.width(); ++column) {
                // 0x00336699 becomes 0xFF336699.
                to[column] = from[column] | 0xFF000000u;
            }
        }
        painter.drawImage(area.topLeft(), m_opaque, QRect(QPoint(0, 0), area.size()));
    }
}

void PaintedClientArea::reserve(QSize size) {
    if (m_opaque.width() < size.width() || m_opaque.height() < size.height()) {
        // Grows each side separately: 100x50 asked for 60x80 becomes 100x80. The old pixels are
        // lost, so callers reserve before they write.
        m_opaque = QImage(size.expandedTo(m_opaque.size()), QImage::Format_RGB32);
    }
}

void PaintedClientArea::paintEnlarged(QPainter& painter, const QRegion& region, const QRect& inside,
                                      double ratio) {
    // Device pixel (x, y) shows logical pixel (floor(x / ratio), floor(y / ratio)), whatever
    // Qt's own scaling would sample. The painter works in device pixels here: its scale and
    // the ratio cancel.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const gdi::PixelView& pixels = surface();
    // At a ratio of 1.5, device pixels 0 to 4 show logical 0, 0, 1, 2, 2.
    const auto logical = [ratio](int device) { return int(std::floor(device / ratio)); };
    for (const QRect& painted : region) {
        const QRect area = painted & inside;
        if (area.isEmpty()) continue;
        // Every device pixel that shows part of the area, and so may be in Qt's update.
        const QRect device(
            QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
            QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1,
                   int(std::ceil((area.bottom() + 1) * ratio)) - 1));
        // At 1.5, logical columns 1 to 2 give device columns 1 to 4; column 1 shows logical column
        // 0, outside the area.
        reserve(device.size());
        m_columns.resize(std::size_t(device.width()));
        for (int column = 0; column < device.width(); ++column) {
            // Worked out once per rectangle, not again for each row; the clamp keeps the index
            // inside the surface.
            m_columns[std::size_t(column)] =
                std::clamp(logical(device.left() + column), 0, pixels.width - 1);
        }
        for (int row = 0; row < device.height(); ++row) {
            const int from = std::clamp(logical(device.top() + row), 0, pixels.height - 1);
            const std::uint32_t* source = pixels.pixels + std::ptrdiff_t(from) * pixels.stride;
            auto* to = reinterpret_cast<std::uint32_t*>(m_opaque.scanLine(row));
            for (int column = 0; column < device.width(); ++column) {
                to[column] = source[m_columns[std::size_t(column)]] | 0xFF000000u;
            }
        }
        painter.drawImage(device.topLeft(), m_opaque, QRect(QPoint(0, 0), device.size()));
    }
}

}  // namespace platform::qt
