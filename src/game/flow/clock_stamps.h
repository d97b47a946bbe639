// The console lines that use the clock: the date and time stamps and the play-time report.
#pragma once

#include <cstdint>

struct ClockStamp {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};

void printDateStamp();
// Prints the time line and returns the time it shows.
ClockStamp printTimeStamp();
// The success line when some flight of the run succeeded, then the play time since start.
void reportPlayTime(const ClockStamp& start);
