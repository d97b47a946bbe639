// The craft as a picture of its own, for the game's icons: the same glyphs and body the flight screen
// draws, cut out at its bounds and filling the picture, on black that the icons show as transparent.
#pragma once

#include "machine/pictures/palette_png.h"

// The craft in a size x size square (size >= 1), its longer side from edge to edge and centred across.
// Enlarged, each pixel is the craft pixel under its centre; smaller, each pixel takes the colour most of
// its share of the craft has. Black (palette number 0) is only the room around the craft.
// The screen, the drawing style and the flight's state are left exactly as they were.
PalettePicture craftPicture(int size);
