// Device pixels and logical pixels at the scales Windows offers.

#include <gtest/gtest.h>

#include "platform/window/win32/Monitor.h"

using platform::win32::Monitor;

namespace {

Monitor at(int dpi) {
    Monitor monitor;
    monitor.dpi = dpi;
    monitor.deviceWidth = 1920;
    monitor.deviceHeight = 1080;
    return monitor;
}

}  // namespace

TEST(Monitor, LogicalLengthsSurviveTheWayThereAndBack) {
    for (const int dpi : {96, 120, 144, 168, 192}) {
        const Monitor monitor = at(dpi);
        for (int logical = -300; logical <= 3000; ++logical) {
            ASSERT_EQ(monitor.toLogical(monitor.toDevice(logical)), logical) << dpi;
        }
    }
}

TEST(Monitor, TheScreenInLogicalPixels) {
    EXPECT_EQ(at(96).width(), 1920);
    EXPECT_EQ(at(144).width(), 1280);
    EXPECT_EQ(at(144).height(), 720);
    EXPECT_EQ(at(120).width(), 1536);
    EXPECT_EQ(at(192).height(), 540);
}

TEST(Monitor, EachDevicePixelShowsTheLogicalPixelBelowItsScaledPlace) {
    // At 150%: device pixels 0, 1 show logical 0; 2 shows 1; 3, 4 show 2.
    const Monitor monitor = at(144);
    const int shown[] = {0, 0, 1, 2, 2, 3, 4, 4};
    for (int device = 0; device < 8; ++device) {
        EXPECT_EQ(monitor.logicalShownAt(device), shown[device]) << device;
    }
    // The first device pixel of each logical pixel, and the logical pixel it shows.
    for (int logical = 0; logical < 500; ++logical) {
        const int first = monitor.firstDeviceOf(logical);
        ASSERT_EQ(monitor.logicalShownAt(first), logical);
        ASSERT_EQ(monitor.logicalShownAt(first - 1), logical - 1);
    }
}
