// The console lines that use the clock: the date and time stamps and the play-time report.
#pragma once

#include <cstdint>

struct ClockStamp {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
extern ClockStamp playStartTime; // set by every printTimeStamp

void printDateStamp();
void printTimeStamp();
void reportPlayTime();
