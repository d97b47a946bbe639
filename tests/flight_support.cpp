// Helpers for the flight tests: pictures drawn from the font, the flight watch.
#include "flight_support.h"

#include <algorithm>
#include <sstream>

#include "game/flight/flight_model.h"
#include "machine/screen/font.h"
#include "machine/services.h"
#include "support/glyph_pixels.h"

namespace {

// Uses the low four bits, so a value above 15 wraps round: 16 prints as 0.
char hexDigit(uint8_t value) { return "0123456789ABCDEF"[value & 0x0F]; }

// Up to 41 columns by 13 rows around the point, cut at the screen's edges: x 5 gives columns 0 to
// 25. The point is then no longer in the middle, which is why pictureDifference prints where the
// crop starts.
std::string cropAround(const Picture& picture, int x, int y) {
    std::string lines;
    for (int row = std::max(0, y - 6); row <= std::min(screenHeight - 1, y + 6); ++row) {
        lines += "  ";
        for (int column = std::max(0, x - 20); column <= std::min(screenWidth - 1, x + 20); ++column) {
            lines += hexDigit(picture.at(column, row));
        }
        lines += '\n';
    }
    return lines;
}

} // namespace

// ---- Picture ----

Picture::Picture() : pixels(static_cast<std::size_t>(screenWidth * screenHeight), 0) {}

Picture Picture::ofScreen() {
    Picture picture;
    // std::copy does not check the target's size, so the framebuffer must hold no more pixels than
    // the constructor reserved.
    std::copy(framebuffer().pixels.begin(), framebuffer().pixels.end(), picture.pixels.begin());
    return picture;
}

// Pixels are stored row by row and nothing is checked here: the caller must stay on the screen. An
// x equal to screenWidth would read the start of the next row.
uint8_t Picture::at(int x, int y) const { return pixels[static_cast<std::size_t>(y * screenWidth + x)]; }

// Drops points off the screen. The shapes built on it can therefore hang over an edge, as the
// craft does at y 2.
void Picture::pixel(int x, int y, uint8_t color) {
    if (x >= 0 && y >= 0 && x < screenWidth && y < screenHeight) {
        pixels[static_cast<std::size_t>(y * screenWidth + x)] = color;
    }
}

void Picture::row(int x1, int x2, int y, uint8_t color) { block(x1, x2, y, y, color); }

void Picture::column(int x, int y1, int y2, uint8_t color) { block(x, x, y1, y2, color); }

// Both ends are included, so equal ends give one row or column, and an end before its start draws
// nothing.
void Picture::block(int x1, int x2, int y1, int y2, uint8_t color) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            pixel(x, y, color);
        }
    }
}

// Paints the set pixels of each glyph and leaves the rest as it was, so a text can go over an
// earlier shape. A letter advances 8 * size pixels.
void Picture::text(int x, int y, std::string_view text, int size, uint8_t color) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + 8 * size * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyphPixel(static_cast<uint8_t>(text[i]), row, column)) {
                    // One glyph pixel becomes a square of size by size: at size 2, column 3 covers
                    // left + 6 and left + 7.
                    block(left + size * column, left + size * column + size - 1, y + size * row,
                          y + size * row + size - 1, color);
                }
            }
        }
    }
}

// Text turned a quarter to the left, so it reads upwards. x is the first column right of the text:
// x 30 at size 2 fills columns 14 to 29. y is the top of the last letter.
void Picture::verticalText(int x, int y, std::string_view text, int size, uint8_t color) {
    const int count = static_cast<int>(text.size());
    for (int i = 0; i < count; ++i) {
        const int left = x - 8 * size;
        const int top = y + 8 * size * (count - 1 - i);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (glyphPixel(static_cast<uint8_t>(text[static_cast<std::size_t>(i)]), row, column)) {
                    // The glyph's top row ends up on the left, its left column at the bottom.
                    const int px = left + size * row;
                    const int py = top + size * (7 - column);
                    block(px, px + size - 1, py, py + size - 1, color);
                }
            }
        }
    }
}

// Keeps the colours inside the bounds and leaves the rest black. The bounds must lie on the
// screen, because at() does not clip.
Picture Picture::only(int x1, int x2, int y1, int y2) const {
    Picture part;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            part.pixel(x, y, at(x, y));
        }
    }
    return part;
}

int Picture::count(uint8_t color, int x1, int x2, int y1, int y2) const {
    int found = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            found += at(x, y) == color ? 1 : 0;
        }
    }
    return found;
}

// Rows are scanned from the top, so the first hit is the highest. Gives -1 when the colour is
// nowhere.
int Picture::topRowOf(uint8_t color) const {
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (at(x, y) == color) {
                return y;
            }
        }
    }
    return -1;
}

// x and y are the origin of the craft's text. The left slope climbs from (x + 10, y) to (x + 17, y
// - 7), the roof line runs on to x + 29, and the right slope comes down from (x + 30, y - 7) to (x
// + 37, y).
void expectCraftBody(Picture& picture, int x, int y, uint8_t color) {
    picture.block(x + 10, x + 15, y + 5, y + 8, color);
    picture.block(x + 30, x + 37, y + 5, y + 8, color);
    for (int k = 0; k <= 7; ++k) {
        picture.pixel(x + 10 + k, y - k, color);
    }
    picture.row(x + 18, x + 29, y - 7, color);
    for (int k = 0; k <= 7; ++k) {
        picture.pixel(x + 30 + k, y - 7 + k, color);
    }
}

// Gives an empty string when the pictures match, so tests compare the result with "" and a failure
// prints the details.
std::string pictureDifference(const Picture& expected, const Picture& actual) {
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    // The bounds start inside out, so the first differing pixel sets all four.
    int left = screenWidth;
    int right = -1;
    int top = screenHeight;
    int bottom = -1;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (expected.at(x, y) == actual.at(x, y)) {
                continue;
            }
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (differing == 0) {
        return {};
    }
    // Colours are cast to int below because a stream prints a uint8_t as a character.
    std::ostringstream out;
    out << differing << " pixels differ, within x " << left << "-" << right << ", y " << top << "-" << bottom
        << "; the first at (" << firstX << ", " << firstY << "): expected colour "
        << static_cast<int>(expected.at(firstX, firstY)) << ", found "
        << static_cast<int>(actual.at(firstX, firstY)) << "\nexpected around it (x "
        << std::max(0, firstX - 20) << ".., y " << std::max(0, firstY - 6) << "..):\n"
        << cropAround(expected, firstX, firstY) << "found:\n"
        << cropAround(actual, firstX, firstY);
    return out.str();
}

// ---- PauseSnapshots ----

void PauseSnapshots::pauseMs(uint16_t ms) {
    // Taken before the pause is passed on, so it shows what the player sees during the wait.
    screens.push_back(Picture::ofScreen());
    pauses.push_back(ms);
    ScriptedBackend::pauseMs(ms);
}

// ---- FlightWatch ----

FlightWatch::FlightWatch(int32_t speedSetting)
    : tickMs_(lowWord(speedSetting)), flameMs_(lowWord(speedSetting / 11)) {}

// groundTest_ is negative until keyWaiting finds the craft at 431 or lower; from then on it holds
// the number of key tests made before that moment.
bool FlightWatch::inFlight() const { return groundTest_ < 0; }

// Fills the newest record, so `ticks` must not be empty. The callback runs last and finds the
// record complete.
void FlightWatch::sampleTick() {
    TickRecord& tick = ticks.back();
    tick.sampled = true;
    tick.fallenY = FlightState.craftY;
    tick.fuelAtKeys = FlightState.fuel;
    tick.distanceAtKeys = FlightState.distance;
    tick.massAtKeys = FlightState.mass;
    tick.speedAtKeys = FlightState.speed;
    tick.thrustAtKeys = FlightState.thrust;
    tick.thrustLevelAtKeys = FlightState.thrustLevel;
    if (onTick) {
        onTick(*this, tick);
    }
}

bool FlightWatch::keyWaiting() {
    // Samples at the first key test of a tick, once per tick. It must come before the ground check
    // below, which ends the flight and would leave the landing tick without its figures.
    if (inFlight() && !ticks.empty() && !ticks.back().sampled) {
        sampleTick();
    }
    if (inFlight() && FlightState.craftY >= 431) {
        groundTest_ = static_cast<int64_t>(keyTests());
        // This tick has at most one more key test; the screen after it tests from then on.
        for (char code : afterFlight_) {
            // Held back by two tests, so the landing tick's remaining key test does not take a key
            // meant for the screen after it.
            queueKeyAfterTests(keyTests() + 2, static_cast<uint8_t>(code));
        }
    }
    return ScriptedBackend::keyWaiting();
}

uint8_t FlightWatch::readKey() {
    const uint8_t code = ScriptedBackend::readKey();
    // A key found by the very test that noticed the ground still belongs to the landing tick,
    // although inFlight() is false by then.
    if (!ticks.empty() && (inFlight() || static_cast<int64_t>(keyTests()) == groundTest_ + 1)) {
        ticks.back().keysRead += static_cast<char>(code);
    }
    return code;
}

void FlightWatch::pauseMs(uint16_t ms) {
    pauses.push_back(ms);
    // The landing tick's flames come after its key tests: the key's between them, the re-application's
    // after the second.
    const bool sameTickAsGround = !inFlight() && static_cast<int64_t>(keyTests()) <= groundTest_ + 2;
    // Pauses are told apart by their length: with a speedSetting of 1500, 1500 ms opens a tick and
    // 136 ms is a flame. The tick is compared first, so it wins if both lengths are equal.
    if (inFlight() && ms == tickMs_) {
        ticks.push_back({});
        // The height before the fall; sampleTick later stores the height after it in fallenY.
        ticks.back().drawnY = FlightState.craftY;
    } else if ((inFlight() || sameTickAsGround) && ms == flameMs_ && !ticks.empty()) {
        ++ticks.back().flames;
    } else if (!inFlight() && !pausedAfterFlight) {
        firstPauseAfterFlight = Picture::ofScreen();
        pausedAfterFlight = true;
    }
    ScriptedBackend::pauseMs(ms);
}

// Takes each record, including one whose tick never reached a key test and so was not sampled.
std::vector<int32_t> fallenHeights(const std::vector<TickRecord>& ticks) {
    std::vector<int32_t> heights;
    for (const TickRecord& tick : ticks) {
        heights.push_back(tick.fallenY);
    }
    return heights;
}

// The step must be above 0 or the loop would not end. `last` is included just if a step lands on
// it: 215, 10, 231 gives 215 and 225.
std::vector<int32_t> heightsFrom(int32_t first, int32_t step, int32_t last) {
    std::vector<int32_t> heights;
    for (int32_t y = first; y <= last; y += step) {
        heights.push_back(y);
    }
    return heights;
}

std::string describeHeights(const std::vector<int32_t>& heights) {
    std::string text;
    for (int32_t y : heights) {
        text += (text.empty() ? "" : " ") + std::to_string(y);
    }
    return text;
}
