// Keyboard, speaker, pause and clock: thin rules in front of the installed back end (see devices.h).
#include "machine/backend/devices.h"

#include "machine/backend/backend.h"

bool keyWaiting() { return backend().keyWaiting(); }

uint8_t readKey() { return backend().readKey(); }

void toneOn(uint16_t hz) {
    // The PC speaker's divider cannot make 18 Hz or less; such a request leaves the speaker as it is.
    if (hz <= 18) {
        return;
    }
    backend().toneOn(hz);
}

void toneOff() { backend().toneOff(); }

void pauseMs(uint16_t ms) {
    if (ms == 0) {
        return;
    }
    backend().pauseMs(ms);
}

TimeOfDay clockTime() { return backend().timeNow(); }

CalendarDate clockDate() { return backend().dateNow(); }
