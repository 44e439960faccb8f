#include "apps/lab/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "model/Demonstration.h"

namespace lab {

namespace {

// Four significant digits: what the table shows.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The shortest text that reads back to exactly the same double.
std::string exact(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

template <typename Number>
bool read(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// --- SVG -------------------------------------------------------------------------------------

// Okabe and Ito's colours, told apart also by most colour-blind eyes.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00"};
const char* const kVolumeShares[] = {"60%", "80%", "100%", "120%", "140%"};
// Below this the excess over the ideal gas is no more than a run's scatter.
constexpr double kNoticeableExcess = 0.02;

double niceStep(double range) {
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    return (normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10) * magnitude;
}

// A power of ten that brings the axis's numbers near 1, shown in the axis's label.
int scaleExponent(double largest) {
    const int exponent = static_cast<int>(std::floor(std::log10(largest)));
    return exponent >= -1 && exponent <= 2 ? 0 : exponent;
}

std::string superscript(int exponent) {
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string text = exponent < 0 ? "⁻" : "";
    for (const char c : std::to_string(std::abs(exponent))) text += digits[c - '0'];
    return text;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

struct Point {
    double x, y;
};

struct Series {
    std::string label;
    std::vector<Point> points;  // measured, ascending x
    double idealSlope;          // P = slope * x
};

struct Panel {
    std::string id;
    std::string title;
    std::string xLabel;  // before any scale
    std::string xUnit;
    std::string levelPrefix;                // marks of the levels along the top: "T", "V"
    std::map<std::int32_t, double> levelX;  // level -> x
    std::vector<Series> series;
};

class SvgWriter {
public:
    void text(double x, double y, const std::string& content, int size,
              const char* anchor = "middle", const char* extra = "") {
        m_out << "<text x=\"" << number(x) << "\" y=\"" << number(y) << "\" font-size=\"" << size
              << "\" text-anchor=\"" << anchor << "\"" << extra << ">" << content << "</text>\n";
    }
    void line(double x1, double y1, double x2, double y2, const std::string& style) {
        m_out << "<line x1=\"" << number(x1) << "\" y1=\"" << number(y1) << "\" x2=\"" << number(x2)
              << "\" y2=\"" << number(y2) << "\" " << style << "/>\n";
    }
    void raw(const std::string& content) { m_out << content; }
    std::ostream& out() { return m_out; }
    std::string str() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

void drawPanel(SvgWriter& svg, const Panel& panel, double left, double top, double width,
               double height) {
    double xMax = 0, yMax = 0;
    for (const Series& series : panel.series) {
        for (const Point& point : series.points) {
            xMax = std::max(xMax, point.x);
            yMax = std::max(yMax, point.y);
        }
    }
    xMax *= 1.1;
    for (const Series& series : panel.series) yMax = std::max(yMax, series.idealSlope * xMax);
    yMax *= 1.1;
    if (!(xMax > 0)) xMax = 1;
    if (!(yMax > 0)) yMax = 1;
    const auto px = [&](double x) { return left + x / xMax * width; };
    const auto py = [&](double y) { return top + height - y / yMax * height; };

    svg.raw("<g id=\"" + panel.id + "\" class=\"plot\">\n");
    svg.text(left + width / 2, top - 62, panel.title, 26, "middle", " font-weight=\"bold\"");
    svg.raw("<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) +
            "\" height=\"" + number(height) +
            "\" fill=\"white\" stroke=\"#333333\" stroke-width=\"2\"/>\n");

    // Grid lines and the numbers on both axes, scaled to numbers near 1.
    const int xExponent = scaleExponent(xMax), yExponent = scaleExponent(yMax);
    const double xScale = std::pow(10.0, xExponent), yScale = std::pow(10.0, yExponent);
    const double xStep = niceStep(xMax), yStep = niceStep(yMax);
    for (double x = 0; x <= xMax * (1 + 1e-9); x += xStep) {
        svg.line(px(x), top, px(x), top + height, "stroke=\"#dddddd\" stroke-width=\"1\"");
        svg.text(px(x), top + height + 28, number(x / xScale), 20);
    }
    for (double y = 0; y <= yMax * (1 + 1e-9); y += yStep) {
        svg.line(left, py(y), left + width, py(y), "stroke=\"#dddddd\" stroke-width=\"1\"");
        svg.text(left - 10, py(y) + 7, number(y / yScale), 20, "end");
    }
    const std::string xScaleText = xExponent == 0 ? "" : " (×10" + superscript(xExponent) + ")";
    const std::string yScaleText = yExponent == 0 ? "" : " (×10" + superscript(yExponent) + ")";
    svg.text(left + width / 2, top + height + 62, panel.xLabel + xScaleText + " in " + panel.xUnit,
             22);
    svg.text(left - 12, top - 12, "P" + yScaleText, 22, "end");
    // Which level each x belongs to, along the top; a mark too close to the one before it
    // goes a line higher.
    std::vector<std::pair<double, std::int32_t>> marks;
    for (const auto& [level, x] : panel.levelX) marks.push_back({px(x), level});
    std::sort(marks.begin(), marks.end());
    double previous = -1e9;
    bool raised = false;
    for (const auto& [x, level] : marks) {
        raised = x - previous < 44 && !raised;
        svg.text(x, top - 12 - (raised ? 22 : 0), panel.levelPrefix + std::to_string(level), 20,
                 "middle", " fill=\"#555555\"");
        previous = x;
    }

    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const Series& series = panel.series[s];
        const std::string colour = kColours[s % 5];
        svg.raw("<g class=\"series\">\n");
        svg.line(px(0), py(0), px(xMax), py(series.idealSlope * xMax),
                 "class=\"ideal\" stroke=\"" + colour +
                     "\" stroke-width=\"3\" stroke-dasharray=\"12,8\"");
        std::string polyline;
        for (const Point& point : series.points) {
            polyline.append(number(px(point.x)))
                .append(",")
                .append(number(py(point.y)))
                .append(" ");
        }
        svg.out() << "<polyline class=\"measured\" points=\"" << polyline
                  << "\" fill=\"none\" stroke=\"" << colour
                  << "\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n";
        for (const Point& point : series.points) {
            svg.out() << "<circle class=\"point\" cx=\"" << number(px(point.x)) << "\" cy=\""
                      << number(py(point.y)) << "\" r=\"7\" fill=\"" << colour << "\"/>\n";
        }
        svg.raw("</g>\n");
    }

    // Legend under the axis label, one swatch per series.
    const double legendTop = top + height + 100;
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const std::size_t row = s / 2, column = s % 2;
        const double x = left + static_cast<double>(column) * (width / 2);
        const double y = legendTop + static_cast<double>(row) * 32;
        svg.line(x, y - 7, x + 36, y - 7,
                 std::string("stroke=\"") + kColours[s % 5] + "\" stroke-width=\"4\"");
        svg.raw("<circle cx=\"" + number(x + 18) + "\" cy=\"" + number(y - 7) +
                "\" r=\"7\" fill=\"" + kColours[s % 5] + "\"/>\n");
        svg.text(x + 46, y, panel.series[s].label, 20, "start");
    }
    svg.raw("</g>\n");
}

}  // namespace

Figures FiguresOf(const Result& result) {
    Figures figures;
    figures.temperature = result.run.temperature;
    figures.volume = result.run.volume;
    figures.balls = result.balls;
    figures.ballSize = result.ballSize;
    figures.fieldWidth = result.run.field.width;
    figures.fieldHeight = result.run.field.height;
    figures.ticks = result.ticks;
    figures.pressure = result.pressure;
    figures.v2 = result.v2;
    figures.paOverNv2 = result.paOverNv2();
    figures.collisionsPerTick = result.collisionsPerTick;
    return figures;
}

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
            difference = std::max(difference, std::abs(wall / result.pressure - 1));
        }
        table += padded(std::to_string(result.run.temperature), 4) +
                 padded(std::to_string(result.run.volume), 4) + padded(shown(result.pressure), 12);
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
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty() || lines.front() != kCsvHeader) return std::nullopt;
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
        return sum / count;
    };
    excess.smallestVolume = std::min_element(rows.begin(), rows.end(), byArea)->volume;
    excess.largestVolume = std::max_element(rows.begin(), rows.end(), byArea)->volume;
    excess.smallest = meanAt(excess.smallestVolume);
    excess.largest = meanAt(excess.largestVolume);
    return excess;
}

std::string Svg(const std::vector<Figures>& rows) {
    std::set<std::int32_t> temperatures, volumes;
    for (const Figures& row : rows) {
        temperatures.insert(row.temperature);
        volumes.insert(row.volume);
    }
    const auto sorted = [](std::vector<Point> points) {
        std::sort(points.begin(), points.end(),
                  [](const Point& a, const Point& b) { return a.x < b.x; });
        return points;
    };

    Panel byTemperature{"pressure-against-temperature",
                        "P against temperature, volume fixed",
                        "temperature: ⟨v²⟩",
                        "px²/tick²",
                        "T",
                        {},
                        {}};
    for (const std::int32_t volume : volumes) {
        Series series;
        for (const Figures& row : rows) {
            if (row.volume != volume) continue;
            const double area = static_cast<double>(row.fieldWidth) * row.fieldHeight;
            series.points.push_back({row.v2, row.pressure});
            series.idealSlope = kIdealPaOverNv2 * row.balls / area;
            series.label = std::string("V").append(std::to_string(volume)) + " " +
                           kVolumeShares[volume - 1] + ", " + std::to_string(row.fieldWidth) + "×" +
                           std::to_string(row.fieldHeight);
            byTemperature.levelX[row.temperature] = row.v2;
        }
        series.points = sorted(series.points);
        byTemperature.series.push_back(series);
    }

    Panel byVolume{"pressure-against-inverse-area",
                   "P against 1/A, temperature fixed",
                   "1/A",
                   "px⁻²",
                   "V",
                   {},
                   {}};
    for (const std::int32_t temperature : temperatures) {
        Series series;
        for (const Figures& row : rows) {
            if (row.temperature != temperature) continue;
            const double inverseArea = 1 / (static_cast<double>(row.fieldWidth) * row.fieldHeight);
            series.points.push_back({inverseArea, row.pressure});
            series.idealSlope = kIdealPaOverNv2 * row.balls * row.v2;
            series.label = std::string("T").append(std::to_string(temperature)) + ", speed ≤ " +
                           std::to_string(model::speedOfLevel(temperature));
            byVolume.levelX[row.volume] = inverseArea;
        }
        series.points = sorted(series.points);
        byVolume.series.push_back(series);
    }

    const Figures& first = rows.front();
    const Excess excess = MeasuredExcess(rows);
    const double width = 1400, height = 870;
    SvgWriter svg;
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
            number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
            "\" font-family=\"DejaVu Sans\">\n");
    svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    svg.text(width / 2, 46,
             "Pressure of " + std::to_string(first.balls) + " balls of " +
                 std::to_string(first.ballSize) + " px, " + std::to_string(first.ticks) + " ticks",
             32, "middle", " font-weight=\"bold\"");
    drawPanel(svg, byTemperature, 140, 150, 520, 420);
    drawPanel(svg, byVolume, 840, 150, 520, 420);

    const auto percent = [](double fraction) {
        char text[16];
        std::snprintf(text, sizeof text, "%+ld%%", std::lround(100 * fraction));
        return std::string(text);
    };
    svg.raw("<g id=\"notes\">\n");
    svg.text(60, 805,
             "Dashed: the ideal gas of point particles, P·A = N⟨v²⟩/2, a line through the origin.",
             22, "start");
    const std::string where =
        percent(excess.smallest) + " at V" + std::to_string(excess.smallestVolume) + ", " +
        percent(excess.largest) + " at V" + std::to_string(excess.largestVolume);
    const std::string balls = "Balls of " + std::to_string(first.ballSize) + " px ";
    svg.text(60, 840,
             excess.smallest > kNoticeableExcess
                 ? balls +
                       "take room, so the measured P lies above it, most in the smallest box: " +
                       where + "."
                 : balls + "are small for the box: the measured P lies on it (" + where + ").",
             22, "start");
    svg.raw("</g>\n</svg>\n");
    return svg.str();
}

}  // namespace lab
