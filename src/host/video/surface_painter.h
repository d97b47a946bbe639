// Paints the game's screen into a window's pixel memory at the largest whole scale that fits, centred on
// black, and tells which rectangles changed. Only the 16 x 16 tiles that differ from what it last painted
// are scaled again, so a tick that moves a few glyphs costs next to nothing. It knows pixels as bytes
// of 1 to 4 and the 16 values the window's format gives the palette; the SDL code supplies both.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen/framebuffer.h"

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

// The window's pixel memory as it stands.
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int bytesPerPixel = 4;
    int width = 0;
    int height = 0;
    // Each palette number's pixel value in the target's format, in its low bytesPerPixel bytes.
    std::array<uint32_t, 16> colours{};
};

using ScreenPixels = std::array<uint8_t, screenWidth * screenHeight>;

class SurfacePainter {
  public:
    static constexpr int tileSize = 16;

    // A new target: the next paint covers it whole.
    void setTarget(const PixelTarget& target);
    // The next paint covers the whole target (its memory no longer holds what was painted).
    void repaintAll() { paintAll_ = true; }
    // Paints what differs from the last paint; returns the target's rectangles that changed, empty when
    // nothing did.
    const std::vector<PixelRect>& paint(const ScreenPixels& screen);

    int scale() const { return scale_; }
    // The screen's top left corner in the target (negative when a target smaller than the screen crops it).
    int left() const { return left_; }
    int top() const { return top_; }

  private:
    void paintTiles(const ScreenPixels& screen, int tileX, int tileY, int tilesAcross);
    void fillBlack();

    PixelTarget target_;
    ScreenPixels painted_{};
    std::vector<PixelRect> changed_;
    bool paintAll_ = true;
    int scale_ = 1;
    int left_ = 0;
    int top_ = 0;
};
