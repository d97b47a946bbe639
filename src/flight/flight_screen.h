// The flight screen: ground band, frame, vertical title, instrument panel, the craft and its flame.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t topBorderRestored;

std::string numberText(int32_t value);
void drawPanelLabels();
void drawPanelValues();
void erasePanelValues();
void drawGround();
void drawTitleAndFrame();
void restoreTopBorder();
void clearPlayScreen();
void drawCraft();
void eraseCraft();
void drawCraftBody(uint16_t color);
void flickerFlame();
