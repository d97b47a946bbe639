// The back end's pause: sleeps most of it with the window kept alive and spins only the last fraction
// of a millisecond, so that a pause ends on time without keeping a core busy (see sdl_backend.h).
#include <algorithm>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/system_clock.h"

namespace {

constexpr int64_t nsPerMs = 1'000'000;
// A sleep here wakes within about 0.1 ms (the timer slack is cut to nothing at start); the rest is spun.
constexpr int64_t spinNs = 100'000;
// The window is looked after only while at least this much of the pause is left.
constexpr int64_t windowCareNs = nsPerMs;
// Showing the picture inside a pause needs twice what it cost lately (a busy desktop, or one
// drawn without a graphics card, now and then takes that long) and this much besides.
constexpr int64_t showSafetyFactor = 2;
constexpr int64_t presentMarginNs = nsPerMs;

} // namespace

void SdlBackend::presentIfItFits(int64_t deadlineNs) {
    if (window_.frameChanged()) {
        if (showSafetyFactor * window_.snapshotCostNs() + presentMarginNs >= deadlineNs - monotonicNs()) {
            return;
        }
        // What was drawn before the pause is what the player should see, even when it can only be shown
        // at the next frame, or after the pause.
        window_.snapshot();
    }
    const int64_t now = monotonicNs();
    if (window_.pictureWaiting() && window_.frameDue(now) &&
        showSafetyFactor * window_.showCostNs() + presentMarginNs < deadlineNs - now) {
        window_.show();
    }
}

void SdlBackend::pauseMs(uint16_t ms) {
    lastPauseStartNs_ = monotonicNs();
    const int64_t deadline = lastPauseStartNs_ + static_cast<int64_t>(ms) * nsPerMs;
    for (int64_t now = monotonicNs(); deadline - now > spinNs; now = monotonicNs()) {
        int64_t wakeAt = deadline - spinNs;
        if (window_.isOpen() && deadline - now > windowCareNs) {
            pumpEvents();
            presentIfItFits(deadline);
            // Keys keep coming into the queue, and a waiting picture is shown when its frame comes (one
            // that is due already did not fit, and fits still less later).
            const int64_t later = monotonicNs();
            int64_t nextLook = later + window_.frameIntervalNs();
            if (window_.pictureWaiting() && !window_.frameDue(later)) {
                nextLook = window_.lastShownNs() + window_.frameIntervalNs();
            }
            wakeAt = std::min(wakeAt, nextLook);
        }
        sleepUntilNs(wakeAt);
    }
    while (monotonicNs() < deadline) {
    }
    lastPauseEndNs_ = deadline;
}
