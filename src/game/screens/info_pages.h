// The credits and instructions pages of the title menu.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One text of a page at size 2: its first character cell's top-left and the text.
struct PageText {
    int16_t x;
    int16_t y;
    std::string_view text;
};
// A page: a yellow heading and green body lines, drawn in this order.
struct InfoPage {
    PageText heading;
    std::span<const PageText> body;
};
extern const InfoPage creditsPage;
extern const InfoPage instructionsPage;

void showCredits();
void showInstructions();
