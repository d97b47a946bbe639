// An animated GIF of a replayed run: the game's 16 colours exactly, each picture kept for as long as the
// game showed it, and each stored as the rectangle that changed since the one before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/screen/framebuffer.h"

class ReplayGif {
  public:
    // The framebuffer is shown from atMs (the virtual clock) on.
    void show(uint64_t atMs);
    // The window closed at atMs: the last picture ends there.
    void close(uint64_t atMs);
    // Writes the file; false with the reason when it cannot.
    bool write(const std::string& path, std::string& reason) const;
    std::size_t frameCount() const { return frames_.size(); }

  private:
    struct Frame {
        int left, top, width, height;
        std::vector<uint8_t> pixels; // the rectangle's, row by row
        uint32_t delayCs;
    };
    using Screen = std::array<uint8_t, screenWidth * screenHeight>;
    void settle(uint64_t endMs);

    bool pending_ = false;
    Screen pendingPixels_{};
    uint64_t pendingStartMs_ = 0;
    bool anyKept_ = false;
    Screen lastKept_{};
    std::vector<Frame> frames_;
};
