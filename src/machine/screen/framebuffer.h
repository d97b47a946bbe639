// The graphics screen as memory: 640 x 480 palette numbers, shared by both back ends, plus the
// standard 16-colour PC palette used to show it.
#pragma once

#include <array>
#include <cstdint>

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

struct Framebuffer {
    std::array<uint8_t, screenWidth * screenHeight> pixels{};
    // Set when a write changed a pixel's value since the back end last showed the frame.
    bool changed = false;
    // Counts the writes that changed a pixel, so a back end can tell whether anything was drawn lately.
    uint64_t revision = 0;
};

// The one screen.
Framebuffer& framebuffer();
// Palette number at (x, y); the caller keeps x and y on the screen.
inline uint8_t pixelAt(int x, int y) {
    return framebuffer().pixels[static_cast<std::size_t>(y * screenWidth + x)];
}

// 0xRRGGBB of each palette number.
constexpr std::array<uint32_t, 16> paletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
