// The set-up dialogue (sound, speed, difficulty level), asked again until the answer is a level, then
// the run.
#include "game/flow/setup_dialogue.h"

#include <string>

#include "game/flight/flight_model.h"
#include "game/flow/clock_stamps.h"
#include "game/flow/game_run.h"
#include "game/flow/speed_answer.h"
#include "game/records/record_file.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

constexpr std::size_t answerLength = 255;

bool isLevel(char digit) { return digit >= '1' && digit <= '4'; }

// A whole answer line: up to 255 characters, the rest of the line thrown away.
std::string readAnswerLine() {
    std::string answer = consoleReadString(answerLength);
    consoleSkipLine();
    return answer;
}

void printDialogueHeading() {
    consoleWriteLine();
    printDateStamp();
    // The play time counts from the time line of the last pass.
    playStartTime = printTimeStamp();
    consoleWriteLine();
    consoleWriteLine(" Glimmerquake (version 1.1)");
    consoleWriteLine(" ==========================");
}

// Only an exact Y, y, N or n counts; anything else keeps the earlier choice.
void askSound() {
    consoleWrite(" Do you require sound? [Y/N]: ");
    const std::string answer = readAnswerLine();
    if (answer == "Y" || answer == "y") {
        GameSettings.soundOn = true;
    } else if (answer == "N" || answer == "n") {
        GameSettings.soundOn = false;
    }
}

void askSpeed() {
    consoleWriteLine();
    consoleWriteLine(" For slow computers use a low value: ");
    consoleWriteLine("   e.g: 486 DX100 = 500");
    consoleWriteLine(" For fast computers use a high value: ");
    consoleWriteLine("   e.g: P166      = 1500");
    consoleWrite(" Please type in the required speed: ");
    GameSettings.speedSetting = parseSpeedAnswer(readAnswerLine());
}

// Only the first character of the line counts; an empty line reads as the line end, 13.
void askLevel() {
    consoleWriteLine();
    consoleWriteLine(" 0 = create new record file.");
    consoleWriteLine(" 1 = easy, 2 = medium, 3 = hard, 4 = very hard");
    consoleWrite(" Please type in the required difficulty level: ");
    GameSettings.levelDigit = static_cast<char>(consoleReadChar());
    consoleSkipLine();
}

// One pass of the dialogue, from a cleared screen with fresh date and time lines.
void askSetupQuestions() {
    resetFlight();
    consoleClear();
    printDialogueHeading();
    askSound();
    askSpeed();
    askLevel();
    // A replay keeps the folder's record file as it is.
    if (GameSettings.levelDigit == '0' && !replayingRun) {
        createRecordFile();
    }
}

// Passes of the dialogue made so far in this run; after the run each clears the screen once more.
uint64_t dialoguePasses = 0;

void clearAfterEachPass() {
    for (; dialoguePasses > 0; --dialoguePasses) {
        consoleClear();
    }
}

// Deliberate change: a window that goes away (closed, destroyed, its display lost) ends the graphics
// part, not the run. The run goes on in the terminal as after q, so a win is still recorded.
void finishWithoutWindow() {
    finishRun();
    clearAfterEachPass();
    endProgram(0);
}

} // namespace

// The game asks again after every answer that is no level. Each pass once stood for a deeper call that,
// on its way back, cleared the screen once more; the loop keeps that console sequence (one clear per pass
// after the run) in constant stack, however many times the player answers wrongly.
void runSetup() {
    dialoguePasses = 0;
    do {
        askSetupQuestions();
        ++dialoguePasses;
    } while (!isLevel(GameSettings.levelDigit));
    onGraphicsLost(finishWithoutWindow);
    runGame();
    clearAfterEachPass();
}
