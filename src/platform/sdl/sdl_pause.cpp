// The back end's pause: sleeps most of it with the window kept alive and spins only the last fraction
// of a millisecond, so that a pause ends on time without keeping a core busy (see sdl_backend.h).
#include <algorithm>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/system_clock.h"

namespace {

constexpr int64_t nsPerMs = 1'000'000;
// No sleep wakes more precisely than this; the rest is spun.
constexpr int64_t spinNs = 200'000;
// Event waits time out in whole milliseconds and may wake a little late, so the end of a pause sleeps
// to the instant instead.
constexpr int64_t eventWaitMarginNs = 2 * nsPerMs;
// What a present must leave of the pause after its usual cost.
constexpr int64_t presentMarginNs = 500'000;

} // namespace

void SdlBackend::presentIfItFits(int64_t deadlineNs) {
    if (window_.needsPresent() && monotonicNs() + window_.presentCostNs() + presentMarginNs < deadlineNs) {
        window_.present();
    }
}

void SdlBackend::pauseMs(uint16_t ms) {
    const int64_t deadline = monotonicNs() + static_cast<int64_t>(ms) * nsPerMs;
    if (window_.isOpen()) {
        // What was drawn before the pause is what the player should see during it.
        presentIfItFits(deadline);
    }
    for (int64_t now = monotonicNs(); deadline - now > spinNs; now = monotonicNs()) {
        if (!window_.isOpen() || deadline - now <= eventWaitMarginNs) {
            sleepUntilNs(deadline - spinNs);
            continue;
        }
        pumpEvents();
        presentIfItFits(deadline);
        const int64_t wakeAt = std::min(deadline - eventWaitMarginNs, monotonicNs() + window_.frameIntervalNs());
        const int64_t waitNs = wakeAt - monotonicNs();
        if (waitNs >= nsPerMs) {
            waitForEvents(static_cast<int>(waitNs / nsPerMs));
        } else {
            sleepUntilNs(wakeAt);
        }
    }
    while (monotonicNs() < deadline) {
    }
}
