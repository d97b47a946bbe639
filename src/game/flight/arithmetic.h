// The flight's pause arithmetic: products that wrap like the 32-bit and 16-bit registers the game was
// written for, so that a huge or negative speed setting gives the same pause counts on every machine.
#pragma once

#include <cstdint>

#include "machine/services.h"

// a x b in 32 bits, wrapping instead of overflowing.
constexpr int32_t product32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// a x b in 16 bits, wrapping: 8 x 8192 is 0.
constexpr int16_t product16(int16_t a, int16_t b) { return lowWordSigned(product32(a, b)); }
