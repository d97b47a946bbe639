// The picture the desktop shows for the game's window: the game hands it over before the window opens.
#pragma once

#include <SDL.h>

#include "machine/pictures/palette_png.h"

// Keeps the picture for every window opened from now on.
void useWindowIcon(PalettePicture picture);
// Gives the window that picture, in the palette's colours with black clear; without one the window keeps
// SDL's default.
void applyWindowIcon(SDL_Window* window);
