#include "platform/numeric/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace numeric;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct RoundCase {
    double value;
    std::int32_t expected;
};

TEST(Numeric, RoundsHalvesToEven) {
    const RoundCase cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49, 0},
        {0.51, 1},
        {-0.51, -1},
        {593.5, 594},
        {49.333, 49},
        {kMax, kMax},
        {kMin, kMin},
        {2147483646.5, 2147483646},
        {-2147483648.4, kMin},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt32(c.value), c.expected) << c.value;
}

TEST(Numeric, RoundingOutsideTheRangeRaises) {
    for (double value : {2147483647.5, 2147483648.0, -2147483648.6, 1e300, -1e300,
                         std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_THROW(roundToInt32(value), OverflowError) << value;
    }
}

TEST(Numeric, FloorTakesTheLowerInteger) {
    EXPECT_EQ(floorToInt32(503.57), 503);
    EXPECT_EQ(floorToInt32(-0.1), -1);
    EXPECT_EQ(floorToInt32(62.999999999), 62);
    EXPECT_THROW(floorToInt32(2147483648.0), OverflowError);
}

TEST(Numeric, DivisionTruncatesTowardZero) {
    EXPECT_EQ(divide(7, 2), 3);
    EXPECT_EQ(divide(-7, 2), -3);
    EXPECT_EQ(divide(7, -2), -3);
    EXPECT_EQ(remainder(-7, 2), -1);
    EXPECT_EQ(remainder(7, -2), 1);
    EXPECT_THROW(divide(1, 0), DivisionByZeroError);
    EXPECT_THROW(divide(kMin, -1), OverflowError);
    // Operands are rounded first: 19200 twips at 15 twips a pixel, 705.5 -> 706 \ 2.5 -> 2.
    EXPECT_EQ(divideRounded(19200.0, 15.0), 1280);
    EXPECT_EQ(divideRounded(-19200.0, 15.0), -1280);
    EXPECT_EQ(divideRounded(705.5, 2.5), 353);
}

TEST(Numeric, CheckedArithmeticRaisesInsteadOfWrapping) {
    EXPECT_EQ(checkedAdd(kMax - 1, 1), kMax);
    EXPECT_THROW(checkedAdd(kMax, 1), OverflowError);
    EXPECT_THROW(checkedIncrement(kMax), OverflowError);
    EXPECT_THROW(checkedSubtract(kMin, 1), OverflowError);
    EXPECT_EQ(checkedSubtract(-5, -9), 4);
    EXPECT_THROW(checkedNegate(kMin), OverflowError);
    EXPECT_EQ(checkedNegate(kMax), -kMax);
    EXPECT_THROW(checkedMultiply(65536, 32768), OverflowError);
}

TEST(Numeric, NarrowingChecksTheRange) {
    EXPECT_EQ(narrowToInt16(32767), 32767);
    EXPECT_EQ(narrowToInt16(-32768), -32768);
    EXPECT_THROW(narrowToInt16(32768), OverflowError);
    EXPECT_THROW(narrowToInt16(-32769), OverflowError);
}

}  // namespace
