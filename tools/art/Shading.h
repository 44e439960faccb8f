#pragma once
// The colours of the pictures and the lit ball they all draw, sampled at any point.

#include <cstdint>

namespace art {

// A colour in 0..255 a channel, in doubles so that samples can be summed and mixed.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b);
Rgb operator*(Rgb a, double k);
Rgb mix(Rgb a, Rgb b, double t);

// The program paints its field in this colour, so the ball's edge is blended towards it.
constexpr Rgb kStage{24, 186, 239};

constexpr Rgb kBallLit{250, 112, 38};
// Shadows shift towards crimson rather than brown so the ball stays bright and the outline
// remains the darkest thing on it.
constexpr Rgb kBallShadow{146, 30, 34};
constexpr Rgb kBallOutline{70, 12, 10};

struct Disc {
    double cx, cy, radius, outline;
};

struct Vec3 {
    double x, y, z;
};
// Upper left and towards the viewer; image y grows downwards.
extern const Vec3 kLight;
// Where the highlight is brightest: the normal halfway between the light and the viewer.
extern const Vec3 kHalfway;

// Colour of the lit sphere at (nx, ny) in the unit disc.
Rgb shadeSphere(double nx, double ny);

// Ball colour at a point, or false when the point is outside the disc.
bool ballAt(const Disc& d, double x, double y, Rgb& out);

// A channel rounded and clamped to a byte.
std::uint8_t channel(double v);

}  // namespace art
