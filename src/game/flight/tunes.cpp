// The crash and landing tunes: each tone lasts a multiple of the speed setting, then the speaker stops.
#include <array>
#include <cstdint>

#include "game/flight/arithmetic.h"
#include "game/flight/flight_model.h"
#include "game/flight/tunes.h"
#include "game/state.h"
#include "machine/services.h"

bool tunePlayed = false;

namespace {

constexpr std::array<uint16_t, 5> crashTones = {600, 500, 400, 300, 200};
constexpr uint16_t crashLastTone = 100;
constexpr std::array<uint16_t, 12> landingTones = {300, 500, 700, 300, 250, 200,
                                                   300, 500, 700, 400, 300, 250};
constexpr uint16_t landingLastTone = 200;

// Multiplied first, then divided, in 32 bits; the pause takes the low 16 bits.
void toneFor(uint16_t hz, int32_t times, int32_t divisor) {
    toneOn(hz);
    pauseMs(lowWord(product32(times, GameSettings.speedSetting) / divisor));
}

void playCrashTune() {
    for (uint16_t hz : crashTones) {
        toneFor(hz, 2, 1);
    }
    toneFor(crashLastTone, 6, 1);
    toneOff();
}

void playLandingTune() {
    for (uint16_t hz : landingTones) {
        toneFor(hz, 5, 4);
    }
    toneFor(landingLastTone, 3, 1);
    toneOff();
}

} // namespace

// Called on every pass of a wait loop; tunePlayed keeps it to one tune per screen.
void playOutcomeTune() {
    if (!tunePlayed && belowGround(FlightState.craftY)) {
        playCrashTune();
        tunePlayed = true;
    }
    if (!tunePlayed && onGround(FlightState.craftY)) {
        playLandingTune();
        tunePlayed = true;
    }
}
