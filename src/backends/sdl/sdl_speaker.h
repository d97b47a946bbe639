// The speaker: an SDL audio device that plays the square wave. The game thread only queues its changes of
// tone, each with its time; the device's own thread places each at the sample that time falls on (see
// host/audio/tone_schedule.h) and never waits for the game.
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
#include "host/audio/tone_schedule.h"

class SdlSpeaker {
  public:
    static constexpr int sampleRate = 48000;
    // 5 ms a buffer.
    static constexpr int bufferSamples = 240;
    // A change sounds this long after its time (ten buffers, 50 ms): room for the game's thread, or the
    // device's, to be woken late on a busy machine without a tone's edge moving. A change made later
    // than that after its time sounds at once, and the tone before it is that much longer.
    static constexpr int latencySamples = 10 * bufferSamples;
    // How long the device stays open after the last tone has stopped.
    static constexpr int64_t defaultCloseAfterNs = 2'000'000'000;

    explicit SdlSpeaker(int64_t closeAfterNs = defaultCloseAfterNs);
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Sets the note from atNs on (the monotonic clock, at or a little before now); opens the device in
    // the background when it is closed. On a machine without sound, or in a process that may start no
    // more threads, the speaker silently plays nothing.
    void toneOn(uint16_t hz, int64_t atNs);
    void toneOff(int64_t atNs);
    // Closes the device for good and ends the keeper (at the program's end).
    void close();
    // The device is open now.
    bool isOpen() const { return deviceOpen_.load(); }
    // How many times the device has been opened.
    int opens() const { return opens_.load(); }
    // For the benchmarks: when the device's thread last handed the device a buffer in which a tone
    // starts, on the monotonic clock.
    int64_t lastToneStartNs() const { return toneStartNs_.load(); }

  private:
    static void SDLCALL fillBuffer(void* speaker, Uint8* stream, int length);
    void keep();
    void change(const ToneChange& change);
    bool openDevice();
    void closeDevice();
    // Nothing sounds and nothing has for closeAfterNs_, and the device has played it all.
    void playOutBeforeClosing();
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
    ToneQueue changes_;
    // A change the queue had no room for; the device's thread then plays the note as it is now.
    std::atomic<bool> changeLost_{false};
    // The device's thread has played every change queued so far and ends on silence: only then may the
    // device close (one behind the clock may still have seconds of tones to play).
    std::atomic<bool> playedOut_{true};
    // The device's callbacks so far: a close waits for one more once the last change is placed.
    std::atomic<uint64_t> callbacks_{0};
    // The device's thread alone touches these (and the keeper while the device is closed).
    TonePlacement placement_;
    SquareWave wave_;

    std::mutex lock_;
    std::condition_variable wake_;
    bool toneWanted_ = false; // a tone came while the device was closed
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread keeper_;
};
