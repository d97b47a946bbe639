// The colour a true-colour pixel on the X screen shows, as 0xRRGGBB. On a visual with fewer than 8 bits
// a channel (depth 16) the palette's colours cannot be shown exactly: a pixel that holds a palette
// colour cut to the channels' bits (dropped or rounded) counts as that colour, so checks written in the
// palette's colours hold at every depth.
#pragma once

#include <cstdint>

#include "machine/screen/framebuffer.h"

namespace shown_colour {

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t levels = 0;

    explicit Channel(uint32_t m) : mask(m) {
        while (m != 0 && ((m >> shift) & 1) == 0) {
            ++shift;
        }
        levels = m >> shift;
    }
    uint32_t of(uint32_t pixel) const { return levels == 0 ? 0 : ((pixel & mask) >> shift) * 255 / levels; }
    // The 8-bit value v in this channel, with its low bits dropped or rounded.
    uint32_t dropped(uint32_t v) const { return (v * (levels + 1) / 256) << shift; }
    uint32_t rounded(uint32_t v) const { return ((v * levels + 127) / 255) << shift; }
};

} // namespace shown_colour

inline uint32_t shownColour(uint32_t pixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    const shown_colour::Channel red(redMask);
    const shown_colour::Channel green(greenMask);
    const shown_colour::Channel blue(blueMask);
    const uint32_t rgb = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
    if (red.levels >= 255 && green.levels >= 255 && blue.levels >= 255) {
        return rgb;
    }
    const uint32_t held = pixel & (redMask | greenMask | blueMask);
    for (const uint32_t colour : paletteRgb) {
        const uint32_t r = colour >> 16 & 0xFF;
        const uint32_t g = colour >> 8 & 0xFF;
        const uint32_t b = colour & 0xFF;
        if (held == (red.dropped(r) | green.dropped(g) | blue.dropped(b)) ||
            held == (red.rounded(r) | green.rounded(g) | blue.rounded(b))) {
            return colour;
        }
    }
    return rgb;
}
