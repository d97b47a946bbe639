// The speaker: an SDL audio device that plays the square wave. The game thread only sets the note; the
// device's own thread renders it and never waits for the game.
//
// The device is open only while it is needed: SDL's audio thread wakes every buffer even when it plays
// silence, so the speaker's keeper thread opens the device at the first tone and closes it (and SDL's
// audio with it) after a while of silence, once the tone has faded out. A tone that comes while the
// device is closed reopens it there, off the game thread: a slow sound server never holds the game up.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/audio/square_wave.h"

class SdlSpeaker {
  public:
    static constexpr int sampleRate = 48000;
    // 5 ms a buffer: a tone starts and stops within about two buffers of the call.
    static constexpr int bufferSamples = 240;
    // How long the device stays open after the last tone has stopped.
    static constexpr int64_t defaultCloseAfterNs = 2'000'000'000;

    explicit SdlSpeaker(int64_t closeAfterNs = defaultCloseAfterNs);
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Sets the note; opens the device in the background when it is closed. On a machine without sound,
    // or in a process that may start no more threads, the speaker silently plays nothing.
    void toneOn(uint16_t hz);
    void toneOff();
    // Closes the device for good and ends the keeper (at the program's end).
    void close();
    // The device is open now.
    bool isOpen() const { return deviceOpen_.load(); }
    // How many times the device has been opened.
    int opens() const { return opens_.load(); }
    // For the benchmarks: when the device's thread last rendered the start of a tone, on the monotonic
    // clock.
    int64_t lastToneStartNs() const { return toneStartNs_.load(); }

  private:
    static void SDLCALL fillBuffer(void* speaker, Uint8* stream, int length);
    void keep();
    bool openDevice();
    void closeDevice();
    // Nothing sounds and nothing has for closeAfterNs_.
    bool quietLongEnough(int64_t nowNs) const;

    const int64_t closeAfterNs_;
    SDL_AudioDeviceID device_ = 0; // the keeper alone touches this
    // The note as the game set it: the frequency in the low 16 bits, bit 16 set while it sounds.
    std::atomic<uint32_t> note_{0};
    // When the note last changed, on the monotonic clock.
    std::atomic<int64_t> noteChangedNs_{0};
    std::atomic<bool> deviceOpen_{false};
    std::atomic<int> opens_{0};
    std::atomic<int64_t> toneStartNs_{0};
    // The device's thread alone touches these.
    SquareWave wave_;
    bool wasSounding_ = false;

    std::mutex lock_;
    std::condition_variable wake_;
    bool toneWanted_ = false; // a tone came while the device was closed
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread keeper_;
};
