// How large the window first opens: the largest whole multiple of 640 x 480 that fits within 95 % of
// the desktop's usable area (panels already left out), which leaves room for the window's own frame and
// title bar; never less than 1.
#pragma once

#include <algorithm>

#include "machine/screen/framebuffer.h"

constexpr int firstWindowScale(int usableWidth, int usableHeight) {
    const int byWidth = usableWidth * 95 / 100 / screenWidth;
    const int byHeight = usableHeight * 95 / 100 / screenHeight;
    return std::max(1, std::min(byWidth, byHeight));
}
