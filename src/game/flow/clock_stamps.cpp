// The date and time lines that open every pass of the set-up dialogue, and the play-time report.
#include "game/flow/clock_stamps.h"

#include "game/state.h"
#include "machine/services.h"

namespace {

constexpr int32_t secondsPerDay = 24 * 60 * 60;

// A value of the date, time and play-time lines: at least two digits, a leading 0 below 10.
void writeTwoDigits(int32_t value) {
    if (value < 10) {
        consoleWrite("0");
    }
    consoleWriteNumber(value);
}

int32_t secondsOfDay(uint16_t hour, uint16_t minute, uint16_t second) {
    return int32_t{hour} * 3600 + int32_t{minute} * 60 + int32_t{second};
}

} // namespace

void printDateStamp() {
    const CalendarDate date = clockDate();
    consoleWrite(" DATE: ");
    writeTwoDigits(date.day);
    consoleWrite("/");
    writeTwoDigits(date.month);
    consoleWrite("/");
    consoleWriteNumber(date.year);
    consoleWriteLine();
}

ClockStamp printTimeStamp() {
    const TimeOfDay now = clockTime();
    consoleWrite(" TIME: ");
    consoleWriteNumber(now.hour);
    consoleWrite(":");
    writeTwoDigits(now.minute);
    consoleWrite(":");
    writeTwoDigits(now.second);
    consoleWriteLine();
    return {now.hour, now.minute, now.second};
}

void reportPlayTime(const ClockStamp& start) {
    if (missionSucceeded) {
        consoleWriteLine(" You successfully completed the mission!");
    }
    const TimeOfDay end = clockTime();
    int32_t elapsed =
        secondsOfDay(end.hour, end.minute, end.second) - secondsOfDay(start.hour, start.minute, start.second);
    // A game played past midnight ends on a smaller clock time than it began; the day that passed
    // belongs to the play time, which would otherwise come out negative.
    if (elapsed < 0) {
        elapsed += secondsPerDay;
    }
    consoleWrite(" You have played the game at level ");
    consoleWrite(std::string_view(&GameSettings.levelDigit, 1));
    consoleWrite(" for ");
    writeTwoDigits(elapsed / 60);
    consoleWrite(" minute(s) ");
    writeTwoDigits(elapsed % 60);
    consoleWriteLine(" second(s)");
}
