// A flight from the key b to its end: the screen, the tick loop, and the outcome once the craft is down.
#include "game/flight/flight_loop.h"

#include "game/flight/arithmetic.h"
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "game/flight/flight_report.h"
#include "game/flight/outcome.h"
#include "game/flight/panel.h"
#include "game/flight/play_field.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

// The thrust level in force, applied once more.
void applyThrustLevel() {
    if (FlightState.thrustLevel == 0) {
        applyNoThrust();
    } else {
        applyThrust(FlightState.thrustLevel);
    }
}

void actOnFlightKey(uint8_t key) {
    if (key == '0') {
        applyNoThrust();
    } else if (key >= '1' && key <= '9') {
        applyThrust(static_cast<int16_t>(key - '0'));
    } else if (key == 'A') {
        FlightState.craftY = groundLine;
        reportHiddenKey();
    } else if (key == 'C') {
        FlightState.craftY = groundLine + 1;
        reportHiddenKey();
    } else if (key == 'q') {
        quitRequested = true;
    }
}

void handleKeysWithFuel() {
    if (keyWaiting()) {
        actOnFlightKey(readKey());
    }
    // Also runs in the tick that has just read a thrust key, which therefore burns twice in that tick
    // (unless another key is already waiting or the fuel is gone). That is how the game plays, not a
    // slip: keep it.
    if (!keyWaiting() && FlightState.fuel > 0) {
        applyThrustLevel();
    }
}

// With the tanks empty only q still counts; every other key is read and dropped.
void handleKeysWithoutFuel() {
    if (keyWaiting() && readKey() == 'q') {
        quitRequested = true;
    }
}

void runTick() {
    drawCraft();
    tickPause(1);
    // The craft stays erased for the rest of the tick, the flame's flashes included.
    eraseCraft();
    fallStep();
    restoreTopBorder();
    if (FlightState.fuel > 0) {
        handleKeysWithFuel();
    } else {
        handleKeysWithoutFuel();
    }
    // Also the tick in which a thrust rule has just burnt the last fuel.
    if (FlightState.fuel <= 0) {
        applyNoThrust();
    }
}

void finishCrash() {
    erasePanelValues();
    FlightState.distance = -1;
    FlightState.speed = 0;
    FlightState.thrust = 0;
    FlightState.fuel = 0;
    FlightState.mass = 0;
    drawPanelValues();
    showCrash();
}

void finishLanding() {
    if (enoughFuelToTakeOff(FlightState.fuel)) {
        missionSucceeded = true;
    }
    erasePanelValues();
    FlightState.distance = 0;
    FlightState.speed = 0;
    FlightState.thrust = 0;
    drawPanelValues();
    showLanding();
}

} // namespace

void tickPause(int16_t units) { pauseMs(lowWord(product32(units, GameSettings.speedSetting))); }

void runFlight() {
    resetFlight();
    pauseMs(15);
    // Drawn over what the title menu left, its starfield included: the screen is never cleared.
    drawGround();
    drawPanelLabels();
    drawTitleAndFrame();
    flyCraft();
}

void flyCraft() {
    FlightState.craftY = 2;
    FlightState.thrustLevel = 0;
    do {
        runTick();
    } while (aboveGround(FlightState.craftY) && !quitRequested);
    drawCraft();
    if (belowGround(FlightState.craftY)) {
        reportFlightEnd({FlightReport::End::crashed, FlightState.fuel, false});
        finishCrash();
    } else if (onGround(FlightState.craftY)) {
        reportFlightEnd({FlightReport::End::landed, FlightState.fuel, enoughFuelToTakeOff(FlightState.fuel)});
        finishLanding();
    } else {
        reportFlightEnd({FlightReport::End::midAir, FlightState.fuel, false});
    }
    // Quit in mid-air: the flight screen stays as it is.
}
