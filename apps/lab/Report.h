#pragma once
// The lab's figures as a table, as CSV, and as two plots in SVG.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

constexpr std::string_view kCsvHeader =
    "temperature,volume,balls,ball_size,field_w,field_h,ticks,pressure,v2,pa_over_nv2,"
    "collisions_per_tick";

// Level, field, P, <v^2>, P A / (N <v^2>) and collisions per tick, one line per run.
std::string Table(const std::vector<Figures>& rows);
// The pressure on each wall beside the whole box's.
std::string WallTable(const std::vector<Result>& results);
// Header and one line per run; numbers as the shortest text that reads back to the same value.
std::string Csv(const std::vector<Figures>& rows);
// The rows of a CSV that Csv wrote; none if the header or a row does not parse.
std::optional<std::vector<Figures>> ParseCsv(std::string_view text);

// How far the measured P A / (N <v^2>) lies above the ideal gas's 1/2, as a fraction: in the
// smallest and in the largest box of the runs, each the mean over their temperatures.
struct Excess {
    std::int32_t smallestVolume{0};
    double smallest{0};
    std::int32_t largestVolume{0};
    double largest{0};
};
Excess MeasuredExcess(const std::vector<Figures>& rows);

// P against the temperature (<v^2>) at each fixed volume, and P against 1/A at each fixed
// temperature, each with the ideal gas's line through the origin.
std::string Svg(const std::vector<Figures>& rows);

}  // namespace lab
