#pragma once
// The three kinds of object that live behind handles: bitmaps, brushes and device contexts.

#include <cstdint>
#include <limits>

#include "Bitmap.h"
#include "Colour.h"
#include "platform/blit/Gdi.h"

namespace gdi {

struct BitmapObject {
    Bitmap pixels;
    HDC selectedIn{0};  // the memory DC holding it, 0 when none; unused for the stock bitmap
    std::int32_t windowDcs{0};  // window DCs drawing into it, which DeleteObject must tell
};

struct BrushObject {
    COLORREF colour{0};
    std::int32_t selections{0};  // DCs holding it
};

struct DeviceContext {
    enum class Kind { Memory, Window, Desktop };
    static constexpr std::int32_t kUnclipped = std::numeric_limits<std::int32_t>::max();

    Kind kind{Kind::Memory};
    HBITMAP bitmap{0};  // memory DC: the selected bitmap; window DC: its surface
    // Memory DC: the selected bitmap's pixels (a selected bitmap cannot be deleted, so this
    // stays valid). Window DC: its surface's pixels; null without a surface or once the surface
    // is deleted.
    Bitmap* pixels{nullptr};
    HBRUSH brush{0};
    COLORREF brushColour{colorrefOf(kWhiteRgb)};
    COLORREF background{colorrefOf(kWhiteRgb)};
    COLORREF text{0};
    DrawListener* listener{nullptr};      // window DC only
    std::int32_t clipWidth{kUnclipped};   // window DC only, pixels
    std::int32_t clipHeight{kUnclipped};  // window DC only, pixels
};

}  // namespace gdi
