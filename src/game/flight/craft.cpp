// The craft on the flight screen: its glyphs and pixel body, drawn and erased, and its exhaust flame.
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

using palette::lightRed;
using palette::red;
using palette::yellow;
constexpr uint16_t flameHz = 830;

// The craft stands in the middle of the screen; recomputed at every draw and erase.
void placeCraft() {
    setTextStyle(TextDirection::horizontal, 2);
    FlightState.craftX = lowWordSigned(maxX() / 2 - 5);
}

int16_t screenX(int32_t offset) { return lowWordSigned(FlightState.craftX + offset); }
int16_t screenY(int32_t offset) { return lowWordSigned(FlightState.craftY + offset); }

void drawFoot(int32_t left, int32_t right, uint16_t color) {
    for (int32_t row = 5; row <= 8; ++row) {
        for (int32_t column = left; column <= right; ++column) {
            putPixel(screenX(column), screenY(row), color);
        }
    }
}

} // namespace

void drawCraft() {
    placeCraft();
    setColor(lightRed);
    drawText(screenX(0), screenY(0), " O ");
    drawCraftBody(red);
    setColor(red);
    drawText(screenX(0), screenY(0), "! !");
}

void eraseCraft() {
    placeCraft();
    drawCraftBody(0);
    setColor(0);
    drawText(screenX(0), screenY(0), "!O!");
}

// Feet, left slope, roof, right slope. The roof is a line, so the colour is set for it and stays set.
void drawCraftBody(uint16_t color) {
    drawFoot(10, 15, color);
    drawFoot(30, 37, color);
    for (int32_t k = 0; k <= 7; ++k) {
        putPixel(screenX(10 + k), screenY(-k), color);
    }
    setColor(color);
    drawLine(screenX(18), screenY(-7), screenX(29), screenY(-7));
    for (int32_t k = 0; k <= 7; ++k) {
        putPixel(screenX(30 + k), screenY(-7 + k), color);
    }
}

// One flash under the legs; the speaker goes off afterwards even when sound is off, as it always did.
void flickerFlame() {
    setTextStyle(TextDirection::horizontal, 2);
    const int16_t x = lowWordSigned(FlightState.craftX);
    const int16_t y = lowWordSigned(FlightState.craftY);
    const int16_t flameY = lowWordSigned(y + 10);
    setColor(yellow);
    drawText(x, flameY, "* *");
    if (GameSettings.soundOn) {
        toneOn(flameHz);
    }
    pauseMs(lowWord(GameSettings.speedSetting / 11));
    setColor(0);
    drawText(x, flameY, "* *");
    toneOff();
}
