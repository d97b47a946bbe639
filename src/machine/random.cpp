// The game's one random generator (see random.h).
#include "machine/random.h"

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
