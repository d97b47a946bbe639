// The craft's state and the four rules that change it: the start values, thrust, no thrust, the fall.
#include "game/flight/flight_model.h"

#include "game/flight/craft.h"
#include "game/flight/panel.h"
#include "game/flight/play_field.h"
#include "game/screens/graphics_start.h"
#include "game/state.h"

namespace {

// Levels 3 and 4 fall harder in the lower half of the sky.
bool hardLevelLowDown() { return GameSettings.levelDigit > '2' && FlightState.craftY >= 220; }

void setStartFuel() {
    switch (GameSettings.levelDigit) {
    case '4':
        FlightState.fuel = 450;
        break;
    case '3':
        FlightState.fuel = 1000;
        break;
    case '2':
        FlightState.fuel = 1500;
        break;
    case '1':
        FlightState.fuel = 3000;
        break;
    default:
        // Only the set-up dialogue calls before a level is chosen; every flight sets the fuel again.
        break;
    }
}

} // namespace

void resetFlight() {
    forgetTopBorder();
    quitRequested = false;
    FlightState.speed = 250;
    FlightState.distance = 4290;
    setStartFuel();
    FlightState.mass = 2909;
    FlightState.thrust = 0;
    storeGraphicsUnitCode();
}

void applyThrust(int16_t power) {
    FlightState.thrustLevel = power;
    // The values are erased by drawing them again in black, so this comes before any of them changes.
    erasePanelValues();
    flickerFlame();
    FlightState.fuel -= 10 * power;
    FlightState.distance -= (10 - power) * 10;
    // From the fuel just burnt, even when it is below 0 for the moment.
    FlightState.mass = FlightState.fuel * 3 + 300;
    if (aboveGround(FlightState.craftY)) {
        FlightState.speed = (FlightState.gravityStep - power) * 25;
    } else {
        FlightState.speed = 0;
    }
    FlightState.thrust = power;
    drawPanelValues();
}

void applyNoThrust() {
    FlightState.thrustLevel = 0;
    erasePanelValues();
    FlightState.distance -= 100;
    FlightState.mass = FlightState.fuel * 3 + 300;
    FlightState.speed = hardLevelLowDown() ? 300 : 250;
    FlightState.thrust = 0;
    drawPanelValues();
}

void fallStep() {
    FlightState.gravityStep = hardLevelLowDown() ? 12 : 10;
    FlightState.craftY += FlightState.gravityStep - FlightState.thrustLevel;
}
