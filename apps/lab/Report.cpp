/*
 * Turns the lab's figures into text and reads its own CSV back. Table and WallTable round to four
 * significant digits for people, while Csv writes doubles in an exact form, so that ParseCsv
 * recovers the same values. Column order ties the parts together: Csv and ParseCsv must both
 * follow kCsvHeader, and the tables must pad their rows to the widths of their headings. The
 * functions share no state.
 */
#include "apps/lab/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lab {

namespace {

// Four significant digits: what the table shows.
std::string shown(double value) {
    // printf's %.4g in the "C" locale, whatever the C runtime prints.
    char text[32];
    // 0.49876 becomes 0.4988 and 123456 becomes 1.235e+05. Four digits with sign, point and
    // exponent stay far below 32 characters, so the error code needs no test.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

// The shortest text that reads back to exactly the same double.
std::string exact(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A text as long as its column or longer still gets one blank, which keeps it apart from the next
// at the cost of shifting the rest of the line.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

template <typename Number>
bool read(std::string_view text, Number& value) {
    // from_chars skips no blanks and stops at the first character it cannot use, so the end test
    // refuses "12x" or a trailing blank; an empty cell or an overflow sets error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// n separators give n + 1 parts, empty ones included. The parts are views into line's text, which
// must outlive them.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(separator, start);
        // For the last part end is npos and the length is huge; substr cuts it to what remains.
        parts.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::string Table(const std::vector<Figures>& rows) {
    std::string table = padded("T", 4) + padded("V", 4) + padded("field", 11) + padded("P", 12) +
                        padded("<v2>", 9) + padded("PA/(N<v2>)", 12) + "collisions/tick\n";
    for (const Figures& row : rows) {
        table +=
            padded(std::to_string(row.temperature), 4) + padded(std::to_string(row.volume), 4) +
            padded(std::to_string(row.fieldWidth) + "x" + std::to_string(row.fieldHeight), 11) +
            padded(shown(row.pressure), 12) + padded(shown(row.v2), 9) +
            padded(shown(row.paOverNv2), 12) + shown(row.collisionsPerTick) + "\n";
    }
    return table;
}

std::string WallTable(const std::vector<Result>& results) {
    std::string table = padded("T", 4) + padded("V", 4) + padded("P", 12) + padded("left", 12) +
                        padded("right", 12) + padded("top", 12) + padded("bottom", 12) +
                        "largest difference\n";
    for (const Result& result : results) {
        double difference = 0;
        for (const double wall : result.wallPressure) {
            // A wall at 2.1 beside a pressure of 2 gives 0.05, shown as 5%. If both are zero the
            // ratio is NaN, and std::max then keeps its first argument, so the line shows 0%.
            difference = std::max(difference, std::abs(wall / result.pressure - 1));
        }
        table += padded(std::to_string(result.run.temperature), 4) +
                 padded(std::to_string(result.run.volume), 4) + padded(shown(result.pressure), 12);
        // The values follow in wallPressure's own order, which must be left, right, top, bottom to
        // fit the headings.
        for (const double wall : result.wallPressure) table += padded(shown(wall), 12);
        table += shown(100 * difference) + "%\n";
    }
    return table;
}

std::string Csv(const std::vector<Figures>& rows) {
    std::string csv = std::string(kCsvHeader) + "\n";
    for (const Figures& row : rows) {
        csv += std::to_string(row.temperature) + "," + std::to_string(row.volume) + "," +
               std::to_string(row.balls) + "," + std::to_string(row.ballSize) + "," +
               std::to_string(row.fieldWidth) + "," + std::to_string(row.fieldHeight) + "," +
               std::to_string(row.ticks) + "," + exact(row.pressure) + "," + exact(row.v2) + "," +
               exact(row.paOverNv2) + "," + exact(row.collisionsPerTick) + "\n";
    }
    return csv;
}

std::optional<std::vector<Figures>> ParseCsv(std::string_view text) {
    std::vector<std::string_view> lines = split(text, '\n');
    // The newline that ends Csv's last line makes split return one empty part more. A second empty
    // line stays and fails the cell count.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty() || lines.front() != kCsvHeader) return std::nullopt;
    // A header without rows gives an empty vector, which differs from nullopt.
    std::vector<Figures> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> cells = split(lines[i], ',');
        Figures row;
        if (cells.size() != 11 || !read(cells[0], row.temperature) || !read(cells[1], row.volume) ||
            !read(cells[2], row.balls) || !read(cells[3], row.ballSize) ||
            !read(cells[4], row.fieldWidth) || !read(cells[5], row.fieldHeight) ||
            !read(cells[6], row.ticks) || !read(cells[7], row.pressure) ||
            !read(cells[8], row.v2) || !read(cells[9], row.paOverNv2) ||
            !read(cells[10], row.collisionsPerTick)) {
            return std::nullopt;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace lab
