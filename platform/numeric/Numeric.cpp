/*
 * Brings doubles and integer results into 32 bits, throwing where a plain cast or operation would
 * overflow. Doubles are first made integral by rounding or floor, then range-checked as doubles;
 * integer operations run in 64 bits, where two 32-bit operands cannot overflow, and the result is
 * checked on the way back. The exception text carries either the offending value or the
 * operation's name.
 */
#include "Numeric.h"

#include <cmath>
#include <limits>
#include <string>

namespace numeric {

namespace {

// A double holds both limits exactly, so the range comparisons in fitInt32 are exact too.
constexpr double kMin = std::numeric_limits<std::int32_t>::min();
constexpr double kMax = std::numeric_limits<std::int32_t>::max();

// A value as "%f" writes it (integral digits, six decimals), worked out here so that no C
// runtime decides the text: the browser's libc++ has no floating-point std::to_chars.
// Integral parts beyond 2^63 are written in 16 significant digits and an exponent.
std::string decimalText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text = std::signbit(value) ? "-" : "";
    double magnitude = std::fabs(value);
    // The threshold lies a little under 2^63, about 9.223e18, so the cast to 64 bits below stays
    // in range.
    if (magnitude >= 9.2e18) {
        int exponent = 0;
        while (magnitude >= 1e16) {
            magnitude /= 10;
            ++exponent;
        }
        return text + std::to_string(static_cast<std::int64_t>(std::nearbyint(magnitude))) + "e+" +
               std::to_string(exponent);
    }
    auto whole = static_cast<std::int64_t>(magnitude);
    auto millionths =
        static_cast<std::int64_t>(std::nearbyint((magnitude - static_cast<double>(whole)) * 1e6));
    // Rounding the fraction can reach a full unit: 2147483647.9999996 must come out as
    // 2147483648.000000, not with seven decimals.
    if (millionths == 1000000) {
        ++whole;
        millionths = 0;
    }
    const std::string decimals = std::to_string(millionths);
    // to_string drops leading zeros, so 500 millionths are padded back to 000500.
    return text + std::to_string(whole) + "." + std::string(6 - decimals.size(), '0') + decimals;
}

// original serves the message alone: 2147483647.5 rounds to 2147483648 and fails, but the text
// names 2147483647.500000.
std::int32_t fitInt32(double whole, double original) {
    // whole is already integral (or not finite); NaN fails both comparisons.
    if (!(whole >= kMin && whole <= kMax)) throw OverflowError(decimalText(original));
    return static_cast<std::int32_t>(whole);
}

std::int32_t fit(std::int64_t value, const char* operation) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw OverflowError(operation);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t roundToInt32(double value) {
    // nearbyint rounds half to even in the default floating-point environment.
    return fitInt32(std::nearbyint(value), value);
}

std::int32_t floorToInt32(double value) {
    return fitInt32(std::floor(value), value);
}

std::int32_t divide(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) throw DivisionByZeroError();
    // Only the lowest value divided by -1 leaves the range, giving 2147483648.
    return fit(static_cast<std::int64_t>(dividend) / divisor, "divide");
}

std::int32_t remainder(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) throw DivisionByZeroError();
    // The 64-bit operands matter for the lowest value and -1, which is undefined in 32 bits and
    // gives 0 here. A remainder is smaller in magnitude than the divisor, so it needs no range
    // check.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(dividend) % divisor);
}

std::int32_t divideRounded(double dividend, double divisor) {
    // A divisor that rounds to zero, such as 0.5, raises DivisionByZeroError.
    return divide(roundToInt32(dividend), roundToInt32(divisor));
}

std::int32_t checkedAdd(std::int32_t a, std::int32_t b) {
    return fit(static_cast<std::int64_t>(a) + b, "add");
}

std::int32_t checkedSubtract(std::int32_t a, std::int32_t b) {
    return fit(static_cast<std::int64_t>(a) - b, "subtract");
}

std::int32_t checkedMultiply(std::int32_t a, std::int32_t b) {
    return fit(static_cast<std::int64_t>(a) * b, "multiply");
}

std::int32_t checkedNegate(std::int32_t a) {
    return fit(-static_cast<std::int64_t>(a), "negate");
}

std::int16_t narrowToInt16(std::int32_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw OverflowError("narrow " + std::to_string(value) + " to 16 bits");
    }
    return static_cast<std::int16_t>(value);
}

}  // namespace numeric
