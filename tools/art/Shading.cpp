/*
 * Computes the colour of the lit ball at a point. ballAt tests the point against the disc and
 * hands its offset, measured in radii, to shadeSphere, which treats it as the surface normal and
 * mixes shadow, lit and highlight colours.
 */
#include "tools/art/Shading.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

Vec3 normalized(Vec3 v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

}  // namespace

const Vec3 kLight = normalized({-0.6, -0.7, 0.75});
// The viewer lies along z, so adding 1 to z of the unit light vector points halfway between the
// two. It must stay below kLight, as these are initialised in order.
const Vec3 kHalfway = normalized({kLight.x, kLight.y, kLight.z + 1});

Rgb shadeSphere(double nx, double ny) {
    // Completes the unit normal; the maximum guards the root against points at or past the rim.
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    const double diffuse = std::max(0.0, nx * kLight.x + ny * kLight.y + nz * kLight.z);
    const double facing = std::max(0.0, nx * kHalfway.x + ny * kHalfway.y + nz * kHalfway.z);
    // The high power keeps the highlight small: a facing of 0.95 already falls to about 0.09.
    const double shine = std::pow(facing, 48);
    const Rgb lit = mix(kBallShadow, kBallLit, std::min(1.0, diffuse * 1.08));
    // The highlight stops short of pure white so no ball pixel can be mistaken for a masked one.
    return mix(lit, Rgb{255, 246, 228}, std::min(1.0, shine * 0.95));
}

Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return a * (1 - t) + b * t;
}

bool ballAt(const Disc& d, double x, double y, Rgb& out) {
    const double dx = x - d.cx, dy = y - d.cy;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (dist >= d.radius) return false;
    // The outline lies inside the radius, and out is left untouched when the point misses the
    // disc.
    out = dist >= d.radius - d.outline ? kBallOutline : shadeSphere(dx / d.radius, dy / d.radius);
    return true;
}

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace art
