// A flight from the key b to its end: the tick loop and the outcome decision.
#pragma once

#include <cstdint>

void runFlight();
void flyCraft();
// Waits units x speedSetting milliseconds (the low 16 bits of the 32-bit product).
void tickPause(int16_t units);
