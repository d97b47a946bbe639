// Drawing, shared by every back end (see drawing.h), so that a test sees the pixels a player sees.
#include "machine/screen/drawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "machine/backend/backend.h"
#include "machine/screen/font.h"
#include "machine/screen/framebuffer.h"

namespace {

DrawingState drawing;

// Moves with every pixel that a drawing call changed and every screen replaced at once: while it stands
// still, so do the pixels.
uint64_t screenVersion = 1;

// The last texts drawn, each with the screen's version right after it was drawn.
struct DrawnText {
    int16_t x = 0;
    int16_t y = 0;
    TextDirection direction = TextDirection::horizontal;
    int size = 0;
    uint8_t color = 0;
    std::string text;
    uint64_t version = 0;
};
std::array<DrawnText, 8> recentTexts;
std::size_t nextRecent = 0;

void plot(int x, int y, uint8_t color) {
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) {
        return;
    }
    Framebuffer& screen = framebuffer();
    uint8_t& pixel = screen.pixels[static_cast<std::size_t>(y * screenWidth + x)];
    if (pixel != color) {
        pixel = color;
        screen.changed = true;
        ++screen.revision;
        ++screenVersion;
    }
}

// The same pixels, changes and count of changes as plotting each pixel of the block, with the block clipped
// to the screen once: the title menu draws its texts over themselves at every key test, and a replay's
// check spends most of its time here.
void fillBlock(int left, int top, int size, uint8_t color) {
    const int fromX = std::max(left, 0);
    const int toX = std::min(left + size, screenWidth);
    const int fromY = std::max(top, 0);
    const int toY = std::min(top + size, screenHeight);
    if (fromX >= toX || fromY >= toY) {
        return;
    }
    Framebuffer& screen = framebuffer();
    uint64_t changes = 0;
    for (int y = fromY; y < toY; ++y) {
        uint8_t* row = screen.pixels.data() + static_cast<std::size_t>(y) * screenWidth;
        for (int x = fromX; x < toX; ++x) {
            changes += row[x] != color ? 1 : 0;
            row[x] = color;
        }
    }
    if (changes > 0) {
        screen.changed = true;
        screen.revision += changes;
        screenVersion += changes;
    }
}

bool glyphBit(const GlyphRows& glyph, int row, int column) {
    return (glyph[static_cast<std::size_t>(row)] & (0x80u >> column)) != 0;
}

// Horizontal: glyph pixel (column, row) of character i at (x + 8s·i + s·column, y + s·row).
void drawHorizontal(int x, int y, std::string_view text) {
    const int s = drawing.textSize;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const GlyphRows& glyph = fontGlyph(static_cast<uint8_t>(text[i]));
        const int cellLeft = x + 8 * s * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyphBit(glyph, row, column)) {
                    fillBlock(cellLeft + s * column, y + s * row, s, drawing.color);
                }
            }
        }
    }
}

// Vertical: the text turned a quarter turn anticlockwise. The glyph's top faces left and its reading
// direction points up, so the first character is the lowest cell of the column x - 8s to x - 1.
void drawVertical(int x, int y, std::string_view text) {
    const int s = drawing.textSize;
    const int count = static_cast<int>(text.size());
    const int cellLeft = x - 8 * s;
    for (int i = 0; i < count; ++i) {
        const GlyphRows& glyph = fontGlyph(static_cast<uint8_t>(text[static_cast<std::size_t>(i)]));
        const int cellTop = y + 8 * s * (count - 1 - i);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyphBit(glyph, row, column)) {
                    fillBlock(cellLeft + s * row, cellTop + s * (7 - column), s, drawing.color);
                }
            }
        }
    }
}

} // namespace

void resetScreenState() {
    drawing = DrawingState{};
    framebuffer().pixels.fill(0);
    framebuffer().changed = false;
    screenReplaced();
}

void screenReplaced() { ++screenVersion; }

DrawingState& drawingState() { return drawing; }

bool graphicsIsOpen() { return drawing.graphicsOpen; }

int16_t graphicsStart() {
    const int16_t result = backend().openScreen();
    if (result != 0) {
        return result;
    }
    // A fresh graphics screen is black, with white size-1 horizontal text.
    resetScreenState();
    framebuffer().changed = true;
    drawing.graphicsOpen = true;
    return 0;
}

void graphicsClose() {
    if (!drawing.graphicsOpen) {
        return;
    }
    drawing.graphicsOpen = false;
    backend().closeScreen();
}

int16_t maxX() { return screenWidth - 1; }

int16_t maxY() { return screenHeight - 1; }

uint16_t maxColor() { return 15; }

void setColor(uint16_t color) { drawing.color = static_cast<uint8_t>(color & 0x0F); }

void setBackgroundColor(uint16_t color) { drawing.backgroundColor = static_cast<uint8_t>(color & 0x0F); }

void setTextStyle(TextDirection direction, uint16_t size) {
    drawing.direction = direction;
    drawing.textSize = std::clamp<int>(size, 1, 10);
}

// The title menu draws its texts over themselves at every key test, and a replay's check spends most of
// its time there: a text drawn again in the same place, style and colour onto pixels unchanged since it was
// drawn changes no pixel, so it is not drawn again (the screen, its changed flag and its revision stay as
// drawing it would leave them).
void drawText(int16_t x, int16_t y, std::string_view text) {
    for (const DrawnText& drawn : recentTexts) {
        if (drawn.version == screenVersion && drawn.x == x && drawn.y == y && drawn.direction == drawing.direction &&
            drawn.size == drawing.textSize && drawn.color == drawing.color && drawn.text == text) {
            return;
        }
    }
    if (drawing.direction == TextDirection::horizontal) {
        drawHorizontal(x, y, text);
    } else {
        drawVertical(x, y, text);
    }
    DrawnText& drawn = recentTexts[nextRecent];
    nextRecent = (nextRecent + 1) % recentTexts.size();
    drawn.x = x;
    drawn.y = y;
    drawn.direction = drawing.direction;
    drawn.size = drawing.textSize;
    drawn.color = drawing.color;
    drawn.text.assign(text);
    drawn.version = screenVersion;
}

void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Bresenham's line, both end points included; pixels off the screen are skipped one by one.
    int x = x1;
    int y = y1;
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        plot(x, y, drawing.color);
        if (x == x2 && y == y2) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void putPixel(int16_t x, int16_t y, uint16_t color) { plot(x, y, static_cast<uint8_t>(color & 0x0F)); }
