// How soon a tone starts after toneOn, on SDL's disk audio driver (which writes what a sound card would
// play to a file): with the device open, and with the device closed for silence, so that the tone has
// to open it first (and in the same way the first tone of a run). The start is when the device's thread
// renders the buffer the tone starts in: with the device open, the speaker's fixed latency (50 ms) and up
// to a buffer more. The speaker here closes after 300 ms of silence rather than the game's
// 2 s, so that the series stays short; the way back is the same. Figures only.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "backends/sdl/sdl_speaker.h"
#include "bench_support.h"

namespace {

constexpr int64_t closeAfterNs = 300'000'000;

// The tone's start after toneOn, or -1 when it did not start within 3 s.
int64_t onset(SdlSpeaker& speaker, uint16_t hz) {
    const int64_t before = speaker.lastToneStartNs();
    const int64_t asked = benchNowNs();
    speaker.toneOn(hz, asked);
    while (speaker.lastToneStartNs() == before) {
        if (benchNowNs() - asked > 3'000'000'000) {
            return -1;
        }
        SDL_Delay(1);
    }
    return speaker.lastToneStartNs() - asked;
}

void print(const char* what, const std::vector<int64_t>& samples) {
    std::printf("tone start after toneOn, %s, %zu tones: median %.2f ms, p99 %.2f ms, max %.2f ms "
                "(target <= 20 ms)\n",
                what, samples.size(), static_cast<double>(percentile(samples, 0.5)) / 1e6,
                static_cast<double>(percentile(samples, 0.99)) / 1e6,
                static_cast<double>(percentile(samples, 1.0)) / 1e6);
}

} // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    if (std::getenv("SDL_DISKAUDIOFILE") == nullptr) {
        setenv("SDL_DISKAUDIOFILE", "audio_bench.raw", 1);
    }
    SdlSpeaker speaker(closeAfterNs);
    std::vector<int64_t> closed;
    std::vector<int64_t> open;
    for (int round = 0; round < 10; ++round) {
        while (speaker.isOpen()) {
            SDL_Delay(10);
        }
        const int64_t first = onset(speaker, 440);
        if (first < 0) {
            std::printf("audio_bench: the disk driver did not start (%s)\n", SDL_GetError());
            return 0;
        }
        closed.push_back(first);
        SDL_Delay(50);
        for (int tone = 0; tone < 4; ++tone) {
            speaker.toneOff(benchNowNs());
            SDL_Delay(37);
            open.push_back(onset(speaker, static_cast<uint16_t>(300 + 100 * tone)));
            SDL_Delay(50);
        }
        speaker.toneOff(benchNowNs());
    }
    print("device open", open);
    print("device closed for silence", closed);
    std::printf("device opened %d times for %zu tones after a silence\n", speaker.opens(), closed.size());
    speaker.close();
    std::remove(std::getenv("SDL_DISKAUDIOFILE"));
    return 0;
}
