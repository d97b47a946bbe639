// How each flight ended (see flight_report.h).
#include "game/flight/flight_report.h"

namespace {
void (*flightListener)(const FlightReport&) = nullptr;
void (*hiddenKeyListener)() = nullptr;
} // namespace

// Keeps one listener: a later call replaces the earlier one, and nullptr turns the reports off.
void onFlightEnded(void (*listener)(const FlightReport&)) { flightListener = listener; }

void reportFlightEnd(const FlightReport& report) {
    if (flightListener != nullptr) {
        flightListener(report);
    }
}

void onHiddenKeyActed(void (*listener)()) { hiddenKeyListener = listener; }

// The listener runs inside this call, after the key has moved craftY.
void reportHiddenKey() {
    if (hiddenKeyListener != nullptr) {
        hiddenKeyListener();
    }
}
