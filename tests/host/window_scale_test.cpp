// The window's first size: the largest whole multiple of 640 x 480 within 95 % of the usable desktop.
#include <gtest/gtest.h>

#include "host/video/window_scale.h"

namespace {

TEST(WindowScaleTest, LargestWholeMultipleThatFitsComfortably) {
    struct ScaleCase {
        int width;
        int height;
        int scale;
    };
    const ScaleCase cases[] = {
        {1920, 1080 - 48, 2}, // a full-HD desktop with a panel: 1280 x 960 and a title bar fit
        {1920, 1200, 2},      {1366, 768 - 40, 1},  // a small laptop
        {1280, 1024, 1},                            // 1280 wide would leave no room for the frame
        {1600, 1200, 2},      {2560, 1440 - 40, 2}, // 1920 x 1440 is too tall
        {3840, 2160 - 60, 4}, {1348, 1011, 2},      // just room for 1280 x 960
        {1347, 1011, 1},      {1348, 1010, 1},
        {640, 480, 1},                   // the window would not fit with its frame, but never below 1
        {320, 200, 1},        {0, 0, 1}, // no usable bounds known
    };
    for (const ScaleCase& desktop : cases) {
        EXPECT_EQ(firstWindowScale(desktop.width, desktop.height), desktop.scale)
            << "usable area " << desktop.width << " x " << desktop.height;
    }
}

} // namespace
