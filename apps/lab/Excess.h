#pragma once
// How the measured gas departs from the ideal gas of points.

#include <cstdint>
#include <vector>

#include "apps/lab/Figures.h"

namespace lab {

// How far the measured P A / (N <v^2>) lies above the ideal gas's 1/2, as a fraction: in the
// smallest and in the largest box of the runs, each the mean over their temperatures.
struct Excess {
    std::int32_t smallestVolume{0};
    double smallest{0};
    std::int32_t largestVolume{0};
    double largest{0};
};
Excess MeasuredExcess(const std::vector<Figures>& rows);

}  // namespace lab
