#pragma once
// Palettes for the classic icon images: a picture turned into a few colours and an index per
// pixel.

#include <QImage>

#include <array>
#include <cstddef>
#include <vector>

namespace art {

using Colour = std::array<int, 3>;

// Classic icons have only an on/off mask, so a pixel counts as opaque from half coverage up.
bool opaque(QRgb p);

struct Indexed {
    std::vector<Colour> palette;  // entry 0 is black, what see-through pixels carry
    std::vector<int> indices;
};

// A palette of at most `colours` entries for the opaque pixels of image, entry 0 for the rest.
Indexed quantize(const QImage& image, std::size_t colours);

}  // namespace art
