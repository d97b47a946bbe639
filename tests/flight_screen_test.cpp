// The flight screen to the pixel: the ground band, frame, vertical title, panel labels and values with
// their display rules, the craft's glyphs and body, the flame, the top border and the final clear.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "flight_support.h"
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "game/flight/panel.h"
#include "game/flight/play_field.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

using palette::brown;
using palette::green;
using palette::lightRed;
using palette::red;
using palette::white;
using palette::yellow;

// Each label has eleven characters, 88 pixels at size 1. From x 2 it ends at x 89, right before
// the values at x 90, so a longer label would run into them.
const char* const labels[] = {" DISTANCE: ", " FUEL    : ", " MASS    : ", " SPEED   : ", " THRUST  : "};
constexpr int panelRows[] = {5, 21, 37, 53, 69};

struct ShownValue {
    std::string text;
    uint8_t color;
};

struct Panel {
    ShownValue values[5];
};

void expectPanelValues(Picture& picture, const Panel& panel) {
    for (int i = 0; i < 5; ++i) {
        picture.text(90, panelRows[i], panel.values[i].text, 1, panel.values[i].color);
    }
}

void expectLabels(Picture& picture, uint8_t color) {
    for (int i = 0; i < 5; ++i) {
        picture.text(2, panelRows[i], labels[i], 1, color);
    }
}

// The panel's box shares its top and left sides with the outer frame, so it adds just row 80 and
// column 140. The frame has no bottom line; its sides run down to row 479.
void expectFrame(Picture& picture, uint8_t color) {
    picture.row(1, 140, 80, color);
    picture.column(140, 1, 80, color);
    picture.column(1, 1, 479, color);
    picture.row(1, 638, 1, color);
    picture.column(638, 1, 479, color);
}

void expectGround(Picture& picture) { picture.block(1, 638, 445, 479, brown); }

// The order counts where parts meet: the middle cell covers x + 16 to x + 31 and the right foot
// starts at x + 30, so the later red wins over the light red on a shared pixel.
void expectCraft(Picture& picture, int x, int y) {
    picture.text(x, y, " O ", 2, lightRed);
    expectCraftBody(picture, x, y, red);
    picture.text(x, y, "! !", 2, red);
}

void setPanel(int32_t distance, int32_t fuel, int32_t mass, int32_t speed, int32_t thrust) {
    FlightState.distance = distance;
    FlightState.fuel = fuel;
    FlightState.mass = mass;
    FlightState.speed = speed;
    FlightState.thrust = thrust;
}

// Runs `body` with the graphics screen open and returns what the screen holds afterwards.
Picture drawn(ScriptedBackend& backend, const std::function<void()>& body) {
    // Stays all black if graphicsStart fails, because the ASSERT leaves just the lambda; the test
    // is marked as failed by then.
    Picture result;
    runScripted(backend, [&] {
        ASSERT_EQ(graphicsStart(), 0);
        body();
        result = Picture::ofScreen();
    });
    return result;
}

// For tests that look at the screen alone. Those that also ask about tones or pauses pass a back
// end of their own.
Picture drawn(const std::function<void()>& body) {
    ScriptedBackend backend;
    return drawn(backend, body);
}

// ---- The still parts ----

TEST(FlightScreenTest, StartScreenShowsGroundPanelTitleAndFrame) {
    const Picture screen = drawn([] {
        GameSettings = {0, 100, '1'};
        resetFlight();
        drawGround();
        drawPanelLabels();
        drawTitleAndFrame();
    });
    Picture expected;
    expectGround(expected);
    expectLabels(expected, green);
    // Expected although the test never calls drawPanelValues itself: the start screen's own draws
    // must show the values too.
    expectPanelValues(expected,
                      {{{"4290", green}, {"3000", green}, {"2909", green}, {"250", green}, {"0", green}}});
    expected.verticalText(30, 180, "Glimmerquake", 2, yellow);
    expectFrame(expected, brown);
    EXPECT_EQ(pictureDifference(expected, screen), "");
}

TEST(FlightScreenTest, TitleRunsUpTheLeftSideWithItsFirstLetterLowest) {
    const Picture screen = drawn(drawTitleAndFrame);
    const int glyphPixels = screen.count(yellow);
    EXPECT_GT(glyphPixels, 0);
    // Twelve letters of 16 pixels take 192 rows, 180 to 371. The count inside these bounds equals
    // the count on the whole screen, so no yellow pixel lies outside them.
    EXPECT_EQ(screen.count(yellow, 14, 29, 180, 371), glyphPixels)
        << "the title leaves columns 14-29, rows 180-371";
    Picture lowestLetter;
    // The first of the twelve letters has its top at 180 + 11 * 16 = 356.
    lowestLetter.verticalText(30, 356, "G", 2, yellow);
    EXPECT_EQ(screen.count(yellow, 14, 29, 356, 371), lowestLetter.count(yellow));
}

TEST(FlightScreenTest, TopBorderIsRedrawnOncePerFlight) {
    int32_t gapsAfterErase = -1;
    const Picture screen = drawn([&] {
        // The flag is global and an earlier test may have left it true, in which case
        // restoreTopBorder would draw nothing.
        topBorderRestored = false;
        drawTitleAndFrame();
        // At this height the slopes cross row 1 at x 314 + 11 = 325 and x 314 + 36 = 350. Erasing
        // the craft blackens these two border pixels.
        FlightState.craftY = 2;
        drawCraft();
        eraseCraft();
        gapsAfterErase = 638 - Picture::ofScreen().count(brown, 1, 638, 1, 1);
        restoreTopBorder();
        EXPECT_TRUE(topBorderRestored);
        // Once restored it stays as it is, whatever happens to the row afterwards.
        putPixel(100, 1, 0);
        restoreTopBorder();
    });
    EXPECT_EQ(gapsAfterErase, 2) << "the first erase cuts the border at x 325 and 350";
    Picture expected;
    expected.verticalText(30, 180, "Glimmerquake", 2, yellow);
    expectFrame(expected, brown);
    expected.pixel(100, 1, 0);
    EXPECT_EQ(pictureDifference(expected, screen), "");
}

TEST(FlightScreenTest, ClearPlayScreenLeavesNothingOfTheFlightScreen) {
    const Picture screen = drawn([] {
        putPixel(0, 442, white);   // left of the clear band
        putPixel(639, 442, white); // the band reaches the right edge
        putPixel(300, 300, white); // a star in the open sky
        GameSettings = {0, 100, '2'};
        resetFlight();
        drawGround();
        drawPanelLabels();
        drawTitleAndFrame();
        // The panel as a crash leaves it.
        erasePanelValues();
        setPanel(-1, 0, 0, 0, 0);
        drawPanelValues();
        clearPlayScreen();
    });
    // The clear band begins at x 1, so the pixel at x 0 stays and the one at x 639 goes. The star
    // stays because the clear wipes the parts of the flight screen and not the whole sky.
    Picture expected;
    expected.pixel(0, 442, white);
    expected.pixel(300, 300, white);
    EXPECT_EQ(pictureDifference(expected, screen), "");
}

TEST(FlightScreenTest, ClearBandCoversTheFiveRowsAboveTheGround) {
    const Picture screen = drawn([] {
        setColor(white);
        // Rows 438 and 439 lie above the band, 440 to 444 are the band itself, and the ground
        // would begin at 445.
        for (int16_t y = 438; y <= 444; ++y) {
            drawLine(0, y, 639, y);
        }
        setPanel(1, 1, 1, 1, 1);
        clearPlayScreen();
    });
    // Above the band only the frame's side borders are erased.
    EXPECT_EQ(screen.count(white, 0, 639, 438, 439), 2 * 638);
    EXPECT_EQ(screen.at(1, 439), 0);
    EXPECT_EQ(screen.at(638, 439), 0);
    EXPECT_EQ(screen.count(white, 0, 639, 440, 444), 5) << "only x 0 of rows 440-444 stays";
}

// ---- The panel ----

struct PanelCase {
    const char* name;
    int32_t distance, fuel, mass, speed, thrust;
    // A negative distance shows as -1 in red, and fuel of 0 or less as 0 in red. Negative speed
    // and thrust show as 0 in green, but mass keeps its minus sign. A distance of exactly 0 is
    // still green.
    Panel shown;
    int32_t fuelAfter;
};

const PanelCase panelCases[] = {
    {"startValues",
     4290,
     3000,
     2909,
     250,
     0,
     {{{"4290", green}, {"3000", green}, {"2909", green}, {"250", green}, {"0", green}}},
     3000},
    {"crashValues", -1, 0, 0, 0, 0, {{{"-1", red}, {"0", red}, {"0", green}, {"0", green}, {"0", green}}}, 0},
    {"negativeDistanceAndFuel",
     -250,
     -40,
     180,
     25,
     9,
     {{{"-1", red}, {"0", red}, {"180", green}, {"25", green}, {"9", green}}},
     0},
    {"landedValues",
     0,
     2010,
     6330,
     0,
     0,
     {{{"0", green}, {"2010", green}, {"6330", green}, {"0", green}, {"0", green}}},
     2010},
    {"negativeMassSpeedThrust",
     10,
     -140,
     -120,
     -25,
     -3,
     {{{"10", green}, {"0", red}, {"-120", green}, {"0", green}, {"0", green}}},
     0},
    {"largestValues",
     2147483647,
     10,
     -2147483647 - 1,
     2147483647,
     7,
     {{{"2147483647", green}, {"10", green}, {"-2147483648", green}, {"2147483647", green}, {"7", green}}},
     10},
};

class PanelValuesTest : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelValuesTest, ShowsEachValueByItsRuleAndErasesWhatItShowed) {
    const PanelCase c = GetParam();
    Picture afterDraw;
    const Picture afterErase = drawn([&] {
        // The colour and text style are left at settings the panel does not use, so
        // drawPanelValues has to choose its own.
        setColor(white);
        setTextStyle(TextDirection::vertical, 2);
        setPanel(c.distance, c.fuel, c.mass, c.speed, c.thrust);
        drawPanelValues();
        afterDraw = Picture::ofScreen();
        // By now the draw has turned a negative fuel into 0, but the distance still holds its real
        // value, such as -250. The erase must apply the -1 rule again to hit the same pixels.
        erasePanelValues();
    });
    Picture expected;
    expectPanelValues(expected, c.shown);
    EXPECT_EQ(pictureDifference(expected, afterDraw), "");
    EXPECT_EQ(FlightState.fuel, c.fuelAfter);
    EXPECT_EQ(FlightState.distance, c.distance) << "only the fuel is changed by the display";
    EXPECT_EQ(FlightState.mass, c.mass);
    EXPECT_EQ(pictureDifference(Picture{}, afterErase), "") << "the erase must write what was shown";
}

INSTANTIATE_TEST_SUITE_P(DisplayRules, PanelValuesTest, testing::ValuesIn(panelCases),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PanelValuesTest, EraseOfANegativeDistanceWritesMinusOneInBlack) {
    // Over a white panel the erase shows exactly where it writes.
    const Picture screen = drawn([] {
        setColor(white);
        for (int16_t y = 0; y <= 90; ++y) {
            drawLine(0, y, 200, y);
        }
        setPanel(-250, 5, 0, 0, 0);
        erasePanelValues();
    });
    Picture expected;
    expected.block(0, 200, 0, 90, white);
    // Just the strokes of the digits turn black. The white between them stays, and Picture::text
    // leaves it alone in the same way.
    expectPanelValues(expected, {{{"-1", 0}, {"5", 0}, {"0", 0}, {"0", 0}, {"0", 0}}});
    EXPECT_EQ(pictureDifference(expected, screen), "");
    EXPECT_EQ(FlightState.distance, -250);
}

TEST(PanelValuesTest, NumberTextIsPlainDecimal) {
    EXPECT_EQ(numberText(0), "0");
    EXPECT_EQ(numberText(4290), "4290");
    EXPECT_EQ(numberText(-40), "-40");
    // Written as a subtraction because the literal 2147483648 does not fit an int.
    EXPECT_EQ(numberText(-2147483647 - 1), "-2147483648");
}

// ---- The craft ----

TEST(CraftTest, CraftIsItsGlyphsAndBodyInTheirOrder) {
    // Open sky, the height that counts as the ground, and a height where the roof lies above the
    // screen.
    for (int32_t y : {200, 431, 2}) {
        const Picture screen = drawn([&] {
            // An x off the screen, so the picture can match just if drawCraft sets 314 itself.
            FlightState.craftX = -99;
            FlightState.craftY = y;
            drawCraft();
        });
        Picture expected;
        expectCraft(expected, 314, y);
        EXPECT_EQ(pictureDifference(expected, screen), "") << "craft at y " << y;
        EXPECT_EQ(FlightState.craftX, 314);
    }
}

TEST(CraftTest, CraftShapeStandsWhereTheScreenSays) {
    const Picture screen = drawn([] {
        FlightState.craftY = 200;
        drawCraft();
    });
    // Feet on rows 205-208, columns 324-329 and 344-351.
    EXPECT_EQ(screen.count(red, 324, 329, 205, 208), 24);
    // The feet are not the same size: 8 columns by 4 rows give 32 here, while the left foot's 6 by
    // 4 gave 24.
    EXPECT_EQ(screen.count(red, 344, 351, 205, 208), 32);
    // The roof row: the slopes' tops at 331 and 344, the line from 332 to 343, nothing either side.
    EXPECT_EQ(screen.count(red, 331, 344, 193, 193), 14);
    // The 14 pixels counted before are the roof line's twelve and one from each slope, so the
    // neighbours on both sides must be black.
    EXPECT_EQ(screen.at(330, 193), 0);
    EXPECT_EQ(screen.at(345, 193), 0);
    EXPECT_EQ(screen.at(324, 200), red);
    EXPECT_EQ(screen.at(351, 200), red);
    // The "O" in the middle cell, x 330-345.
    EXPECT_GT(screen.count(lightRed), 0);
    EXPECT_EQ(screen.count(lightRed, 330, 345, 200, 215), screen.count(lightRed));
    EXPECT_EQ(screen.topRowOf(red), 193);
}

TEST(CraftTest, EraseLeavesTheScreenBlack) {
    for (int32_t y : {2, 100, 431, 440}) {
        const Picture screen = drawn([&] {
            FlightState.craftY = y;
            drawCraft();
            // Moved away on purpose: an erase that trusted this value would write at x 0 and leave
            // the craft standing.
            FlightState.craftX = 0;
            eraseCraft();
        });
        EXPECT_EQ(pictureDifference(Picture{}, screen), "") << "craft at y " << y;
        EXPECT_EQ(FlightState.craftX, 314);
    }
}

TEST(CraftTest, CraftAtTheTopIsCutOffAboveRowZero) {
    const Picture screen = drawn([] {
        FlightState.craftY = 2;
        drawCraft();
    });
    // The roof would lie on row 2 - 7 = -5 and is cut off. The left slope starts at x 324 on row 2
    // and reaches row 0 two steps on, at 326; the right one mirrors it, at 351 - 2 = 349.
    EXPECT_EQ(screen.topRowOf(red), 0);
    EXPECT_EQ(screen.count(red, 0, 639, 0, 0), 2) << "only the slopes reach row 0, at x 326 and 349";
    EXPECT_EQ(screen.at(326, 0), red);
    EXPECT_EQ(screen.at(349, 0), red);
    EXPECT_EQ(screen.at(325, 1), red);
    EXPECT_EQ(screen.at(350, 1), red);
}

TEST(CraftTest, BodyLeavesItsColourSetForTheNextLine) {
    const Picture screen = drawn([] {
        FlightState.craftX = 314;
        FlightState.craftY = 200;
        setColor(white);
        drawCraftBody(9);
        // Drawn without a setColor of its own, so it shows the colour that drawCraftBody left
        // behind: 9 and not white.
        drawLine(0, 300, 9, 300);
    });
    EXPECT_EQ(screen.count(9, 0, 9, 300, 300), 10);
}

// ---- The flame ----

struct FlameCase {
    int32_t speedSetting;
    bool soundOn;
    uint64_t pauseMs; // expected
};

class FlameTest : public testing::TestWithParam<FlameCase> {};

TEST_P(FlameTest, FlashesUnderTheLegsWithItsToneAndPause) {
    const FlameCase c = GetParam();
    // Keeps a picture at each pause, which is how the test sees the flame while it burns; after
    // flickerFlame it is gone from the screen.
    PauseSnapshots backend;
    const Picture after = drawn(backend, [&] {
        GameSettings = {c.soundOn, c.speedSetting, '1'};
        FlightState.craftX = 314;
        FlightState.craftY = 200;
        setTextStyle(TextDirection::vertical, 1);
        flickerFlame();
    });
    EXPECT_EQ(pictureDifference(Picture{}, after), "") << "the flame is erased";
    EXPECT_EQ(backend.virtualMs(), c.pauseMs);
    EXPECT_FALSE(backend.toneSounding());
    if (c.soundOn) {
        // The tone lasts as long as the pause. With a pause of 0 it is still recorded, with equal
        // start and end times.
        ASSERT_EQ(backend.tones().size(), 1U);
        EXPECT_EQ(backend.tones()[0].hz, 830);
        EXPECT_EQ(backend.tones()[0].endMs - backend.tones()[0].startMs, c.pauseMs);
    } else {
        EXPECT_TRUE(backend.tones().empty());
    }
    // A pause of 0 ms must not reach the back end at all, so there is no picture to compare.
    if (c.pauseMs > 0) {
        ASSERT_EQ(backend.screens.size(), 1U);
        Picture flame;
        // The flame's text stands ten rows below craftY: 200 + 10.
        flame.text(314, 210, "* *", 2, yellow);
        EXPECT_EQ(pictureDifference(flame, backend.screens[0]), "");
    } else {
        EXPECT_TRUE(backend.screens.empty());
    }
}

// The pause is speedSetting / 11 cut to its low 16 bits. 1500 gives 136 and 10 gives 0; -22 gives
// -2, which becomes 65534. 720896 is 11 * 65536, so the last case comes to 65536 + 7 and leaves 7.
INSTANTIATE_TEST_SUITE_P(Speeds, FlameTest,
                         testing::Values(FlameCase{1500, 1, 136}, FlameCase{500, 1, 45}, FlameCase{10, 1, 0},
                                         FlameCase{1500, 0, 136}, FlameCase{2, 0, 0},
                                         FlameCase{-22, 1, 65534}, FlameCase{720896 + 11 * 7, 1, 7}));

TEST(FlameTest, SoundOffStillSilencesTheSpeaker) {
    ScriptedBackend backend;
    drawn(backend, [] {
        GameSettings = {0, 1100, '1'};
        FlightState.craftY = 100;
        // A tone still sounding from before. With sound off the flame adds none of its own, but
        // this one ends after the pause of 1100 / 11 = 100 ms.
        toneOn(500);
        flickerFlame();
    });
    ASSERT_EQ(backend.tones().size(), 1U);
    EXPECT_EQ(backend.tones()[0].hz, 500);
    EXPECT_EQ(backend.tones()[0].endMs, 100U);
    EXPECT_FALSE(backend.toneSounding());
}

// Sound is on or off and nothing in between: no byte value other than the answers' can reach the flame.
static_assert(std::is_same_v<decltype(GameSettings.soundOn), bool>);

} // namespace
