// The flight's rules: where the craft lands, and the four rules that change its state.
#pragma once

#include <cstdint>

#include "game/state.h"

// The landing rule. craftY is the top of the craft's glyph cells: above the ground line the craft is
// still flying, on it the craft has landed, below it the craft has crashed. A landing with at least
// fuelToTakeOff litres left is a success and lets the upper stage take off again.
inline constexpr int32_t groundLine = 431;
inline constexpr int32_t fuelToTakeOff = 149;

constexpr bool aboveGround(int32_t craftY) { return craftY < groundLine; }
constexpr bool onGround(int32_t craftY) { return craftY == groundLine; }
constexpr bool belowGround(int32_t craftY) { return craftY > groundLine; }
constexpr bool enoughFuelToTakeOff(int32_t fuel) { return fuel >= fuelToTakeOff; }

void resetFlight();
void applyThrust(int16_t power);
void applyNoThrust();
void fallStep();
