// Looking at the framebuffer the way a player does: where a text's glyph pixels fall, where the stars
// of the title menu lie, and a back end that keeps copies of the screen while the game waits for a key.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "machine/screen/font.h"
#include "machine/screen/framebuffer.h"
#include "support/glyph_pixels.h"

namespace screencheck {

using Screen = std::array<uint8_t, screenWidth * screenHeight>;

inline int indexOf(int x, int y) { return y * screenWidth + x; }

// One horizontal text as the game should draw it.
struct Text {
    int x;
    int y;
    int size;
    std::string_view text;
    uint8_t color;
};

// The screen pixels that the glyphs of a horizontal text cover.
inline std::set<int> glyphPixels(int x, int y, int size, std::string_view text) {
    std::set<int> pixels;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (!glyphPixel(static_cast<uint8_t>(text[i]), row, column)) {
                    continue;
                }
                for (int dy = 0; dy < size; ++dy) {
                    for (int dx = 0; dx < size; ++dx) {
                        const int px = x + 8 * size * static_cast<int>(i) + size * column + dx;
                        const int py = y + size * row + dy;
                        if (px >= 0 && py >= 0 && px < screenWidth && py < screenHeight) {
                            pixels.insert(indexOf(px, py));
                        }
                    }
                }
            }
        }
    }
    return pixels;
}

inline std::set<int> glyphPixels(const Text& text) {
    return glyphPixels(text.x, text.y, text.size, text.text);
}

// The 499 stars of the title menu as the game's generator (seed 0, seed := seed x 134775813 + 1,
// (seed div 65536) mod n) places them on the 640 x 480 screen: x below 639, then y below 479.
inline std::vector<int> starPixels() {
    uint32_t seed = 0;
    auto below = [&seed](uint32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<int>((seed >> 16) % n);
    };
    std::vector<int> stars;
    for (int star = 0; star < 499; ++star) {
        const int x = below(639);
        const int y = below(479);
        stars.push_back(indexOf(x, y));
    }
    return stars;
}

// A scripted back end that copies the framebuffer just before the chosen key tests (0 = the first),
// that is, after the draw cycle that precedes each of them.
class SnapshotBackend : public ScriptedBackend {
  public:
    explicit SnapshotBackend(std::vector<uint64_t> testsToCopy = {}) : wanted_(std::move(testsToCopy)) {}

    bool keyWaiting() override {
        if (std::find(wanted_.begin(), wanted_.end(), keyTests()) != wanted_.end()) {
            snapshots[keyTests()] = framebuffer().pixels;
        }
        return ScriptedBackend::keyWaiting();
    }

    std::map<uint64_t, Screen> snapshots;

  private:
    std::vector<uint64_t> wanted_;
};

// Describes the first few pixels of a screen that break a rule, for a readable failure.
class Offenders {
  public:
    void add(int index, int got, int want) {
        ++count_;
        if (lines_.size() < 8) {
            lines_.push_back("(" + std::to_string(index % screenWidth) + ", " +
                             std::to_string(index / screenWidth) + ") is " + std::to_string(got) +
                             ", expected " + std::to_string(want));
        }
    }
    int count() const { return count_; }
    std::string report() const {
        std::string all = std::to_string(count_) + " pixel(s) wrong:";
        for (const std::string& line : lines_) {
            all += "\n  " + line;
        }
        return all;
    }

  private:
    int count_ = 0;
    std::vector<std::string> lines_;
};

// The same texts drawn again in black, as the game erases them.
inline std::vector<Text> erased(std::vector<Text> texts) {
    for (Text& text : texts) {
        text.color = 0;
    }
    return texts;
}

// Every pixel of the screen against the picture that should be there: the 499 stars in white, then
// each text's glyph pixels in its colour (0 for an erased text, which blackens the stars under it), in
// the order given, and black everywhere else.
inline Offenders compareScreen(const Screen& screen, const std::vector<Text>& texts) {
    std::vector<int> want(screen.size(), 0);
    for (int star : starPixels()) {
        want[static_cast<std::size_t>(star)] = 15;
    }
    for (const Text& text : texts) {
        for (int pixel : glyphPixels(text)) {
            want[static_cast<std::size_t>(pixel)] = text.color;
        }
    }
    Offenders offenders;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i] != want[i]) {
            offenders.add(static_cast<int>(i), screen[i], want[i]);
        }
    }
    return offenders;
}

} // namespace screencheck
