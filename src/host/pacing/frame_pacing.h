// When the window shows what the game drew, and how the back end waits meanwhile: one policy for the
// key test, the key read and the pause. It knows neither SDL nor the clock: the back end tells it the
// window's state and the time, and carries out the step it gets back, then asks again.
//
// - A pause catches what was drawn before it (a cheap snapshot), shows it once a display frame allows
//   and the show still fits before the pause's end (or at once, fitting or not, once the picture has
//   waited four frames), and otherwise waits for events; its last millisecond is slept and its last
//   fraction of one spun, so that it ends on time.
// - A key test never holds a drawing loop up. A loop that paces itself with pauses is shown at its
//   pauses, with everything drawn (shown right after its erase it would flicker); a loop that has
//   stopped pausing is shown from its key tests, once a frame.
// - A page that only draws itself over and over, unchanged and without pausing, sleeps in its key test
//   until an event comes (a key, an expose, a resize, a close); a key read always does.
#pragma once

#include <cstdint>

// What the window tells the policy about itself.
struct WindowTiming {
    // The framebuffer changed since the last snapshot.
    bool frameChanged = false;
    // The screen is behind the last snapshot (one not yet shown, or a window uncovered or resized).
    bool pictureWaiting = false;
    int64_t lastShownNs = 0;
    int64_t frameIntervalNs = 16'666'667;
    // What a snapshot and a show have cost lately.
    int64_t snapshotCostNs = 0;
    int64_t showCostNs = 0;
};

enum class PacingAction : uint8_t {
    snapshot,      // copy the framebuffer
    show,          // put the last snapshot on the screen
    present,       // snapshot and show at once
    waitForEvents, // handle events as they come, for waitMs (or, with waitMs < 0, until one comes)
    sleep,         // sleep until untilNs
    spin,          // spin until untilNs
    carryOn,       // nothing to do: the pause is over, the key test answers
};

struct PacingStep {
    PacingAction action = PacingAction::carryOn;
    // For waitForEvents: whole milliseconds, at least 1, or -1 for no time limit.
    int waitMs = 0;
    // For sleep and spin.
    int64_t untilNs = 0;

    bool operator==(const PacingStep&) const = default;
};

class FramePacing {
  public:
    static constexpr int64_t nsPerMs = 1'000'000;
    // A sleep wakes within about 0.1 ms (the timer slack is cut to nothing at start); the rest is spun.
    static constexpr int64_t spinNs = 100'000;
    // Events are waited for, and the window looked after, only while at least this much of a pause is
    // left; SDL's waits count in whole milliseconds and may wake up to one late.
    static constexpr int64_t windowCareNs = nsPerMs;
    // Showing inside a pause needs twice what it cost lately (a busy desktop now and then takes that
    // long) and this much besides.
    static constexpr int64_t costFactor = 2;
    static constexpr int64_t costMarginNs = nsPerMs;
    // Pictures that have waited this many frames are shown from a key test even in a pausing loop, and
    // in a pause even where the show does not fit.
    static constexpr int64_t staleFrames = 4;
    // Key tests in a row, with nothing drawn and no pause between them, before a page counts as idle.
    static constexpr int idleKeyTests = 3;

    // A pause of lengthNs starts at nowNs.
    void pauseStarts(int64_t nowNs, int64_t lengthNs);
    // The pause's next step; carryOn once it is over.
    PacingStep duringPause(const WindowTiming& window, bool windowOpen, int64_t nowNs) const;
    // The pause has returned to the game.
    void pauseEnds();

    // A key test, before it looks at the key queue: the framebuffer's revision (its count of changes).
    void keyTested(uint64_t revision);
    // The step of a key test that found no key; after a wait for events the key test looks again.
    PacingStep keyTestStep(const WindowTiming& window, int64_t nowNs) const;
    // The next step of a key read that finds no key; it asks again after each.
    static PacingStep keyReadStep(const WindowTiming& window);

    // Whether the last key tests found a page that draws nothing new and does not pause.
    bool idle() const { return unchangedKeyTests_ >= idleKeyTests; }

  private:
    bool keyTestShows(const WindowTiming& window, int64_t nowNs) const;

    int64_t pauseStartNs_ = 0;
    int64_t pauseEndNs_ = 0;
    int64_t deadlineNs_ = 0;
    // A pause started since the last key test.
    bool pausedSinceKeyTest_ = false;
    uint64_t revisionAtLastKeyTest_ = 0;
    int unchangedKeyTests_ = 0;
};
