// The speaker's changes of tone and the samples they fall on (see tone_schedule.h).
#include "host/audio/tone_schedule.h"

namespace {

constexpr int64_t nsPerSecond = 1'000'000'000;

// Rounds to the nearest whole number, halves away from minus infinity, for either sign.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
    const int64_t shifted = numerator + denominator / 2;
    const int64_t quotient = shifted / denominator;
    return (shifted % denominator != 0 && shifted < 0) ? quotient - 1 : quotient;
}

} // namespace

// The taker reads what the putter wrote only after it has seen the tail move past it (release, then
// acquire), and the putter reuses a slot only after it has seen the head move past it.
bool ToneQueue::push(const ToneChange& change) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == capacity) {
        return false;
    }
    changes_[tail % capacity] = change;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

bool ToneQueue::peek(ToneChange& change) const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) {
        return false;
    }
    change = changes_[head % capacity];
    return true;
}

void ToneQueue::pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

TonePlacement::TonePlacement(int sampleRate, int latencySamples, int fadeSamples)
    : sampleRate_(sampleRate), latencySamples_(latencySamples), fadeSamples_(fadeSamples),
      offAtSample_(-fadeSamples) {}

int64_t TonePlacement::sampleAt(int64_t ns) const {
    // Whole nanoseconds times 48 000 stay far inside 64 bits for years of difference.
    return anchorSample_ + roundedQuotient((ns - anchorNs_) * sampleRate_, nsPerSecond);
}

void TonePlacement::anchorFor(int64_t nowNs, const ToneQueue& queue) {
    ToneChange first;
    const bool waiting = queue.peek(first);
    // A change already waiting keeps the anchor it was made under, unless it has none or would be late.
    if (!waiting || !anchored_) {
        anchorNs_ = nowNs;
        anchorSample_ = nextSample_ + latencySamples_;
        anchored_ = true;
    }
    if (waiting && sampleAt(first.atNs) < nextSample_) {
        anchorNs_ = first.atNs;
        anchorSample_ = nextSample_;
    }
}

void TonePlacement::apply(const ToneChange& change, int64_t atSample) {
    if (on_ && !change.on) {
        offAtSample_ = atSample;
    }
    if (change.on) {
        hz_ = change.hz;
    }
    on_ = change.on;
}

void TonePlacement::restart(ToneQueue& queue, int64_t staleBeforeNs) {
    ToneChange change;
    while (queue.peek(change) && change.atNs < staleBeforeNs) {
        apply(change, 0);
        queue.pop();
    }
    nextSample_ = 0;
    offAtSample_ = -fadeSamples_;
    anchored_ = false;
}
