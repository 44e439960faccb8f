#pragma once
// A rectangle of whole pixels: the top-left corner and the size, x to the right and y down. A
// width or height below 1 makes it empty: it holds no pixel. Edges are worked out in 64 bits,
// so a rectangle whose far edge lies beyond 32 bits (a request that runs off every bitmap)
// still intersects correctly.

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace geometry {

struct Rect {
    std::int32_t x{0};
    std::int32_t y{0};
    std::int32_t width{0};
    std::int32_t height{0};

    bool empty() const { return width <= 0 || height <= 0; }
    std::int64_t right() const { return std::int64_t{x} + width; }    // one past the last column
    std::int64_t bottom() const { return std::int64_t{y} + height; }  // one past the last row

    // The pixels both hold; the empty Rect{} when they share none.
    Rect intersected(const Rect& other) const {
        const std::int64_t left = std::max(x, other.x);
        const std::int64_t top = std::max(y, other.y);
        const std::int64_t farRight = std::min(right(), other.right());
        const std::int64_t farBottom = std::min(bottom(), other.bottom());
        if (farRight <= left || farBottom <= top) return {};
        // Inside other and inside this, so every figure fits in 32 bits.
        return {std::int32_t(left), std::int32_t(top), std::int32_t(farRight - left),
                std::int32_t(farBottom - top)};
    }
    // Every pixel of other lies in this one. An empty rectangle holds nothing, so it lies in
    // every rectangle.
    bool contains(const Rect& other) const {
        if (other.empty()) return true;
        return !empty() && other.x >= x && other.y >= y && other.right() <= right() &&
               other.bottom() <= bottom();
    }
    bool contains(std::int32_t pointX, std::int32_t pointY) const {
        return pointX >= x && pointY >= y && pointX < right() && pointY < bottom();
    }
    // The smallest rectangle holding both; an empty one adds nothing. Callers keep the result
    // within 32 bits (rectangles that touch one bitmap always are).
    Rect united(const Rect& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        const std::int32_t left = std::min(x, other.x);
        const std::int32_t top = std::min(y, other.y);
        return {left, top, std::int32_t(std::max(right(), other.right()) - left),
                std::int32_t(std::max(bottom(), other.bottom()) - top)};
    }
    // The same rectangle moved by (dx, dy); callers keep it within 32 bits.
    Rect translated(std::int32_t dx, std::int32_t dy) const {
        return {x + dx, y + dy, width, height};
    }

    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height
               << ")";
}

}  // namespace geometry
