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
