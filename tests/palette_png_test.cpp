// Indexed PNG files of palette pictures, and the screenshot key's files: palette-exact, 640 x 480,
// a new name each time, never replacing a file.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/screenshot_file.h"
#include "backends/scripted/scripted_backend.h"
#include "machine/install_backend.h"
#include "machine/pictures/palette_png.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"
#include "record_test_support.h"

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every palette number, in a picture of odd width so that the last byte of each row is half used.
PalettePicture allColours() {
    PalettePicture picture{7, 5, {}};
    for (int i = 0; i < 35; ++i) {
        picture.pixels.push_back(static_cast<uint8_t>((i * 5) % 16));
    }
    return picture;
}

class PalettePngTest : public recordtest::RecordFolderTest {
  protected:
    void SetUp() override {
        RecordFolderTest::SetUp();
        installBackend(backend_);
    }
    ScriptedBackend backend_;
};

TEST_F(PalettePngTest, KeepsEveryPaletteNumberThroughAFile) {
    ASSERT_TRUE(savePalettePng("colours.png", allColours()));
    const std::string bytes = fileBytes("colours.png");
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<int>(bytes[24]), 4) << "bit depth";
    EXPECT_EQ(static_cast<int>(bytes[25]), 3) << "colour type: indexed";
    EXPECT_EQ(loadPalettePng("colours.png"), allColours());
}

// The file as any PNG reader shows it, in RGBA: libpng's own expansion of the palette and its alpha.
std::vector<uint8_t> decodedRgba(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        return {};
    }
    return rgba;
}

TEST_F(PalettePngTest, BlackIsClearOnlyWhenAskedAndEveryOtherColourStaysExact) {
    const PalettePicture picture = allColours();
    for (const PngBlack black : {PngBlack::opaque, PngBlack::transparent}) {
        const bool clear = black == PngBlack::transparent;
        ASSERT_TRUE(savePalettePng("colours.png", picture, black));
        // A screenshot's bytes are as they always were: no transparency chunk at all.
        EXPECT_EQ(fileBytes("colours.png").find("tRNS") != std::string::npos, clear);
        EXPECT_EQ(loadPalettePng("colours.png"), picture) << "the palette numbers read back";
        const std::vector<uint8_t> rgba = decodedRgba("colours.png");
        ASSERT_EQ(rgba.size(), picture.pixels.size() * 4);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const uint8_t number = picture.pixels[i];
            const uint32_t colour = paletteRgb[number];
            const uint8_t* pixel = &rgba[i * 4];
            EXPECT_EQ(pixel[3], clear && number == 0 ? 0 : 255) << "alpha of colour " << int(number);
            if (pixel[3] == 255) {
                EXPECT_EQ((uint32_t{pixel[0]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[2], colour)
                    << "colour " << int(number);
            }
        }
    }
}

TEST_F(PalettePngTest, RefusesFilesThatAreNoPictureInTheGamesPalette) {
    // An RGB picture of the screen in its very colours: no palette numbers to read.
    std::vector<uint8_t> rgb;
    for (const uint8_t number : screenPicture().pixels) {
        const uint32_t colour = paletteRgb[number];
        rgb.insert(rgb.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screenWidth;
    image.height = screenHeight;
    image.format = PNG_FORMAT_RGB;
    ASSERT_NE(png_image_write_to_file(&image, "rgb.png", 0, rgb.data(), 0, nullptr), 0) << image.message;
    EXPECT_FALSE(loadPalettePng("rgb.png").has_value());
    std::ofstream("text.png") << "not a picture";
    EXPECT_FALSE(loadPalettePng("text.png").has_value());
    EXPECT_FALSE(loadPalettePng("missing.png").has_value());
    // The same picture with one palette entry changed: the numbers would no longer mean the colours.
    ASSERT_TRUE(savePalettePng("colours.png", allColours()));
    std::string bytes = fileBytes("colours.png");
    const std::size_t plte = bytes.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    bytes[plte + 4 + 3 * 15] = 0x10; // white's red, with the chunk's check sum left wrong
    std::ofstream("changed.png", std::ios::binary) << bytes;
    // Refused quietly: nothing may land in the player's terminal.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadPalettePng("changed.png").has_value());
    EXPECT_FALSE(loadPalettePng("text.png").has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PalettePngTest, ScreenshotsTakeTheNextFreeNameAndTheWholeScreen) {
    ASSERT_EQ(graphicsStart(), 0);
    setColor(palette::yellow);
    drawText(10, 10, "Glimmerquake");
    putPixel(639, 479, palette::lightRed);
    const Framebuffer before = framebuffer();
    // Someone's own file of the first name stays as it is.
    std::ofstream("glimmerquake-001.png") << "mine";

    EXPECT_EQ(saveScreenshot().value_or("<none>"), "glimmerquake-002.png");
    EXPECT_EQ(saveScreenshot().value_or("<none>"), "glimmerquake-003.png");

    EXPECT_EQ(fileBytes("glimmerquake-001.png"), "mine");
    const std::optional<PalettePicture> saved = loadPalettePng("glimmerquake-002.png");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, 640);
    EXPECT_EQ(saved->height, 480);
    EXPECT_EQ(*saved, screenPicture());
    EXPECT_EQ(saved->at(639, 479), palette::lightRed);
    EXPECT_EQ(loadPalettePng("glimmerquake-003.png"), saved);
    // The game sees nothing of it: the screen and its change marks are as they were.
    EXPECT_TRUE(framebuffer().pixels == before.pixels);
    EXPECT_EQ(framebuffer().revision, before.revision);
    EXPECT_EQ(backend_.transcript(), "");
}

TEST_F(PalettePngTest, AScreenshotThatCannotBeMadeLeavesNoFile) {
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::create_directory("gone");
    std::filesystem::current_path(folder / "gone");
    std::filesystem::remove(folder / "gone"); // the working directory is deleted under the game
    EXPECT_FALSE(saveScreenshot().has_value());
    std::filesystem::current_path(folder);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PalettePngTest, AScreenshotCutOffByAFullDiskLeavesNoFileNorPartOfOne) {
    ASSERT_EQ(graphicsStart(), 0);
    drawText(10, 10, "Glimmerquake");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100; // fewer bytes than any PNG of the screen
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<std::string> saved = saveScreenshot();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_FALSE(saved.has_value());
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

} // namespace
