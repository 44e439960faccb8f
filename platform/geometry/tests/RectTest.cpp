// Rect: intersection, containment and union, at the edges where an off-by-one or an overflow
// would hide.

#include "platform/geometry/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using geometry::Rect;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct PairCase {
    std::string name;
    Rect a;
    Rect b;
    Rect intersected;
    Rect united;
    bool aContainsB;
};

class RectPairTest : public testing::TestWithParam<PairCase> {};

TEST_P(RectPairTest, IntersectsUnitesAndContains) {
    const PairCase& row = GetParam();
    EXPECT_EQ(row.a.intersected(row.b), row.intersected);
    EXPECT_EQ(row.b.intersected(row.a), row.intersected);
    EXPECT_EQ(row.a.united(row.b), row.united);
    EXPECT_EQ(row.b.united(row.a), row.united);
    EXPECT_EQ(row.a.contains(row.b), row.aContainsB);
}

INSTANTIATE_TEST_SUITE_P(
    Rect, RectPairTest,
    testing::Values(
        PairCase{
            "Overlapping", {0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}, {0, 0, 15, 16}, false},
        PairCase{"Inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true},
        PairCase{"Same", {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        PairCase{"OnePastTheRightEdge",
                 {0, 0, 10, 10},
                 {1, 0, 10, 10},
                 {1, 0, 9, 10},
                 {0, 0, 11, 10},
                 false},
        // Touching edges share no pixel.
        PairCase{"Touching", {0, 0, 10, 10}, {10, 0, 5, 10}, {}, {0, 0, 15, 10}, false},
        PairCase{"Apart", {0, 0, 2, 2}, {-5, -5, 2, 2}, {}, {-5, -5, 7, 7}, false},
        // An empty rectangle holds nothing: it adds nothing to a union and lies in anything.
        PairCase{"EmptyWidth", {0, 0, 10, 10}, {3, 3, 0, 4}, {}, {0, 0, 10, 10}, true},
        PairCase{"NegativeSize", {0, 0, 10, 10}, {3, 3, -2, -2}, {}, {0, 0, 10, 10}, true}),
    [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// A request whose far edge lies beyond 32 bits still meets the bitmap it starts in.
TEST(Rect, IntersectsRequestsThatRunPast32Bits) {
    const Rect bitmap{0, 0, 100, 100};
    EXPECT_EQ(bitmap.intersected({90, 95, kMax, kMax}), (Rect{90, 95, 10, 5}));
    EXPECT_EQ(bitmap.intersected({kMin, 10, kMax, 5}), Rect{});
    EXPECT_TRUE(bitmap.contains(Rect{kMax, kMax, 0, 0}));
    EXPECT_FALSE(bitmap.contains(Rect{90, 0, kMax, 1}));
}

TEST(Rect, ContainsThePixelsInsideAndNoneOnTheFarEdges) {
    const Rect area{2, 3, 4, 5};
    EXPECT_TRUE(area.contains(2, 3));
    EXPECT_TRUE(area.contains(5, 7));
    EXPECT_FALSE(area.contains(6, 7));
    EXPECT_FALSE(area.contains(5, 8));
    EXPECT_FALSE(area.contains(1, 3));
    EXPECT_FALSE(Rect{}.contains(0, 0));
    EXPECT_FALSE(Rect{}.contains(Rect{0, 0, 1, 1}));
}

}  // namespace
