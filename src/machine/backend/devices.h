// The keyboard, the speaker, the pause and the clock: thin rules in front of the installed back end.
#pragma once

#include <cstdint>

// ---- Keyboard -------------------------------------------------------------------------------
// True when a key is waiting; consumes nothing. An idle screen may rest here for up to a frame.
bool keyWaiting();
// Reads one key code, waiting for it, without echo. A key without a character reads as 0, then its scan code.
uint8_t readKey();

// ---- Speaker --------------------------------------------------------------------------------
// Sounds a square wave of hz; 18 Hz or less changes nothing (a sounding tone goes on).
void toneOn(uint16_t hz);
// Silences the speaker.
void toneOff();

// ---- Pause ----------------------------------------------------------------------------------
// Waits ms milliseconds (0 returns at once), accurate to a millisecond; the screen and keys stay live.
void pauseMs(uint16_t ms);

// ---- Clock ----------------------------------------------------------------------------------
struct TimeOfDay {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t hundredth;
};
struct CalendarDate {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t dayOfWeek; // 0 = Sunday
};
// Local time of day.
TimeOfDay clockTime();
// Local date.
CalendarDate clockDate();
