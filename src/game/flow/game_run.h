// The run that follows a set-up dialogue which chose a level: title menu, report, records, goodbye.
#pragma once

#include "game/flow/clock_stamps.h"
#include "game/records/record_table.h"

// The clock time of the set-up dialogue's last time line, stored there; the play time counts from it.
extern ClockStamp playStartTime;

// Graphics and the title menu until q, then the play time, the record steps after a success, the
// closing message; leaves levelDigit at '5'.
void runGame();
// The run's end on the text screen, after q or when the window went away: graphics closed, the play
// time, the record steps after a success, the closing message; leaves levelDigit at '5'.
void finishRun();
// The record steps after a successful mission: open the file, rank, shift, ask the name, list. What the
// steps hand on from one to the next is kept in `steps`, which the caller holds.
void recordSuccess(RecordStepState& steps);
// The run's end when the program is told to end from outside before the name prompt: a win is recorded
// without asking, with a blank name, and the program ends with the code. From the name prompt on, the
// record steps say what such an end keeps.
[[noreturn]] void finishRunOnEndRequest(int code);
