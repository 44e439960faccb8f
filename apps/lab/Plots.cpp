/*
 * Draws the runs as one SVG picture with two panels: pressure over <v^2> at fixed volume, and over
 * 1/A at fixed temperature. Svg groups the rows twice into series, each with its measured points
 * and the slope of the ideal gas's line, and drawPanel works out the scales and draws one panel.
 * The note at the foot takes its wording from the measured excess. There must be at least one row,
 * and volume levels must be 1 to 5, because they index a table.
 */
#include "apps/lab/Plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "apps/lab/Excess.h"
#include "apps/lab/SvgWriter.h"
#include "model/Demonstration.h"

namespace lab {

namespace {

// Okabe and Ito's colours, told apart also by most colour-blind eyes.
const char* const kColours[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00"};
// Indexed by volume level - 1.
const char* const kVolumeShares[] = {"60%", "80%", "100%", "120%", "140%"};
// Below this the excess over the ideal gas is no more than a run's scatter.
constexpr double kNoticeableExcess = 0.02;

// Gives 1, 2, 5 or 10 times a power of ten, near a fifth of the range: 120 gives raw 24, magnitude
// 10, normal 2.4 and so a step of 20. The range must be above zero for the logarithm.
double niceStep(double range) {
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    return (normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10) * magnitude;
}

// A power of ten that brings the axis's numbers near 1, shown in the axis's label.
int scaleExponent(double largest) {
    const int exponent = static_cast<int>(std::floor(std::log10(largest)));
    // Axes that end between 0.1 and just under 1000 keep their numbers. A largest value of 0.00042
    // gives -4, so the axis reads up to 4.2 and its label carries the power of ten.
    return exponent >= -1 && exponent <= 2 ? 0 : exponent;
}

std::string superscript(int exponent) {
    static const char* const digits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string text = exponent < 0 ? "⁻" : "";
    // Each superscript digit takes several bytes in UTF-8, so the table holds strings and not
    // characters; -12 gives the minus sign, then 1, then 2.
    for (const char c : std::to_string(std::abs(exponent))) text += digits[c - '0'];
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

// The data of one plot without its place on the page: drawPanel is given the position and size
// separately, so both plots share its code.
struct Panel {
    std::string id;
    std::string title;
    std::string xLabel;  // before any scale
    std::string xUnit;
    std::string levelPrefix;                // marks of the levels along the top: "T", "V"
    std::map<std::int32_t, double> levelX;  // level -> x
    std::vector<Series> series;
};

// The rectangle given is the plot area alone. The title, axis numbers, labels and legend are drawn
// outside it, so the caller must leave room around it.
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
    // The ideal lines run to the widened xMax, so the x margin has to be added before their height
    // is taken, and the y margin after it.
    for (const Series& series : panel.series) yMax = std::max(yMax, series.idealSlope * xMax);
    yMax *= 1.1;
    // If the values on an axis are all zero, px or py would divide by zero and the logarithms
    // below would be taken of zero, so the axis gets the range 0 to 1.
    if (!(xMax > 0)) xMax = 1;
    if (!(yMax > 0)) yMax = 1;
    const auto px = [&](double x) { return left + x / xMax * width; };
    // SVG counts y downwards, so zero lies at top + height and larger values move up from there.
    const auto py = [&](double y) { return top + height - y / yMax * height; };

    svg.raw("<g id=\"" + panel.id + "\" class=\"plot\">\n");
    svg.text(left + width / 2, top - 62, panel.title, 26, "middle", " font-weight=\"bold\"");
    svg.raw("<rect x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(top) + "\" width=\"" +
            svgNumber(width) + "\" height=\"" + svgNumber(height) +
            "\" fill=\"white\" stroke=\"#333333\" stroke-width=\"2\"/>\n");

    // Grid lines and the numbers on both axes, scaled to numbers near 1.
    const int xExponent = scaleExponent(xMax), yExponent = scaleExponent(yMax);
    const double xScale = std::pow(10.0, xExponent), yScale = std::pow(10.0, yExponent);
    const double xStep = niceStep(xMax), yStep = niceStep(yMax);
    // Repeated adding of the step can end a hair above xMax; the tiny surplus in the limit keeps
    // that last line.
    for (double x = 0; x <= xMax * (1 + 1e-9); x += xStep) {
        svg.line(px(x), top, px(x), top + height, "stroke=\"#dddddd\" stroke-width=\"1\"");
        svg.text(px(x), top + height + 28, svgNumber(x / xScale), 20);
    }
    for (double y = 0; y <= yMax * (1 + 1e-9); y += yStep) {
        svg.line(left, py(y), left + width, py(y), "stroke=\"#dddddd\" stroke-width=\"1\"");
        svg.text(left - 10, py(y) + 7, svgNumber(y / yScale), 20, "end");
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
    // The map runs by level, but 1/A falls as the box grows, so the marks are put in order of
    // position before their distances are compared.
    std::sort(marks.begin(), marks.end());
    double previous = -1e9;
    bool raised = false;
    for (const auto& [x, level] : marks) {
        // In a close group every second mark goes up: marks at 100, 130 and 160 come out low, high
        // and low. The far negative start of previous keeps the first one low.
        raised = x - previous < 44 && !raised;
        svg.text(x, top - 12 - (raised ? 22 : 0), panel.levelPrefix + std::to_string(level), 20,
                 "middle", " fill=\"#555555\"");
        previous = x;
    }

    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        const Series& series = panel.series[s];
        // The legend below picks its colour by the same index, which ties an entry to its line. A
        // sixth series would take the first colour again.
        const std::string colour = kColours[s % 5];
        svg.raw("<g class=\"series\">\n");
        // The ideal line passes through the origin, so the origin and its height at xMax are
        // enough to draw it.
        svg.line(px(0), py(0), px(xMax), py(series.idealSlope * xMax),
                 "class=\"ideal\" stroke=\"" + colour +
                     "\" stroke-width=\"3\" stroke-dasharray=\"12,8\"");
        std::string polyline;
        for (const Point& point : series.points) {
            polyline.append(svgNumber(px(point.x)))
                .append(",")
                .append(svgNumber(py(point.y)))
                .append(" ");
        }
        svg.out() << "<polyline class=\"measured\" points=\"" << polyline
                  << "\" fill=\"none\" stroke=\"" << colour
                  << "\" stroke-width=\"3\" stroke-linejoin=\"round\"/>\n";
        for (const Point& point : series.points) {
            svg.out() << "<circle class=\"point\" cx=\"" << svgNumber(px(point.x)) << "\" cy=\""
                      << svgNumber(py(point.y)) << "\" r=\"7\" fill=\"" << colour << "\"/>\n";
        }
        svg.raw("</g>\n");
    }

    // Legend under the axis label, one swatch per series.
    const double legendTop = top + height + 100;
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        // Two entries to a row: the fifth series, s = 4, goes to row 2, column 0. With the plot
        // areas used below its baseline is 150 + 420 + 100 + 64 = 734, above the notes at 805.
        const std::size_t row = s / 2, column = s % 2;
        const double x = left + static_cast<double>(column) * (width / 2);
        const double y = legendTop + static_cast<double>(row) * 32;
        svg.line(x, y - 7, x + 36, y - 7,
                 std::string("stroke=\"") + kColours[s % 5] + "\" stroke-width=\"4\"");
        svg.raw("<circle cx=\"" + svgNumber(x + 18) + "\" cy=\"" + svgNumber(y - 7) +
                "\" r=\"7\" fill=\"" + kColours[s % 5] + "\"/>\n");
        svg.text(x + 46, y, panel.series[s].label, 20, "start");
    }
    svg.raw("</g>\n");
}

}  // namespace

std::string Svg(const std::vector<Figures>& rows) {
    // The sets hold each level once and in ascending order, which fixes the order of the series,
    // their colours and the legend.
    std::set<std::int32_t> temperatures, volumes;
    for (const Figures& row : rows) {
        temperatures.insert(row.temperature);
        volumes.insert(row.volume);
    }
    const auto sorted = [](std::vector<Point> points) {
        // The polyline joins its points in the order given, so unsorted points would make it run
        // back and forth.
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
        // The level was collected from the rows, so at least one row matches and sets the slope
        // and the label, which have no other source.
        Series series;
        for (const Figures& row : rows) {
            if (row.volume != volume) continue;
            const double area = static_cast<double>(row.fieldWidth) * row.fieldHeight;
            series.points.push_back({row.v2, row.pressure});
            // With x = <v^2> the ideal law P = N <v^2> / (2 A) has the slope N / (2 A): 12 balls
            // in 906 x 525 give 6 / 475650, about 0.0000126.
            series.idealSlope = kIdealPaOverNv2 * row.balls / area;
            series.label = std::string("V").append(std::to_string(volume)) + " " +
                           kVolumeShares[volume - 1] + ", " + std::to_string(row.fieldWidth) + "×" +
                           std::to_string(row.fieldHeight);
            // A temperature has its own <v^2> in each box, and the mark along the top keeps the
            // one written last, from the highest volume level that has this temperature.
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
            // With x = 1/A the slope is N <v^2> / 2, so 12 balls at <v^2> = 20 give 120. A
            // straight line has one slope, and the last matching row supplies the <v^2> for it.
            series.idealSlope = kIdealPaOverNv2 * row.balls * row.v2;
            series.label = std::string("T").append(std::to_string(temperature)) + ", speed ≤ " +
                           std::to_string(model::speedOfLevel(temperature));
            byVolume.levelX[row.volume] = inverseArea;
        }
        series.points = sorted(series.points);
        byVolume.series.push_back(series);
    }

    // front() needs at least one row. The heading takes balls, size and ticks from it for the
    // whole picture, so the rows are expected to share them.
    const Figures& first = rows.front();
    const Excess excess = MeasuredExcess(rows);
    const double width = 1400, height = 870;
    SvgWriter svg;
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svgNumber(width) +
            "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " + svgNumber(width) + " " +
            svgNumber(height) + "\" font-family=\"DejaVu Sans\">\n");
    svg.raw("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    svg.text(width / 2, 46,
             "Pressure of " + std::to_string(first.balls) + " balls of " +
                 std::to_string(first.ballSize) + " px, " + std::to_string(first.ticks) + " ticks",
             32, "middle", " font-weight=\"bold\"");
    drawPanel(svg, byTemperature, 140, 150, 520, 420);
    // The first plot area ends at 140 + 520 = 660, which leaves 180 for this one's numbers and its
    // P label.
    drawPanel(svg, byVolume, 840, 150, 520, 420);

    const auto percent = [](double fraction) {
        char text[16];
        // The plus flag prints the sign of gains as well: 0.034 becomes +3%, and -0.004 rounds to
        // zero and becomes +0%.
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
    // The smallest box alone decides the wording: an excess of 0.06 there gives the first
    // sentence, 0.01 or a negative one the second. Both quote the figures of both boxes.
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
