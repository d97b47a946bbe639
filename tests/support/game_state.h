// The game's state as a fresh program holds it, for tests that play a part of the game on its own.
#pragma once

#include "flight/flight_model.h"
#include "flight/flight_screen.h"
#include "flight/outcome.h"
#include "flow/game_run.h"
#include "flow/game_settings.h"
#include "records/record_table.h"
#include "screens/graphics_start.h"
#include "screens/title_menu.h"

// Every value the game carries from one step to the next, back to what it is when the program starts:
// the set-up answers, the run flags, the craft, the screens' once-only flags, the record table.
inline void resetGameState() {
    GameSettings = {};
    quitRequested = false;
    missionSucceeded = false;
    playStartTime = {0, 0, 0};
    FlightState = {};
    topBorderRestored = false;
    tunePlayed = false;
    starsDrawn = false;
    graphicsUnitCode.clear();
    RecordTable = {};
    recordPlace = 0;
    playerName.clear();
}
