// The font as the tests read it: whether one pixel of a character's 8 x 8 glyph is set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/screen/font.h"

// Row 0 is the glyph's top, column 0 its left; each row's leftmost pixel is its highest bit.
inline bool glyphPixel(uint8_t code, int row, int column) {
    return ((fontGlyph(code)[static_cast<std::size_t>(row)] >> (7 - column)) & 1) != 0;
}
