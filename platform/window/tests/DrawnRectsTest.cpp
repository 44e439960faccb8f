// Merging drawn rectangles never adds a pixel that was not drawn.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/window/DrawnRects.h"

namespace {

using geometry::Rect;
using platform::DrawnRects;

// Expands rectangles to single pixels, so an overlap counts once and the comparison ignores how an
// area is divided. Right and bottom edges are exclusive; a rectangle with zero or negative width
// or height contributes nothing.
std::set<std::pair<int, int>> pixelsOf(const std::vector<Rect>& rects) {
    std::set<std::pair<int, int>> pixels;
    for (const Rect& r : rects) {
        for (int y = r.y; y < r.bottom(); ++y) {
            for (int x = r.x; x < r.right(); ++x) pixels.insert({x, y});
        }
    }
    return pixels;
}

struct Case {
    const char* name;
    std::vector<Rect> drawn;
    std::vector<Rect> presented;
};

class DrawnRectsTest : public testing::TestWithParam<Case> {};

// The first check fixes the exact rectangles and their order. The second is independent of the
// expected table: a merge that lost or added a pixel would fail it even if the table held the same
// mistake.
TEST_P(DrawnRectsTest, MergesOnlyWhereTheUnionIsExactlyTheDrawnPixels) {
    DrawnRects rects;
    for (const Rect& rect : GetParam().drawn) rects.add(rect);
    EXPECT_EQ(rects.rects(), GetParam().presented);
    EXPECT_EQ(pixelsOf(rects.rects()), pixelsOf(GetParam().drawn));
}

// In OverlappingCornersStayApart the drawn pixels number 16 + 16 - 4 = 28, but the bounding box
// has 36, so merging would add 8. In AMergeThatEnablesAnother the last rectangle fills rows 2 and
// 3 between the first two, giving one of height 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnRectsTest,
    testing::Values(Case{"Apart", {{0, 0, 2, 2}, {5, 5, 2, 2}}, {{0, 0, 2, 2}, {5, 5, 2, 2}}},
                    Case{"Inside", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {{0, 0, 10, 10}}},
                    Case{"Around", {{2, 2, 3, 3}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
                    Case{"SameColumnsTouching", {{4, 0, 3, 2}, {4, 2, 3, 5}}, {{4, 0, 3, 7}}},
                    Case{"SameRowsOverlapping", {{0, 1, 5, 2}, {3, 1, 5, 2}}, {{0, 1, 8, 2}}},
                    Case{"OverlappingCornersStayApart",
                         {{0, 0, 4, 4}, {2, 2, 4, 4}},
                         {{0, 0, 4, 4}, {2, 2, 4, 4}}},
                    Case{"AMergeThatEnablesAnother",
                         {{0, 0, 2, 2}, {0, 4, 2, 2}, {0, 2, 2, 2}},
                         {{0, 0, 2, 6}}},
                    Case{"EmptyIgnored", {{0, 0, 0, 5}, {1, 1, 3, -1}}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
