/*
 * Compares the runs in the smallest box with those in the largest: the boxes are picked by area,
 * and each one's volume level then selects the rows that are averaged.
 */
#include "apps/lab/Excess.h"

#include <algorithm>

namespace lab {

Excess MeasuredExcess(const std::vector<Figures>& rows) {
    Excess excess;
    if (rows.empty()) return excess;
    const auto byArea = [](const Figures& a, const Figures& b) {
        return static_cast<double>(a.fieldWidth) * a.fieldHeight <
               static_cast<double>(b.fieldWidth) * b.fieldHeight;
    };
    const auto meanAt = [&](std::int32_t volume) {
        double sum = 0;
        int count = 0;
        for (const Figures& row : rows) {
            if (row.volume != volume) continue;
            sum += row.paOverNv2 / kIdealPaOverNv2 - 1;
            ++count;
        }
        // The level comes from one of the rows, so at least one row matches and count is not zero
        // here.
        return sum / count;
    };
    excess.smallestVolume = std::min_element(rows.begin(), rows.end(), byArea)->volume;
    excess.largestVolume = std::max_element(rows.begin(), rows.end(), byArea)->volume;
    excess.smallest = meanAt(excess.smallestVolume);
    excess.largest = meanAt(excess.largestVolume);
    return excess;
}

}  // namespace lab
