// The flight screen: ground band, frame, vertical title, instrument panel, the craft and its flame.
#pragma once

#include <cstdint>
#include <string>

extern bool topBorderRestored; // the frame's top line is mended once per flight

std::string numberText(int32_t value);
// The five label texts in the current colour, size 1, horizontal (drawn green, erased black).
void writePanelLabels();
void drawPanelLabels();
void drawPanelValues();
void erasePanelValues();
void drawGround();
void drawTitleAndFrame();
// The next restoreTopBorder mends the top border again: the start of a flight.
void forgetTopBorder();
void restoreTopBorder();
void clearPlayScreen();
void drawCraft();
void eraseCraft();
void drawCraftBody(uint16_t color);
void flickerFlame();
