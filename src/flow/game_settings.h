// The answers of the set-up dialogue and the two run flags, read and set all over the game.
#pragma once

#include <cstdint>

struct SetupAnswers {
    bool soundOn = false;     // the player answered Y or y last
    int32_t speedSetting = 0; // the pause unit in milliseconds, as typed
    char levelDigit = 0;      // '1' to '4' during a run, '5' once the run is over
};
extern SetupAnswers GameSettings;

extern bool quitRequested;    // q pressed in the title menu or in flight; ends the menu loop
extern bool missionSucceeded; // some flight of this run landed with fuel enough to take off
