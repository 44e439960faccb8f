/*
 * Builds the text of an SVG document from an icon layout by joining strings. Small helpers format
 * numbers, colours and attributes, and iconSvg appends the elements from back to front, because
 * SVG paints later elements over earlier ones: the box first, then the streaks, then the balls.
 * The balls share one gradient, defined ahead of them and referred to by its id, with colours
 * taken from the shading code.
 */
#include "tools/art/IconSvg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace art {

namespace {

// Three decimals are finer than any pixel the picture is shown at.
std::string number(double v) {
    // Rounding first matters because to_chars writes the shortest text that reads back as the same
    // double: 1.23456 becomes 1.235 and 16 stays 16. It also ignores the locale, so the decimal
    // point stays a dot as SVG needs.
    v = std::round(v * 1000) / 1000;
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), v).ptr;
    return {text, end};
}

std::string hex(Rgb c) {
    // Room for the hash sign, six digits and the closing null, exactly. channel keeps its result
    // within 0..255, so two hex digits are enough for each.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

// The value goes in unescaped, so it must not hold quotes, ampersands or angle brackets; the
// callers here pass numbers, colours and fixed text.
std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// The box shrunk by inset, with the corner radius shrunk alike.
std::string roundedRect(const IconLayout& l, double inset, Rgb fill) {
    // The inset comes off both sides, hence twice from width and height: a box from 2 to 46 with
    // inset 3 starts at 5 and is 38 wide. An inset beyond the corner radius gives square corners,
    // not a negative radius.
    return "  <rect" + attribute("x", number(l.boxLeft + inset)) +
           attribute("y", number(l.boxTop + inset)) +
           attribute("width", number(l.boxRight - l.boxLeft - 2 * inset)) +
           attribute("height", number(l.boxBottom - l.boxTop - 2 * inset)) +
           attribute("rx", number(std::max(0.0, l.corner - inset))) + attribute("fill", hex(fill)) +
           "/>\n";
}

std::string gradientStop(const char* offset, Rgb colour) {
    return "      <stop" + attribute("offset", offset) + attribute("stop-color", hex(colour)) +
           "/>\n";
}

}  // namespace

// Gradient coordinates are fractions of the ball's bounding box, so a unit-disc position n lies at
// 0.5 + n * 0.5. The focus uses that mapping for kHalfway, and the first stop takes the sphere's
// colour at the same spot.
std::string iconSvg(const IconLayout& l) {
    const std::string size = number(l.size);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg" +
                      attribute("xmlns", "http://www.w3.org/2000/svg") + attribute("width", size) +
                      attribute("height", size) + attribute("viewBox", "0 0 " + size + " " + size) +
                      ">\n";
    // In the ball's bounding box: the centre leans towards the light, the focus sits on the
    // highlight.
    svg += "  <defs>\n    <radialGradient" + attribute("id", "ball") +
           attribute("cx", number(0.5 + kLight.x * 0.2)) +
           attribute("cy", number(0.5 + kLight.y * 0.2)) + attribute("r", "0.7") +
           attribute("fx", number(0.5 + kHalfway.x * 0.5)) +
           attribute("fy", number(0.5 + kHalfway.y * 0.5)) + ">\n" +
           gradientStop("0", shadeSphere(kHalfway.x, kHalfway.y)) + gradientStop("0.12", kBallLit) +
           gradientStop("1", kBallShadow) + "    </radialGradient>\n  </defs>\n";
    // Each rectangle covers the middle of the one before and leaves a rim showing. With frame 3
    // and bevel 1 the insets are 0, 2 and 3: two units of dark frame, one of light line, then the
    // field.
    svg += roundedRect(l, 0, kBoxFrame);
    if (l.bevel > 0) svg += roundedRect(l, l.frame - l.bevel, kBoxFrameLight);
    svg += roundedRect(l, l.frame, kStage);
    for (const Streak& s : l.streaks) {
        svg += "  <line" + attribute("x1", number(s.x0)) + attribute("y1", number(s.y0)) +
               attribute("x2", number(s.x1)) + attribute("y2", number(s.y1)) +
               attribute("stroke", hex(kStreak)) + attribute("stroke-width", number(s.width)) +
               attribute("stroke-linecap", "round") + "/>\n";
    }
    for (const Disc& d : l.balls) {
        const std::string centre = attribute("cx", number(d.cx)) + attribute("cy", number(d.cy));
        svg += "  <circle" + centre + attribute("r", number(d.radius)) +
               attribute("fill", hex(kBallOutline)) + "/>\n";
        // Drawn over the full outline disc, so a ring as wide as the outline stays visible around
        // it.
        svg += "  <circle" + centre + attribute("r", number(d.radius - d.outline)) +
               attribute("fill", "url(#ball)") + "/>\n";
    }
    return svg + "</svg>\n";
}

}  // namespace art
