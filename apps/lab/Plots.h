#pragma once
// The lab's figures as two plots in one SVG document.

#include <string>
#include <vector>

#include "apps/lab/Figures.h"

namespace lab {

// P against the temperature (<v^2>) at each fixed volume, and P against 1/A at each fixed
// temperature, each with the ideal gas's line through the origin.
std::string Svg(const std::vector<Figures>& rows);

}  // namespace lab
