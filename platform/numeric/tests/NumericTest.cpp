/*
 * Exercises the number rules at the points where they could slip: exact halves, the two ends of
 * the 32-bit range, signs in division, and the text of overflow errors. Rounding runs from a table
 * whose rows become separately named tests; the rest are plain cases that put a value just inside
 * a limit next to one just outside it.
 */
#include "platform/numeric/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

using namespace numeric;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct RoundCase {
    double value;
    std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundCase; failures then show the value instead of raw bytes.
void PrintTo(const RoundCase& row, std::ostream* out) {
    *out << row.value;
}

// Names such as Minus2_5 for -2.5.
std::string roundName(const ::testing::TestParamInfo<RoundCase>& info) {
    std::ostringstream text;
    // Six digits, the default, would print both 2147483646.5 and 2147483647 as 2.14748e+09: a
    // duplicate name, with characters that test names may not contain.
    text.precision(12);
    text << info.param.value;
    std::string name;
    for (const char character : text.str()) {
        if (character == '-')
            name += "Minus";
        else if (character == '.')
            name += '_';
        else
            name += character;
    }
    return name;
}

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, RoundsHalvesToEven) {
    EXPECT_EQ(roundToInt32(GetParam().value), GetParam().expected);
}

// The last two rows lie beside the limits yet fit: 2147483646.5 goes down to its even neighbour,
// and -2147483648.4 rounds up to the lowest value.
INSTANTIATE_TEST_SUITE_P(
    Values, Rounding,
    ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                      RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                      RoundCase{0.49, 0}, RoundCase{0.51, 1}, RoundCase{-0.51, -1},
                      RoundCase{593.5, 594}, RoundCase{49.333, 49}, RoundCase{kMax, kMax},
                      RoundCase{kMin, kMin}, RoundCase{2147483646.5, 2147483646},
                      RoundCase{-2147483648.4, kMin}),
    roundName);

TEST(Numeric, RoundingOutsideTheRangeRaises) {
    // The range applies after rounding: 2147483647.5 goes to the even 2147483648, one too many,
    // and -2147483648.6 goes to -2147483649.
    for (double value : {2147483647.5, 2147483648.0, -2147483648.6, 1e300, -1e300,
                         std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_THROW(roundToInt32(value), OverflowError) << value;
    }
}

// The message names the value as "%f" would, though no C runtime writes it: the same text on
// every platform, the browser's included. Here the C runtime is the yardstick.
TEST(Numeric, OverflowNamesTheValueAsPrintfWould) {
    // -9.1e18 is just short of the switch to an exponent at 9.2e18, and 2147483647.9999996 makes
    // the decimals carry into the integral part.
    for (double value : {2147483648.0, -2147483649.5, 3000000000.25, 4294967296.0000004, 1e15 + 0.5,
                         -9.1e18, 2147483647.9999996}) {
        try {
            (void)roundToInt32(value);
            ADD_FAILURE() << value << " did not raise";
        } catch (const OverflowError& error) {
            EXPECT_EQ(std::string(error.what()), "overflow: " + std::to_string(value));
        }
    }
    const auto message = [](double value) {
        try {
            (void)floorToInt32(value);
        } catch (const OverflowError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(std::nan("")), "overflow: nan");
    EXPECT_EQ(message(-std::numeric_limits<double>::infinity()), "overflow: -inf");
    // Beyond 2^63: sixteen significant digits (the last one may be off) and the exponent.
    const std::string huge = message(1e300);
    // 1e300 takes 285 divisions by ten to fall below 1e16, which leaves about 1e15. Only the first
    // fifteen of its sixteen digits are compared, since each division may round.
    EXPECT_TRUE(huge.starts_with("overflow: 100000000000000") && huge.ends_with("e+285")) << huge;
}

TEST(Numeric, FloorTakesTheLowerInteger) {
    EXPECT_EQ(floorToInt32(503.57), 503);
    // Floor goes down, not toward zero: truncation would give 0 here.
    EXPECT_EQ(floorToInt32(-0.1), -1);
    EXPECT_EQ(floorToInt32(62.999999999), 62);
    EXPECT_THROW(floorToInt32(2147483648.0), OverflowError);
}

TEST(Numeric, DivisionTruncatesTowardZero) {
    EXPECT_EQ(divide(7, 2), 3);
    EXPECT_EQ(divide(-7, 2), -3);
    EXPECT_EQ(divide(7, -2), -3);
    // The remainder completes the truncated quotient: -7 = 2 x -3 - 1, and 7 = -2 x -3 + 1.
    EXPECT_EQ(remainder(-7, 2), -1);
    EXPECT_EQ(remainder(7, -2), 1);
    EXPECT_THROW(divide(1, 0), DivisionByZeroError);
    EXPECT_THROW(divide(kMin, -1), OverflowError);
    // Operands are rounded first: 19200 twips at 15 twips a pixel, 705.5 -> 706 \ 2.5 -> 2.
    EXPECT_EQ(divideRounded(19200.0, 15.0), 1280);
    EXPECT_EQ(divideRounded(-19200.0, 15.0), -1280);
    // The order of rounding shows here: 706 / 2 = 353, whereas dividing first would give 282.2.
    EXPECT_EQ(divideRounded(705.5, 2.5), 353);
}

TEST(Numeric, CheckedArithmeticRaisesInsteadOfWrapping) {
    EXPECT_EQ(checkedAdd(kMax - 1, 1), kMax);
    EXPECT_THROW(checkedAdd(kMax, 1), OverflowError);
    EXPECT_THROW(checkedIncrement(kMax), OverflowError);
    EXPECT_THROW(checkedSubtract(kMin, 1), OverflowError);
    EXPECT_EQ(checkedSubtract(-5, -9), 4);
    EXPECT_THROW(checkedNegate(kMin), OverflowError);
    // The range has one more negative value than positive ones, so kMax can be negated and kMin
    // cannot.
    EXPECT_EQ(checkedNegate(kMax), -kMax);
    // The product is 2^31, exactly one above the largest value.
    EXPECT_THROW(checkedMultiply(65536, 32768), OverflowError);
}

TEST(Numeric, NarrowingChecksTheRange) {
    EXPECT_EQ(narrowToInt16(32767), 32767);
    EXPECT_EQ(narrowToInt16(-32768), -32768);
    EXPECT_THROW(narrowToInt16(32768), OverflowError);
    EXPECT_THROW(narrowToInt16(-32769), OverflowError);
}

}  // namespace
