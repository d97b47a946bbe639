// The widths the game's values are cut to: the game works in 32 bits and hands the machine 16-bit
// values, and every such cut goes through these two helpers, so each one shows.
#pragma once

#include <cstdint>

constexpr uint16_t lowWord(int32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr int16_t lowWordSigned(int32_t value) { return static_cast<int16_t>(lowWord(value)); }
