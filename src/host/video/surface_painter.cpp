// The window's painter (see surface_painter.h).
#include "host/video/surface_painter.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a copy of the last painted screen and compares each new one with it tile by tile, so that
// only changed runs are scaled into the target. setTarget comes first: it fixes the scale and
// offsets that all later arithmetic uses, and it forces a full paint. A full paint draws the bands
// and every tile, while later paints leave the bands alone. The list of rectangles is a member
// that the next paint clears, so callers must use it before painting again.
constexpr int tilesAcross = screenWidth / SurfacePainter::tileSize;
constexpr int tilesDown = screenHeight / SurfacePainter::tileSize;
static_assert(tilesAcross * SurfacePainter::tileSize == screenWidth);
static_assert(tilesDown * SurfacePainter::tileSize == screenHeight);

// Copies through memcpy because a pixel's address need not be aligned for its width.
void store(uint8_t* at, int bytesPerPixel, uint32_t value) {
    switch (bytesPerPixel) {
    case 4:
        std::memcpy(at, &value, 4);
        break;
    case 2: {
        const auto half = static_cast<uint16_t>(value);
        std::memcpy(at, &half, 2);
        break;
    }
    case 3:
        // Packed 24-bit pixels hold the value's low three bytes in the machine's order.
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
        break;
    default:
        at[0] = static_cast<uint8_t>(value);
        break;
    }
}

// A tile's row compared eight bytes at a time: a call to memcmp for each row was most of what a show
// cost in the page, where it compares byte by byte.
bool rowDiffers(const uint8_t* a, const uint8_t* b) {
    static_assert(SurfacePainter::tileSize % 8 == 0);
    // Differences are gathered with OR, so one unequal bit in either half of the row leaves this
    // nonzero.
    uint64_t differing = 0;
    for (int i = 0; i < SurfacePainter::tileSize; i += 8) {
        uint64_t left = 0;
        uint64_t right = 0;
        std::memcpy(&left, a + i, 8);
        std::memcpy(&right, b + i, 8);
        differing |= left ^ right;
    }
    return differing != 0;
}

bool tileDiffers(const ScreenPixels& a, const ScreenPixels& b, int tileX, int tileY) {
    const int x = tileX * SurfacePainter::tileSize;
    for (int row = 0; row < SurfacePainter::tileSize; ++row) {
        // Index of the row's first pixel: on a screen 640 wide, tile (2, 1) and row 3 give (16 +
        // 3) * 640 + 32 = 12192.
        const std::size_t at =
            static_cast<std::size_t>((tileY * SurfacePainter::tileSize + row) * screenWidth + x);
        if (rowDiffers(&a[at], &b[at])) {
            return true;
        }
    }
    return false;
}

} // namespace

void SurfacePainter::setTarget(const PixelTarget& target) {
    target_ = target;
    // A 1920 x 1080 target gives min(3, 2) = 2, so left_ is 320 and top_ is 60. A target smaller
    // than the screen would give 0, hence the floor of 1; the offsets then turn negative and the
    // painting code clips.
    scale_ = std::max(1, std::min(target.width / screenWidth, target.height / screenHeight));
    left_ = (target.width - screenWidth * scale_) / 2;
    top_ = (target.height - screenHeight * scale_) / 2;
    paintAll_ = true;
}

// The bands around the screen.
void SurfacePainter::fillBlack() {
    const int screenTop = std::max(0, top_);
    const int screenBottom = std::min(target_.height, top_ + screenHeight * scale_);
    const int screenLeft = std::max(0, left_);
    const int screenRight = std::min(target_.width, left_ + screenWidth * scale_);
    for (int y = 0; y < target_.height; ++y) {
        uint8_t* row = target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch;
        const bool band = y < screenTop || y >= screenBottom;
        for (int x = 0; x < target_.width; ++x) {
            // Jumps over the screen area, which paintTiles fills; the loop's own increment then
            // lands on screenRight.
            if (!band && x == screenLeft) {
                x = screenRight - 1;
                continue;
            }
            store(row + x * target_.bytesPerPixel, target_.bytesPerPixel, target_.colours[0]);
        }
    }
}

// Scales a run of tiles in one tile row into the target, cut to the target's edges.
void SurfacePainter::paintTiles(const ScreenPixels& screen, int tileX, int tileY, int tiles) {
    const int bpp = target_.bytesPerPixel;
    const int fromX = tileX * tileSize;
    const int toX = fromX + tiles * tileSize;
    const int outLeft = std::max(0, left_ + fromX * scale_);
    const int outRight = std::min(target_.width, left_ + toX * scale_);
    if (outRight <= outLeft) {
        return;
    }
    for (int sy = tileY * tileSize; sy < (tileY + 1) * tileSize; ++sy) {
        const int outTop = std::max(0, top_ + sy * scale_);
        const int outBottom = std::min(target_.height, top_ + (sy + 1) * scale_);
        if (outBottom <= outTop) {
            continue;
        }
        const uint8_t* from = &screen[static_cast<std::size_t>(sy * screenWidth)];
        uint8_t* first = target_.pixels + static_cast<std::ptrdiff_t>(outTop) * target_.pitch;
        for (int ox = outLeft; ox < outRight; ++ox) {
            // Maps a target column back to its source pixel: with left_ 320 and scale 2, columns
            // 324 and 325 both read pixel 2. The mask keeps the index inside the 16 colours.
            const int sx = (ox - left_) / scale_;
            store(first + ox * bpp, bpp, target_.colours[from[sx] & 0x0F]);
        }
        const std::size_t bytes = static_cast<std::size_t>((outRight - outLeft) * bpp);
        // The other target rows of this source row are identical, so they are copied instead of
        // looked up again; at scale 1 there are none.
        for (int oy = outTop + 1; oy < outBottom; ++oy) {
            std::memcpy(target_.pixels + static_cast<std::ptrdiff_t>(oy) * target_.pitch + outLeft * bpp,
                        first + outLeft * bpp, bytes);
        }
    }
}

const std::vector<PixelRect>& SurfacePainter::paint(const ScreenPixels& screen) {
    changed_.clear();
    // Leaves paintAll_ as it was, so a full paint still waiting happens once the target is usable.
    if (target_.pixels == nullptr || target_.width <= 0 || target_.height <= 0) {
        return changed_;
    }
    if (paintAll_) {
        fillBlack();
        for (int tileY = 0; tileY < tilesDown; ++tileY) {
            paintTiles(screen, 0, tileY, tilesAcross);
        }
        painted_ = screen;
        paintAll_ = false;
        changed_.push_back({0, 0, target_.width, target_.height});
        return changed_;
    }
    for (int tileY = 0; tileY < tilesDown; ++tileY) {
        int tileX = 0;
        while (tileX < tilesAcross) {
            if (!tileDiffers(screen, painted_, tileX, tileY)) {
                ++tileX;
                continue;
            }
            // Neighbouring changed tiles go out as one rectangle.
            int end = tileX + 1;
            while (end < tilesAcross && tileDiffers(screen, painted_, end, tileY)) {
                ++end;
            }
            paintTiles(screen, tileX, tileY, end - tileX);
            // The copy must follow what was painted, or the same tiles would count as changed on
            // every later paint.
            for (int row = tileY * tileSize; row < (tileY + 1) * tileSize; ++row) {
                const std::size_t at = static_cast<std::size_t>(row * screenWidth + tileX * tileSize);
                std::memcpy(&painted_[at], &screen[at], static_cast<std::size_t>((end - tileX) * tileSize));
            }
            const int x0 = std::max(0, left_ + tileX * tileSize * scale_);
            const int y0 = std::max(0, top_ + tileY * tileSize * scale_);
            const int x1 = std::min(target_.width, left_ + end * tileSize * scale_);
            const int y1 = std::min(target_.height, top_ + (tileY + 1) * tileSize * scale_);
            // A run cropped away entirely by a small target yields no rectangle, though its pixels
            // are still recorded as painted.
            if (x1 > x0 && y1 > y0) {
                changed_.push_back({x0, y0, x1 - x0, y1 - y0});
            }
            tileX = end;
        }
    }
    return changed_;
}
