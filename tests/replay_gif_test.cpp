// The replay's animated GIF, read back with giflib: the game's 16 colours exactly, each picture for as
// long as it was shown, only the changed rectangle stored, and the last picture the game's last screen.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/replay_gif.h"
#include "app/replay_runs.h"
#include "machine/screen/framebuffer.h"
#include "support/game_state.h"
#include "support/temp_folder.h"

namespace {

struct DecodedFrame {
    int left, top, width, height;
    int delayCs;
    std::vector<uint8_t> screen; // the whole picture after this frame
};

struct Decoded {
    std::vector<uint32_t> palette;
    std::vector<DecodedFrame> frames;
};

Decoded decode(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    Decoded decoded;
    if (gif == nullptr) {
        return decoded;
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, screenWidth);
    EXPECT_EQ(gif->SHeight, screenHeight);
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            decoded.palette.push_back(static_cast<uint32_t>(c.Red) << 16 |
                                      static_cast<uint32_t>(c.Green) << 8 | c.Blue);
        }
    }
    std::vector<uint8_t> screen(screenWidth * screenHeight, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                screen[static_cast<std::size_t>((d.Top + y) * screenWidth + d.Left + x)] =
                    image.RasterBits[y * d.Width + x];
            }
        }
        decoded.frames.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime, screen});
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

int totalDelay(const Decoded& decoded) {
    int total = 0;
    for (const DecodedFrame& frame : decoded.frames) {
        total += frame.delayCs;
    }
    return total;
}

TEST(ReplayGifTest, KeepsEachPictureForAsLongAsItWasShownAndOnlyWhatChanged) {
    resetGameState();
    TempFolder folder("gif");
    framebuffer().pixels.fill(0);
    const std::string path = (folder.path() / "out.gif").string();
    int error = 0;
    std::optional<OutputFile> file = OutputFile::create(path, error);
    ASSERT_TRUE(file) << std::strerror(error);
    ReplayGif gif;
    std::string reason;
    ASSERT_TRUE(gif.start(*file, reason)) << reason;
    gif.show(0);
    framebuffer().pixels[5 * screenWidth + 7] = 14;
    gif.show(100);
    // Shown for 4 ms, under a hundredth: never kept, and the picture after it is the one before again.
    framebuffer().pixels[5 * screenWidth + 7] = 3;
    gif.show(250);
    framebuffer().pixels[5 * screenWidth + 7] = 14;
    gif.show(254);
    framebuffer().pixels[470 * screenWidth + 600] = 9;
    gif.show(400);
    gif.show(450); // the same picture again: nothing new
    gif.close(1000);
    ASSERT_TRUE(gif.end(reason)) << reason;
    ASSERT_EQ(file->finish(), 0);
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.frames[0].delayCs, 10);
    EXPECT_EQ(decoded.frames[0].width * decoded.frames[0].height, screenWidth * screenHeight);
    EXPECT_EQ(decoded.frames[1].delayCs, 30); // 100 to 400 ms
    EXPECT_EQ(decoded.frames[1].left, 7);
    EXPECT_EQ(decoded.frames[1].top, 5);
    EXPECT_EQ(decoded.frames[1].width * decoded.frames[1].height, 1);
    EXPECT_EQ(decoded.frames[2].delayCs, 60);
    EXPECT_EQ(decoded.frames[2].left, 600);
    EXPECT_EQ(decoded.frames[2].top, 470);
    EXPECT_TRUE(decoded.frames[2].screen ==
                std::vector<uint8_t>(framebuffer().pixels.begin(), framebuffer().pixels.end()));
}

TEST(ReplayGifTest, DrawsTheCommittedLandingInTheGamesColoursToItsLastScreen) {
    resetGameState();
    TempFolder folder("gif-landing");
    std::variant<Replay, int> replay = loadReplayFile(GQ_SOURCE_DIR "/docs/landing.replay");
    ASSERT_EQ(replay.index(), 0u);
    const std::string path = (folder.path() / "landing.gif").string();
    ASSERT_EQ(playReplayHeadless(std::get<Replay>(replay), false, path), 0);
    const Decoded decoded = decode(path);
    ASSERT_EQ(decoded.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(decoded.palette[i], paletteRgb[i]) << "colour " << i;
    }
    ASSERT_GE(decoded.frames.size(), 50u);
    std::size_t wholeScreens = 0;
    for (const DecodedFrame& frame : decoded.frames) {
        EXPECT_GT(frame.delayCs, 0);
        wholeScreens += frame.width * frame.height == screenWidth * screenHeight ? 1 : 0;
    }
    EXPECT_LE(wholeScreens, 2u) << "frames store the changed rectangle, not the whole screen";
    // The window was open from the start until the q of the replay's last key.
    const KeyItem& lastKey = std::get<Replay>(replay).keys.back();
    EXPECT_NEAR(totalDelay(decoded) * 10, static_cast<double>(lastKey.atMs), 100.0);
    EXPECT_TRUE(decoded.frames.back().screen ==
                std::vector<uint8_t>(framebuffer().pixels.begin(), framebuffer().pixels.end()))
        << "the last frame is not the game's last screen";
}

// The title menu and the credits page in turn, `flips` times, then q: a replay that only adds frames.
std::string flipsReplay(int flips) {
    std::string text = "glimmerquake replay 1\nversion \"1.1\"\ndate 2022-03-07 1\ntime 10:00:00.00\n"
                       "answer \"Y\"\nanswer \"100\"\nanswer \"1\"\n";
    for (int i = 0; i < flips; ++i) {
        text +=
            "key test " + std::to_string(3 * i + 1) + " code 99 ms " + std::to_string(100 * i + 50) + "\n";
        text +=
            "key test " + std::to_string(3 * i + 2) + " code 13 ms " + std::to_string(100 * i + 100) + "\n";
    }
    text += "key test " + std::to_string(3 * flips + 1) + " code 113 ms " + std::to_string(100 * flips + 50) +
            "\ntime 10:00:00.00\nline \"\"\nend code 0 mission failed tests " +
            std::to_string(3 * flips + 2) + " reads " + std::to_string(2 * flips + 1) + "\n";
    return text;
}

TEST(ReplayGifTest, KeepsEveryFrameOfALongReplayWrittenAsItGoes) {
    resetGameState();
    TempFolder folder("gif-flips");
    constexpr int flips = 40;
    const std::string replayPath = (folder.path() / "flips.replay").string();
    std::ofstream(replayPath) << flipsReplay(flips);
    std::variant<Replay, int> replay = loadReplayFile(replayPath);
    ASSERT_EQ(replay.index(), 0u);
    const std::string path = (folder.path() / "flips.gif").string();
    ASSERT_EQ(playReplayHeadless(std::get<Replay>(replay), false, path), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    const Decoded decoded = decode(path);
    // Each flip shows the credits page and then the menu again: two frames of its own.
    ASSERT_GE(decoded.frames.size(), static_cast<std::size_t>(2 * flips));
    // The credits page, the same each time, comes back once a flip, with a menu between (each over
    // stars of its own).
    for (int flip = 0; flip < flips; ++flip) {
        const std::size_t credits = static_cast<std::size_t>(2 * flip + 1);
        ASSERT_LT(credits + 1, decoded.frames.size());
        EXPECT_TRUE(decoded.frames[credits].screen == decoded.frames[1].screen) << "flip " << flip;
        EXPECT_FALSE(decoded.frames[credits + 1].screen == decoded.frames[1].screen) << "flip " << flip;
    }
    // 100 ms a flip on the virtual clock, from the first key at 50 ms to the q.
    EXPECT_NEAR(totalDelay(decoded) * 10, 100.0 * flips, 100.0);
    std::ifstream gif(path, std::ios::binary);
    char header[6] = {};
    gif.read(header, sizeof header);
    EXPECT_EQ(std::string(header, sizeof header), "GIF89a") << "the loop and the delays are GIF89a's";
}

} // namespace
