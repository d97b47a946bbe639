// The craft on the flight screen: its glyphs and body, and the flame under it.
#pragma once

#include <cstdint>

void drawCraft();
void eraseCraft();
void drawCraftBody(uint16_t color);
void flickerFlame();
