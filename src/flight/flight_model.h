// The craft's state and the four rules that change it.
#pragma once

#include <cstdint>

// The landing rule. craftY is the top of the craft's glyph cells: above the ground line the craft is
// still flying, on it the craft has landed, below it the craft has crashed. A landing with at least
// fuelToTakeOff litres left is a success and lets the upper stage take off again.
inline constexpr int32_t groundLine = 431;
inline constexpr int32_t fuelToTakeOff = 149;

constexpr bool aboveGround(int32_t craftY) { return craftY < groundLine; }
constexpr bool onGround(int32_t craftY) { return craftY == groundLine; }
constexpr bool belowGround(int32_t craftY) { return craftY > groundLine; }
constexpr bool enoughFuelToTakeOff(int32_t fuel) { return fuel >= fuelToTakeOff; }

struct CraftState {
    int32_t craftX = 0;
    int32_t craftY = 0; // top of the craft's glyph cells; see groundLine
    int32_t distance = 0;
    int32_t thrust = 0;
    int32_t speed = 0;
    int32_t fuel = 0;
    int32_t mass = 0;
    int16_t thrustLevel = 0; // the thrust key in force, 0 to 9
    int16_t gravityStep = 0; // fall per tick before thrust: 10 or 12
};
extern CraftState FlightState;

void resetFlight();
void applyThrust(int16_t power);
void applyNoThrust();
void fallStep();
