// After a landing: the upper stage takes off with fuel enough, or the mission fails.
#pragma once

#include <cstdint>

void takeOffOrFail(int16_t landX, int16_t landY, int16_t fuelLeft, int16_t pauseUnit);
