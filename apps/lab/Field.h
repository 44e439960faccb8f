#pragma once
// The gas's container as the main window makes it: the client area at a volume level.

#include <cstdint>
#include <string>

#include "model/Demonstration.h"

namespace lab {

constexpr float kTwipsPerPixel = 15;

// The main window itself, run on the headless window system with a screen of screenWidth x
// screenHeight pixels at 15 twips a pixel and the default frame (4, 42, 4, 4 pixels), after
// the volume command for `volume` (1..5); its client area in pixels. `folder` is where the
// window reads ball.bmp, which does not change the size. Must run on the blit layer's thread.
model::FieldSize MainWindowField(std::int32_t screenWidth, std::int32_t screenHeight,
                                 std::int32_t volume, const std::string& folder);

}  // namespace lab
