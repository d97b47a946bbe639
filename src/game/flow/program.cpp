// The program's entry: the set-up dialogue and the run that follows it.
#include "game/flow/program.h"

#include "game/flow/game_run.h"
#include "game/flow/setup_dialogue.h"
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
