// An animated GIF of a replayed run: the game's 16 colours exactly, each picture kept for as long as the
// game showed it, and each stored as the rectangle that changed since the one before. Each frame goes
// into the file as soon as its time on screen is known, so a run of any length needs the memory of a
// few screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/posix/output_file.h"
#include "machine/screen/framebuffer.h"

struct GifFileType;

class ReplayGif {
  public:
    ReplayGif() = default;
    ReplayGif(const ReplayGif&) = delete;
    ReplayGif& operator=(const ReplayGif&) = delete;
    ~ReplayGif();

    // Begins the GIF in the file, which stays the caller's: the screen, the palette, the endless loop.
    // False with the reason when it cannot.
    bool start(OutputFile& file, std::string& reason);
    // The framebuffer is shown from atMs (the virtual clock) on.
    void show(uint64_t atMs);
    // The window closed at atMs: the last picture ends there.
    void close(uint64_t atMs);
    // Writes the last frame and the GIF's end: true when every byte of the GIF reached the file, else
    // false with the reason of the first failure.
    bool end(std::string& reason);
    std::size_t frameCount() const { return framesKept_; }

  private:
    struct Frame {
        int left, top, width, height;
        std::vector<uint8_t> pixels; // the rectangle's, row by row
        uint32_t delayCs;
    };
    using Screen = std::array<uint8_t, screenWidth * screenHeight>;
    void settle(uint64_t endMs);
    void writeFrame(const Frame& frame);
    void fail(const std::string& reason);
    static int writeBytes(GifFileType* gif, const uint8_t* bytes, int count);

    GifFileType* gif_ = nullptr;
    OutputFile* file_ = nullptr;
    bool failed_ = false;
    int writeError_ = 0;
    std::string reason_;
    bool pending_ = false;
    Screen pendingPixels_{};
    uint64_t pendingStartMs_ = 0;
    bool anyKept_ = false;
    Screen lastKept_{};
    // The frame kept last, held back while a picture too short to keep may still add to its time.
    bool held_ = false;
    Frame heldFrame_{};
    std::size_t framesKept_ = 0;
};
