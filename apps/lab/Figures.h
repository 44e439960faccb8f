#pragma once
// The figures of one run, as the lab's table, CSV and plots show them.

#include <cstdint>

#include "apps/lab/Measurement.h"

namespace lab {

// One row of the CSV: the figures of one run.
struct Figures {
    std::int32_t temperature{0};
    std::int32_t volume{0};
    std::int32_t balls{0};
    std::int32_t ballSize{0};  // pixels
    std::int32_t fieldWidth{0};
    std::int32_t fieldHeight{0};
    std::int64_t ticks{0};
    double pressure{0};
    double v2{0};
    double paOverNv2{0};
    double collisionsPerTick{0};

    bool operator==(const Figures&) const = default;
};

Figures FiguresOf(const Result& result);

}  // namespace lab
