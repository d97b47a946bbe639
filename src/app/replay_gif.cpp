// The replay's animated GIF (see replay_gif.h), written frame by frame with giflib.
#include "app/replay_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// GIF counts delays in hundredths of a second; the frames' starts are rounded, so no drift adds up.
uint64_t hundredths(uint64_t ms) { return (ms + 5) / 10; }
constexpr uint32_t longestDelayCs = 65535;

} // namespace

ReplayGif::~ReplayGif() {
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

// giflib's bytes go to the output file; a short count makes giflib fail the call, and the errno is kept
// for the reason.
int ReplayGif::writeBytes(GifFileType* gif, const uint8_t* bytes, int count) {
    auto* self = static_cast<ReplayGif*>(gif->UserData);
    if (self->writeError_ != 0) {
        return 0;
    }
    self->writeError_ = self->file_->write(bytes, static_cast<std::size_t>(count));
    return self->writeError_ == 0 ? count : 0;
}

void ReplayGif::fail(const std::string& reason) {
    if (!failed_) {
        failed_ = true;
        reason_ = writeError_ != 0 ? std::strerror(writeError_) : reason;
    }
}

bool ReplayGif::start(OutputFile& file, std::string& reason) {
    file_ = &file;
    int error = 0;
    gif_ = EGifOpen(this, writeBytes, &error);
    if (gif_ == nullptr) {
        reason = GifErrorString(error);
        return false;
    }
    // The loop and the frames' delays are GIF89a blocks, and the header must say so.
    EGifSetGifVersion(gif_, true);
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(paletteRgb[i] >> 16),
                      static_cast<GifByteType>(paletteRgb[i] >> 8 & 0xFF),
                      static_cast<GifByteType>(paletteRgb[i] & 0xFF)};
    }
    ColorMapObject* palette = GifMakeMapObject(16, colours.data());
    bool ok =
        palette != nullptr && EGifPutScreenDesc(gif_, screenWidth, screenHeight, 4, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    // Played over and over (the NETSCAPE2.0 loop, 0 for ever).
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    if (!ok) {
        fail(GifErrorString(gif_->Error));
        reason = reason_;
    }
    return ok;
}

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
        heldFrame_.delayCs =
            static_cast<uint32_t>(std::min<uint64_t>(heldFrame_.delayCs + delay, longestDelayCs));
        return;
    }
    if (held_) {
        writeFrame(heldFrame_);
    }
    heldFrame_.left = left;
    heldFrame_.top = top;
    heldFrame_.width = right - left + 1;
    heldFrame_.height = bottom - top + 1;
    heldFrame_.delayCs = static_cast<uint32_t>(std::min<uint64_t>(delay, longestDelayCs));
    heldFrame_.pixels.clear();
    for (int y = top; y <= bottom; ++y) {
        const auto row = pendingPixels_.begin() + y * screenWidth;
        heldFrame_.pixels.insert(heldFrame_.pixels.end(), row + left, row + right + 1);
    }
    held_ = true;
    ++framesKept_;
    lastKept_ = pendingPixels_;
    anyKept_ = true;
}

void ReplayGif::writeFrame(const Frame& frame) {
    if (failed_ || gif_ == nullptr) {
        return;
    }
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(frame.delayCs),
                                 NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok =
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
        EGifPutImageDesc(gif_, frame.left, frame.top, frame.width, frame.height, false, nullptr) == GIF_OK;
    for (int row = 0; ok && row < frame.height; ++row) {
        auto* line = const_cast<GifPixelType*>(frame.pixels.data() + row * frame.width);
        ok = EGifPutLine(gif_, line, frame.width) == GIF_OK;
    }
    if (!ok) {
        fail(GifErrorString(gif_->Error));
    }
}

bool ReplayGif::end(std::string& reason) {
    if (held_) {
        writeFrame(heldFrame_);
        held_ = false;
    }
    if (gif_ != nullptr) {
        int error = 0;
        // Writes the trailer and lets giflib's memory go, whatever came before.
        if (EGifCloseFile(gif_, &error) != GIF_OK) {
            fail(GifErrorString(error));
        }
        gif_ = nullptr;
    }
    reason = reason_;
    return !failed_;
}
