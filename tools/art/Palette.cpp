/*
 * Reduces a picture to a small palette and one index per pixel. quantize counts the opaque
 * colours, medianCut divides them into boxes and averages each box into a palette entry, and a
 * second pass over the picture finds the nearest entry for each opaque pixel. Entry 0 is set aside
 * for see-through pixels, so the search for opaque ones starts at 1.
 */
#include "tools/art/Palette.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace art {

namespace {

// A distinct colour and how many opaque pixels have it; the count weighs in both the cut and the
// average.
struct ColourCount {
    Colour colour;
    long count;
};

// Median cut over the distinct colours; the box with the widest spread is split first so that
// small but distinct areas such as the highlight keep a colour of their own.
std::vector<Colour> medianCut(std::vector<ColourCount> colours, std::size_t wanted) {
    struct Box {
        std::vector<ColourCount> items;
        int axis = 0;
        int spread = 0;
    };
    auto measure = [](Box& box) {
        // Starting below zero lets the first axis be taken even when its spread is 0, as in a box
        // of one colour.
        box.spread = -1;
        for (int axis = 0; axis < 3; ++axis) {
            int lo = 255, hi = 0;
            for (const auto& item : box.items) {
                lo = std::min(lo, item.colour[static_cast<std::size_t>(axis)]);
                hi = std::max(hi, item.colour[static_cast<std::size_t>(axis)]);
            }
            if (hi - lo > box.spread) {
                box.spread = hi - lo;
                box.axis = axis;
            }
        }
    };
    std::vector<Box> boxes(1);
    boxes[0].items = std::move(colours);
    measure(boxes[0]);
    while (boxes.size() < wanted) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.spread < b.spread;
        });
        // The colours are distinct, so a spread of 0 means a single colour. When even the widest
        // box has none left to split, the palette comes out shorter than wanted.
        if (widest->spread <= 0) break;
        const auto axis = static_cast<std::size_t>(widest->axis);
        auto& items = widest->items;
        std::sort(items.begin(), items.end(), [axis](const ColourCount& a, const ColourCount& b) {
            return a.colour[axis] < b.colour[axis];
        });
        long total = 0;
        for (const auto& item : items) total += item.count;
        long running = 0;
        // The cut stays between 1 and size - 1, so both halves keep at least one colour. It falls
        // where the running count reaches half the pixels: counts 5, 1, 1, 1 total 8, and the
        // first alone passes half, so the cut is 1.
        std::size_t cut = 1;
        for (; cut < items.size() - 1; ++cut) {
            running += items[cut - 1].count;
            if (running * 2 >= total) break;
        }
        Box upper;
        upper.items.assign(items.begin() + static_cast<std::ptrdiff_t>(cut), items.end());
        // The upper half has to be copied out before this drops it from the box.
        items.resize(cut);
        measure(*widest);
        measure(upper);
        // push_back may move the boxes in memory, which ends the use of widest and items, so both
        // halves are measured before it.
        boxes.push_back(std::move(upper));
    }
    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        // Averages are weighted by pixel count: three pixels at 10 and one at 50 give 20, not 30.
        double r = 0, g = 0, b = 0, n = 0;
        for (const auto& item : box.items) {
            const auto w = static_cast<double>(item.count);
            r += item.colour[0] * w;
            g += item.colour[1] * w;
            b += item.colour[2] * w;
            n += w;
        }
        palette.push_back({static_cast<int>(std::lround(r / n)),
                           static_cast<int>(std::lround(g / n)),
                           static_cast<int>(std::lround(b / n))});
    }
    return palette;
}

}  // namespace

bool opaque(QRgb p) {
    return qAlpha(p) >= 128;
}

Indexed quantize(const QImage& image, std::size_t colours) {
    // Keyed by colour, so each one reaches medianCut once. See-through pixels are left out and
    // their hidden colours use up no entries.
    std::map<Colour, long> histogram;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (opaque(p)) ++histogram[{qRed(p), qGreen(p), qBlue(p)}];
        }
    }
    std::vector<ColourCount> distinct;
    for (const auto& [colour, count] : histogram) distinct.push_back({colour, count});
    Indexed out;
    out.palette.push_back({0, 0, 0});
    // One entry is already taken by the black above, so a limit of 16 leaves 15 for the cut.
    for (const Colour& c : medianCut(std::move(distinct), colours - 1)) out.palette.push_back(c);
    // Indices are appended row by row from the top without padding, so pixel (x, y) ends up at y *
    // width + x.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (!opaque(p)) {
                out.indices.push_back(0);
                continue;
            }
            int best = 1;
            // A negative distance means no entry has been compared yet. On equal distances the
            // earlier entry stays.
            long bestDistance = -1;
            for (std::size_t i = 1; i < out.palette.size(); ++i) {
                const Colour& c = out.palette[i];
                // Green weighs most, as the eye is most sensitive to it.
                const long dr = c[0] - qRed(p), dg = c[1] - qGreen(p), db = c[2] - qBlue(p);
                // A squared distance, as only the order matters: being off by 10 costs 400 in
                // green, 300 in red and 200 in blue.
                const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
            out.indices.push_back(best);
        }
    }
    return out;
}

}  // namespace art
