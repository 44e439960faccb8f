#pragma once
// A monitor as the window services see it, and the one border where device pixels become the
// logical pixels (1/96 inch, 15 twips at every DPI) that the rest of the backend speaks in.

#include <cstdint>

namespace platform::win32 {

struct Monitor {
    std::int32_t originX = 0, originY = 0;  // device pixels, in the virtual desktop
    std::int32_t deviceWidth = 0, deviceHeight = 0;
    std::int32_t dpi = 96;  // of the monitor the program loaded on: 96 at 100%

    std::int32_t width() const { return toLogical(deviceWidth); }
    std::int32_t height() const { return toLogical(deviceHeight); }
    // Lengths, rounded to the nearest pixel; a logical length survives the way there and back.
    std::int32_t toDevice(std::int32_t logical) const;
    std::int32_t toLogical(std::int32_t device) const;
    // The device pixels that show logical pixels [from, to): device pixel d shows logical
    // pixel floor(d / r), r = dpi / 96.
    std::int32_t firstDeviceOf(std::int32_t logical) const;
    std::int32_t logicalShownAt(std::int32_t device) const;
};

}  // namespace platform::win32
