// Whole flights through runFlight, tick by tick: the fall, the thrust keys and their re-application,
// the hidden keys, the rules without fuel, the outcome and its final panel, and the pace of the ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "flight_support.h"
#include "game/flight/flight_loop.h"
#include "game/flight/flight_model.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/services.h"
#include "support/game_state.h"
#include "support/temp_folder.h"

namespace {

using palette::brown;
using palette::green;
using palette::lightRed;
using palette::red;

// What the player does when the craft has just fallen to a height: type keys, or (a test's shortcut)
// find the tank holding a given fuel.
struct Press {
    // Compared for equality with the height after the fall step, so it must be a height the craft
    // really stops at: with no thrust 52 works, 50 would not fire.
    int32_t atY;
    std::string keys;
    // A negative value leaves the tank alone; 0 would empty it.
    int32_t setFuel = -1;
};

// The returned function holds its own copy of the list, so a list written in place at the call may
// go away before the flight starts. The watch calls it in the middle of a tick, early enough that
// the queued keys are read in that same tick.
std::function<void(FlightWatch&, const TickRecord&)> playerPresses(std::vector<Press> presses) {
    return [presses](FlightWatch& watch, const TickRecord& tick) {
        for (const Press& press : presses) {
            if (press.atY != tick.fallenY) {
                continue;
            }
            // The fuel is changed before this press's keys can be read, so a key already burns
            // from the new amount: {12, "9", 90} leaves nothing after one burn.
            if (press.setFuel >= 0) {
                FlightState.fuel = press.setFuel;
            }
            watch.queueKeys(press.keys);
        }
    };
}

// The order of the fields matters, since the tests fill them by position: {'1', 110, 1, 1} is
// level 1 at speed 110, with sound and an earlier success.
struct FlightSetup {
    char level = '1';
    int32_t speed = 110;
    bool soundOn = false;
    bool missionBefore = false;
};

// A flight as the title menu's b starts it, on a screen that has just been opened.
void fly(FlightWatch& watch, const FlightSetup& setup) {
    // The settings and the earlier success are written after the reset, so they are what runFlight
    // finds. A failed ASSERT leaves just this lambda: the test goes on without a flight, which is
    // why several tests assert the number of ticks before indexing them.
    runScripted(watch, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        resetGameState();
        GameSettings = {setup.soundOn, setup.speed, setup.level};
        missionSucceeded = setup.missionBefore;
        runFlight();
    });
}

std::vector<int32_t> joined(std::vector<int32_t> first, const std::vector<int32_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ---- Trajectories ----

enum class Outcome { crashed, landed, quit };

// The steering of one flight and the state it must leave. The expected values follow from the tick
// rules: a thrust of n makes the craft fall 10 - n rows and burns 10 * n litres each time it is
// applied.
struct TrajectoryCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    char level;
    std::vector<Press> presses;
    std::vector<int32_t> heights; // craftY after each tick's fall step
    // Kept apart from the heights because the A key puts the craft on the ground without a fall
    // step: the list ends at 52 while craftY is 431.
    int32_t finalY;
    Outcome outcome;
    int32_t fuelAfter;
    // A landing alone is not enough: the A rows succeed with 150 litres left and fail with 140.
    bool missionAfter;
};

// Fuel in two rows, starting from 3000 litres: a 1 typed at 422 burns 10 twice in that tick and 10
// once more at 431, leaving 2970. A 9 burns 90 twice at 422 and once in each of the nine ticks
// from 423 to 431, 990 in total, leaving 2010.
const TrajectoryCase trajectoryCases[] = {
    {"noKeyLevel1", '1', {}, heightsFrom(12, 10, 432), 432, Outcome::crashed, 0, 0},
    {"noKeyLevel2", '2', {}, heightsFrom(12, 10, 432), 432, Outcome::crashed, 0, 0},
    // From the first tick that begins at 220 or below it the fall before thrust is 12.
    {"noKeyLevel3",
     '3',
     {},
     joined(heightsFrom(12, 10, 222), heightsFrom(234, 12, 438)),
     438,
     Outcome::crashed,
     0,
     0},
    {"noKeyLevel4",
     '4',
     {},
     joined(heightsFrom(12, 10, 222), heightsFrom(234, 12, 438)),
     438,
     Outcome::crashed,
     0,
     0},
    {"key1In412To422Tick",
     '1',
     {{422, "1"}},
     joined(heightsFrom(12, 10, 422), {431}),
     431,
     Outcome::landed,
     2970,
     1},
    {"key9At422",
     '1',
     {{422, "9"}},
     joined(heightsFrom(12, 10, 422), heightsFrom(423, 1, 431)),
     431,
     Outcome::landed,
     2010,
     1},
    {"hiddenAWithFuel150", '4', {{52, "A", 150}}, heightsFrom(12, 10, 52), 431, Outcome::landed, 150, 1},
    {"hiddenAWithFuel140", '4', {{52, "A", 140}}, heightsFrom(12, 10, 52), 431, Outcome::landed, 140, 0},
    // With thrust 3 in force the re-application after A burns 30 more litres before the landing test.
    {"hiddenAWithThrustInForce",
     '1',
     {{12, "3"}, {33, "A", 150}},
     {12, 19, 26, 33},
     431,
     Outcome::landed,
     120,
     0},
    {"hiddenC", '2', {{102, "C"}}, heightsFrom(12, 10, 102), 432, Outcome::crashed, 0, 0},
    {"quitInMidAir", '1', {{102, "q"}}, heightsFrom(12, 10, 102), 102, Outcome::quit, 3000, 0},
    {"quitInTheLandingTick",
     '1',
     {{422, "1"}, {431, "q"}},
     joined(heightsFrom(12, 10, 422), {431}),
     431,
     Outcome::landed,
     2970,
     1},
    {"quitInTheCrashTick", '1', {{432, "q"}}, heightsFrom(12, 10, 432), 432, Outcome::crashed, 0, 0},
    // The re-application burns the last 30 litres; from the next tick on the craft falls the full step.
    {"fuelRunsOut",
     '1',
     {{12, "9"}, {13, "", 30}},
     joined({12, 13}, heightsFrom(23, 10, 433)),
     433,
     Outcome::crashed,
     0,
     0},
    // Without fuel every key but q is read and dropped, one per tick.
    {"keysWithoutFuel",
     '4',
     {{12, "9"}, {25, "0123456789ACaq"}},
     joined({12, 13, 14, 15}, heightsFrom(25, 10, 155)),
     155,
     Outcome::quit,
     0,
     0},
    {"keysThatDoNothing", '1', {{12, "acQB \r"}}, heightsFrom(12, 10, 432), 432, Outcome::crashed, 0, 0},
};

class TrajectoryTest : public testing::TestWithParam<TrajectoryCase> {};

// Flies each row with the sound off and compares first the path, then the state left behind. The
// Enter queued for after the flight answers the screen that follows a landing or a crash.
TEST_P(TrajectoryTest, CraftFallsAndEndsAsThePlayerSteers) {
    const TrajectoryCase c = GetParam();
    FlightWatch watch(110);
    watch.onTick = playerPresses(c.presses);
    watch.keysAfterFlight("\r");
    fly(watch, {c.level});
    EXPECT_EQ(describeHeights(fallenHeights(watch.ticks)), describeHeights(c.heights));
    EXPECT_EQ(FlightState.craftY, c.finalY);
    EXPECT_EQ(FlightState.fuel, c.fuelAfter);
    EXPECT_EQ(missionSucceeded, c.missionAfter);
    // Looks at the last key of a press, so a row that quits must end its keys with q. The request
    // is expected even where the same tick lands or crashes the craft, as the ground decides the
    // outcome first.
    const bool quitKeyTyped = std::any_of(c.presses.begin(), c.presses.end(),
                                          [](const Press& press) { return press.keys.ends_with('q'); });
    EXPECT_EQ(quitRequested, quitKeyTyped);
    switch (c.outcome) {
    case Outcome::crashed:
        // The distance is set to -1 whatever the overshoot: a fall without thrust reaches -10 by
        // its own arithmetic.
        EXPECT_EQ(FlightState.distance, -1);
        EXPECT_EQ(FlightState.mass, 0);
        EXPECT_EQ(FlightState.speed, 0);
        EXPECT_EQ(FlightState.thrust, 0);
        break;
    case Outcome::landed:
        EXPECT_EQ(FlightState.craftY, 431);
        EXPECT_EQ(FlightState.distance, 0);
        EXPECT_EQ(FlightState.speed, 0);
        EXPECT_EQ(FlightState.thrust, 0);
        // A litre weighs 3 and the empty craft 300, so 2970 litres give 9210.
        EXPECT_EQ(FlightState.mass, c.fuelAfter * 3 + 300);
        break;
    case Outcome::quit:
        EXPECT_FALSE(watch.groundReached());
        // The ground is at 431, so a craft that was still flying when the player quit is at 430 or
        // above.
        EXPECT_LE(FlightState.craftY, 430);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, TrajectoryTest, testing::ValuesIn(trajectoryCases),
                         [](const testing::TestParamInfo<TrajectoryCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Tick by tick ----

TEST(FlightTickTest, NoKeyLowersTheDistanceByAHundredAndCrashesOnTheFortyThirdTick) {
    FlightWatch watch(110);
    watch.keysAfterFlight("\r");
    fly(watch, {'2'});
    // From 2 the craft falls 10 a tick: 422 after 42 ticks, still above the ground at 431, and 432
    // after the next.
    ASSERT_EQ(watch.ticks.size(), 43U);
    for (std::size_t i = 0; i < watch.ticks.size(); ++i) {
        const TickRecord& tick = watch.ticks[i];
        EXPECT_EQ(tick.drawnY, 2 + 10 * static_cast<int32_t>(i)) << "tick " << i + 1;
        // The distance is ten times the rows left to 431, so it starts at 4290. It is sampled at
        // the key reading, before the tick lowers it, hence the full value in the first tick.
        EXPECT_EQ(tick.distanceAtKeys, 4290 - 100 * static_cast<int32_t>(i)) << "tick " << i + 1;
        EXPECT_EQ(tick.flames, 0);
    }
    EXPECT_EQ(watch.ticks.back().distanceAtKeys, 90) << "the last tick takes it to -10";
    EXPECT_EQ(FlightState.distance, -1);
}

TEST(FlightTickTest, ThrustKeyBurnsTwiceInTheTickThatReadsItAndMovesTheCraftFromTheNextTick) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{52, "5"}});
    watch.keysAfterFlight("\r");
    fly(watch, {'3'});
    ASSERT_GE(watch.ticks.size(), 8U);
    // The fall heights run 12, 22, 32, 42, 52, so the press at 52 falls in the fifth tick, index
    // 4.
    const TickRecord& keyTick = watch.ticks[4];
    const TickRecord& next = watch.ticks[5];
    ASSERT_EQ(keyTick.fallenY, 52);
    EXPECT_EQ(keyTick.keysRead, "5");
    EXPECT_EQ(keyTick.flames, 2);
    // The key applies the thrust once and the re-application once more, 50 litres each. The
    // samples are taken before the burning, so the loss shows in the next tick.
    EXPECT_EQ(keyTick.fuelAtKeys - next.fuelAtKeys, 100);
    // Each application at thrust 5 lowers the distance by 50, so the two together take as much as
    // one tick of free fall.
    EXPECT_EQ(keyTick.distanceAtKeys - next.distanceAtKeys, 100);
    EXPECT_EQ(keyTick.fallenY - keyTick.drawnY, 10) << "the key tick's step comes from the thrust before it";
    EXPECT_EQ(next.fallenY - next.drawnY, 5);
    // Speed is 25 for each row of the fall step: 250 without thrust at this height, 125 at thrust
    // 5.
    EXPECT_EQ(next.speedAtKeys, 125);
    EXPECT_EQ(next.thrustAtKeys, 5);
    EXPECT_EQ(watch.ticks[6].flames, 1) << "after the key tick, one rule per tick";
}

TEST(FlightTickTest, TwoKeysWaitingTogether) {
    FlightWatch watch(110);
    // Both keys are queued in the tick at 52, but a tick reads one. The 7 still waiting is what
    // holds back the re-application of the 5.
    watch.onTick = playerPresses({{52, "57"}});
    watch.keysAfterFlight("\r");
    fly(watch, {'3'});
    ASSERT_GE(watch.ticks.size(), 8U);
    const TickRecord& readsFive = watch.ticks[4];
    const TickRecord& readsSeven = watch.ticks[5];
    const TickRecord& after = watch.ticks[6];
    ASSERT_EQ(readsFive.fallenY, 52);
    EXPECT_EQ(readsFive.keysRead, "5");
    EXPECT_EQ(readsFive.flames, 1) << "no re-application while the 7 waits";
    EXPECT_EQ(readsFive.fuelAtKeys - readsSeven.fuelAtKeys, 50);
    EXPECT_EQ(readsSeven.fallenY, 57);
    EXPECT_EQ(readsSeven.keysRead, "7");
    EXPECT_EQ(readsSeven.flames, 2);
    // With no key left behind it the 7 is applied twice, 70 litres each, and the next fall is 3
    // rows, from 57 to 60.
    EXPECT_EQ(readsSeven.fuelAtKeys - after.fuelAtKeys, 140);
    EXPECT_EQ(after.fallenY, 60);
}

TEST(FlightTickTest, KeyDeliveredAsTwoCodesTakesTwoTicks) {
    FlightWatch watch(110);
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once. At thrust 5 the heights are 12, 17, 22, 27, so the pair arrives in the fourth tick.
    watch.onTick = playerPresses({{12, "5"}, {27, std::string("\0H", 2)}});
    watch.keysAfterFlight("\r");
    fly(watch, {'1'});
    ASSERT_GE(watch.ticks.size(), 6U);
    EXPECT_EQ(watch.ticks[3].fallenY, 27);
    EXPECT_EQ(watch.ticks[3].keysRead, std::string(1, '\0'));
    EXPECT_EQ(watch.ticks[3].flames, 0) << "the second code is waiting: no re-application";
    EXPECT_EQ(watch.ticks[4].keysRead, "H");
    EXPECT_EQ(watch.ticks[4].flames, 1);
    EXPECT_EQ(watch.ticks[4].fallenY, 32) << "neither code changes the thrust";
    // Between these samples lie the burn of the third tick and none in the fourth. The fifth
    // tick's own burn comes after its sample.
    EXPECT_EQ(watch.ticks[2].fuelAtKeys - watch.ticks[4].fuelAtKeys, 50);
}

TEST(FlightTickTest, EmptyTankRunsNoThrustEveryTick) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{12, "9"}, {13, "", 30}});
    watch.keysAfterFlight("\r");
    fly(watch, {'3'});
    ASSERT_GE(watch.ticks.size(), 4U);
    // The re-application at thrust 9 asks for 90 litres and finds 30; it still runs once and
    // leaves the tank at 0, not below.
    EXPECT_EQ(watch.ticks[1].flames, 1);
    const TickRecord& empty = watch.ticks[2];
    EXPECT_EQ(empty.fuelAtKeys, 0);
    EXPECT_EQ(empty.massAtKeys, 300);
    EXPECT_EQ(empty.thrustAtKeys, 0);
    EXPECT_EQ(empty.thrustLevelAtKeys, 0);
    EXPECT_EQ(empty.speedAtKeys, 250);
    for (std::size_t i = 2; i < watch.ticks.size(); ++i) {
        const TickRecord& tick = watch.ticks[i];
        const TickRecord& before = watch.ticks[i - 1];
        EXPECT_EQ(tick.flames, 0) << "tick " << i + 1;
        // The fall step is chosen by the height before the fall: from 213 the craft goes 10 rows
        // to 223, and from there 12 rows to 235.
        EXPECT_EQ(tick.fallenY - tick.drawnY, tick.drawnY >= 220 ? 12 : 10) << "tick " << i + 1;
        // The comparison needs a previous tick that was itself without fuel; the tick before index
        // 2 still burned. The distance drops by 100 even where the craft moves 12 rows.
        if (i >= 3) {
            EXPECT_EQ(before.distanceAtKeys - tick.distanceAtKeys, 100) << "tick " << i + 1;
            // No thrust judges the speed on the height after the fall: 300 low down at level 3.
            EXPECT_EQ(tick.speedAtKeys, before.fallenY >= 220 ? 300 : 250) << "tick " << i + 1;
        }
    }
}

TEST(FlightTickTest, KeyThatEmptiesTheTankHasNoReapplication) {
    FlightWatch watch(110);
    // The tank holds exactly what one application of 9 burns, so the key itself brings it to 0 and
    // nothing is left to re-apply.
    watch.onTick = playerPresses({{12, "9", 90}});
    watch.keysAfterFlight("\r");
    fly(watch, {'1'});
    ASSERT_GE(watch.ticks.size(), 3U);
    EXPECT_EQ(watch.ticks[0].flames, 1);
    EXPECT_EQ(watch.ticks[1].fuelAtKeys, 0);
    EXPECT_EQ(watch.ticks[1].thrustLevelAtKeys, 0);
    EXPECT_EQ(watch.ticks[1].fallenY, 22) << "no thrust ran in the same tick: the full step follows";
    EXPECT_EQ(watch.ticks[1].massAtKeys, 300);
}

TEST(FlightTickTest, KeysWithoutFuelAreReadOnePerTickAndDropped) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{12, "9"}, {25, "0123456789ACaq"}});
    // No keys are queued for after the flight, since the q at the end of the list leaves no screen
    // to answer.
    fly(watch, {'4'});
    std::string read;
    for (const TickRecord& tick : watch.ticks) {
        EXPECT_LE(tick.keysRead.size(), 1U) << "at most one key per tick";
        read += tick.keysRead;
    }
    // The first 9 comes from the press at 12. The fourteen keys queued at 25 then take a tick
    // each, so the q is read at 25 + 13 * 10 = 155.
    EXPECT_EQ(read, "90123456789ACaq");
    EXPECT_EQ(watch.ticks[0].flames, 2);
    int flames = 0;
    for (std::size_t i = 1; i < watch.ticks.size(); ++i) {
        flames += watch.ticks[i].flames;
    }
    // Level 4 starts with 450 litres: 180 go in the key tick, which leaves 270 for three single
    // burns of 90.
    EXPECT_EQ(flames, 3) << "450 litres: two rules in the key tick, then three more";
}

TEST(FlightTickTest, ThrustKeyFlamesSoundAtEightHundredThirtyHertz) {
    FlightWatch watch(550);
    watch.onTick = playerPresses({{422, "9"}});
    watch.keysAfterFlight("\r");
    fly(watch, {'1', 550, 1});
    std::vector<ToneRecord> flames;
    for (const ToneRecord& tone : watch.tones()) {
        // Picks the flames out by their pitch, because the landing tune is in the same record.
        if (tone.hz == 830) {
            flames.push_back(tone);
        }
    }
    ASSERT_EQ(flames.size(), 11U) << "two in the key tick, then one in each of the nine ticks to the ground";
    // 15 ms before the flight and 42 tick pauses before the key tick's keys; 50 ms per flame.
    EXPECT_EQ(flames[0].startMs, 15U + 42U * 550U);
    EXPECT_EQ(flames[1].startMs, flames[0].endMs);
    for (std::size_t i = 0; i < flames.size(); ++i) {
        EXPECT_EQ(flames[i].endMs - flames[i].startMs, 50U) << "flame " << i;
    }
    // From here on a flame comes after the tick's own pause, so the gap is exactly one tick.
    EXPECT_EQ(flames[2].startMs, flames[1].endMs + 550U);
}

// ---- Pace ----

struct PaceCase {
    // Wider than the pause on purpose: the values include -1, which must wait 65535 ms, and 65836,
    // which must wait 300.
    int32_t speedSetting;
    uint16_t tickMs;
};

class FlightPaceTest : public testing::TestWithParam<PaceCase> {};

TEST_P(FlightPaceTest, EveryTickWaitsTheLowSixteenBitsOfTheSpeed) {
    const PaceCase c = GetParam();
    FlightWatch watch(c.speedSetting);
    watch.keysAfterFlight("\r");
    fly(watch, {'1', c.speedSetting});
    std::vector<uint16_t> expected{15};
    // A pause of 0 leaves no entry, so then the record holds just the 15 ms before the flight.
    // Otherwise one entry follows for each of the 43 ticks of a fall without thrust.
    if (c.tickMs != 0) {
        expected.insert(expected.end(), 43, c.tickMs);
    }
    EXPECT_EQ(watch.pauses, expected);
    // The speed setting changes the pace alone; the craft ends at the same height.
    EXPECT_EQ(FlightState.craftY, 432);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FlightPaceTest,
                         testing::Values(PaceCase{110, 110}, PaceCase{0, 0}, PaceCase{-1, 65535},
                                         PaceCase{65536 + 300, 300}, PaceCase{65536, 0}));

// The product is cut to 32 bits and then its low 16 are waited: 120000 becomes 54464 and -14
// becomes 65522. The calls that come to 0 leave no entry, so four calls give two pauses.
TEST(FlightPaceTest, TickPauseMultipliesInThirtyTwoBits) {
    PauseSnapshots backend;
    runScripted(backend, [] {
        GameSettings.speedSetting = 40000;
        tickPause(3); // 120000
        tickPause(0);
        GameSettings.speedSetting = 1 << 30;
        tickPause(4); // wraps to 0
        GameSettings.speedSetting = -7;
        tickPause(2);
    });
    EXPECT_EQ(backend.pauses, (std::vector<uint16_t>{120000 - 65536, 65536 - 14}));
}

// ---- The outcome on the screen ----

Picture expectedPanel(const char* const (&texts)[5], const uint8_t (&colors)[5]) {
    Picture panel;
    // The panel's value rows, 16 pixels apart. From the top they begin with distance, fuel and
    // mass, as the landing's 0, 2010 and 6330 show.
    const int rows[] = {5, 21, 37, 53, 69};
    for (int i = 0; i < 5; ++i) {
        panel.text(90, rows[i], texts[i], 1, colors[i]);
    }
    return panel;
}

TEST(FlightOutcomeTest, CrashPanelShowsMinusOneAndZeros) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{102, "C"}});
    watch.keysAfterFlight("\r");
    // The sound is on so that there is a tune to check, and an earlier success is set so that the
    // crash has something it could wrongly clear.
    fly(watch, {'1', 110, 1, 1});
    // Stops the test here if no pause followed the flight, since the picture compared next is
    // taken at that pause.
    ASSERT_TRUE(watch.pausedAfterFlight);
    const Picture panel = expectedPanel({"-1", "0", "0", "0", "0"}, {red, red, green, green, green});
    EXPECT_EQ(pictureDifference(panel, watch.firstPauseAfterFlight.only(90, 139, 5, 76)), "");
    EXPECT_TRUE(missionSucceeded) << "a crash leaves an earlier success standing";
    EXPECT_EQ(watch.tones().back().hz, 100) << "the crash tune ends the flight";
}

TEST(FlightOutcomeTest, LandingPanelKeepsFuelAndMass) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{422, "9"}});
    watch.keysAfterFlight("\r");
    fly(watch, {'1', 110, 1});
    ASSERT_TRUE(watch.pausedAfterFlight);
    // 2010 litres are left after the 9 from 422 down, and 2010 * 3 + 300 = 6330 is the mass.
    const Picture panel = expectedPanel({"0", "2010", "6330", "0", "0"}, {green, green, green, green, green});
    EXPECT_EQ(pictureDifference(panel, watch.firstPauseAfterFlight.only(90, 139, 5, 76)), "");
    // The craft stands on the ground line while the landing message shows.
    EXPECT_EQ(watch.firstPauseAfterFlight.at(324, 431), red);
    EXPECT_EQ(watch.tones().back().hz, 200) << "the landing tune ends the flight";
}

TEST(FlightOutcomeTest, QuitLeavesTheCraftDrawnWhereItStopped) {
    FlightWatch watch(110);
    watch.onTick = playerPresses({{102, "q"}});
    uint64_t testsAtEnd = 0;
    Picture screen;
    // Does the work of fly itself, because the number of key tests and the screen have to be taken
    // right after runFlight returns, while the scripted run is still going.
    runScripted(watch, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        resetGameState();
        GameSettings = {0, 110, '1'};
        runFlight();
        testsAtEnd = watch.keyTests();
        screen = Picture::ofScreen();
    });
    // The craft reaches 102 in its tenth tick, and each tick with fuel tests for a key twice: once
    // to read one, once to see whether another waits.
    EXPECT_EQ(testsAtEnd, 2U * 10U) << "no screen follows a quit";
    // Builds the craft in layers, the O, then the body, then the legs; where they overlap the
    // later one shows.
    Picture craft;
    craft.text(314, 102, " O ", 2, lightRed);
    expectCraftBody(craft, 314, 102, red);
    craft.text(314, 102, "! !", 2, red);
    EXPECT_EQ(pictureDifference(craft.only(300, 370, 90, 120), screen.only(300, 370, 90, 120)), "");
    EXPECT_EQ(screen.count(red, 0, 639, 5, 76), 0) << "the panel shows no red value";
    EXPECT_EQ(screen.count(brown, 1, 638, 1, 1), 638)
        << "the first erase's gaps in the top border are mended";
}

// ---- The whole game ----

class FlightGameTest : public testing::Test {
  protected:
    void SetUp() override { resetGameState(); }

  private:
    // Gives the test its own working folder, so that quarvel.dat, looked up by its bare name, does
    // not come from another run.
    WorkingTempFolder folder_{"flight"};
};

TEST_F(FlightGameTest, TheRoadOfASuccessfulFlight) {
    FlightWatch watch(500);
    // Level 0 is refused and the three questions come again, hence the second set of answers. Ann
    // answers the name prompt that a win brings, and the empty line the closing message.
    for (const char* line : {"Y", "500", "0", "Y", "500", "1", "Ann", ""}) {
        watch.queueLine(line);
    }
    watch.queueKeys("b");
    watch.onTick = playerPresses({{422, "9"}});
    // The Enter leaves the landing screen and starts the take-off; the q then ends the game at the
    // menu.
    watch.keysAfterFlight("\rq");
    const int exitCode = runScripted(watch, runProgram);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(FlightState.craftY, 431);
    EXPECT_EQ(FlightState.fuel, 2010);
    EXPECT_TRUE(missionSucceeded);
    EXPECT_EQ(describeHeights(fallenHeights(watch.ticks)),
              describeHeights(joined(heightsFrom(12, 10, 422), heightsFrom(423, 1, 431))));
    EXPECT_NE(watch.transcript().find(" You successfully completed the mission!\n"), std::string::npos)
        << watch.transcript();
    EXPECT_NE(watch.transcript().find(" You have played the game at level 1 for "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("quarvel.dat"));
    // The landing tune once, then the take-off's 29 steps and its final pause.
    std::vector<uint16_t> tail(watch.pauses.end() - 30, watch.pauses.end());
    std::vector<uint16_t> takeOff(29, 500);
    takeOff.push_back(5000);
    EXPECT_EQ(tail, takeOff);
}

TEST_F(FlightGameTest, QuitInMidAirEndsTheMenuLoop) {
    FlightWatch watch(110);
    // Without a win there is no name prompt, so after the three answers a single empty line for
    // the closing message is enough. The N turns the sound off, which the empty tone list
    // confirms.
    for (const char* line : {"N", "110", "2", ""}) {
        watch.queueLine(line);
    }
    watch.queueKeys("b");
    watch.onTick = playerPresses({{102, "q"}});
    const int exitCode = runScripted(watch, runProgram);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(FlightState.craftY, 102);
    EXPECT_FALSE(missionSucceeded);
    EXPECT_EQ(watch.transcript().find("successfully"), std::string::npos);
    EXPECT_TRUE(watch.tones().empty());
}

TEST_F(FlightGameTest, KeyThatEndsAFailedLandingIsTheMenusNextKey) {
    PauseSnapshots backend;
    for (const char* line : {"N", "110", "4", ""}) {
        backend.queueLine(line);
    }
    // The menu's one key test, then two per tick with fuel: 9 in the first tick burns the 450 litres down
    // to 90 by the fourth, where A lands the craft and the re-application empties the tank.
    backend.queueKeys("b9");
    // Seven tests are the menu's one and two in each of the first three ticks, so the A is there
    // for the fourth tick's first test.
    backend.queueKeyAfterTests(7, 'A');
    // b ends the landing screen, fails the take-off and starts the next flight, which q ends at once.
    backend.queueKeyAfterTests(9, 'b');
    // Queued last, to stand behind the b that starts the second flight.
    backend.queueKeys("q");
    const int exitCode = runScripted(backend, runProgram);
    EXPECT_EQ(exitCode, 0);
    // The 15 ms pause opens a flight, so counting it counts the flights.
    EXPECT_EQ(std::count(backend.pauses.begin(), backend.pauses.end(), 15), 2) << "two flights";
    EXPECT_EQ(std::count(backend.pauses.begin(), backend.pauses.end(), 880), 1) << "the failure pause";
    EXPECT_FALSE(missionSucceeded);
    // The first fall step goes from 2 to 12 before the keys are read.
    EXPECT_EQ(FlightState.craftY, 12) << "the second flight ended on q in its first tick";
    // Menu 1, four ticks 8, the landing screen 1, menu 1, the quitting tick 2.
    EXPECT_EQ(backend.keyTests(), 13U);
}

} // namespace
