// The run after the set-up dialogue: the title menu until q, then the text screen with the play time,
// the record table after a successful mission and the closing message.
#include "game/flow/game_run.h"

#include "game/flight/flight_model.h"
#include "game/flow/clock_stamps.h"
#include "game/flow/closing_message.h"
#include "game/flow/title_menu.h"
#include "game/records/record_file.h"
#include "game/records/record_listing.h"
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
        recordSuccess();
    }
    printClosingMessage();
    GameSettings.levelDigit = '5';
}

namespace {

// The record steps up to the name: the file open and its table read, the place found, room made below it.
// The steps hold the open file in `file`, from its opening to its closing; a run that ends on the way lets
// it go when the caller's scope is left.
void prepareRecordSteps(RecordFile& file) {
    int16_t lastY = lowWordSigned(FlightState.craftY);
    int16_t lastFuel = lowWordSigned(FlightState.fuel);
    // A success earlier in the run counts even when the last flight ended otherwise (a later crash, a
    // later landing short of fuel, q in mid-air). openRecordFile reads the table only for a landing with
    // enough fuel to take off, and the steps after it need the table read and the file open, so the
    // success is handed over as such a landing.
    if (!onGround(lastY) || !enoughFuelToTakeOff(lastFuel)) {
        lastY = lowWordSigned(groundLine);
        lastFuel = lowWordSigned(fuelToTakeOff);
    }
    openRecordFile(file, lastY, lastFuel);
    findRecordPlace(GameSettings.levelDigit);
    shiftRecordsDown();
}

} // namespace

void recordSuccess() {
    if (replayingRun) {
        enterReplayedName();
        return;
    }
    RecordFile file;
    prepareRecordSteps(file);
    enterRecordName(file, lowWordSigned(GameSettings.speedSetting), GameSettings.levelDigit);
    fileClose(file);
    listRecordTable();
}

void finishRunOnEndRequest(int code) {
    // Deliberate change: a run told to end (its terminal closed, a logout, a kill) keeps its win. The
    // terminal may be gone, so nothing is asked or shown: the name is what the player had typed of it so
    // far, blank when the prompt had not come yet.
    if (missionSucceeded && !replayingRun && nameStep != NameStep::done) {
        RecordFile file;
        prepareRecordSteps(file);
        enterRecordNameUnasked(file, lowWordSigned(GameSettings.speedSetting), GameSettings.levelDigit);
        fileClose(file);
    }
    endProgram(code);
}
