// The title menu's starfield: drawn once per run from the game's random generator.
#pragma once

extern bool starsDrawn; // the starfield is drawn once per run

// The next title menu draws the starfield again: the start of a run.
void forgetStarfield();
void drawStarfield();
