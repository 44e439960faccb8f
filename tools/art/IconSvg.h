#pragma once
// The icon as a scalable picture: the same box, bevel, field, streaks and balls in vectors.

#include <string>

#include "tools/art/Icon.h"

namespace art {

// An SVG document of the layout at its own size; the balls' shading becomes a gradient that
// puts the light and the highlight where the pixel icons have them.
std::string iconSvg(const IconLayout& l);

}  // namespace art
