// The replay's animated GIF (see replay_gif.h), written with giflib.
#include "app/replay_gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {

// GIF counts delays in hundredths of a second; the frames' starts are rounded, so no drift adds up.
uint64_t hundredths(uint64_t ms) { return (ms + 5) / 10; }
constexpr uint32_t longestDelayCs = 65535;

} // namespace

void ReplayGif::show(uint64_t atMs) {
    const Screen& now = framebuffer().pixels;
    if (pending_ && now == pendingPixels_) {
        return;
    }
    if (pending_) {
        settle(atMs);
    }
    pending_ = true;
    pendingPixels_ = now;
    pendingStartMs_ = atMs;
}

void ReplayGif::close(uint64_t atMs) {
    if (!pending_) {
        return;
    }
    // The last picture stays at least a hundredth, so that the animation ends on it.
    settle(std::max(atMs, pendingStartMs_ + 10));
    pending_ = false;
}

// The pending picture ends at endMs: kept as a frame, or, shown under a hundredth, dropped.
void ReplayGif::settle(uint64_t endMs) {
    const uint64_t delay = hundredths(endMs) - hundredths(pendingStartMs_);
    if (delay == 0) {
        return;
    }
    int left = screenWidth, right = -1, top = screenHeight, bottom = -1;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * screenWidth + x);
            if (!anyKept_ || pendingPixels_[at] != lastKept_[at]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        // The same picture as the frame before, after one too short to keep: that frame lasts longer.
        frames_.back().delayCs =
            static_cast<uint32_t>(std::min<uint64_t>(frames_.back().delayCs + delay, longestDelayCs));
        return;
    }
    Frame frame{left,
                top,
                right - left + 1,
                bottom - top + 1,
                {},
                static_cast<uint32_t>(std::min<uint64_t>(delay, longestDelayCs))};
    frame.pixels.reserve(static_cast<std::size_t>(frame.width * frame.height));
    for (int y = top; y <= bottom; ++y) {
        const auto row = pendingPixels_.begin() + y * screenWidth;
        frame.pixels.insert(frame.pixels.end(), row + left, row + right + 1);
    }
    frames_.push_back(std::move(frame));
    lastKept_ = pendingPixels_;
    anyKept_ = true;
}

bool ReplayGif::write(const std::string& path, std::string& reason) const {
    int error = 0;
    // Made readable as any file the player writes (giflib alone would make it private).
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    GifFileType* gif = EGifOpenFileHandle(descriptor, &error);
    if (gif == nullptr) {
        ::close(descriptor);
        reason = GifErrorString(error);
        return false;
    }
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(paletteRgb[i] >> 16),
                      static_cast<GifByteType>(paletteRgb[i] >> 8 & 0xFF),
                      static_cast<GifByteType>(paletteRgb[i] & 0xFF)};
    }
    ColorMapObject* palette = GifMakeMapObject(16, colours.data());
    bool ok =
        palette != nullptr && EGifPutScreenDesc(gif, screenWidth, screenHeight, 4, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    // Played over and over (the NETSCAPE2.0 loop, 0 for ever).
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const Frame& frame : frames_) {
        if (!ok) {
            break;
        }
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(frame.delayCs),
                                     NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok =
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
            EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr) == GIF_OK;
        for (int row = 0; ok && row < frame.height; ++row) {
            auto* line = const_cast<GifPixelType*>(frame.pixels.data() + row * frame.width);
            ok = EGifPutLine(gif, line, frame.width) == GIF_OK;
        }
    }
    if (!ok) {
        reason = GifErrorString(gif->Error);
    }
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
        reason = GifErrorString(error);
        ok = false;
    }
    return ok;
}
