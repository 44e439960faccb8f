#pragma once
// The lab's figures as text: tables for reading and CSV for other programs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/lab/Figures.h"
#include "apps/lab/Measurement.h"

namespace lab {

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

}  // namespace lab
