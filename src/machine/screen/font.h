// The game's own 8 x 8 bitmap font for the printable ASCII characters 32 to 126.
#pragma once

#include <array>
#include <cstdint>

// Eight rows, top first; in each row bit 7 is the leftmost pixel. Codes outside 32 to 126 are blank.
using GlyphRows = std::array<uint8_t, 8>;
const GlyphRows& fontGlyph(uint8_t code);
