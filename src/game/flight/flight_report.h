// How each flight ended, told to whoever listens (the program, when it records or checks a replay); the
// game itself never reads it.
#pragma once

#include <cstdint>

struct FlightReport {
    enum class End : uint8_t { landed, crashed, midAir };
    End end;
    int32_t fuelLeft; // at the moment the craft came down or the run was ended
    bool takesOff;    // landed with fuel enough for the upper stage
};

// The listener, or nullptr for none.
void onFlightEnded(void (*listener)(const FlightReport&));
void reportFlightEnd(const FlightReport& report);

// The hidden keys A and C put the craft on the ground at once, landed or crashed: a tester's short cut
// that a fair run never needs. Told each time the flight loop acts on one, so that whoever judges a
// replay can tell such a run from a flown one; the listener, or nullptr for none.
void onHiddenKeyActed(void (*listener)());
void reportHiddenKey();
