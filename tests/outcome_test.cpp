// What follows a flight that reached the ground: the crash and landing tunes tone by tone, the two wait
// screens, the take-off to the pixel and the failure message, with their 32- and 16-bit pauses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flight_support.h"
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "game/flight/outcome.h"
#include "game/flight/panel.h"
#include "game/flight/play_field.h"
#include "game/flight/take_off.h"
#include "game/flight/tunes.h"
#include "game/state.h"
#include "machine/services.h"
#include "support/game_state.h"

namespace {

using palette::brown;
using palette::lightRed;
using palette::red;
using palette::white;
using palette::yellow;

// Frequency and length are enough to write an expected tune by hand; start times are checked
// apart, in tonesOf. The defaulted comparison lets EXPECT_EQ compare whole vectors of tones.
struct Tone {
    uint16_t hz;
    uint64_t lengthMs;
    bool operator==(const Tone&) const = default;
};

// The tones as frequency and length; each must start where the one before it ended.
std::vector<Tone> tonesOf(const ScriptedBackend& backend) {
    std::vector<Tone> tones;
    // The first tone is measured against its own start, so silence before the tune is no fault;
    // from the second tone on, each start is held against the end before it. A mismatch is only
    // noted, and the full list is still returned.
    uint64_t previousEnd = backend.tones().empty() ? 0 : backend.tones().front().startMs;
    for (const ToneRecord& tone : backend.tones()) {
        EXPECT_EQ(tone.startMs, previousEnd) << "a gap or overlap before the " << tone.hz << " Hz tone";
        previousEnd = tone.endMs;
        tones.push_back({tone.hz, tone.endMs - tone.startMs});
    }
    return tones;
}

// Spells the list out for failure messages, because gtest has no printer for Tone and would show
// its raw bytes.
std::string describe(const std::vector<Tone>& tones) {
    std::string text;
    for (const Tone& tone : tones) {
        text += std::to_string(tone.hz) + " Hz " + std::to_string(tone.lengthMs) + " ms; ";
    }
    return text.empty() ? "(no tones)" : text;
}

// The cases expect twice the speed setting for the five falling tones and six times for the
// closing one, each cut to 16 unsigned bits: 500 gives 1000 and 3000, while -1 gives -2 and -6,
// which read as 65534 and 65530.
std::vector<Tone> crashTune(uint64_t shortMs, uint64_t lastMs) {
    std::vector<Tone> tune;
    for (uint16_t hz : {600, 500, 400, 300, 200}) {
        tune.push_back({hz, shortMs});
    }
    tune.push_back({100, lastMs});
    return tune;
}

// Twelve equal tones and a closing one, 13 in all, a count LandingOutcomeTest relies on. The
// lengths expected are 5 x speed / 4, truncated, and 3 x speed: a setting of 7 gives 35 / 4 = 8
// and 21, and -1 gives -1 and -3, which read as 65535 and 65533.
std::vector<Tone> landingTune(uint64_t shortMs, uint64_t lastMs) {
    std::vector<Tone> tune;
    for (uint16_t hz : {300, 500, 700, 300, 250, 200, 300, 500, 700, 400, 300, 250}) {
        tune.push_back({hz, shortMs});
    }
    tune.push_back({200, lastMs});
    return tune;
}

// The reset has to come first, or it would undo the values set after it. The mass is derived from
// the fuel, so the two agree: 100 of fuel gives 600.
void setOutcomeState(bool soundOn, int32_t speedSetting, int32_t craftY, int32_t fuel) {
    resetGameState();
    GameSettings = {soundOn, speedSetting, '1'};
    FlightState.craftY = craftY;
    FlightState.fuel = fuel;
    FlightState.mass = fuel * 3 + 300;
}

// The flight screen as the flight loop leaves it for the outcome screens.
void drawFinalFlightScreen() {
    drawGround();
    drawPanelLabels();
    drawTitleAndFrame();
    drawCraft();
    drawPanelValues();
}

// ---- The tunes ----

struct TuneCase {
    const char* name;
    // The row alone decides the tune in these cases: 430 is still in the air, 431 is a landing,
    // and 432 or lower on the screen is a crash.
    int32_t craftY;
    int32_t speedSetting;
    std::vector<Tone> tones;
};

class OutcomeTuneTest : public testing::TestWithParam<TuneCase> {};

TEST_P(OutcomeTuneTest, PlaysTheTuneOnceToneByTone) {
    const TuneCase c = GetParam();
    ScriptedBackend backend;
    bool playedAfterFirst = false;
    runScripted(backend, [&] {
        setOutcomeState(1, c.speedSetting, c.craftY, 100);
        // The flag is a global that outlives a test, so it is cleared here rather than taken as it
        // happens to be.
        tunePlayed = false;
        playOutcomeTune();
        // Read between the two calls, so that it shows what the first call did to the flag.
        playedAfterFirst = tunePlayed;
        playOutcomeTune();
    });
    // Both calls feed the same back end, so a tune played twice would show as a list of double
    // length.
    EXPECT_EQ(tonesOf(backend), c.tones) << describe(tonesOf(backend));
    EXPECT_FALSE(backend.toneSounding()) << "the speaker is switched off after the tune";
    EXPECT_EQ(playedAfterFirst, !c.tones.empty());
}

// In the wrapping case 2500000005 becomes -1794967291, a quarter of that truncates to -448741822,
// and its low 16 bits are 48706. The last tone's product, 1500000003, still fits in 32 bits and
// leaves 12035.
INSTANTIATE_TEST_SUITE_P(
    Tunes, OutcomeTuneTest,
    testing::Values(TuneCase{"crashAt500", 432, 500, crashTune(1000, 3000)},
                    TuneCase{"crashFarBelow", 440, 500, crashTune(1000, 3000)},
                    TuneCase{"landingAt500", 431, 500, landingTune(625, 1500)},
                    TuneCase{"landingTruncates", 431, 7, landingTune(8, 21)},
                    TuneCase{"landingAtMinusOne", 431, -1, landingTune(65535, 65533)},
                    TuneCase{"crashAtMinusOne", 432, -1, crashTune(65534, 65530)},
                    // 5 x 500000001 wraps below zero in 32 bits before the division by 4.
                    TuneCase{"landingProductWraps", 431, 500000001, landingTune(48706, 12035)},
                    TuneCase{"noTuneInTheAir", 430, 500, {}}),
    [](const testing::TestParamInfo<TuneCase>& info) { return std::string(info.param.name); });

// ---- The crash screen ----

TEST(CrashScreenTest, ShowsMessageAndDebrisPlaysOnceThenClearsEverything) {
    PauseSnapshots backend;
    // Both keys turn up after three tests, so the loop finds nothing three times and the key on
    // the fourth. The Enter behind the 'x' is what ends the line read.
    backend.queueKeyAfterTests(3, 'x');
    backend.queueKeyAfterTests(3, '\r');
    Picture crashScreen;
    uint64_t testsBefore = 0;
    runScripted(backend, [&] {
        // A failed ASSERT inside the lambda leaves only the lambda; the checks after runScripted
        // still run.
        ASSERT_EQ(graphicsStart(), 0);
        setOutcomeState(1, 500, 440, 0);
        drawFinalFlightScreen();
        testsBefore = backend.keyTests();
        showCrash();
    });
    EXPECT_EQ(backend.keyTests() - testsBefore, 4U) << "the screen is drawn until the key is waiting";
    EXPECT_EQ(tonesOf(backend), crashTune(1000, 3000)) << describe(tonesOf(backend));
    EXPECT_TRUE(tunePlayed);
    EXPECT_EQ(pictureDifference(Picture{}, Picture::ofScreen()), "") << "after the crash screen";
    EXPECT_FALSE(backend.keyWaiting()) << "the line read takes the key and the Enter";

    // While the tune plays the flight screen is gone but for the still parts, the message and the debris.
    ASSERT_FALSE(backend.screens.empty());
    Picture expected;
    ScriptedBackend scratch;
    // These are the steps of drawFinalFlightScreen without drawCraft, since the craft must be gone
    // from the crash screen.
    runScripted(scratch, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        drawGround();
        drawPanelLabels();
        drawTitleAndFrame();
        drawPanelValues();
        expected = Picture::ofScreen();
    });
    // The craft is erased where it came down, in the ground band too.
    expectCraftBody(expected, 314, 440, 0);
    // The erasure has to precede the debris: text of size 2 is 16 rows high, so the body from row
    // 440 reaches row 455 and would wipe part of the debris that starts at 447.
    expected.text(314, 440, "!O!", 2, 0);
    expected.text(223, 259, "(Press enter to continue)", 1, white);
    expected.text(178, 239, "YOU HAVE CRASHED!!", 2, white);
    expected.text(309, 447, "{}", 2, red);
    expected.text(314, 447, "**", 2, red);
    expected.text(314, 447, "##", 2, red);
    const Picture& shown = backend.screens[0];
    EXPECT_EQ(pictureDifference(expected, shown), "");
}

TEST(CrashScreenTest, KeyAlreadyWaitingRunsTheLoopOnceAndTheLineEndsOnEnter) {
    ScriptedBackend backend;
    // The 'a' is there at the first test, yet the single pass must still play the whole tune. The
    // line read then takes everything up to the Enter and leaves the 'z'.
    backend.queueKeys("ab\rz");
    uint64_t testsBefore = 0;
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        setOutcomeState(1, 100, 432, 0);
        drawFinalFlightScreen();
        testsBefore = backend.keyTests();
        showCrash();
    });
    EXPECT_EQ(backend.keyTests() - testsBefore, 1U);
    EXPECT_EQ(tonesOf(backend), crashTune(200, 600)) << describe(tonesOf(backend));
    ASSERT_TRUE(backend.keyWaiting());
    EXPECT_EQ(backend.readKey(), 'z') << "the line read stops at its Enter";
}

TEST(CrashScreenTest, SoundOffPlaysNothing) {
    ScriptedBackend backend;
    backend.queueKeyAfterTests(5, '\r');
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        setOutcomeState(0, 500, 432, 0);
        // Starting from true shows that showCrash clears the flag itself; with the sound off
        // nothing sets it again.
        tunePlayed = true;
        showCrash();
    });
    EXPECT_TRUE(backend.tones().empty());
    EXPECT_FALSE(tunePlayed);
    // Neither the missing tune nor the wait for the key lets any time pass.
    EXPECT_EQ(backend.virtualMs(), 0U);
}

// ---- The landing screen ----

TEST(LandingScreenTest, ShowsItsMessageOverTheLandedCraft) {
    PauseSnapshots backend;
    backend.queueKeys("\r");
    Picture before;
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        setOutcomeState(1, 500, 431, 2010);
        drawFinalFlightScreen();
        // Taken before showLanding, with craft and panel in place, so the two texts added below
        // are the only differences allowed.
        before = Picture::ofScreen();
        showLanding();
    });
    ASSERT_FALSE(backend.screens.empty());
    before.text(218, 259, "(Press enter to continue)", 1, white);
    before.text(83, 239, "HOUSTON, THE EAGLE HAS LANDED!!", 2, white);
    EXPECT_EQ(pictureDifference(before, backend.screens[0]), "");
}

struct LandingCase {
    const char* name;
    bool soundOn;
    // 149 is the least fuel that takes off and 148 the most that fails. 65536 + 140 would be
    // plenty in 32 bits, but its low 16 bits are 140, so it fails.
    int32_t fuel;
    std::string keys;
    std::vector<uint16_t> pauses; // after the tune
    std::string keysLeft;         // for the title menu
};

// The 29 steps hold for a start at row 431: step 28 is drawn at 431 - 15 x 28 = 11, and the next
// row, -4, ends the climb. The callers pass ten pause units as the final pause.
std::vector<uint16_t> takeOffPauses(uint16_t stepMs, uint16_t finalMs) {
    std::vector<uint16_t> pauses(29, stepMs);
    pauses.push_back(finalMs);
    return pauses;
}

class LandingOutcomeTest : public testing::TestWithParam<LandingCase> {};

TEST_P(LandingOutcomeTest, TakesOffOrFailsByTheFuelLeft) {
    const LandingCase c = GetParam();
    PauseSnapshots backend;
    backend.queueKeys(c.keys);
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        setOutcomeState(c.soundOn, 500, 431, c.fuel);
        drawFinalFlightScreen();
        showLanding();
    });
    // Each tone takes one pause, so with the sound on the first 13 pauses belong to the tune and
    // are cut off before the comparison.
    const std::size_t tuneTones = c.soundOn ? 13 : 0;
    EXPECT_EQ(tonesOf(backend), c.soundOn ? landingTune(625, 1500) : std::vector<Tone>{})
        << describe(tonesOf(backend));
    // Without this check, a tune cut short would put the start of the range beyond the end of the
    // list.
    ASSERT_GE(backend.pauses.size(), tuneTones);
    const std::vector<uint16_t> after(backend.pauses.begin() + static_cast<long>(tuneTones),
                                      backend.pauses.end());
    EXPECT_EQ(after, c.pauses);
    std::string left;
    // Drains the queue: a take-off leaves what followed its Enter, while a failure leaves every
    // key, even an Enter.
    while (backend.keyWaiting()) {
        left += static_cast<char>(backend.readKey());
    }
    EXPECT_EQ(left, c.keysLeft);
    EXPECT_EQ(pictureDifference(Picture{}, Picture::ofScreen()), "") << "after the landing";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, LandingOutcomeTest,
    testing::Values(LandingCase{"enterTakesOffAtOnce", 1, 2010, "\r", takeOffPauses(500, 5000), ""},
                    LandingCase{"otherKeyThenEnter", 1, 149, "x\rq", takeOffPauses(500, 5000), "q"},
                    LandingCase{"tooLittleFuelKeepsTheKey", 1, 148, "b", {4000}, "b"},
                    LandingCase{"soundOffFailure", 0, 140, "\r", {4000}, "\r"},
                    // The take-off judges the low 16 bits of the fuel, as the landing hands them over.
                    LandingCase{"fuelCutTo16Bits", 0, 65536 + 140, "\r", {4000}, "\r"}),
    [](const testing::TestParamInfo<LandingCase>& info) { return std::string(info.param.name); });

// ---- The take-off and the failure message ----

// The upper stage at riseY over its exhaust, in its colours or erased.
void expectUpperStage(Picture& picture, int riseY, bool shown) {
    // The exhaust starts 15 rows down and so shares the last row of the 16-row stage. Its two
    // characters lie over each other, and erasing repeats the same three texts in colour 0.
    picture.text(314, riseY, " O ", 2, shown ? lightRed : 0);
    picture.text(314, riseY + 15, " * ", 2, shown ? yellow : 0);
    picture.text(314, riseY + 15, " # ", 2, shown ? yellow : 0);
}

// The legs keep their place at row 431 while the upper stage climbs; colour 0 erases them.
void expectLegs(Picture& picture, uint8_t color) {
    picture.text(314, 431, "! !", 2, color);
    picture.block(324, 329, 436, 439, color);
    picture.block(344, 351, 436, 439, color);
}

TEST(TakeOffTest, UpperStageClimbsFromTheGroundLineOffTheTop) {
    PauseSnapshots backend;
    backend.queueKeys("\r");
    runScripted(backend, [] {
        ASSERT_EQ(graphicsStart(), 0);
        takeOffOrFail(314, 431, 2010, 500);
    });
    ASSERT_EQ(backend.screens.size(), 30U);
    Picture expected;
    for (int step = 0; step < 29; ++step) {
        const int riseY = 431 - 15 * step;
        // At rows 431 and 416 the exhaust reaches down to rows 461 and 446, into the ground that
        // begins at 445, so the ground is laid anew under it. From row 401 on it ends at 431 and
        // no longer touches it.
        if (step < 2) {
            expected.block(1, 638, 445, 479, brown);
        }
        if (step == 0) {
            expectLegs(expected, red);
        }
        expectUpperStage(expected, riseY, true);
        const Picture& shown = backend.screens[static_cast<std::size_t>(step)];
        EXPECT_EQ(pictureDifference(expected, shown), "")
            << "take-off step " << step << ", upper stage at " << riseY;
        // Equal counts inside the box and on the whole screen mean that no light red is left
        // behind from an earlier step.
        EXPECT_EQ(shown.count(lightRed, 314, 361, riseY, riseY + 15), shown.count(lightRed))
            << "the upper stage stands at " << riseY;
        // Erased only after the comparison, so the next step starts from the picture without the
        // stage, along with whatever the erasing took from ground and legs.
        expectUpperStage(expected, riseY, false);
    }
    EXPECT_EQ(pictureDifference(expected, backend.screens[29]), "") << "the legs stay for the last pause";
    EXPECT_GT(backend.screens[29].count(red), 0);
    expected.block(1, 638, 445, 479, 0);
    expectLegs(expected, 0);
    EXPECT_EQ(pictureDifference(expected, Picture::ofScreen()), "") << "after the take-off";
    EXPECT_EQ(Picture::ofScreen().count(0), screenWidth * screenHeight);
    EXPECT_TRUE(backend.tones().empty());
}

struct PauseUnitCase {
    int16_t pauseUnit;
    int16_t fuelLeft;
    std::vector<uint16_t> pauses;
};

class TakeOffPauseTest : public testing::TestWithParam<PauseUnitCase> {};

// A step lasts one unit, the final pause ten and the failure message eight, all modulo 65536: 8192
// x 10 leaves 16384, and -1 x 8 reads as 65528. A product of zero, as in 8192 x 8, leaves no pause
// in the list.
TEST_P(TakeOffPauseTest, PausesAreSixteenBitProducts) {
    const PauseUnitCase c = GetParam();
    PauseSnapshots backend;
    backend.queueKeys("\r");
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        takeOffOrFail(314, 431, c.fuelLeft, c.pauseUnit);
    });
    EXPECT_EQ(backend.pauses, c.pauses);
}

INSTANTIATE_TEST_SUITE_P(Units, TakeOffPauseTest,
                         testing::Values(PauseUnitCase{500, 149, takeOffPauses(500, 5000)},
                                         PauseUnitCase{8192, 3000, takeOffPauses(8192, 16384)},
                                         PauseUnitCase{-1, 3000, takeOffPauses(65535, 65526)},
                                         PauseUnitCase{0, 3000, {}}, PauseUnitCase{500, 148, {4000}},
                                         PauseUnitCase{8192, 0, {}}, PauseUnitCase{5000, -20, {40000}},
                                         PauseUnitCase{-1, 100, {65528}}));

// Row 0 still counts as on the screen, so there are three steps of 100 and then the final pause of
// 1000.
TEST(TakeOffTest, ClimbEndsOnceTheStageIsAboveRowZero) {
    PauseSnapshots backend;
    backend.queueKeys("\r");
    runScripted(backend, [] {
        ASSERT_EQ(graphicsStart(), 0);
        takeOffOrFail(314, 30, 500, 100);
    });
    // Drawn at 30, 15 and 0; -15 ends the climb.
    EXPECT_EQ(backend.pauses, (std::vector<uint16_t>{100, 100, 100, 1000}));
    ASSERT_EQ(backend.screens.size(), 4U);
    EXPECT_EQ(backend.screens[2].count(lightRed, 314, 361, 0, 15), backend.screens[2].count(lightRed));
}

// The queued 'k' must survive: the message goes away by time alone, after 8 x 500 = 4000 ms, and
// the screen is black afterwards.
TEST(TakeOffTest, FailureShowsItsTextsForEightUnitsAndReadsNoKey) {
    PauseSnapshots backend;
    backend.queueKeys("k");
    runScripted(backend, [] {
        ASSERT_EQ(graphicsStart(), 0);
        takeOffOrFail(314, 431, 148, 500);
    });
    ASSERT_EQ(backend.screens.size(), 1U);
    Picture expected;
    expected.text(120, 200, "NOT ENOUGH FUEL TO TAKE OFF", 2, white);
    expected.text(120, 250, "  YOUR MISSION HAS FAILED", 2, white);
    EXPECT_EQ(pictureDifference(expected, backend.screens[0]), "");
    EXPECT_EQ(pictureDifference(Picture{}, Picture::ofScreen()), "");
    EXPECT_EQ(backend.keyTests(), 0U);
    ASSERT_TRUE(backend.keyWaiting());
    EXPECT_EQ(backend.readKey(), 'k');
}

} // namespace
