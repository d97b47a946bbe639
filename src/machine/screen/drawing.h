// The graphics screen as the game draws on it: the start and close, colours, text in the game's own
// font, lines and pixels, all into the one indexed framebuffer and clipped to the screen.
#pragma once

#include <cstdint>
#include <string_view>

enum class TextDirection : uint8_t { horizontal, vertical };

// The standard 16-colour PC palette numbers that the game draws with.
namespace palette {
constexpr uint16_t black = 0;
constexpr uint16_t green = 2;
constexpr uint16_t red = 4;
constexpr uint16_t brown = 6;
constexpr uint16_t lightRed = 12;
constexpr uint16_t yellow = 14;
constexpr uint16_t white = 15;
} // namespace palette

// Opens the 640 x 480, 16-colour graphics screen; 0 on success, another code when it cannot. Prints nothing.
int16_t graphicsStart();
// Closes the graphics screen and returns to the text console.
void graphicsClose();
// Largest x (639), largest y (479) and largest colour number (15) of the graphics screen.
int16_t maxX();
int16_t maxY();
uint16_t maxColor();
// Sets the colour of text and lines, 0 to 15.
void setColor(uint16_t color);
// Sets the background colour (the game only ever asks for 0, black).
void setBackgroundColor(uint16_t color);
// Sets the text direction and the size (each font pixel becomes a size x size block).
void setTextStyle(TextDirection direction, uint16_t size);
// Draws text in the current colour and style, setting glyph pixels only. Horizontal: (x, y) is the
// top-left of the first cell. Vertical: a quarter turn anticlockwise, read bottom to top; n characters at
// size s cover columns x - 8s to x - 1 and rows y to y + 8sn - 1, the first character lowest.
void drawText(int16_t x, int16_t y, std::string_view text);
// Draws a line in the current colour, both end points included; what falls off the screen is not drawn.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Sets one pixel to a colour; off the screen nothing happens.
void putPixel(int16_t x, int16_t y, uint16_t color);

// ---- Within the machine ---------------------------------------------------------------------
// The colours and text style the drawing calls use, and whether the graphics screen is open.
struct DrawingState {
    uint8_t color = 15;
    uint8_t backgroundColor = 0;
    TextDirection direction = TextDirection::horizontal;
    int textSize = 1;
    bool graphicsOpen = false;
};
DrawingState& drawingState();
// True between a successful graphicsStart and graphicsClose: console lines then come from the key queue.
bool graphicsIsOpen();
// A black framebuffer, white size-1 horizontal text on black, graphics closed (installBackend).
void resetScreenState();
// Said by whatever writes the framebuffer's pixels other than through the drawing calls (a saved screen put
// back, a screen filled at once): a text drawn again onto pixels unchanged since it was drawn is skipped,
// and only the drawing calls and this tell that pixels changed.
void screenReplaced();
