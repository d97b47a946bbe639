// The machine's clocks: local date and time of day for the game, and a monotonic clock with sleeps
// to an absolute instant for pauses and frame timing.
#pragma once

#include <cstdint>

#include "machine/backend/devices.h"

// Nanoseconds on CLOCK_MONOTONIC.
int64_t monotonicNs();
// Sleeps until the monotonic instant (returns at once when it has passed).
void sleepUntilNs(int64_t instantNs);
// Asks the kernel to wake sleeps on time rather than batch them (Linux timer slack), once at start.
void sharpenSleeps();

TimeOfDay localTimeOfDay();
CalendarDate localDate();
