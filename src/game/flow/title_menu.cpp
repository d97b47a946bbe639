// The title menu, the hub between flights: drawn over the stars until a key is waiting, then erased,
// and the key acted on.
#include "game/flow/title_menu.h"
#include "game/flight/flight_loop.h"
#include "game/screens/info_pages.h"
#include "game/screens/starfield.h"
#include "game/state.h"
#include "machine/services.h"

namespace {

constexpr uint16_t titleColor = palette::yellow;
constexpr uint16_t pressColor = palette::white;
constexpr uint16_t smallTextColor = palette::lightRed;
constexpr uint16_t eraseColor = palette::black;

// The menu is laid out from a third of the screen's width and half its height.
struct MenuAnchors {
    int16_t a;
    int16_t b;
};

MenuAnchors takeAnchors() { return {lowWordSigned(maxX() / 3), lowWordSigned(maxY() / 2)}; }

void drawLargeTexts(MenuAnchors at, uint16_t titleIn, uint16_t pressIn) {
    setTextStyle(TextDirection::horizontal, 2);
    setColor(titleIn);
    drawText(lowWordSigned(at.a + 20), lowWordSigned(at.b - 100), "GLIMMERQUAKE");
    setColor(pressIn);
    drawText(lowWordSigned(at.a - 10), lowWordSigned(at.b - 50), "Press b to begin");
    drawText(lowWordSigned(at.a - 170), at.b, "Press c to see the credits & details");
    drawText(lowWordSigned(at.a - 135), lowWordSigned(at.b + 50), "Press i to read the instructions");
    drawText(lowWordSigned(at.a - 95), lowWordSigned(at.b + 100), "Press q to quit back to DOS");
}

void drawSmallTexts(MenuAnchors at, uint16_t color) {
    setTextStyle(TextDirection::horizontal, 1);
    setColor(color);
    drawText(lowWordSigned(at.a - 170), lowWordSigned(at.b + 200), "Tzk");
    drawText(lowWordSigned(at.a + 300), lowWordSigned(at.b + 200), "version 1.1");
}

// Drawn again and again over itself, with no pause, until the player presses a key.
void showMenuUntilKey(MenuAnchors at) {
    do {
        drawLargeTexts(at, titleColor, pressColor);
        drawSmallTexts(at, smallTextColor);
    } while (!keyWaiting());
}

// The erase draws the texts again in black: a star under a glyph pixel goes black with them and is not
// drawn again. That is how the game has always looked; keep it.
void eraseMenu(MenuAnchors at) {
    drawLargeTexts(at, eraseColor, eraseColor);
    drawSmallTexts(at, eraseColor);
}

// Only the four lower-case letters select; every other code, the 0 of a two-code key included, does not.
void actOnKey(uint8_t key) {
    switch (key) {
    case 'b':
        runFlight();
        break;
    case 'c':
        showCredits();
        break;
    case 'i':
        showInstructions();
        break;
    case 'q':
        quitRequested = true;
        break;
    default:
        break;
    }
}

} // namespace

void runTitleMenu() {
    drawStarfield();
    const MenuAnchors at = takeAnchors();
    showMenuUntilKey(at);
    eraseMenu(at);
    starsDrawn = true;
    actOnKey(readKey());
}
