// Helpers for the flight tests: pictures of the screen drawn from the font to compare with the
// framebuffer, and a back end that watches a flight tick by tick.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "machine/screen/framebuffer.h"

// A 640 x 480 picture of palette numbers, drawn by the test's own simple rules: what the screen should hold.
class Picture {
  public:
    Picture(); // all black
    static Picture ofScreen();

    uint8_t at(int x, int y) const;
    void pixel(int x, int y, uint8_t color);
    void row(int x1, int x2, int y, uint8_t color);    // x1 <= x2
    void column(int x, int y1, int y2, uint8_t color); // y1 <= y2
    void block(int x1, int x2, int y1, int y2, uint8_t color);
    // Glyph pixels of the 8 x 8 font, size s; (x, y) the top-left of the first cell.
    void text(int x, int y, std::string_view text, int size, uint8_t color);
    // Turned a quarter turn anticlockwise, first character lowest, in columns x - 8s to x - 1 from row y.
    void verticalText(int x, int y, std::string_view text, int size, uint8_t color);

    bool operator==(const Picture& other) const = default;

    // The same picture with everything outside the rectangle black.
    Picture only(int x1, int x2, int y1, int y2) const;
    // The number of pixels of `color` in the rectangle.
    int count(uint8_t color, int x1 = 0, int x2 = screenWidth - 1, int y1 = 0,
              int y2 = screenHeight - 1) const;
    // The topmost row holding `color`, or -1.
    int topRowOf(uint8_t color) const;

    std::vector<uint8_t> pixels;
};

// The craft's pixel body at (x, y): the two feet, the slopes and the roof.
void expectCraftBody(Picture& picture, int x, int y, uint8_t color);

// Empty when the pictures agree; otherwise how many pixels differ, where, and both pictures around the
// first difference (one hex digit per pixel).
std::string pictureDifference(const Picture& expected, const Picture& actual);

// The scripted back end, keeping a picture of the screen and the count at every pause.
class PauseSnapshots : public ScriptedBackend {
  public:
    std::vector<Picture> screens;
    std::vector<uint16_t> pauses;
    void pauseMs(uint16_t ms) override;
};

// What one tick of a watched flight did.
struct TickRecord {
    int32_t drawnY = 0;     // craftY while the craft is shown (the tick pause)
    bool sampled = false;   // the tick has reached its key handling
    int32_t fallenY = 0;    // craftY after the fall step, when the keys are handled
    int32_t fuelAtKeys = 0; // the panel values just before the keys are handled
    int32_t distanceAtKeys = 0;
    int32_t massAtKeys = 0;
    int32_t speedAtKeys = 0;
    int32_t thrustAtKeys = 0;
    int16_t thrustLevelAtKeys = 0;
    int flames = 0;       // flame pauses in this tick
    std::string keysRead; // key codes read in this tick
};

// The scripted back end, watching a flight run at a speed setting of at least 11: each tick pause opens
// a tick record, each flame pause counts into it. At the first key test of each tick `onTick` may queue
// the keys a player would press; keysAfterFlight become available to the screen that follows the flight.
class FlightWatch : public ScriptedBackend {
  public:
    explicit FlightWatch(int32_t speedSetting);

    std::function<void(FlightWatch&, const TickRecord&)> onTick;
    void keysAfterFlight(std::string_view codes) { afterFlight_ = codes; }

    std::vector<TickRecord> ticks;
    std::vector<uint16_t> pauses; // every pause, in and after the flight
    // The screen at the first pause after the flight (the outcome tune, with sound on).
    Picture firstPauseAfterFlight;
    bool pausedAfterFlight = false;
    bool groundReached() const { return groundTest_ >= 0; }

    bool keyWaiting() override;
    uint8_t readKey() override;
    void pauseMs(uint16_t ms) override;

  private:
    bool inFlight() const;
    void sampleTick();

    uint16_t tickMs_;
    uint16_t flameMs_;
    std::string afterFlight_;
    int64_t groundTest_ = -1; // the key test at which the craft was first seen on or below the ground line
};

// The craft's height in each tick's key handling.
std::vector<int32_t> fallenHeights(const std::vector<TickRecord>& ticks);
// Heights from `first` in steps of `step` while they stay at or below `last`.
std::vector<int32_t> heightsFrom(int32_t first, int32_t step, int32_t last);
std::string describeHeights(const std::vector<int32_t>& heights);
