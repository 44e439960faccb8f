#pragma once
// The demonstration's number rules: 32-bit integers that detect overflow instead of wrapping,
// rounding to nearest with halves to even, floor for window sizes, truncating division.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace numeric {

// Raised by every checked operation below; the demonstration never traps it.
class ArithmeticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OverflowError : public ArithmeticError {
public:
    explicit OverflowError(const std::string& what) : ArithmeticError("overflow: " + what) {}
};

class DivisionByZeroError : public ArithmeticError {
public:
    DivisionByZeroError() : ArithmeticError("division by zero") {}
};

// Nearest 32-bit integer, an exact half going to the even neighbour (2.5 -> 2, -1.5 -> -2).
// Values that do not fit, infinities and NaN raise OverflowError.
std::int32_t roundToInt32(double value);

// Largest 32-bit integer not above value; raises OverflowError when it does not fit.
std::int32_t floorToInt32(double value);

// Truncating division toward zero (7 \ 2 = 3, -7 \ 2 = -3).
std::int32_t divide(std::int32_t dividend, std::int32_t divisor);

// Both operands rounded first, then divided as integers: how twips become pixels.
std::int32_t divideRounded(double dividend, double divisor);

std::int32_t checkedAdd(std::int32_t a, std::int32_t b);
std::int32_t checkedSubtract(std::int32_t a, std::int32_t b);
std::int32_t checkedMultiply(std::int32_t a, std::int32_t b);
std::int32_t checkedNegate(std::int32_t a);
inline std::int32_t checkedIncrement(std::int32_t a) {
    return checkedAdd(a, 1);
}
// Remainder of the truncating division: takes the sign of the dividend.
std::int32_t remainder(std::int32_t dividend, std::int32_t divisor);

// Narrows to 16 bits, raising OverflowError outside -32768..32767.
std::int16_t narrowToInt16(std::int32_t value);

// A 16-bit flag as records store it: true is -1, false 0; any non-zero value reads as true.
using Flag = std::int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;
constexpr Flag toFlag(bool value) {
    return value ? kTrue : kFalse;
}

}  // namespace numeric
