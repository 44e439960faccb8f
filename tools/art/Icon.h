#pragma once
// The program's icon: molecules in a box, drawn at each size from a layout placed by hand.

#include <QImage>

#include <vector>

#include "tools/art/Shading.h"

namespace art {

constexpr Rgb kBoxFrame{30, 44, 92};
constexpr Rgb kBoxFrameLight{78, 100, 160};
constexpr Rgb kStreak{226, 246, 255};

struct Streak {
    double x0, y0, x1, y1, width;
};

struct IconLayout {
    int size;
    double boxLeft, boxTop, boxRight, boxBottom;
    double frame;   // frame thickness
    double corner;  // outer corner radius
    double bevel;   // width of a lighter line inside the frame; 0 where there is no room
    std::vector<Disc> balls;
    std::vector<Streak> streaks;  // motion lines trailing a ball, drawn under the balls
};

// The 48, 32 and 16 pixel icons, largest first.
std::vector<IconLayout> iconLayouts();
// A layout enlarged or reduced to another size, everything in proportion.
IconLayout scaledLayout(const IconLayout& base, int size);

// The icon in full colour with coverage as alpha.
QImage renderIcon(const IconLayout& l);

}  // namespace art
