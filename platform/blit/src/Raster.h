#pragma once
// The pixel work behind BitBlt and PatBlt: whole rows at a time, on rectangles that the caller
// has already clipped to both bitmaps.

#include <cstdint>

#include "Bitmap.h"
#include "platform/geometry/Rect.h"

namespace gdi::raster {

// How a source pixel combines with the destination pixel (D destination, S source).
enum class BlitOp { Copy, Or, And, Xor };  // D = S, D | S, D & S, D ^ S

using geometry::Rect;

// The DC colours that format conversions use, as 0x00RRGGBB.
struct ConversionColours {
    std::uint32_t sourceBackground{0};       // colour into monochrome: this colour gives 1
    std::uint32_t destinationBackground{0};  // monochrome into colour: 1 gives this colour
    std::uint32_t destinationText{0};        // and 0 gives this one
};

// Combines the block of source at (sourceX, sourceY) into area of destination. Callers must
// clip: area lies inside destination and the same-sized block inside source (asserted in
// builds with assertions). Source and
// destination may be the same bitmap, with overlapping blocks.
void blit(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
          std::int32_t sourceY, BlitOp op, const ConversionColours& colours);

// The same as blit on the instruction set of the build's own target, whatever the processor
// offers beyond it: blit takes wider vectors where the processor has them, and tests compare
// the two.
void blitBaseline(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
                  std::int32_t sourceY, BlitOp op, const ConversionColours& colours);

// Fills area with one colour (0x00RRGGBB); on a monochrome bitmap white fills with 1 and every
// other colour with 0. Callers must clip area to destination (asserted).
void fill(Bitmap& destination, Rect area, std::uint32_t rgb);

}  // namespace gdi::raster
