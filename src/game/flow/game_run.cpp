// The run after the set-up dialogue: the title menu until q, then the text screen with the play time,
// the record table after a successful mission and the closing message.
#include "game/flow/game_run.h"

#include "game/flow/clock_stamps.h"
#include "game/flow/closing_message.h"
#include "game/flow/title_menu.h"
#include "game/records/record_file.h"
#include "game/records/record_listing.h"
#include "game/records/record_name.h"
#include "game/records/record_table.h"
#include "game/screens/graphics_start.h"
#include "game/screens/starfield.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

void runMenuUntilQuit() {
    forgetStarfield();
    do {
        runTitleMenu();
    } while (!quitRequested);
}

} // namespace

ClockStamp playStartTime{0, 0, 0};

void runGame() {
    consoleClear();
    startGraphics(graphicsUnitCode);
    runMenuUntilQuit();
    finishRun();
}

void finishRun() {
    graphicsClose();
    consoleClear();
    reportPlayTime(playStartTime);
    if (missionSucceeded) {
        RecordStepState steps;
        recordSuccess(steps);
    }
    printClosingMessage();
    GameSettings.levelDigit = '5';
}

namespace {

int16_t entrySpeed() { return lowWordSigned(GameSettings.speedSetting); }

// The record steps up to the name: the file open and its table read, the place found, room made below it.
// A success earlier in the run counts even when the last flight ended otherwise (a later crash, a later
// landing short of fuel, q in mid-air), so the file is opened for the success itself, not on the word of
// the last flight's values as openRecordFile takes it.
void prepareRecordSteps(RecordStepState& steps) {
    openRecordFileForSuccess(steps);
    findRecordPlace(steps, GameSettings.levelDigit);
    shiftRecordsDown(steps);
}

// Deliberate change: a run told to end (its terminal closed, a logout, a kill) keeps its win. The terminal
// may be gone, so nothing is asked or shown: the steps run again on their own, with the name the player
// had typed of it so far, blank when the prompt had not come yet.
[[noreturn]] void recordUnaskedAndEnd(int code, NamePrompt prompt) {
    if (missionSucceeded && !replayingRun) {
        RecordStepState steps;
        prepareRecordSteps(steps);
        enterRecordNameUnasked(steps, entrySpeed(), GameSettings.levelDigit, prompt);
    }
    endProgram(code);
}

// What an end from outside keeps while the player types the name: the name typed so far.
[[noreturn]] void keepTypedNameOnEndRequest(int code) { recordUnaskedAndEnd(code, NamePrompt::typing); }

} // namespace

void recordSuccess(RecordStepState& steps) {
    if (replayingRun) {
        enterReplayedName();
        return;
    }
    prepareRecordSteps(steps);
    enterRecordName(steps, entrySpeed(), GameSettings.levelDigit, keepTypedNameOnEndRequest);
    // The win is in the file now, or the table had no room for it: an end from outside keeps nothing more.
    onEndRequested(nullptr);
    listRecordTable();
}

void finishRunOnEndRequest(int code) { recordUnaskedAndEnd(code, NamePrompt::notShown); }
