// The run that follows a set-up dialogue which chose a level: title menu, report, records, goodbye.
#pragma once

#include "game/flow/clock_stamps.h"

// The clock time of the set-up dialogue's last time line, stored there; the play time counts from it.
extern ClockStamp playStartTime;

// Graphics and the title menu until q, then the play time, the record steps after a success, the
// closing message; leaves levelDigit at '5'.
void runGame();
// The run's end on the text screen, after q or when the window went away: graphics closed, the play
// time, the record steps after a success, the closing message; leaves levelDigit at '5'.
void finishRun();
// The record steps after a successful mission: open the file, rank, shift, ask the name, list.
void recordSuccess();
// The run's end when the program is told to end from outside: a win not yet recorded is recorded without
// asking (with the name typed so far), and the program ends with the code.
[[noreturn]] void finishRunOnEndRequest(int code);
