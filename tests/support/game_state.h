// The game's state as a fresh program holds it, for tests that play a part of the game on its own.
#pragma once

#include "game/flight/flight_model.h"
#include "game/flight/play_field.h"
#include "game/flight/tunes.h"
#include "game/flow/game_run.h"
#include "game/flow/program.h"
#include "game/records/record_table.h"
#include "game/screens/graphics_start.h"
#include "game/screens/starfield.h"
#include "game/state.h"

// Every value the game carries from one step to the next, back to what it is when the program starts.
inline void resetGameState() { resetProgramState(); }
