// The program's entry: the set-up dialogue and the run that follows it.
#include "game/flow/program.h"

#include "game/flight/play_field.h"
#include "game/flight/tunes.h"
#include "game/flow/game_run.h"
#include "game/flow/setup_dialogue.h"
#include "game/records/record_table.h"
#include "game/screens/graphics_start.h"
#include "game/screens/starfield.h"
#include "game/state.h"
#include "machine/services.h"

void runProgram() {
    missionSucceeded = false;
    onEndRequested(finishRunOnEndRequest);
    // Sound stays off until the player first answers Y, y, N or n. Set here, not only at load time,
    // because every run of the program starts from this entry.
    GameSettings.soundOn = false;
    runSetup();
    endProgram(0);
}

void resetProgramState() {
    GameSettings = {};
    quitRequested = false;
    missionSucceeded = false;
    replayingRun = false;
    playStartTime = {0, 0, 0};
    FlightState = {};
    topBorderRestored = false;
    tunePlayed = false;
    starsDrawn = false;
    graphicsUnitCode.clear();
    RecordTable = {};
}
