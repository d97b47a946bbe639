// Graphics start-up and the title menu over its starfield, the hub between flights.
#pragma once

#include <cstdint>
#include <string>

extern std::string graphicsUnitCode; // stored by resetFlight, compared by startGraphics
extern bool starsDrawn;              // the starfield is drawn once per run

void startGraphics(const std::string& code);
void drawStarfield();
void runTitleMenu();
