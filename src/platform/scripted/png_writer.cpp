// Saves the framebuffer as an 8-bit RGB PNG in the palette's colours, so that a failing screen test
// leaves a picture of what the player would have seen.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/scripted/scripted_backend.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<png_byte> rgbRow(int y) {
    std::vector<png_byte> row(static_cast<std::size_t>(screenWidth) * 3);
    for (int x = 0; x < screenWidth; ++x) {
        const uint32_t rgb = paletteRgb[pixelAt(x, y) & 0x0F];
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(rgb >> 16);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(rgb);
    }
    return row;
}

// libpng reports errors by longjmp, so nothing here may own anything that needs a destructor.
bool writeRows(std::FILE* file, png_structp png, png_infop info, std::vector<std::vector<png_byte>>& rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::vector<png_byte>& row : rows) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool ScriptedBackend::savePng(const std::filesystem::path& path) const {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    std::vector<std::vector<png_byte>> rows;
    rows.reserve(screenHeight);
    for (int y = 0; y < screenHeight; ++y) {
        rows.push_back(rgbRow(y));
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && writeRows(file.get(), png, info, rows);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return written && std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
}
