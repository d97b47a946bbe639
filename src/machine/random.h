// The game's one random generator: a linear congruential sequence from seed 0, so the starfield is
// the same in every run.
#pragma once

#include <cstdint>

// A random integer in [0, n) from the game's one generator (seed 0 at start, never reseeded); n = 0 gives 0.
uint16_t randomBelow(uint16_t n);
// Back to seed 0 (installBackend).
void resetRandomState();
