// After a landing: the upper stage climbs off the top of the screen over its exhaust, or, with too
// little fuel, the mission fails. All of it is worked in 16 bits, as the landing hands it over.
#include "game/flight/take_off.h"
#include "game/flight/arithmetic.h"
#include "game/flight/flight_model.h"
#include "machine/services.h"

namespace {

using palette::brown;
using palette::lightRed;
using palette::red;
using palette::white;
using palette::yellow;
constexpr int16_t climbPerStep = 15;

int16_t plus(int16_t a, int16_t b) { return lowWordSigned(a + b); }

void writeFailure() {
    setTextStyle(TextDirection::horizontal, 2);
    drawText(120, 200, "NOT ENOUGH FUEL TO TAKE OFF");
    drawText(120, 250, "  YOUR MISSION HAS FAILED");
}

// No key is read: the key that ended the landing screen is the title menu's next key.
void showFailure(int16_t pauseUnit) {
    setColor(white);
    writeFailure();
    pauseMs(lowWord(product16(8, pauseUnit)));
    setColor(0);
    writeFailure();
}

void paintGroundBand(uint16_t color) {
    for (int16_t y = 445; y <= 479; ++y) {
        setColor(color);
        drawLine(1, y, lowWordSigned(maxX() - 1), y);
    }
}

void writeLegs(int16_t landX, int16_t landY, uint16_t color) {
    setColor(color);
    setTextStyle(TextDirection::horizontal, 2);
    drawText(landX, landY, "! !");
    for (int16_t row = 5; row <= 8; ++row) {
        for (int16_t column = 10; column <= 15; ++column) {
            putPixel(plus(landX, column), plus(landY, row), color);
        }
        for (int16_t column = 30; column <= 37; ++column) {
            putPixel(plus(landX, column), plus(landY, row), color);
        }
    }
}

// The upper stage at riseY, its exhaust of a "*" and a "#" on top of each other just below it.
void writeUpperStage(int16_t landX, int16_t riseY, uint16_t stageColor, uint16_t exhaustColor) {
    setTextStyle(TextDirection::horizontal, 2);
    setColor(stageColor);
    drawText(landX, riseY, " O ");
    setColor(exhaustColor);
    drawText(landX, plus(riseY, 15), " * ");
    drawText(landX, plus(riseY, 15), " # ");
}

void climb(int16_t landX, int16_t landY, int16_t pauseUnit) {
    int16_t riseY = landY;
    int groundRedraws = 0;
    bool legsDrawn = false;
    do {
        // The first step browns the band that the clear blackened; the second mends the marks that the
        // first step's exhaust erase left in it.
        if (groundRedraws < 2) {
            paintGroundBand(brown);
            ++groundRedraws;
        }
        if (!legsDrawn) {
            writeLegs(landX, landY, red);
            legsDrawn = true;
        }
        writeUpperStage(landX, riseY, lightRed, yellow);
        pauseMs(lowWord(pauseUnit));
        writeUpperStage(landX, riseY, 0, 0);
        riseY = plus(riseY, -climbPerStep);
    } while (riseY >= 0);
}

void showTakeOff(int16_t landX, int16_t landY, int16_t pauseUnit) {
    climb(landX, landY, pauseUnit);
    // The key waiting from the landing screen starts this line; Enter ends it at once.
    consoleSkipLine();
    pauseMs(lowWord(product16(10, pauseUnit)));
    paintGroundBand(0);
    writeLegs(landX, landY, 0);
}

} // namespace

void takeOffOrFail(int16_t landX, int16_t landY, int16_t fuelLeft, int16_t pauseUnit) {
    if (!enoughFuelToTakeOff(fuelLeft)) {
        showFailure(pauseUnit);
    } else {
        showTakeOff(landX, landY, pauseUnit);
    }
}
