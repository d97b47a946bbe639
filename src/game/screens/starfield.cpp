// The title menu's starfield: 499 white stars, drawn once per run from the game's random generator,
// so that every run shows the same sky.
#include "game/screens/starfield.h"
#include "machine/services.h"

bool starsDrawn = false;

namespace {

constexpr int starCount = 499;

} // namespace

void forgetStarfield() { starsDrawn = false; }

void drawStarfield() {
    setBackgroundColor(0);
    if (starsDrawn) {
        return;
    }
    // The last column and row never get a star: the random integers stay below maxX and maxY.
    for (int star = 0; star < starCount; ++star) {
        const auto x = lowWordSigned(randomBelow(lowWord(maxX())));
        const auto y = lowWordSigned(randomBelow(lowWord(maxY())));
        putPixel(x, y, maxColor());
    }
}
