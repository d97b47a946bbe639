// The flight screen around the craft: ground band, frame and vertical title.
#pragma once

extern bool topBorderRestored; // the frame's top line is mended once per flight

void drawGround();
void drawTitleAndFrame();
// The next restoreTopBorder mends the top border again: the start of a flight.
void forgetTopBorder();
void restoreTopBorder();
void clearPlayScreen();
