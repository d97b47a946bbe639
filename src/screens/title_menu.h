// The title menu over its starfield, the hub between flights.
#pragma once

extern bool starsDrawn; // the starfield is drawn once per run

// The next title menu draws the starfield again: the start of a run.
void forgetStarfield();
void drawStarfield();
void runTitleMenu();
