/*
 * Converts lengths and positions in 64-bit integers, rounding towards minus infinity on both sides
 * of zero.
 */
#include "platform/window/win32/Monitor.h"

namespace platform::win32 {

namespace {

constexpr std::int64_t kLogicalDpi = 96;

// Floor of a / b for b > 0.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

std::int32_t Monitor::toDevice(std::int32_t logical) const {
    // Half is added before the floor: 5 logical pixels at 144 dpi give (1440 + 96) / 192 = 8.
    return static_cast<std::int32_t>(
        floorDivide(std::int64_t{logical} * dpi * 2 + kLogicalDpi, kLogicalDpi * 2));
}

std::int32_t Monitor::toLogical(std::int32_t device) const {
    return static_cast<std::int32_t>(
        floorDivide(std::int64_t{device} * kLogicalDpi * 2 + dpi, std::int64_t{dpi} * 2));
}

std::int32_t Monitor::firstDeviceOf(std::int32_t logical) const {
    // The smallest d with floor(d * 96 / dpi) >= logical.
    return static_cast<std::int32_t>(-floorDivide(-(std::int64_t{logical} * dpi), kLogicalDpi));
}

std::int32_t Monitor::logicalShownAt(std::int32_t device) const {
    return static_cast<std::int32_t>(floorDivide(std::int64_t{device} * kLogicalDpi, dpi));
}

}  // namespace platform::win32
