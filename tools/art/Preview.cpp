/*
 * Loads the saved ball sheet, stamps it at fixed places on a field of the stage colour and returns
 * the result at double size. Later places are drawn over earlier ones.
 */
#include "tools/art/Preview.h"

#include <QColor>
#include <QString>

#include <stdexcept>

#include "tools/art/Shading.h"

namespace art {

QImage preview(const std::filesystem::path& ballPath) {
    QImage ball;
    if (!ball.load(QString::fromStdString(ballPath.string()), "BMP"))
        throw std::runtime_error("cannot read back " + ballPath.string());
    // In this format alpha reads as 255, as it does in qRgb, so the key test below can compare
    // whole pixel values.
    ball = ball.convertToFormat(QImage::Format_RGB32);
    QImage stage(320, 200, QImage::Format_RGB32);
    stage.fill(QColor(channel(kStage.r), channel(kStage.g), channel(kStage.b)));
    const QRgb key = qRgb(0, 255, 0);
    // Some places run past the edges on purpose of the bounds test below: at x = -10 the first ten
    // columns are skipped.
    const int places[][2] = {{22, 30},  {95, 58},   {118, 70},  {200, 24},  {250, 120},
                             {60, 140}, {160, 150}, {176, 160}, {300, 180}, {-10, 90}};
    for (const auto& place : places) {
        for (int y = 0; y < ball.height(); ++y) {
            for (int x = 0; x < ball.width(); ++x) {
                const int sx = place[0] + x, sy = place[1] + y;
                const QRgb p = ball.pixel(x, y);
                if (p == key || sx < 0 || sy < 0 || sx >= stage.width() || sy >= stage.height())
                    continue;
                stage.setPixel(sx, sy, p);
            }
        }
    }
    // The fast transformation repeats pixels without blending, so each becomes a plain 2 by 2
    // block and edge pixels stay distinct.
    return stage.scaled(stage.width() * 2, stage.height() * 2, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

}  // namespace art
