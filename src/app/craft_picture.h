// The craft as a picture of its own, for the game's icons: the same glyphs and body the flight screen
// draws, cut out and centred on black.
#pragma once

#include "machine/pictures/palette_png.h"

// The craft in a size x size square (size >= 1). Where it fits at full size it is scaled by a whole number
// and stays sharp; smaller, each pixel takes the colour most of its share of the craft has.
// The screen, the drawing style and the flight's state are left exactly as they were.
PalettePicture craftPicture(int size);
