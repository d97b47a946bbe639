// The game's one random generator: a linear congruential sequence from seed 0, so the starfield is
// the same in every run.
#include "platform/core_internal.h"

namespace {
uint32_t seed = 0;
}

void resetRandomState() { seed = 0; }

uint16_t randomBelow(uint16_t n) {
    seed = seed * 134775813u + 1u;
    if (n == 0) {
        return 0;
    }
    return static_cast<uint16_t>((seed >> 16) % n);
}
