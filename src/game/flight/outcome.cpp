// The crash and landing screens: a message over the play field until a key is waiting, then the erase.
#include "game/flight/outcome.h"
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "game/flight/play_field.h"
#include "game/flight/take_off.h"
#include "game/flight/tunes.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

using palette::red;
using palette::white;
constexpr const char* pressEnter = "(Press enter to continue)";
constexpr const char* crashedText = "YOU HAVE CRASHED!!";
constexpr const char* landedText = "HOUSTON, THE EAGLE HAS LANDED!!";

// The messages stand around a third of the way across and halfway down.
int16_t anchorX() { return lowWordSigned(maxX() / 3); }
int16_t anchorY() { return lowWordSigned(maxY() / 2); }

int16_t craftScreenX(int32_t offset) { return lowWordSigned(FlightState.craftX + offset); }
int16_t craftScreenY(int32_t offset) { return lowWordSigned(FlightState.craftY + offset); }

void eraseFinalCraft() {
    drawCraftBody(0);
    setColor(0);
    setTextStyle(TextDirection::horizontal, 2);
    drawText(craftScreenX(0), craftScreenY(0), "!O!");
}

// The debris superimposes three strings where the legs were.
void writeDebris() {
    setTextStyle(TextDirection::horizontal, 2);
    drawText(craftScreenX(-5), craftScreenY(7), "{}");
    drawText(craftScreenX(0), craftScreenY(7), "**");
    drawText(craftScreenX(0), craftScreenY(7), "##");
}

void writeCrashMessage(int16_t cx, int16_t cy) {
    setTextStyle(TextDirection::horizontal, 1);
    drawText(lowWordSigned(cx + 10), lowWordSigned(cy + 20), pressEnter);
    setTextStyle(TextDirection::horizontal, 2);
    drawText(lowWordSigned(cx - 35), cy, crashedText);
}

void writeLandingMessage(int16_t cx, int16_t cy) {
    setTextStyle(TextDirection::horizontal, 1);
    drawText(lowWordSigned(cx + 5), lowWordSigned(cy + 20), pressEnter);
    setTextStyle(TextDirection::horizontal, 2);
    drawText(lowWordSigned(cx - 130), cy, landedText);
}

} // namespace

void showCrash() {
    tunePlayed = false;
    const int16_t cx = anchorX();
    const int16_t cy = anchorY();
    eraseFinalCraft();
    do {
        setColor(white);
        writeCrashMessage(cx, cy);
        setColor(red);
        writeDebris();
        if (GameSettings.soundOn) {
            playOutcomeTune();
        }
    } while (!keyWaiting());
    // The waiting key starts the line; Enter ends it.
    consoleSkipLine();
    setColor(0);
    writeCrashMessage(cx, cy);
    writeDebris();
    clearPlayScreen();
}

void showLanding() {
    tunePlayed = false;
    const int16_t cx = anchorX();
    const int16_t cy = anchorY();
    do {
        setColor(white);
        writeLandingMessage(cx, cy);
        if (GameSettings.soundOn) {
            playOutcomeTune();
        }
    } while (!keyWaiting());
    // The key stays waiting: the take-off's line read or the title menu takes it.
    setColor(0);
    writeLandingMessage(cx, cy);
    eraseFinalCraft();
    clearPlayScreen();
    takeOffOrFail(lowWordSigned(FlightState.craftX), lowWordSigned(FlightState.craftY),
                  lowWordSigned(FlightState.fuel), lowWordSigned(GameSettings.speedSetting));
}
