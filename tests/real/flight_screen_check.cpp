// What the player sees of a flight in the real window: reads a screenshot of the game's window (an xwd
// dump) and checks the pixels that matter, block by block at the window's whole-number scale.
//
//   flight_screen_check <window.xwd> <expectation>...   exit 0 when every expectation holds, 1 when one
//                                                        does not, 2 when the screenshot cannot be read
//   Expectations named together make one picture, drawn in the order named.
//     menu         the title menu's texts in their colours
//     fall:K       the flight screen during the fall: ground band, frame, panel box and labels, and the
//                  craft at craftY 2 + 10k for some k >= K (the height of the tick shown)
//     landing      the landing message over the craft standing on the ground line, the field still drawn
//     take-off     the landing message gone, the legs on the brown ground band while the stage climbs
//     bare-ground  the ground band and the legs gone, as the end of the take-off leaves them
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/screen/font.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"
#include "support/shown_colour.h"

namespace {

using palette::black;
using palette::brown;
using palette::green;
using palette::lightRed;
using palette::red;
using palette::white;
using palette::yellow;
constexpr int craftX = 314;
constexpr int groundLine = 431;
// The colour read for a screen pixel whose block in the window is not of one colour.
constexpr uint32_t mixedBlock = 0xFFFFFFFF;

// ---- The screenshot ----------------------------------------------------------------------------

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The fields of an xwd header that a true-colour Z pixmap needs, by their index in the header.
struct XwdLayout {
    uint32_t headerSize, format, width, height, byteOrder, bitsPerPixel, bytesPerLine, visualClass;
    uint32_t redMask, greenMask, blueMask, colourCount;
};

XwdLayout readLayout(const std::vector<uint8_t>& bytes) {
    const auto field = [&bytes](std::size_t index) { return bigEndian32(bytes, index * 4); };
    return {field(0),  field(2),  field(4),  field(5),  field(7),  field(11),
            field(12), field(13), field(14), field(15), field(16), field(19)};
}

// An xwd dump of the window; pixels are decoded only where they are looked at.
class Shot {
  public:
    bool read(const char* path) {
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        bytes_.resize(file ? static_cast<std::size_t>(file.tellg()) : 0);
        file.seekg(0);
        file.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        if (bytes_.size() < 100) {
            std::printf("%s is no xwd screenshot\n", path);
            return false;
        }
        layout_ = readLayout(bytes_);
        const bool trueColour = layout_.visualClass == 4 || layout_.visualClass == 5;
        if (layout_.format != 2 || !trueColour ||
            (layout_.bitsPerPixel != 16 && layout_.bitsPerPixel != 24 && layout_.bitsPerPixel != 32)) {
            std::printf("%s: only true-colour Z pixmaps of 16, 24 or 32 bits are read\n", path);
            return false;
        }
        data_ = layout_.headerSize + static_cast<std::size_t>(layout_.colourCount) * 12;
        if (bytes_.size() < data_ + static_cast<std::size_t>(layout_.bytesPerLine) * layout_.height) {
            std::printf("%s is cut short\n", path);
            return false;
        }
        return true;
    }

    int width() const { return static_cast<int>(layout_.width); }
    int height() const { return static_cast<int>(layout_.height); }

    // 0xRRGGBB of the window pixel.
    uint32_t rgb(int x, int y) const {
        const uint32_t size = layout_.bitsPerPixel / 8;
        const std::size_t at =
            data_ + static_cast<std::size_t>(y) * layout_.bytesPerLine + static_cast<std::size_t>(x) * size;
        uint32_t value = 0;
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t byte = bytes_[at + i];
            value |= layout_.byteOrder == 0 ? byte << (8 * i) : byte << (8 * (size - 1 - i));
        }
        return shownColour(value, layout_.redMask, layout_.greenMask, layout_.blueMask);
    }

  private:
    std::vector<uint8_t> bytes_;
    XwdLayout layout_{};
    std::size_t data_ = 0;
};

// The game's screen inside the window: centred, each screen pixel a scale x scale block.
class ScreenView {
  public:
    explicit ScreenView(const Shot& shot)
        : shot_(shot), scale_(std::min(shot.width() / screenWidth, shot.height() / screenHeight)),
          left_((shot.width() - screenWidth * scale_) / 2),
          top_((shot.height() - screenHeight * scale_) / 2) {}

    int scale() const { return scale_; }

    // The colour of the screen pixel, or mixedBlock when its block is not of one colour.
    uint32_t at(int x, int y) const {
        const uint32_t first = windowPixel(left_ + x * scale_, top_ + y * scale_);
        for (int dy = 0; dy < scale_; ++dy) {
            for (int dx = 0; dx < scale_; ++dx) {
                if (windowPixel(left_ + x * scale_ + dx, top_ + y * scale_ + dy) != first) {
                    return mixedBlock;
                }
            }
        }
        return first;
    }

  private:
    uint32_t windowPixel(int x, int y) const { return shot_.rgb(x, y); }

    const Shot& shot_;
    int scale_;
    int left_;
    int top_;
};

// ---- What should be seen -----------------------------------------------------------------------

// The screen pixels an expectation names, each with its palette colour; later drawing wins, as on the screen.
class Picture {
  public:
    Picture() { colours_.fill(-1); }

    void pixel(int x, int y, uint8_t colour) {
        if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight) {
            colours_[static_cast<std::size_t>(y * screenWidth + x)] = static_cast<int8_t>(colour);
        }
    }

    // A filled rectangle between two corners; a line when it is one pixel wide or high.
    void rectangle(int x1, int y1, int x2, int y2, uint8_t colour) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
            for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
                pixel(x, y, colour);
            }
        }
    }

    // Horizontal text: only the glyph pixels, each a size x size block.
    void text(int x, int y, int size, std::string_view characters, uint8_t colour) {
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const GlyphRows& rows = fontGlyph(static_cast<uint8_t>(characters[i]));
            const int cellX = x + static_cast<int>(i) * 8 * size;
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column) {
                    if ((rows[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0) {
                        block(cellX + column * size, y + row * size, size, colour);
                    }
                }
            }
        }
    }

    // Names nothing in the columns from x1 to x2 (what climbs there is not checked).
    void forgetColumns(int x1, int x2) {
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = std::max(0, x1); x <= std::min(screenWidth - 1, x2); ++x) {
                colours_[static_cast<std::size_t>(y * screenWidth + x)] = -1;
            }
        }
    }

    int colourAt(int x, int y) const { return colours_[static_cast<std::size_t>(y * screenWidth + x)]; }

  private:
    void block(int x, int y, int size, uint8_t colour) {
        rectangle(x, y, x + size - 1, y + size - 1, colour);
    }

    std::array<int8_t, screenWidth * screenHeight> colours_{};
};

void addGroundBand(Picture& picture, uint8_t colour) {
    picture.rectangle(1, 445, screenWidth - 2, screenHeight - 1, colour);
}

// The panel box's lower and right edges and the left, top and right borders; no bottom border.
void addFrame(Picture& picture) {
    picture.rectangle(1, 80, 140, 80, brown);
    picture.rectangle(140, 1, 140, 80, brown);
    picture.rectangle(1, 1, 1, screenHeight - 1, brown);
    picture.rectangle(1, 1, screenWidth - 2, 1, brown);
    picture.rectangle(screenWidth - 2, 1, screenWidth - 2, screenHeight - 1, brown);
}

void addPanelLabels(Picture& picture) {
    constexpr std::array<std::string_view, 5> labels = {
        " DISTANCE: ", " FUEL    : ", " MASS    : ", " SPEED   : ", " THRUST  : "};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        picture.text(2, 5 + 16 * static_cast<int>(i), 1, labels[i], green);
    }
}

void addFeet(Picture& picture, int craftY, uint8_t colour) {
    picture.rectangle(craftX + 10, craftY + 5, craftX + 15, craftY + 8, colour);
    picture.rectangle(craftX + 30, craftY + 5, craftX + 37, craftY + 8, colour);
}

// The craft as the flight draws it: " O " in light red, then the red body and "! !" over it.
void addCraft(Picture& picture, int craftY) {
    picture.text(craftX, craftY, 2, " O ", lightRed);
    addFeet(picture, craftY, red);
    for (int k = 0; k <= 7; ++k) {
        picture.pixel(craftX + 10 + k, craftY - k, red);
        picture.pixel(craftX + 30 + k, craftY - 7 + k, red);
    }
    picture.rectangle(craftX + 18, craftY - 7, craftX + 29, craftY - 7, red);
    picture.text(craftX, craftY, 2, "! !", red);
}

void addFlightField(Picture& picture) {
    addGroundBand(picture, brown);
    addPanelLabels(picture);
    addFrame(picture);
}

// ---- Comparing ---------------------------------------------------------------------------------

void printColour(uint32_t rgb) {
    if (rgb == mixedBlock) {
        std::printf("a block of mixed colours");
    } else {
        std::printf("%06X", rgb);
    }
}

// Every pixel of the picture must show in its colour; prints the first few that do not.
bool matches(const ScreenView& view, const Picture& picture, const char* what) {
    long checked = 0;
    long wrong = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const int colour = picture.colourAt(x, y);
            if (colour < 0) {
                continue;
            }
            ++checked;
            const uint32_t seen = view.at(x, y);
            if (seen != paletteRgb[static_cast<std::size_t>(colour)] && ++wrong <= 8) {
                std::printf("  %s: screen pixel (%d, %d) should be %06X, is ", what, x, y,
                            paletteRgb[static_cast<std::size_t>(colour)]);
                printColour(seen);
                std::printf("\n");
            }
        }
    }
    std::printf("%s: %ld of %ld pixels wrong\n", what, wrong, checked);
    return wrong == 0;
}

bool feetAt(const ScreenView& view, int craftY) {
    Picture feet;
    addFeet(feet, craftY, red);
    for (int y = craftY + 5; y <= craftY + 8; ++y) {
        for (int x = craftX; x < craftX + 48; ++x) {
            if (feet.colourAt(x, y) == red && view.at(x, y) != paletteRgb[red]) {
                return false;
            }
        }
    }
    return true;
}

// The feet stand on rows craftY + 5 to craftY + 8; a tick shows the craft at craftY = 2 + 10k.
bool findTick(const ScreenView& view, int& tick) {
    std::vector<int> ticks;
    for (int k = 0; 2 + 10 * k + 8 <= 440; ++k) {
        if (feetAt(view, 2 + 10 * k)) {
            ticks.push_back(k);
        }
    }
    if (ticks.size() == 1) {
        tick = ticks.front();
        return true;
    }
    if (ticks.size() > 1) {
        std::printf("fall: feet at %zu tick heights (a craft left behind), the first at craftY %d\n",
                    ticks.size(), 2 + 10 * ticks.front());
        return false;
    }
    for (int craftY = 2; craftY + 8 <= 440; ++craftY) {
        if (feetAt(view, craftY)) {
            std::printf("fall: the feet stand at craftY %d, which no tick reaches\n", craftY);
            return false;
        }
    }
    std::printf("fall: no craft's feet between rows 7 and 440\n");
    return false;
}

// Adds the flight screen of the tick shown; false when no single tick's craft is found, or an earlier
// one than the fewest asked for.
bool addFall(const ScreenView& view, int fewestTicks, Picture& picture) {
    int tick = 0;
    if (!findTick(view, tick)) {
        return false;
    }
    const int craftY = 2 + 10 * tick;
    std::printf("fall: the craft at craftY %d (tick %d)\n", craftY, tick);
    if (tick < fewestTicks) {
        std::printf("fall: tick %d shown, waiting for tick %d\n", tick, fewestTicks);
        return false;
    }
    // The first tick's craft reaches over the top border; from the second tick on the border is whole.
    addFlightField(picture);
    addCraft(picture, craftY);
    return true;
}

void addLandingTexts(Picture& picture, uint8_t colour) {
    picture.text(218, 259, 1, "(Press enter to continue)", colour);
    picture.text(83, 239, 2, "HOUSTON, THE EAGLE HAS LANDED!!", colour);
}

void addLanding(Picture& picture) {
    addFlightField(picture);
    addCraft(picture, groundLine);
    addLandingTexts(picture, white);
}

// The landing texts erased, the band brown again and the legs on the ground; the upper stage and its
// exhaust climb in the craft's columns, which are left out but for the legs.
void addTakeOff(Picture& picture) {
    addLandingTexts(picture, black);
    addGroundBand(picture, brown);
    picture.forgetColumns(craftX, craftX + 47);
    picture.text(craftX, groundLine, 2, "! !", red);
    addFeet(picture, groundLine, red);
}

void addMenu(Picture& picture) {
    picture.text(233, 139, 2, "GLIMMERQUAKE", yellow);
    picture.text(203, 189, 2, "Press b to begin", white);
    picture.text(43, 239, 2, "Press c to see the credits & details", white);
    picture.text(78, 289, 2, "Press i to read the instructions", white);
    picture.text(118, 339, 2, "Press q to quit back to DOS", white);
    picture.text(43, 439, 1, "Tzk", lightRed);
    picture.text(513, 439, 1, "version 1.1", lightRed);
}

// The end of the take-off blackens the band and draws the legs in black.
void addBareGround(Picture& picture) {
    addGroundBand(picture, black);
    picture.text(craftX, groundLine, 2, "! !", black);
    addFeet(picture, groundLine, black);
}

// Adds what the expectation names to the picture, over what earlier ones added.
bool add(const ScreenView& view, std::string_view expectation, Picture& picture) {
    if (expectation == "menu") {
        addMenu(picture);
    } else if (expectation == "landing") {
        addLanding(picture);
    } else if (expectation == "take-off") {
        addTakeOff(picture);
    } else if (expectation == "bare-ground") {
        addBareGround(picture);
    } else if (expectation.starts_with("fall:")) {
        return addFall(view, std::atoi(std::string(expectation.substr(5)).c_str()), picture);
    } else {
        std::printf("unknown expectation %.*s\n", static_cast<int>(expectation.size()), expectation.data());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: flight_screen_check <window.xwd> menu|fall:K|landing|take-off|bare-ground...\n");
        return 2;
    }
    Shot shot;
    if (!shot.read(argv[1])) {
        return 2;
    }
    const ScreenView view(shot);
    if (view.scale() < 1) {
        std::printf("the window, %dx%d, is smaller than the screen\n", shot.width(), shot.height());
        return 1;
    }
    std::printf("window %dx%d, scale %d\n", shot.width(), shot.height(), view.scale());
    // Drawn in the order named, as the game draws them: "bare-ground menu" is the menu over a bare ground.
    Picture picture;
    std::string names;
    for (int i = 2; i < argc; ++i) {
        if (!add(view, argv[i], picture)) {
            return 1;
        }
        names += (names.empty() ? "" : " + ") + std::string(argv[i]);
    }
    return matches(view, picture, names.c_str()) ? 0 : 1;
}
