// The credits and instructions pages: their texts, and the showing of a page until the player ends a
// console line with Enter.
#include "game/screens/info_pages.h"

#include <array>

#include "machine/services.h"

namespace {

constexpr uint16_t headingColor = palette::yellow;
constexpr uint16_t bodyColor = palette::green;
constexpr uint16_t eraseColor = palette::black;

// Every label's colon stands in column 21 and every name begins in column 23; no line is longer than
// 38 characters, so that from x = 25 it ends on the 640-pixel screen.
constexpr std::array<PageText, 8> creditsBody{{
    {25, 100, "    Original Concept: Glimmerquake"},
    {25, 130, "  Concept created by: Tamsin Vell"},
    {25, 160, "         Programming: Oskar Brimble"},
    {25, 190, "     Quality Control: Oskar Brimble"},
    {25, 220, "        Fair Attempt: Pell Marrowby"},
    {25, 250, "                      & Ysolde Crane"},
    {25, 280, "          No Attempt: Fitz Hollowell"},
    {25, 310, "Programming Language: C++"},
}};

constexpr std::array<PageText, 12> instructionsBody{{
    {20, 100, "# Press the q key to quit the game at"},
    {20, 130, "  anytime."},
    {20, 160, "# Press a number key [1 to 9] to use"},
    {20, 190, "  the thrusters."},
    {20, 220, "# Each thruster key represents the"},
    {20, 250, "  thrust power used."},
    {20, 280, "# The fuel amount used depends on the"},
    {20, 310, "  thrust power used."},
    {20, 340, "# The 0 key will stop the thrusters."},
    {20, 370, "  This will save fuel consumption."},
    {20, 400, "# You must have over 149 Litres of"},
    {20, 430, "  fuel to take off again."},
}};

void drawPage(const InfoPage& page, uint16_t headingIn, uint16_t bodyIn) {
    setColor(headingIn);
    drawText(page.heading.x, page.heading.y, page.heading.text);
    setColor(bodyIn);
    for (const PageText& line : page.body) {
        drawText(line.x, line.y, line.text);
    }
}

// The key that ends the drawing is the first key of the console line that follows, so the page stays
// until Enter; letters typed before it only go into that line, which is thrown away.
void showPage(const InfoPage& page) {
    setTextStyle(TextDirection::horizontal, 2);
    do {
        drawPage(page, headingColor, bodyColor);
    } while (!keyWaiting());
    consoleSkipLine();
    drawPage(page, eraseColor, eraseColor);
}

} // namespace

const InfoPage creditsPage{{190, 50, "CREDITS & DETAILS"}, creditsBody};
const InfoPage instructionsPage{{230, 50, "INSTRUCTIONS"}, instructionsBody};

void showCredits() { showPage(creditsPage); }

void showInstructions() { showPage(instructionsPage); }
