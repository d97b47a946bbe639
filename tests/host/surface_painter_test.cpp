// The window's painter on plain memory: the whole screen at each scale and pixel size, centred on black;
// afterwards only the tiles that changed, painted and reported; a new target painted whole again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/video/surface_painter.h"

namespace {

// Pixel values unlike the palette numbers and using every byte of the pixel size.
PixelTarget memoryTarget(std::vector<uint8_t>& memory, int width, int height, int bytesPerPixel) {
    const int pitch = width * bytesPerPixel + 12; // rows padded, as a window's may be
    memory.assign(static_cast<std::size_t>(pitch * height), 0xEE);
    PixelTarget target{memory.data(), pitch, bytesPerPixel, width, height, {}};
    const uint32_t mask = bytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * bytesPerPixel)) - 1;
    for (uint32_t colour = 0; colour < 16; ++colour) {
        target.colours[colour] = (0x01020304u * (colour + 1) + (colour == 0 ? 0 : 0x00808080u)) & mask;
    }
    target.colours[0] = 0x00010203u & mask;
    return target;
}

uint32_t pixelIn(const PixelTarget& target, int x, int y) {
    const uint8_t* at = target.pixels + y * target.pitch + x * target.bytesPerPixel;
    uint32_t value = 0;
    for (int i = 0; i < target.bytesPerPixel; ++i) {
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

// Every target pixel: the screen pixel it scales, or black outside the screen.
long wrongPixels(const PixelTarget& target, const ScreenPixels& screen, int scale, int left, int top) {
    long wrong = 0;
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const int sx = (x - left) / scale;
            const int sy = (y - top) / scale;
            const bool inside = x >= left && y >= top && sx < screenWidth && sy < screenHeight;
            const uint32_t expected =
                target.colours[inside ? screen[static_cast<std::size_t>(sy * screenWidth + sx)] : 0];
            wrong += pixelIn(target, x, y) != expected ? 1 : 0;
        }
    }
    return wrong;
}

ScreenPixels testScreen() {
    ScreenPixels screen{};
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            screen[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<uint8_t>((x / 7 + y / 5) % 16);
        }
    }
    return screen;
}

TEST(SurfacePainterTest, PaintsTheWholeScreenCentredAtTheLargestWholeScale) {
    struct TargetCase {
        int width;
        int height;
        int bytesPerPixel;
        int scale;
        int left;
        int top;
    };
    const TargetCase cases[] = {
        {640, 480, 4, 1, 0, 0},      {1280, 960, 4, 2, 0, 0},    {1920, 1080, 4, 2, 320, 60}, // fullscreen
        {1000, 800, 4, 1, 180, 160}, {1300, 1000, 2, 2, 10, 20}, {700, 500, 3, 1, 30, 10},
        {641, 481, 1, 1, 0, 0},      {600, 400, 4, 1, -20, -40}, // smaller than the screen: cropped, centred
    };
    const ScreenPixels screen = testScreen();
    for (const TargetCase& c : cases) {
        std::vector<uint8_t> memory;
        const PixelTarget target = memoryTarget(memory, c.width, c.height, c.bytesPerPixel);
        SurfacePainter painter;
        painter.setTarget(target);
        const std::vector<PixelRect> changed = painter.paint(screen);
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                                 std::to_string(c.bytesPerPixel) + " bytes a pixel";
        EXPECT_EQ(painter.scale(), c.scale) << what;
        EXPECT_EQ(painter.left(), c.left) << what;
        EXPECT_EQ(painter.top(), c.top) << what;
        EXPECT_EQ(changed, (std::vector<PixelRect>{{0, 0, c.width, c.height}})) << what;
        EXPECT_EQ(wrongPixels(target, screen, c.scale, c.left, c.top), 0) << what;
        for (int y = 0; y < c.height; ++y) {
            const uint8_t* padding = target.pixels + y * target.pitch + c.width * c.bytesPerPixel;
            ASSERT_EQ(std::memcmp(padding, std::vector<uint8_t>(12, 0xEE).data(), 12), 0)
                << what << ": the row padding of row " << y << " was written";
        }
    }
}

TEST(SurfacePainterTest, AfterwardsPaintsAndReportsOnlyTheChangedTiles) {
    std::vector<uint8_t> memory;
    const PixelTarget target = memoryTarget(memory, 1300, 1000, 4);
    SurfacePainter painter;
    painter.setTarget(target);
    ScreenPixels screen = testScreen();
    painter.paint(screen);
    EXPECT_TRUE(painter.paint(screen).empty()) << "nothing changed";

    // A glyph across two neighbouring tiles (x 30..33), and one pixel at the screen's far corner.
    for (int x = 30; x < 34; ++x) {
        screen[static_cast<std::size_t>(100 * screenWidth + x)] = 15;
    }
    screen[static_cast<std::size_t>(479 * screenWidth + 639)] = 12;
    // Memory outside the changed tiles is spoiled on purpose: the painter must not touch it.
    const std::size_t spoilt = static_cast<std::size_t>(500 * target.pitch + 600 * 4);
    memory[spoilt] ^= 0xFF;
    const std::vector<PixelRect> changed = painter.paint(screen);
    const int left = 10;
    const int top = 20;
    EXPECT_EQ(changed, (std::vector<PixelRect>{{left + 16 * 2, top + 96 * 2, 64, 32},
                                               {left + 624 * 2, top + 464 * 2, 32, 32}}));
    memory[spoilt] ^= 0xFF;
    EXPECT_EQ(wrongPixels(target, screen, 2, left, top), 0);

    // A changed pixel that changes back before the next paint changes nothing.
    screen[5] = 9;
    screen[5] = testScreen()[5];
    EXPECT_TRUE(painter.paint(screen).empty());
}

TEST(SurfacePainterTest, ANewTargetOrARepaintIsPaintedWhole) {
    const ScreenPixels screen = testScreen();
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    SurfacePainter painter;
    painter.setTarget(memoryTarget(first, 640, 480, 4));
    painter.paint(screen);
    const PixelTarget bigger = memoryTarget(second, 1280, 1000, 2);
    painter.setTarget(bigger);
    EXPECT_EQ(painter.paint(screen), (std::vector<PixelRect>{{0, 0, 1280, 1000}}));
    EXPECT_EQ(wrongPixels(bigger, screen, 2, 0, 20), 0);

    std::fill(second.begin(), second.end(), 0x55);
    painter.repaintAll();
    EXPECT_EQ(painter.paint(screen).size(), 1u);
    EXPECT_EQ(wrongPixels(bigger, screen, 2, 0, 20), 0);
}

} // namespace
