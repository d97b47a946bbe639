// Indexed PNG files of palette pictures, through libpng (see palette_png.h).
#include "machine/pictures/palette_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "machine/screen/framebuffer.h"

namespace {

// Turns palette pictures into 4-bit indexed PNGs and back. Writing packs the pixels into rows,
// then hands them to libpng with the screen's palette; reading accepts a file only when its
// palette starts with the same 16 colours. The outer functions hold the rows, pictures and libpng
// structs, while writeRows and readRows hold the setjmp points, so a libpng error comes back as
// false and the caller still cleans up.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

constexpr int paletteSize = static_cast<int>(paletteRgb.size());

// libpng would print its errors and warnings on standard error, in the middle of the game's terminal;
// a failure shows in the result instead.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// Two pixels a byte, the left one in the high half.
std::vector<std::vector<png_byte>> packedRows(const PalettePicture& picture) {
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
        // Rounded up, so an odd width ends in a half-filled byte: pixels 1, 2, 3 make two bytes,
        // 0x12 and 0x30.
        row.assign(static_cast<std::size_t>((picture.width + 1) / 2), 0);
        for (int x = 0; x < picture.width; ++x) {
            const auto number = static_cast<png_byte>(picture.at(x, y) & 0x0F);
            row[static_cast<std::size_t>(x / 2)] |= static_cast<png_byte>(x % 2 == 0 ? number << 4 : number);
        }
    }
    return rows;
}

// libpng reports errors by longjmp, so nothing here may own anything that needs a destructor.
bool writeRows(std::FILE* file, png_structp png, png_infop info, const PalettePicture& picture,
               PngBlack black, std::vector<std::vector<png_byte>>& rows) {
    // quietError jumps back here with 1 from whichever libpng call below failed; the direct call
    // gives 0 and goes on. It must stand before the first call that can fail.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_color colours[paletteSize];
    for (int i = 0; i < paletteSize; ++i) {
        const uint32_t rgb = paletteRgb[static_cast<std::size_t>(i)];
        colours[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                      static_cast<png_byte>(rgb)};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, paletteSize);
    if (black == PngBlack::transparent) {
        // One alpha value: entry 0 is clear, and the entries after it stay opaque.
        png_byte clear = 0;
        png_set_tRNS(png, info, &clear, 1, nullptr);
    }
    // Writes out the header, palette and transparency set above, so the rows can only follow it.
    png_write_info(png, info);
    for (std::vector<png_byte>& row : rows) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

bool readRows(std::FILE* file, png_structp png, png_infop info, PalettePicture& picture) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Other colour types hold no palette numbers, and the row loop below makes a single pass,
    // which an interlaced file would not fit.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        return false;
    }
    png_colorp colours = nullptr;
    int count = 0;
    // Entries beyond the first 16 are let through here and never compared.
    if (png_get_PLTE(png, info, &colours, &count) == 0 || count < paletteSize) {
        return false;
    }
    for (int i = 0; i < paletteSize; ++i) {
        const uint32_t rgb =
            (uint32_t{colours[i].red} << 16) | (uint32_t{colours[i].green} << 8) | colours[i].blue;
        if (rgb != paletteRgb[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    // Spreads pixels of less than 8 bits to one a byte, so 0x12 becomes 1 and 2, as the layout of
    // pixels needs. It has to be set before png_read_update_info, which puts it into effect.
    png_set_packing(png);
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                          0);
    for (int y = 0; y < picture.height; ++y) {
        png_read_row(png, &picture.pixels[static_cast<std::size_t>(y * picture.width)], nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

PalettePicture screenPicture() {
    const Framebuffer& screen = framebuffer();
    return {screenWidth, screenHeight, {screen.pixels.begin(), screen.pixels.end()}};
}

bool writePalettePng(std::FILE* file, const PalettePicture& picture, PngBlack black) {
    std::vector<std::vector<png_byte>> rows = packedRows(picture);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && writeRows(file, png, info, picture, black, rows);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // stdio may still hold bytes back, so a full disk can first show at the flush. The file stays
    // open for the caller.
    return written && std::fflush(file) == 0 && std::ferror(file) == 0;
}

bool savePalettePng(const std::filesystem::path& path, const PalettePicture& picture, PngBlack black) {
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    const bool written = writePalettePng(file.get(), picture, black);
    // Closed by hand because FileCloser drops the result of fclose, which can report a late write
    // failure. The close comes first in the test so that it happens even when written is false.
    return std::fclose(file.release()) == 0 && written;
}

std::optional<PalettePicture> loadPalettePng(const std::filesystem::path& path) {
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    PalettePicture picture;
    const bool read = info != nullptr && readRows(file.get(), png, info, picture);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!read) {
        return std::nullopt;
    }
    // An 8-bit PNG can carry numbers up to 255, and readRows lets longer palettes through, so a
    // pixel that points past the 16 screen colours is turned away here.
    for (const uint8_t number : picture.pixels) {
        if (number >= paletteSize) {
            return std::nullopt;
        }
    }
    return picture;
}
