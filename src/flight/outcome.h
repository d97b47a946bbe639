// What follows a flight that reached the ground: the crash and landing screens, their tunes, the take-off.
#pragma once

#include <cstdint>

extern bool tunePlayed; // the outcome screen on show has played its tune

void showCrash();
void showLanding();
void playOutcomeTune();
void takeOffOrFail(int16_t landX, int16_t landY, int16_t fuelLeft, int16_t pauseUnit);
