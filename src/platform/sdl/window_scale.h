// How large the window first opens: the largest whole multiple of 640 x 480 that leaves a tenth of the
// desktop's usable area free for the window frame and the desktop's own panels, and never less than 1.
#pragma once

#include <algorithm>

#include "platform/framebuffer.h"

constexpr int firstWindowScale(int usableWidth, int usableHeight) {
    const int byWidth = usableWidth * 9 / 10 / screenWidth;
    const int byHeight = usableHeight * 9 / 10 / screenHeight;
    return std::max(1, std::min(byWidth, byHeight));
}
