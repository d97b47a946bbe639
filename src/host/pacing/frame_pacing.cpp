// The frame-pacing policy (see frame_pacing.h).
#include "host/pacing/frame_pacing.h"

#include <algorithm>

namespace {

bool frameDue(const WindowTiming& window, int64_t nowNs) {
    return nowNs - window.lastShownNs >= window.frameIntervalNs;
}

bool stale(const WindowTiming& window, int64_t nowNs) {
    return nowNs - window.lastShownNs >= FramePacing::staleFrames * window.frameIntervalNs;
}

bool fits(int64_t costNs, int64_t leftNs) {
    return FramePacing::costFactor * costNs + FramePacing::costMarginNs < leftNs;
}

// Waits for events until the instant, in the whole milliseconds SDL counts in; what is left below one
// millisecond is slept.
PacingStep waitUntil(int64_t untilNs, int64_t nowNs) {
    const int64_t ms = (untilNs - nowNs) / FramePacing::nsPerMs;
    if (ms >= 1) {
        return {PacingAction::waitForEvents, static_cast<int>(std::min<int64_t>(ms, 1'000'000)), 0};
    }
    return {PacingAction::sleep, 0, untilNs};
}

} // namespace

void FramePacing::pauseStarts(int64_t nowNs, int64_t lengthNs) {
    pauseStartNs_ = nowNs;
    deadlineNs_ = nowNs + lengthNs;
    pausedSinceKeyTest_ = true;
}

PacingStep FramePacing::duringPause(const WindowTiming& window, bool windowOpen, int64_t nowNs) const {
    const int64_t left = deadlineNs_ - nowNs;
    if (windowOpen && left > windowCareNs) {
        if (window.frameChanged && fits(window.snapshotCostNs, left)) {
            // What was drawn before the pause is what the player should see, even when it can only be
            // shown at the next frame, or after the pause.
            return {PacingAction::snapshot, 0, 0};
        }
        const bool due = frameDue(window, nowNs);
        // A picture that has waited some frames goes out even where its show does not fit: the pause
        // then ends late by what the show cost, which the game's time makes up. Waiting for a pause it
        // fits in could keep the screen stale for good: a watched replay's menu waits in 50 ms steps,
        // and a busy X server may take more than half of that to show a picture.
        if (!window.frameChanged && window.pictureWaiting && due &&
            (fits(window.showCostNs, left) || stale(window, nowNs))) {
            return {PacingAction::show, 0, 0};
        }
        // Keys keep coming into the queue meanwhile, and a waiting picture is shown when its frame comes
        // (one that is due already did not fit, and fits still less later).
        int64_t wakeAt = deadlineNs_ - windowCareNs;
        if (!window.frameChanged && window.pictureWaiting && !due) {
            wakeAt = std::min(wakeAt, window.lastShownNs + window.frameIntervalNs);
        }
        return waitUntil(wakeAt, nowNs);
    }
    if (left > spinNs) {
        return {PacingAction::sleep, 0, deadlineNs_ - spinNs};
    }
    if (left > 0) {
        return {PacingAction::spin, 0, deadlineNs_};
    }
    return {PacingAction::carryOn, 0, 0};
}

void FramePacing::pauseEnds() { pauseEndNs_ = deadlineNs_; }

void FramePacing::keyTested(uint64_t revision) {
    const bool unchanged = revision == revisionAtLastKeyTest_ && !pausedSinceKeyTest_;
    unchangedKeyTests_ = unchanged ? std::min(unchangedKeyTests_ + 1, idleKeyTests) : 0;
    revisionAtLastKeyTest_ = revision;
    pausedSinceKeyTest_ = false;
}

bool FramePacing::keyTestShows(const WindowTiming& window, int64_t nowNs) const {
    if (!frameDue(window, nowNs)) {
        return false;
    }
    // A loop that has stopped pausing, or one whose pauses are too short to show anything in, is shown
    // from here. A pause that has shown what was drawn before it leaves nothing stale: the erase after
    // it waits for the next pause.
    const bool shownInLastPause = window.lastShownNs >= pauseStartNs_;
    return nowNs - pauseEndNs_ >= window.frameIntervalNs ||
           (!shownInLastPause && stale(window, nowNs));
}

PacingStep FramePacing::keyTestStep(const WindowTiming& window, int64_t nowNs) const {
    if (window.frameChanged || window.pictureWaiting) {
        if (keyTestShows(window, nowNs)) {
            // A waiting snapshot holds everything the loop drew before its pause: it goes first.
            return {window.pictureWaiting ? PacingAction::show : PacingAction::present, 0, 0};
        }
        if (idle()) {
            // A page that has stopped drawing and pausing rests until its picture may be shown.
            return waitUntil(std::max(window.lastShownNs, pauseEndNs_) + window.frameIntervalNs, nowNs);
        }
        // A drawing loop is busy: never hold it up.
        return {PacingAction::carryOn, 0, 0};
    }
    if (idle()) {
        return {PacingAction::waitForEvents, -1, 0};
    }
    return {PacingAction::carryOn, 0, 0};
}

PacingStep FramePacing::keyReadStep(const WindowTiming& window) {
    if (window.frameChanged) {
        return {PacingAction::present, 0, 0};
    }
    if (window.pictureWaiting) {
        return {PacingAction::show, 0, 0};
    }
    return {PacingAction::waitForEvents, -1, 0};
}
