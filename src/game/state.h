// The program-wide state that several parts of the game share: the set-up answers, the two run flags
// and the craft's state. Each part changes it only by its own rules; this is its one home.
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
extern bool replayingRun;     // the run is a replay: it makes and writes no record file

// The craft's values; the flight's rules (flight/flight_model.h) change them.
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
