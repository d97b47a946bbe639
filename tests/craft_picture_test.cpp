// The craft as the game's icon: drawn by the flight screen's own craft code, filling the square edge to
// edge, sharp when enlarged, still recognisable at 16 pixels, and leaving the screen, the drawing style
// and the flight alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

TEST_F(CraftPictureTest, EnlargedItIsTheFlightScreensCraftPixelForPixel) {
    // The craft as a flight draws it on the screen, cut out at its bounds.
    FlightState.craftY = 300;
    drawCraft();
    const PalettePicture screen = screenPicture();
    const Bounds s = contentOf(screen);
    const int craftWidth = s.right - s.left + 1;
    const int craftHeight = s.bottom - s.top + 1;
    installBackend(backend_);
    FlightState = CraftState{};

    for (const int size : {64, 128, 256}) {
        const PalettePicture icon = craftPicture(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        const Bounds b = contentOf(icon);
        ASSERT_EQ(b.left, 0) << size;
        ASSERT_EQ(b.right, size - 1) << size;
        const int height = b.bottom - b.top + 1;
        EXPECT_LE(std::abs(height * craftWidth - size * craftHeight), craftWidth) << size << ": proportions";
        // Each pixel is the craft's pixel under its centre, and every pixel of the craft shows.
        std::vector<bool> shown(static_cast<std::size_t>(craftWidth * craftHeight), false);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                uint8_t expected = 0;
                if (y >= b.top && y <= b.bottom) {
                    const int sx = static_cast<int>((x + 0.5) * craftWidth / size);
                    const int sy = static_cast<int>((y - b.top + 0.5) * craftHeight / height);
                    shown[static_cast<std::size_t>(sy * craftWidth + sx)] = true;
                    expected = screen.at(s.left + sx, s.top + sy);
                }
                ASSERT_EQ(icon.at(x, y), expected) << size << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0) << size << ": craft pixels left out";
    }
}

TEST_F(CraftPictureTest, EverySizeFillsTheSquareInTheCraftsColoursWithClearCorners) {
    for (const int size : iconSizes) {
        const PalettePicture icon = craftPicture(size);
        ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
        const Bounds b = contentOf(icon);
        // The craft touches the left and right edges, and is centred between top and bottom.
        EXPECT_EQ(b.left, 0) << size;
        EXPECT_EQ(b.right, size - 1) << size;
        EXPECT_LE(std::abs(b.top - (size - 1 - b.bottom)), 1) << size;
        EXPECT_GT(b.right - b.left, b.bottom - b.top) << size << ": the craft stays wider than tall";
        for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            EXPECT_EQ(icon.at(x, y), 0) << size << ": the corner " << x << "," << y << " is not clear";
        }
        // Only the craft's two colours on black, both still there at 16 pixels.
        EXPECT_GT(countOf(icon, palette::red), 0) << size;
        EXPECT_GT(countOf(icon, palette::lightRed), 0) << size;
        EXPECT_EQ(countOf(icon, 0) + countOf(icon, palette::red) + countOf(icon, palette::lightRed),
                  size * size)
            << size;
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
