// The craft as the game's icon: drawn by the flight screen's own craft code, centred, sharp where it
// fits, still recognisable at 16 pixels, and leaving the screen, the drawing style and the flight alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/craft_picture.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "machine/install_backend.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"

namespace {

int countOf(const PalettePicture& picture, uint8_t colour) {
    return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Bounds contentOf(const PalettePicture& picture) {
    Bounds b;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) != 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    }
    return b;
}

class CraftPictureTest : public ::testing::Test {
  protected:
    void SetUp() override { installBackend(backend_); }
    ScriptedBackend backend_;
};

TEST_F(CraftPictureTest, AtFullSizeIsTheFlightScreensCraftExactly) {
    // The craft as a flight draws it on the screen, cut out at its bounds.
    FlightState.craftY = 300;
    drawCraft();
    const PalettePicture screen = screenPicture();
    const Bounds s = contentOf(screen);
    installBackend(backend_);
    FlightState = CraftState{};

    const PalettePicture icon = craftPicture(64);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    const Bounds b = contentOf(icon);
    ASSERT_EQ(b.right - b.left, s.right - s.left);
    ASSERT_EQ(b.bottom - b.top, s.bottom - s.top);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
            const uint8_t expected = inside ? screen.at(s.left + x - b.left, s.top + y - b.top) : 0;
            ASSERT_EQ(icon.at(x, y), expected) << "at " << x << "," << y;
        }
    }
    EXPECT_GT(countOf(icon, palette::lightRed), 0);
    EXPECT_GT(countOf(icon, palette::red), 0);
    // Centred: the margins on either side differ by at most a pixel.
    EXPECT_LE(std::abs(b.left - (63 - b.right)), 1);
    EXPECT_LE(std::abs(b.top - (63 - b.bottom)), 1);
}

TEST_F(CraftPictureTest, LargerSizesScaleEveryPixelByAWholeNumber) {
    const PalettePicture one = craftPicture(64);
    const PalettePicture four = craftPicture(256);
    const Bounds b1 = contentOf(one);
    const Bounds b4 = contentOf(four);
    ASSERT_EQ(b4.right - b4.left + 1, 4 * (b1.right - b1.left + 1));
    for (int y = b4.top; y <= b4.bottom; ++y) {
        for (int x = b4.left; x <= b4.right; ++x) {
            ASSERT_EQ(four.at(x, y), one.at(b1.left + (x - b4.left) / 4, b1.top + (y - b4.top) / 4))
                << "at " << x << "," << y;
        }
    }
}

TEST_F(CraftPictureTest, SmallSizesKeepBothColoursInsideTheMargin) {
    for (const int size : {16, 22, 24, 32, 48}) {
        const PalettePicture icon = craftPicture(size);
        ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
        const Bounds b = contentOf(icon);
        EXPECT_GT(countOf(icon, palette::red), 0) << size;
        EXPECT_GT(countOf(icon, palette::lightRed), 0) << size;
        EXPECT_GE(b.left, size / 8 - 1) << size;
        EXPECT_LE(b.right, size - size / 8) << size;
        EXPECT_GT(b.right - b.left, b.bottom - b.top) << size << ": the craft stays wider than tall";
    }
}

TEST_F(CraftPictureTest, LeavesTheScreenTheStyleAndTheFlightAsTheyWere) {
    ASSERT_EQ(graphicsStart(), 0);
    setColor(9);
    drawLine(0, 0, 639, 479);
    setTextStyle(TextDirection::vertical, 3);
    FlightState = CraftState{1, 2, 3, 4, 5, 6, 7, 8, 10};
    const Framebuffer before = framebuffer();

    craftPicture(64);

    EXPECT_TRUE(framebuffer().pixels == before.pixels);
    EXPECT_EQ(framebuffer().changed, before.changed);
    EXPECT_EQ(framebuffer().revision, before.revision);
    const CraftState expected{1, 2, 3, 4, 5, 6, 7, 8, 10};
    EXPECT_EQ(std::memcmp(&FlightState, &expected, sizeof expected), 0);
    // The colour and the text style in force before still draw the same text.
    drawText(300, 100, "GQ");
    const Framebuffer withPicture = framebuffer();
    installBackend(backend_);
    ASSERT_EQ(graphicsStart(), 0);
    setColor(9);
    drawLine(0, 0, 639, 479);
    setTextStyle(TextDirection::vertical, 3);
    drawText(300, 100, "GQ");
    EXPECT_TRUE(framebuffer().pixels == withPicture.pixels);
}

} // namespace
