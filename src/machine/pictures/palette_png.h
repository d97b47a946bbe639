// Pictures in the screen's 16 palette numbers, and their files: indexed PNGs whose palette is the
// screen's, so a saved picture holds exactly the numbers that were drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct PalettePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // palette numbers, row by row

    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool operator==(const PalettePicture&) const = default;
};

// What the graphics screen holds now, 640 x 480.
PalettePicture screenPicture();

// What black (palette number 0) is in a written file: the screen's colour, as in a screenshot, or nothing
// at all, for a picture whose black is only the room around its subject (the icons).
enum class PngBlack { opaque, transparent };

// Writes the picture to an open file as a 4-bit indexed PNG with the 16-colour palette; false on failure.
bool writePalettePng(std::FILE* file, const PalettePicture& picture, PngBlack black = PngBlack::opaque);
// Writes it to a path, replacing any file there; false on failure.
bool savePalettePng(const std::filesystem::path& path, const PalettePicture& picture,
                    PngBlack black = PngBlack::opaque);
// Reads an indexed PNG whose palette is the screen's 16 colours (the first 16 entries); nothing when
// the file cannot be read, is another kind of PNG, or uses another palette.
std::optional<PalettePicture> loadPalettePng(const std::filesystem::path& path);
