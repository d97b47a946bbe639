// The still parts of the flight screen: the ground band, the vertical title, the panel box and the frame,
// and the erase of all of it when a flight is over.
#include "game/flight/play_field.h"
#include "game/flight/panel.h"
#include "machine/services.h"

bool topBorderRestored = false;

namespace {

using palette::brown;
using palette::yellow;

void writeTitle() {
    setTextStyle(TextDirection::vertical, 2);
    drawText(30, 180, "Glimmerquake");
}

void writeTopBorder() { drawLine(1, 1, maxX() - 1, 1); }

// The panel box's lower and right edges, then the left, top and right borders; the ground band stands
// where a bottom border would be.
void writeFrameLines() {
    drawLine(1, 80, 140, 80);
    drawLine(140, 80, 140, 1);
    drawLine(1, maxY(), 1, 1);
    writeTopBorder();
    drawLine(maxX() - 1, 1, maxX() - 1, maxY());
}

} // namespace

void drawGround() {
    setColor(brown);
    for (int16_t y = 445; y <= 479; ++y) {
        drawLine(1, y, maxX() - 1, y);
    }
}

void drawTitleAndFrame() {
    setColor(yellow);
    writeTitle();
    setColor(brown);
    writeFrameLines();
}

// The craft's first erase, at the top of the sky, cuts two gaps into the top border; this mends them.
// Later erases stay below it, so once per flight is enough.
void forgetTopBorder() { topBorderRestored = false; }

void restoreTopBorder() {
    if (topBorderRestored) {
        return;
    }
    setColor(brown);
    writeTopBorder();
    topBorderRestored = true;
}

void clearPlayScreen() {
    setColor(0);
    // The band runs far past the right edge; the screen keeps only what is on it.
    for (int16_t y = 440; y <= 479; ++y) {
        drawLine(1, y, 2000, y);
    }
    writePanelLabels();
    erasePanelValues();
    writeTitle();
    writeFrameLines();
}
