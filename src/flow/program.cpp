// The program's entry, and the home of the set-up answers and the two run flags.
#include "flow/program.h"

#include "flow/game_settings.h"
#include "flow/setup_dialogue.h"
#include "platform/services.h"

SetupAnswers GameSettings;
bool quitRequested = false;
bool missionSucceeded = false;

void runProgram() {
    missionSucceeded = false;
    // Sound stays off until the player first answers Y, y, N or n. Set here, not only at load time,
    // because every run of the program starts from this entry.
    GameSettings.soundOn = false;
    runSetup();
    endProgram(0);
}
