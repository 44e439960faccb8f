/*
 * Draws the program icon from geometry. A layout holds a box, balls and streaks in pixels of its
 * own size, placed by hand or scaled from another layout; iconAt gives the colour at one point of
 * it, and renderIcon averages many such points into each pixel, which smooths the edges and sets
 * the alpha.
 */
#include "tools/art/Icon.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Projects the point on the line and clamps the position to the segment, so beyond an end the
// distance is to that end and streaks get round caps. The two ends must differ, as the squared
// length is the divisor.
double segmentDistance(const Streak& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double t =
        std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

double roundedBoxDistance(const IconLayout& l, double x, double y, double inset) {
    // Signed distance to the box shrunk by inset, with the corner radius shrunk alike.
    const double r = std::max(0.0, l.corner - inset);
    // These bound the centres of the corner arcs. In the 48 px layout an inset of 3 leaves r = 1
    // and left = 7; the point (3, 24) then gives 4 - 1 = 3, its distance from the inner face at x
    // = 6.
    const double left = l.boxLeft + inset + r, right = l.boxRight - inset - r;
    const double top = l.boxTop + inset + r, bottom = l.boxBottom - inset - r;
    const double qx = std::max({left - x, x - right, 0.0});
    const double qy = std::max({top - y, y - bottom, 0.0});
    const double outside = std::sqrt(qx * qx + qy * qy);
    // Below zero only within those bounds, where outside is 0, so one of the two terms is zero at
    // any point.
    const double inside =
        std::min(0.0, std::max(std::max(left - x, x - right), std::max(top - y, y - bottom)));
    return outside + inside - r;
}

// The default is fully transparent, which iconAt returns for points off the box.
struct Rgba {
    Rgb c;
    double a = 0;
};

// The order of the tests is the stacking order: the box outline cuts everything, balls cover the
// frame and the streaks, and streaks show only on the inner face.
Rgba iconAt(const IconLayout& l, double x, double y) {
    if (roundedBoxDistance(l, x, y, 0) > 0) return {};
    for (const Disc& d : l.balls) {
        Rgb c;
        if (ballAt(d, x, y, c)) return {c, 1};
    }
    if (roundedBoxDistance(l, x, y, l.frame) <= 0) {
        for (const Streak& s : l.streaks) {
            if (segmentDistance(s, x, y) <= s.width / 2) return {kStreak, 1};
        }
        return {kStage, 1};
    }
    // The light band is the innermost part of the frame: at 48 px, insets 2 to 3 are light and 0
    // to 2 dark. A bevel of 0 has no band.
    if (l.bevel > 0 && roundedBoxDistance(l, x, y, l.frame - l.bevel) <= 0)
        return {kBoxFrameLight, 1};
    return {kBoxFrame, 1};
}

}  // namespace

// Hand placed per size so that edges land on whole pixels and the balls stay apart at 16 px.
// The balls sit off any grid so the picture does not read as the face of a die.
std::vector<IconLayout> iconLayouts() {
    // Each entry gives size, box left, top, right and bottom, frame, corner and bevel, then balls
    // as centre, radius and outline, and streaks as two ends and a width.
    return {
        {48,
         3,
         3,
         45,
         45,
         3,
         4,
         1,
         {{20, 14.5, 6.2, 1.2}, {33, 23, 6.2, 1.2}, {14.5, 33, 6.2, 1.2}, {32, 37, 4.4, 1.0}},
         {{10, 11.5, 13, 11.5, 1.3}, {7.5, 14.5, 12.3, 14.5, 1.3}, {10, 17.5, 13, 17.5, 1.3}}},
        {32,
         2,
         2,
         30,
         30,
         2,
         3,
         0,
         {{14, 10, 4.6, 1.0}, {22.5, 19.5, 4.6, 1.0}, {10, 22.5, 4.6, 1.0}},
         {{5, 8.5, 9, 8.5, 1.2}, {5, 11.5, 8.5, 11.5, 1.2}}},
        {16,
         0,
         1,
         16,
         15,
         1,
         1.5,
         0,
         {{4.6, 5.6, 2.6, 0.7}, {11.4, 6.2, 2.6, 0.7}, {7.6, 11.4, 2.6, 0.7}},
         {}},
    };
}

// The larger sizes are the 48 px picture enlarged: its edges lie on multiples of 3 px, which
// land on whole pixels at 64, 128 and 256.
IconLayout scaledLayout(const IconLayout& base, int size) {
    // Every length grows by the same factor: from 48 to 256 a frame of 3 becomes 16.
    const double k = static_cast<double>(size) / base.size;
    IconLayout l{size,
                 base.boxLeft * k,
                 base.boxTop * k,
                 base.boxRight * k,
                 base.boxBottom * k,
                 base.frame * k,
                 base.corner * k,
                 base.bevel * k,
                 {},
                 {}};
    for (const Disc& d : base.balls)
        l.balls.push_back({d.cx * k, d.cy * k, d.radius * k, d.outline * k});
    for (const Streak& t : base.streaks)
        l.streaks.push_back({t.x0 * k, t.y0 * k, t.x1 * k, t.y1 * k, t.width * k});
    return l;
}

QImage renderIcon(const IconLayout& l) {
    constexpr int iconSamples = 16;
    QImage image(l.size, l.size, QImage::Format_ARGB32);
    for (int y = 0; y < l.size; ++y) {
        for (int x = 0; x < l.size; ++x) {
            Rgb sum;
            double alpha = 0;
            for (int sy = 0; sy < iconSamples; ++sy) {
                for (int sx = 0; sx < iconSamples; ++sx) {
                    const Rgba s =
                        iconAt(l, x + (sx + 0.5) / iconSamples, y + (sy + 0.5) / iconSamples);
                    // Weighting by alpha keeps transparent samples out of the colour. A pixel with
                    // 64 of its 256 samples on the box gets their plain average colour and a
                    // quarter of full alpha.
                    sum = sum + s.c * s.a;
                    alpha += s.a;
                }
            }
            // Without a hit there is no colour to average, and the division below would be by
            // zero.
            if (alpha == 0) {
                image.setPixel(x, y, 0);
                continue;
            }
            const Rgb c = sum * (1 / alpha);
            const double a = alpha / (iconSamples * iconSamples);
            image.setPixel(x, y, qRgba(channel(c.r), channel(c.g), channel(c.b), channel(a * 255)));
        }
    }
    return image;
}

}  // namespace art
