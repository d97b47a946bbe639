// The program-wide state (see state.h).
#include "game/state.h"

SetupAnswers GameSettings;
bool quitRequested = false;
bool missionSucceeded = false;
bool replayingRun = false;
CraftState FlightState;
