// The flight model's rules on their own: the start values by level, thrust, no thrust and the fall step,
// each checked against the game's figures, edge cases included.
#include <gtest/gtest.h>

#include <string>

#include "flight_support.h"
#include "game/flight/flight_model.h"
#include "game/flight/play_field.h"
#include "game/screens/graphics_start.h"
#include "game/state.h"
#include "machine/services.h"
#include "support/game_state.h"

namespace {

// The panel fields of FlightState gathered into one value, so one check covers them all and a
// failure prints them together. The member order is also the order inside the braces of each
// expected value.
struct PanelFigures {
    int32_t distance;
    int32_t fuel;
    int32_t mass;
    int32_t speed;
    int32_t thrust;
    bool operator==(const PanelFigures&) const = default;
};

// Copies the global state at the moment of the call, so a test can keep figures from halfway
// through a run, as the sequence test does with afterThrust.
PanelFigures panelFigures() {
    return {FlightState.distance, FlightState.fuel, FlightState.mass, FlightState.speed, FlightState.thrust};
}

std::string describe(const PanelFigures& figures) {
    return "distance " + std::to_string(figures.distance) + ", fuel " + std::to_string(figures.fuel) +
           ", mass " + std::to_string(figures.mass) + ", speed " + std::to_string(figures.speed) +
           ", thrust " + std::to_string(figures.thrust);
}

// Runs `body` on a fresh scripted back end with the graphics screen open, so the rules can draw.
void onGraphicsScreen(ScriptedBackend& backend, const std::function<void()>& body) {
    runScripted(backend, [&] {
        // ASSERT_EQ leaves just this lambda when it fails: `body` is skipped, but the test still
        // goes on to its checks after runScripted.
        ASSERT_EQ(graphicsStart(), 0);
        body();
    });
}

// ---- resetFlight ----

struct ResetCase {
    char levelDigit;
    int32_t fuel; // expected
};

class ResetFlightTest : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetFlightTest, SetsTheStartValuesAndLeavesThePositionAlone) {
    const ResetCase c = GetParam();
    ScriptedBackend backend;
    runScripted(backend, [&] {
        resetGameState();
        GameSettings.levelDigit = c.levelDigit;
        // These values differ from the start values, so a field that resetFlight misses shows up,
        // and one that it must keep is seen to survive.
        FlightState.craftX = 77;
        FlightState.craftY = 301;
        FlightState.fuel = 770;
        FlightState.distance = -5;
        FlightState.speed = 1;
        FlightState.mass = 2;
        FlightState.thrust = 9;
        FlightState.thrustLevel = 7;
        FlightState.gravityStep = 12;
        topBorderRestored = true;
        quitRequested = true;
        missionSucceeded = true;
        graphicsUnitCode = "none";
        resetFlight();
    });
    // Fuel is the one figure here that depends on the level. The mass is 2909 at each level and
    // does not follow the thrust rules' sum, where 3000 fuel gives 9300.
    EXPECT_EQ(panelFigures(), (PanelFigures{4290, c.fuel, 2909, 250, 0})) << describe(panelFigures());
    EXPECT_FALSE(topBorderRestored);
    EXPECT_FALSE(quitRequested);
    EXPECT_TRUE(missionSucceeded) << "resetFlight must leave missionSucceeded alone";
    EXPECT_EQ(graphicsUnitCode, "VGA");
    EXPECT_EQ(FlightState.craftX, 77);
    EXPECT_EQ(FlightState.craftY, 301);
    EXPECT_EQ(FlightState.thrustLevel, 7);
    EXPECT_EQ(FlightState.gravityStep, 12);
}

// The digits '0' and '5' and the null character pick no start fuel, so the 770 set beforehand
// stays.
INSTANTIATE_TEST_SUITE_P(Levels, ResetFlightTest,
                         testing::Values(ResetCase{'1', 3000}, ResetCase{'2', 1500}, ResetCase{'3', 1000},
                                         ResetCase{'4', 450}, ResetCase{'0', 770}, ResetCase{'5', 770},
                                         ResetCase{'\0', 770}),
                         [](const testing::TestParamInfo<ResetCase>& info) {
                             // googletest takes letters, digits and underscores in these names, so
                             // the character's code is used: '1' gives levelDigit49 and the null
                             // character levelDigit0.
                             return "levelDigit" + std::to_string(static_cast<int>(info.param.levelDigit));
                         });

TEST(ResetFlightCode, StoresTheCodeThatStartGraphicsAccepts) {
    ScriptedBackend backend;
    runScripted(backend, [] {
        GameSettings.levelDigit = '1';
        // Cleared first, so the code handed to startGraphics comes from resetFlight and not from
        // an earlier test.
        graphicsUnitCode.clear();
        resetFlight();
        startGraphics(graphicsUnitCode);
    });
    EXPECT_TRUE(backend.screenOpen()) << "graphicsUnitCode \"" << graphicsUnitCode << "\" was refused";
}

// ---- applyThrust and applyNoThrust ----

struct RuleCase {
    const char* name;
    char levelDigit;
    // Grows towards the ground. From 220 on, the speed without thrust at levels 3 and 4 is 300
    // instead of 250. From 431 on, thrust gives speed 0, while the cases without thrust keep their
    // full speed.
    int32_t craftY;
    int32_t fuel;
    // The speed without thrust does not follow this field: noThrustLevel3At220 passes 10 and still
    // expects 300.
    int16_t gravityStep;
    int16_t power; // 0 runs applyNoThrust
    // With p as the power, distance falls by 100 - 10p, fuel falls by 10p, and mass is 3 * fuel +
    // 300. In power9LastFuel the fuel goes from 50 to -40, which gives mass 180, and is then
    // raised to 0; the distance becomes 4290 - 10 = 4280.
    PanelFigures expected;
};

// Every case starts from the panel's start values but the fuel, with distance 4290.
const RuleCase ruleCases[] = {
    {"noThrustAtLevel4", '4', 100, 450, 10, 0, {4190, 450, 1650, 250, 0}},
    {"noThrustAtLevel1", '1', 100, 3000, 10, 0, {4190, 3000, 9300, 250, 0}},
    {"power1AtLevel1", '1', 100, 3000, 10, 1, {4200, 2990, 9270, 225, 1}},
    {"power9LastFuel", '1', 100, 50, 10, 9, {4280, 0, 180, 25, 9}},
    {"power9AtLevel4LowDown", '4', 300, 450, 12, 9, {4280, 360, 1380, 75, 9}},
    {"thrustOnTheGround", '1', 431, 3000, 10, 5, {4240, 2950, 9150, 0, 5}},
    {"thrustBelowTheGround", '1', 440, 3000, 10, 5, {4240, 2950, 9150, 0, 5}},
    {"thrustJustAboveTheGround", '1', 430, 3000, 10, 5, {4240, 2950, 9150, 125, 5}},
    {"noThrustOnTheGroundLevel2", '2', 431, 1500, 10, 0, {4190, 1500, 4800, 250, 0}},
    {"noThrustOnTheGroundLevel3", '3', 431, 1000, 12, 0, {4190, 1000, 3300, 300, 0}},
    {"noThrustLevel3At219", '3', 219, 1000, 10, 0, {4190, 1000, 3300, 250, 0}},
    {"noThrustLevel3At220", '3', 220, 1000, 10, 0, {4190, 1000, 3300, 300, 0}},
    {"noThrustLevel2At220", '2', 220, 1500, 10, 0, {4190, 1500, 4800, 250, 0}},
    {"noThrustLevel1At400", '1', 400, 3000, 10, 0, {4190, 3000, 9300, 250, 0}},
    {"noThrustLevel4At220", '4', 220, 450, 10, 0, {4190, 450, 1650, 300, 0}},
};

class ThrustRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ThrustRuleTest, GivesThePanelFigures) {
    const RuleCase c = GetParam();
    ScriptedBackend backend;
    onGraphicsScreen(backend, [&] {
        resetGameState();
        GameSettings = {0, 110, c.levelDigit};
        FlightState.craftY = c.craftY;
        FlightState.distance = 4290;
        FlightState.fuel = c.fuel;
        FlightState.mass = 2909;
        FlightState.speed = 250;
        FlightState.thrust = 0;
        FlightState.gravityStep = c.gravityStep;
        // No case has power 4, so a rule that fails to store its power here is caught below.
        FlightState.thrustLevel = 4;
        if (c.power == 0) {
            applyNoThrust();
        } else {
            applyThrust(c.power);
        }
    });
    EXPECT_EQ(panelFigures(), c.expected) << describe(panelFigures());
    EXPECT_EQ(FlightState.thrustLevel, c.power);
    EXPECT_EQ(FlightState.craftY, c.craftY) << "the rules never move the craft";
    EXPECT_EQ(FlightState.gravityStep, c.gravityStep);
    // Only thrust flashes the flame: one pause of speedSetting div 11.
    EXPECT_EQ(backend.virtualMs(), c.power == 0 ? 0U : 10U);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ThrustRuleTest, testing::ValuesIn(ruleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ThrustRuleSequence, MassComesFromTheFuelBeforeTheClampAndThenTheRulesGoOnFromZero) {
    ScriptedBackend backend;
    PanelFigures afterThrust{};
    onGraphicsScreen(backend, [&] {
        resetGameState();
        GameSettings = {0, 0, '1'};
        FlightState.craftY = 100;
        FlightState.distance = 4290;
        FlightState.fuel = 30;
        FlightState.gravityStep = 10;
        // Fuel 30 less 90 is -60, so the mass is -180 + 300 = 120 before the fuel becomes 0. The
        // next rule starts from that 0 and gives mass 300, so the shortage is not carried over.
        applyThrust(9);
        afterThrust = panelFigures();
        applyNoThrust();
    });
    EXPECT_EQ(afterThrust, (PanelFigures{4280, 0, 120, 25, 9})) << describe(afterThrust);
    EXPECT_EQ(panelFigures(), (PanelFigures{4180, 0, 300, 250, 0})) << describe(panelFigures());
}

// ---- fallStep ----

struct FallCase {
    char levelDigit;
    int32_t craftY;
    // Taken off the step: 9 against a step of 10 lowers the craft by 1.
    int16_t thrustLevel;
    int16_t gravityStep; // expected
    int32_t newY;        // expected
};

class FallStepTest : public testing::TestWithParam<FallCase> {};

// The height before the move chooses the step: at levels 3 and 4 it is 10 up to 219 and 12 from
// 220. So 219 goes to 229 although that lies past the limit, while 220 goes to 232. Levels 1 and 2
// keep 10 at the heights tried.
TEST_P(FallStepTest, MovesByTheStepLessTheThrustLevel) {
    const FallCase c = GetParam();
    ScriptedBackend backend;
    runScripted(backend, [&] {
        resetGameState();
        GameSettings.levelDigit = c.levelDigit;
        FlightState.craftY = c.craftY;
        FlightState.thrustLevel = c.thrustLevel;
        FlightState.fuel = 123;
        fallStep();
    });
    EXPECT_EQ(FlightState.gravityStep, c.gravityStep);
    EXPECT_EQ(FlightState.craftY, c.newY);
    EXPECT_EQ(FlightState.fuel, 123);
    EXPECT_EQ(FlightState.thrustLevel, c.thrustLevel);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, FallStepTest,
                         testing::Values(FallCase{'4', 215, 0, 10, 225}, FallCase{'4', 225, 0, 12, 237},
                                         FallCase{'4', 219, 0, 10, 229}, FallCase{'4', 220, 0, 12, 232},
                                         FallCase{'3', 220, 0, 12, 232}, FallCase{'3', 219, 9, 10, 220},
                                         FallCase{'3', 300, 9, 12, 303}, FallCase{'2', 300, 0, 10, 310},
                                         FallCase{'2', 300, 9, 10, 301}, FallCase{'1', 420, 9, 10, 421},
                                         FallCase{'1', 2, 0, 10, 12}, FallCase{'4', 2, 9, 10, 3}));

} // namespace
