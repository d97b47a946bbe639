// The frame-pacing policy: single decisions from a table of window states, and timelines of whole loops
// (an idle page, a flight at speed 10 and at speed 0, a crash screen that plays its tune) played against
// a simulated window and clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pacing/frame_pacing.h"

namespace {

// A pacing policy is asked for one step at a time, and the tests check those steps in two ways.
// Tables give it a window state and a moment and compare the single step it returns. Simulation
// carries each step out on a pretend window and clock, so that whole loops can be judged by when
// pictures were shown and when the loop waited without limit. The policy is told when a pause
// starts and ends and which revision each key test saw, and these calls have to come before the
// step is asked for.
constexpr int64_t ms = FramePacing::nsPerMs;
constexpr int64_t frame = 16'666'667;

// These four build the expected steps; a field that the action has no use for stays 0, as it must
// in the policy's own step for the two to compare equal.
PacingStep step(PacingAction action) { return {action, 0, 0}; }
PacingStep waitMs(int count) { return {PacingAction::waitForEvents, count, 0}; }
PacingStep sleepUntil(int64_t ns) { return {PacingAction::sleep, 0, ns}; }
PacingStep spinUntil(int64_t ns) { return {PacingAction::spin, 0, ns}; }

std::string describe(const PacingStep& s) {
    // Indexed by the action's numeric value, so the names have to stay in the enum's order and
    // grow with it.
    const char* names[] = {"snapshot", "show", "present", "waitForEvents", "sleep", "spin", "carryOn"};
    return std::string(names[static_cast<int>(s.action)]) + " waitMs=" + std::to_string(s.waitMs) +
           " untilNs=" + std::to_string(s.untilNs);
}

// A window last shown at 0 ns whose snapshot and show cost 0.3 ms each.
WindowTiming window(bool changed, bool waiting, int64_t lastShownNs = 0) {
    // In order: frame changed, picture waiting, last show, frame length, snapshot cost and show
    // cost. Changed means drawn but not yet caught; waiting means caught but not yet shown.
    return {changed, waiting, lastShownNs, frame, 300'000, 300'000};
}

TEST(FramePacingTest, PauseSteps) {
    struct PauseCase {
        const char* what;
        WindowTiming window;
        bool open;
        int64_t startNs;
        int64_t lengthNs;
        int64_t nowNs;
        PacingStep expected;
    };
    // A window left at its default last show of 0 is then about six frames behind, so its picture
    // is both due and stale; cases about a recent show give their own time.
    const int64_t t0 = 100 * ms; // long after the last show
    // Event waits come in whole milliseconds and stop one short of the pause's end: 500 ms gives
    // 499, 10 gives 9 and 3 gives 2. A picture last shown 10 ms ago is due in 6.67 ms, which
    // rounds down to a wait of 6. When only 0.4 ms is left to its frame, a wait in whole
    // milliseconds would be 0, so the step is a sleep to the exact time.
    const PauseCase cases[] = {
        {"no window: sleeps to the last tenth of a millisecond", window(true, false), false, t0, 20 * ms, t0,
         sleepUntil(t0 + 20 * ms - FramePacing::spinNs)},
        {"no window: spins the last fraction", window(false, false), false, t0, 20 * ms,
         t0 + 20 * ms - 50'000, spinUntil(t0 + 20 * ms)},
        {"over", window(false, false), true, t0, 20 * ms, t0 + 20 * ms, step(PacingAction::carryOn)},
        {"a pause of 0 ms does nothing", window(true, false), true, t0, 0, t0, step(PacingAction::carryOn)},
        {"a changed frame is caught first", window(true, false), true, t0, 20 * ms, t0,
         step(PacingAction::snapshot)},
        {"then shown, its frame being due", window(false, true), true, t0, 20 * ms, t0,
         step(PacingAction::show)},
        {"a snapshot that does not fit is not taken, nor an older picture shown",
         {true, true, 0, frame, 1 * ms, 0},
         true,
         t0,
         3 * ms,
         t0,
         waitMs(2)},
        {"a show that does not fit waits for the end",
         {false, true, t0 - 2 * frame, frame, 0, 5 * ms},
         true,
         t0,
         10 * ms,
         t0,
         waitMs(9)},
        {"unless its picture has waited four frames: shown, the pause ending late",
         {false, true, t0 - 4 * frame, frame, 0, 30 * ms},
         true,
         t0,
         50 * ms,
         t0,
         step(PacingAction::show)},
        {"a picture not yet due: events until its frame", window(false, true, t0 - 10 * ms), true, t0,
         20 * ms, t0, waitMs(6)},
        {"under a millisecond to its frame: slept", window(false, true, t0 - frame + 400'000), true, t0,
         20 * ms, t0, sleepUntil(t0 + 400'000)},
        {"nothing to show: events until a millisecond before the end", window(false, false), true, t0,
         500 * ms, t0, waitMs(499)},
        {"the last millisecond is slept", window(false, false), true, t0, 20 * ms, t0 + 19 * ms + 500'000,
         sleepUntil(t0 + 20 * ms - FramePacing::spinNs)},
        {"nor is anything shown in it", window(false, true), true, t0, 20 * ms, t0 + 19 * ms + 500'000,
         sleepUntil(t0 + 20 * ms - FramePacing::spinNs)},
    };
    for (const PauseCase& c : cases) {
        // A new policy for each case, so no pause or key test carries over from the one before.
        FramePacing pacing;
        pacing.pauseStarts(c.startNs, c.lengthNs);
        // The clock is an argument, so a case can jump straight to a moment late in its pause,
        // such as 19.5 ms into 20.
        const PacingStep got = pacing.duringPause(c.window, c.open, c.nowNs);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << describe(got);
    }
}

TEST(FramePacingTest, KeyTestStepsRightAfterAPause) {
    // A pause of 10 ms ended at t0; the loop tests for keys at once, as a flight does after its pause.
    const int64_t t0 = 1000 * ms;
    struct KeyTestCase {
        const char* what;
        WindowTiming window;
        PacingStep expected;
    };
    // Two frames without a show is not yet enough to interrupt a loop that pauses; four frames is.
    // What goes out then depends on the window: a picture already caught is shown as it is, while
    // a change with no picture is presented, which catches and shows it in one step.
    const KeyTestCase cases[] = {
        {"a waiting picture, due, is left for the next pause", window(false, true, t0 - 2 * frame),
         step(PacingAction::carryOn)},
        {"so is a changed frame (the erase after the pause)", window(true, false, t0 - 2 * frame),
         step(PacingAction::carryOn)},
        {"a picture that has waited four frames goes out now", window(false, true, t0 - 4 * frame),
         step(PacingAction::show)},
        {"the stale picture goes before the newer change", window(true, true, t0 - 5 * frame),
         step(PacingAction::show)},
        {"a stale change alone is presented", window(true, false, t0 - 5 * frame),
         step(PacingAction::present)},
        {"nothing to show: carry on, the loop is not idle", window(false, false, t0 - 5 * frame),
         step(PacingAction::carryOn)},
    };
    for (const KeyTestCase& c : cases) {
        FramePacing pacing;
        pacing.pauseStarts(t0 - 10 * ms, 10 * ms);
        // The pause is closed before the key test is reported, so the policy sees a loop that
        // paused a moment ago and must not treat it as idle.
        pacing.pauseEnds();
        pacing.keyTested(7);
        const PacingStep got = pacing.keyTestStep(c.window, t0);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << describe(got);
    }
}

TEST(FramePacingTest, KeyReadShowsEverythingAndThenWaitsWithoutLimit) {
    // No pacing state is needed here: the function is static and looks only at the window. With
    // both flags set it presents rather than shows, so that the newest drawing is on screen before
    // the wait. The -1 stands for no time limit.
    EXPECT_EQ(FramePacing::keyReadStep(window(true, true)), step(PacingAction::present));
    EXPECT_EQ(FramePacing::keyReadStep(window(false, true)), step(PacingAction::show));
    EXPECT_EQ(FramePacing::keyReadStep(window(false, false)), waitMs(-1));
}

// A simulated window and clock that carry out the policy's steps. Events never come.
struct Simulation {
    FramePacing pacing;
    // Last shown ten frames ago, so the first picture drawn is already stale and may go out at
    // once.
    WindowTiming window{false, false, 1'000'000'000 - 10 * frame, frame, 200'000, 300'000};
    int64_t now = 1'000'000'000;
    // Counts the drawings and is handed to the policy at each key test; the same number twice
    // means nothing was drawn in between.
    uint64_t revision = 0;
    int shows = 0;
    std::vector<int64_t> showTimes;
    bool waitedForEver = false;

    // Drawing takes no simulated time; a test that wants it to cost something moves now itself.
    void draw() {
        ++revision;
        window.frameChanged = true;
    }
    void take(const PacingStep& s) {
        switch (s.action) {
        // The change becomes the waiting picture, replacing an older one that was never shown.
        case PacingAction::snapshot:
            window.frameChanged = false;
            window.pictureWaiting = true;
            now += window.snapshotCostNs;
            break;
        // Clears the change and then falls through to the show, so a present costs the show's 0.3
        // ms only.
        case PacingAction::present:
            window.frameChanged = false;
            [[fallthrough]];
        case PacingAction::show:
            window.pictureWaiting = false;
            // The time is noted before the cost is added, so the distance between two shows is
            // measured from start to start.
            window.lastShownNs = now;
            showTimes.push_back(now);
            ++shows;
            now += window.showCostNs;
            break;
        case PacingAction::waitForEvents:
            // With no events to end it, a limitless wait would never return; it is only noted, and
            // the clock stays where it is.
            if (s.waitMs < 0) {
                waitedForEver = true;
            } else {
                now += s.waitMs * ms;
            }
            break;
        case PacingAction::sleep:
        case PacingAction::spin:
            ASSERT_GE(s.untilNs, now - 1) << "a wait into the past";
            // A target up to 1 ns in the past passes the check above, and the clock still must not
            // run backwards.
            now = std::max(now, s.untilNs);
            break;
        case PacingAction::carryOn:
            break;
        }
    }
    // Asks for steps and carries them out until the policy says to carry on, as a real back end's
    // pause does. The policy is told of the end only then, at the time the simulated clock has
    // reached.
    void pause(int64_t length) {
        pacing.pauseStarts(now, length);
        // A policy that keeps returning steps without letting time pass fails here after 1000 of
        // them instead of hanging the test.
        for (int guard = 0; guard < 1000; ++guard) {
            const PacingStep s = pacing.duringPause(window, true, now);
            if (s.action == PacingAction::carryOn) {
                pacing.pauseEnds();
                return;
            }
            take(s);
        }
        FAIL() << "the pause never ended";
    }
    // A key test with no key: true when it waited for an event without a time limit.
    bool keyTest() {
        // The revision is reported first because the step depends on it: repeated key tests at one
        // revision are how the policy recognises an idle loop.
        pacing.keyTested(revision);
        waitedForEver = false;
        take(pacing.keyTestStep(window, now));
        return waitedForEver;
    }
};

TEST(FramePacingTest, AnIdlePageIsShownOnceAndThenSleepsUntilAnEvent) {
    Simulation sim;
    sim.draw();
    std::vector<bool> waits;
    for (int i = 0; i < 6; ++i) {
        waits.push_back(sim.keyTest());
        sim.now += 50'000; // the page draws itself over itself, unchanged
    }
    EXPECT_EQ(sim.shows, 1) << "the new page at once, then nothing more";
    // Exactly the starting time, so the first test presents in one step; a separate snapshot would
    // have put the show 0.2 ms later.
    EXPECT_EQ(sim.showTimes.front(), 1'000'000'000);
    // The first test shows the page, the next two still return without a limitless wait, and from
    // the fourth on the loop sleeps until an event.
    EXPECT_EQ(waits, (std::vector<bool>{false, false, false, true, true, true}));
}

TEST(FramePacingTest, AnExposedIdlePageIsShownAgainWhenItsFrameComes) {
    Simulation sim;
    // Enough key tests without a drawing to make the loop idle before the window is uncovered.
    for (int i = 0; i < 4; ++i) {
        sim.keyTest();
    }
    // Shown 5 ms ago, then uncovered.
    sim.window.lastShownNs = sim.now - 5 * ms;
    sim.window.pictureWaiting = true;
    EXPECT_FALSE(sim.keyTest()) << "waits only until the frame";
    // The frame is due 11.67 ms from here, so the wait is 11 ms and ends 16 ms after the last
    // show.
    EXPECT_EQ(sim.now, sim.window.lastShownNs + frame - (frame % ms))
        << "whole milliseconds of events, short of the frame";
    // One test for the 0.67 ms that is left and one for the show itself.
    sim.keyTest();
    sim.keyTest();
    EXPECT_EQ(sim.shows, 1);
    EXPECT_GE(sim.showTimes.back(), sim.window.lastShownNs);
    // Showing the picture again changed no revision, so the loop is still idle and goes straight
    // back to sleep.
    EXPECT_TRUE(sim.keyTest());
}

// A flight tick: the craft drawn, the tick's pause, the craft erased, the key tests.
void flightTick(Simulation& sim, int64_t pauseNs, int keyTests) {
    sim.draw();
    sim.pause(pauseNs);
    // The erase leaves a changed frame behind for the key tests, which have to leave it alone
    // unless the window has gone stale; shown now, it would be a picture without the craft.
    sim.draw();
    for (int i = 0; i < keyTests; ++i) {
        EXPECT_FALSE(sim.keyTest()) << "a flight never waits for an event in a key test";
    }
}

TEST(FramePacingTest, AFlightAtSpeedTenIsShownInItsPausesOnceAFrame) {
    Simulation sim;
    std::vector<int64_t> tickEnds;
    for (int tick = 0; tick < 43; ++tick) {
        const int shownBefore = sim.shows;
        const int64_t pauseStart = sim.now;
        flightTick(sim, 10 * ms, 2);
        tickEnds.push_back(sim.now);
        // Looks only at the shows this tick added; each has to begin before the tick's 10 ms are
        // over.
        for (int i = shownBefore; i < sim.shows; ++i) {
            EXPECT_LT(sim.showTimes[i], pauseStart + 10 * ms) << "tick " << tick << ": shown after its pause";
        }
    }
    for (std::size_t i = 1; i < sim.showTimes.size(); ++i) {
        EXPECT_GE(sim.showTimes[i] - sim.showTimes[i - 1], frame) << "two shows within a frame";
    }
    // 430 ms at one show a frame is about 26 shows.
    EXPECT_GE(sim.shows, 24);
    for (std::size_t i = 1; i < tickEnds.size(); ++i) {
        // Exact equality is possible because the clock is simulated: a single show in a key test
        // would add 0.3 ms.
        EXPECT_EQ(tickEnds[i] - tickEnds[i - 1], 10 * ms) << "the key tests add nothing to the tick";
    }
}

TEST(FramePacingTest, AFlightAtSpeedZeroNeverWaitsAndIsShownOnlyWhenStale) {
    Simulation sim;
    for (int tick = 0; tick < 2000; ++tick) {
        // A pause of 0 ms is over at once, so nothing can be shown in it and every show has to
        // come from a key test.
        flightTick(sim, 0, 2);
        sim.now += 20'000; // the tick's drawing
    }
    // The window starts out stale, so at least one show is certain; without this check an empty
    // list would pass the loop below.
    ASSERT_GT(sim.shows, 0);
    for (std::size_t i = 1; i < sim.showTimes.size(); ++i) {
        EXPECT_GE(sim.showTimes[i] - sim.showTimes[i - 1], FramePacing::staleFrames * frame);
    }
}

TEST(FramePacingTest, AFlightThatDrawsNothingNewStillNeverWaits) {
    // Tanks empty and the craft above the screen: the ticks change no pixel, but they pause.
    Simulation sim;
    // The revision stays 0 through all forty key tests, so only the pauses tell the policy that
    // this loop is not idle.
    for (int tick = 0; tick < 20; ++tick) {
        sim.pause(5 * ms);
        EXPECT_FALSE(sim.keyTest());
        EXPECT_FALSE(sim.keyTest());
    }
}

TEST(FramePacingTest, ACrashScreenPlaysItsTuneThenSleeps) {
    Simulation sim;
    sim.draw();
    // The wait loop's first pass plays the tune: six tones with their pauses.
    for (int tone = 0; tone < 6; ++tone) {
        sim.pause(100 * ms);
    }
    EXPECT_GE(sim.shows, 1) << "the crash message shows during the tune";
    std::vector<bool> waits;
    for (int i = 0; i < 5; ++i) {
        waits.push_back(sim.keyTest());
    }
    // The tune's pauses do not count towards idleness: three key tests have to pass after them, as
    // on a page that never paused.
    EXPECT_EQ(waits, (std::vector<bool>{false, false, false, true, true}));
}

TEST(FramePacingTest, AChangeAfterTheLastPauseIsShownOnceTheLoopStopsPausing) {
    Simulation sim;
    sim.draw();
    sim.pause(20 * ms);
    ASSERT_EQ(sim.shows, 1) << "what was drawn before the pause, at its start";
    const int64_t pauseEnd = sim.now;
    sim.draw();
    int tests = 0;
    // The limit on tests ends the loop should the second picture never be shown.
    while (sim.shows == 1 && tests < 100000) {
        sim.keyTest();
        sim.now += 10'000;
        ++tests;
    }
    ASSERT_EQ(sim.shows, 2);
    // The first show was at the start of the 20 ms pause, so by the window's own timing this
    // picture is due at once. It is held back a further frame because a loop that has just paused
    // may pause again.
    EXPECT_GE(sim.showTimes[1], pauseEnd + frame) << "a frame after the pause's end";
    EXPECT_LE(sim.showTimes[1], pauseEnd + frame + 1 * ms);
    // Each pass adds only 0.01 ms of its own, so 16.67 ms would take over 1600 passes if the key
    // tests did not wait.
    EXPECT_LT(tests, 10) << "an idle loop rests until the picture may be shown rather than spinning";
}

} // namespace
