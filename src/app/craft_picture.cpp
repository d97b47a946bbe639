// The craft as a picture of its own (see craft_picture.h).
#include "app/craft_picture.h"

#include <algorithm>
#include <array>

#include "game/flight/craft.h"
#include "game/flight/flight_model.h"
#include "machine/screen/scratch_screen.h"

namespace {

// Anywhere with room around it: the craft reaches 7 rows above its glyph cells.
constexpr int32_t drawingY = 100;

struct Box {
    int left;
    int top;
    int width;
    int height;
};

Box contentBox(const PalettePicture& picture) {
    int left = picture.width;
    int top = picture.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

PalettePicture drawnCraft() {
    const CraftState flight = FlightState;
    PalettePicture drawn;
    {
        ScratchScreen scratch;
        FlightState.craftY = drawingY;
        drawCraft();
        drawn = screenPicture();
    }
    FlightState = flight;
    return drawn;
}

// The colour most of the source rectangle's craft pixels have; black only where the craft has none.
uint8_t shareColour(const PalettePicture& drawn, int left, int top, int right, int bottom) {
    std::array<int, 16> counts{};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            ++counts[drawn.at(x, y) & 0x0F];
        }
    }
    counts[0] = 0;
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? 0 : static_cast<uint8_t>(most - counts.begin());
}

} // namespace

PalettePicture craftPicture(int size) {
    const PalettePicture drawn = drawnCraft();
    const Box box = contentBox(drawn);
    PalettePicture picture{size, size, std::vector<uint8_t>(static_cast<std::size_t>(size * size), 0)};
    // The craft's longer side spans the square edge to edge; the other keeps the craft's proportions and
    // is centred, so the black left over is only the room above and below it.
    const int longest = std::max(box.width, box.height);
    const int width = std::max(1, (box.width * size + longest / 2) / longest);
    const int height = std::max(1, (box.height * size + longest / 2) / longest);
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t colour = 0;
            if (size >= longest) {
                // Enlarged: each pixel takes the craft pixel under its centre, so the art stays sharp.
                colour = drawn.at(box.left + (2 * x + 1) * box.width / (2 * width),
                                  box.top + (2 * y + 1) * box.height / (2 * height));
            } else {
                const int sourceLeft = box.left + x * box.width / width;
                const int sourceTop = box.top + y * box.height / height;
                const int sourceRight = std::max(sourceLeft + 1, box.left + (x + 1) * box.width / width);
                const int sourceBottom = std::max(sourceTop + 1, box.top + (y + 1) * box.height / height);
                colour = shareColour(drawn, sourceLeft, sourceTop, sourceRight, sourceBottom);
            }
            picture.pixels[static_cast<std::size_t>((top + y) * size + left + x)] = colour;
        }
    }
    return picture;
}
