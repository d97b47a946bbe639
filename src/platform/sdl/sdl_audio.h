// The speaker: an SDL audio device that plays the square wave. The game thread only sets the note;
// the device's own thread renders it and never waits for the game.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/sdl/square_wave.h"

class SdlSpeaker {
  public:
    static constexpr int sampleRate = 48000;
    // 5 ms a buffer: a tone starts and stops within about two buffers of the call.
    static constexpr int bufferSamples = 240;

    SdlSpeaker();
    // Opens the device once; on a machine without sound the speaker silently plays nothing.
    void open();
    void close();
    void toneOn(uint16_t hz);
    void toneOff();
    bool isOpen() const { return device_ != 0; }

  private:
    static void SDLCALL fillBuffer(void* speaker, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    // The note as the game set it: the frequency in the low 16 bits, bit 16 set while it sounds.
    std::atomic<uint32_t> note_{0};
    SquareWave wave_; // the device's thread alone touches this
};
