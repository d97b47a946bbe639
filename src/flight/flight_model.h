// The craft's state and the four rules that change it.
#pragma once

#include <cstdint>

struct FlightStateValues {
    int32_t craftX = 0;
    int32_t craftY = 0; // top of the craft's glyph cells; 431 is the ground line
    int32_t distance = 0;
    int32_t thrust = 0;
    int32_t speed = 0;
    int32_t fuel = 0;
    int32_t mass = 0;
    int16_t thrustLevel = 0; // the thrust key in force, 0 to 9
    int16_t gravityStep = 0; // fall per tick before thrust: 10 or 12
};
extern FlightStateValues FlightState;

void resetFlight();
void applyThrust(int16_t power);
void applyNoThrust();
void fallStep();
