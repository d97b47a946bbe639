// The window's icon (see window_icon.h).
#include "backends/sdl/window_icon.h"

#include <utility>
#include <vector>

#include "machine/screen/framebuffer.h"

namespace {
PalettePicture iconPicture;
}

void useWindowIcon(PalettePicture picture) { iconPicture = std::move(picture); }

void applyWindowIcon(SDL_Window* window) {
    if (iconPicture.pixels.empty()) {
        return;
    }
    // Black is only the room around the craft: clear, as in the installed icons, so the desktop's own
    // background shows through.
    std::vector<uint32_t> argb(iconPicture.pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const uint8_t number = iconPicture.pixels[i] & 0x0F;
        argb[i] = number == 0 ? 0u : 0xFF000000u | paletteRgb[number];
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), iconPicture.width, iconPicture.height, 32,
                                           iconPicture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
