// The speaker on an SDL audio device (see sdl_audio.h).
#include "platform/sdl/sdl_audio.h"

#include <span>

#include "platform/sdl/quiet_errors.h"

namespace {

constexpr uint32_t soundingBit = 1u << 16;

} // namespace

static_assert(std::atomic<uint32_t>::is_always_lock_free);

SdlSpeaker::SdlSpeaker() : wave_(sampleRate) {}

void SdlSpeaker::open() {
    if (device_ != 0) {
        return;
    }
    const QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_U16SYS;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = fillBuffer;
    wanted.userdata = this;
    // No changes allowed: SDL converts for the hardware, and the buffer stays 5 ms long.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void SdlSpeaker::close() {
    if (device_ == 0) {
        return;
    }
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::toneOn(uint16_t hz) { note_.store(soundingBit | hz, std::memory_order_relaxed); }

void SdlSpeaker::toneOff() {
    // The frequency stays so that the tone fades out on its own note.
    note_.store(note_.load(std::memory_order_relaxed) & ~soundingBit, std::memory_order_relaxed);
}

void SDLCALL SdlSpeaker::fillBuffer(void* speaker, Uint8* stream, int length) {
    auto& self = *static_cast<SdlSpeaker*>(speaker);
    const uint32_t note = self.note_.load(std::memory_order_relaxed);
    const std::span<uint16_t> samples(reinterpret_cast<uint16_t*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(uint16_t));
    self.wave_.render(samples, static_cast<uint16_t>(note & 0xFFFF), (note & soundingBit) != 0);
}
