// Where the speaker's tones fall in the sound device's stream: the game's thread puts each change of
// tone, with the time it was made, into a queue that the device's thread takes from without a lock, and
// the device's thread places each change at the sample its time falls on. So a tone lasts as many
// samples as its time, whether the device's callback runs early, late or slower than the clock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// One change of the speaker, at atNs on the monotonic clock. A tone switched off keeps its frequency,
// so that it fades out on its own note.
struct ToneChange {
    int64_t atNs = 0;
    uint16_t hz = 0;
    bool on = false;

    bool operator==(const ToneChange&) const = default;
};

// A ring for one thread that puts and one that takes; neither ever waits for the other.
class ToneQueue {
  public:
    // Thousands of changes: the device may run seconds behind the clock (SDL's disk driver does, on a
    // busy machine) while the flame flickers hundreds of times a second.
    static constexpr std::size_t capacity = 8192;

    // False when the ring is full; the change is then lost.
    bool push(const ToneChange& change);
    // The oldest change, left in the ring; false when there is none.
    bool peek(ToneChange& change) const;
    void pop();
    // Whether the taker has taken every change put so far; the thread that puts may ask.
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_relaxed); }

  private:
    std::array<ToneChange, capacity> changes_{};
    // Counts that only grow; the ring's index is the count modulo the capacity. Each is written by one
    // thread only: head_ by the taker, tail_ by the one that puts.
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// The tone of a stretch of samples.
struct ToneSpan {
    int offset = 0; // from the buffer's first sample
    int count = 0;
    uint16_t hz = 0;
    bool on = false;

    bool operator==(const ToneSpan&) const = default;
};

// The device thread's side: counts the device's samples and maps the changes' times onto them.
//
// A change at t falls on anchorSample + (t - anchorNs) at the sample rate. The anchor is set at each
// callback that finds the speaker silent and no change waiting: the time of the callback falls a fixed
// latency after the buffer's first sample, room for the game's changes to reach the queue before their
// samples are rendered. A tone that starts
// from silence later than that (the device just opened for it) moves the anchor so that it starts at
// the buffer's first sample: it is late, but whole. While a tone sounds, the anchor stays, so every
// change of the tune keeps its distance in samples from the one before.
class TonePlacement {
  public:
    TonePlacement(int sampleRate, int latencySamples, int fadeSamples);

    // Takes from the queue the changes that fall in the next `count` samples and hands the buffer's
    // stretches of one tone, in order, to `span`. nowNs is the time of the callback.
    template <class Span>
    void place(int64_t nowNs, int count, ToneQueue& queue, Span&& span);

    // The device is about to open: a new stream from sample 0. Changes older than staleBeforeNs (left
    // from a device that did not open) are taken without a sound, and only the tone they leave stays.
    void restart(ToneQueue& queue, int64_t staleBeforeNs);

    // Sets the tone from the next sample on, for changes the queue had no room for.
    void settle(uint16_t hz, bool on) { apply(ToneChange{0, hz, on}, nextSample_); }

    // Whether the tone at the end of the last buffer sounds, or was set to sound.
    bool sounding() const { return on_; }
    // The samples handed out so far: the device's own count.
    int64_t samplesPlaced() const { return nextSample_; }

  private:
    int64_t sampleAt(int64_t ns) const;
    bool silentAt(int64_t sample) const { return !on_ && sample - offAtSample_ >= fadeSamples_; }
    // Anchors the stream's time at this callback, or at the first waiting change when that would fall
    // before the buffer.
    void anchorFor(int64_t nowNs, const ToneQueue& queue);
    void apply(const ToneChange& change, int64_t atSample);

    const int64_t sampleRate_;
    const int64_t latencySamples_;
    const int64_t fadeSamples_;
    int64_t nextSample_ = 0;
    int64_t anchorNs_ = 0;
    int64_t anchorSample_ = 0;
    uint16_t hz_ = 0;
    bool on_ = false;
    int64_t offAtSample_ = 0;
    bool anchored_ = false;
};

template <class Span>
void TonePlacement::place(int64_t nowNs, int count, ToneQueue& queue, Span&& span) {
    const int64_t first = nextSample_;
    const int64_t end = first + count;
    if (!anchored_ || silentAt(first)) {
        anchorFor(nowNs, queue);
    }
    int64_t at = first;
    ToneChange change;
    while (queue.peek(change)) {
        // A change whose sample has gone by is played at once; changes never pass each other.
        int64_t changeAt = sampleAt(change.atNs);
        changeAt = changeAt < at ? at : changeAt;
        if (changeAt >= end) {
            break;
        }
        if (changeAt > at) {
            span(ToneSpan{static_cast<int>(at - first), static_cast<int>(changeAt - at), hz_, on_});
            at = changeAt;
        }
        apply(change, changeAt);
        queue.pop();
    }
    span(ToneSpan{static_cast<int>(at - first), static_cast<int>(end - at), hz_, on_});
    nextSample_ = end;
}
