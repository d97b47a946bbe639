// Where the speaker's changes of tone land in the device's stream (host/audio/tone_schedule): each at the
// sample its time falls on, whenever and however fast the device's callback runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/audio/tone_schedule.h"

namespace {

// Checks at which samples changes of tone land, and how the queue that carries them behaves. Timed
// changes go into a ToneQueue, and TonePlacement takes them out while it fills buffers, reporting
// each stretch as a span; play turns the spans into edges counted from the stream's start. A
// change has to be in the queue before the callback that is to see it.
constexpr int rate = 48000;
constexpr int buffer = 240;
// 720 samples, or 15 ms. At 48 samples a millisecond a change made at 1 ms is due at 48 + 720 =
// 768, the first edge in most cases below.
constexpr int latency = 3 * buffer;
constexpr int fade = 72;
constexpr int64_t ms = 1'000'000;

// A sample at which the tone changed: the new frequency, or 0 for silence.
struct Edge {
    int64_t sample;
    int hz;
    bool operator==(const Edge&) const = default;
};

std::string describe(const std::vector<Edge>& edges) {
    std::string text;
    for (const Edge& edge : edges) {
        text += std::to_string(edge.sample) + ":" + std::to_string(edge.hz) + " ";
    }
    return text;
}

// Plays the changes through callbacks at the given times, one buffer each. The game's thread has put
// every change made by a callback's time into the queue by then.
std::vector<Edge> play(const std::vector<ToneChange>& changes, const std::vector<int64_t>& callbackNs) {
    ToneQueue queue;
    TonePlacement placement(rate, latency, fade);
    std::vector<Edge> edges;
    int lastHz = 0;
    std::size_t pushed = 0;
    for (const int64_t now : callbackNs) {
        // The changes must be sorted by time, as the loop stops at the first one still ahead of
        // this callback.
        while (pushed < changes.size() && changes[pushed].atNs <= now) {
            EXPECT_TRUE(queue.push(changes[pushed++]));
        }
        // Read before place, which moves the count on by a buffer; the span offsets start again at
        // 0 in every buffer.
        const int64_t first = placement.samplesPlaced();
        int covered = 0;
        placement.place(now, buffer, queue, [&](const ToneSpan& span) {
            EXPECT_EQ(span.offset, covered) << "the spans cover the buffer in order";
            covered += span.count;
            // A span that is off still carries the frequency of the tone that ended, so silence
            // has to be taken from the flag.
            const int hz = span.on ? span.hz : 0;
            if (hz != lastHz) {
                edges.push_back({first + span.offset, hz});
                lastHz = hz;
            }
        });
        EXPECT_EQ(covered, buffer);
    }
    return edges;
}

// Callbacks from startNs on, one every periodNs, plus a wobble of up to wobbleNs that repeats every
// seven buffers (a scheduler's lateness).
std::vector<int64_t> callbacks(int64_t startNs, int64_t periodNs, int64_t wobbleNs, int count) {
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) {
        // i * 3 % 7 runs through 0, 3, 6, 2, 5, 1, 4, so the lateness jumps about between none and
        // the whole wobble. It falls by at most four sixths, 2.7 ms of a 4 ms wobble, so with a 5
        // ms period the times still increase.
        times.push_back(startNs + i * periodNs + wobbleNs * (i * 3 % 7) / 6);
    }
    return times;
}

// The landing tune's opening at speed 500: 625 ms a tone, 30 000 samples.
const std::vector<ToneChange> tuneOpening = {
    {1 * ms, 300, true}, {626 * ms, 500, true}, {1251 * ms, 700, true}, {1876 * ms, 0, false}};

struct Case {
    const char* what;
    std::vector<ToneChange> changes;
    std::vector<int64_t> callbackNs;
    std::vector<Edge> edges;
};

TEST(TonePlacementTest, EachChangeLandsOnTheSampleItsTimeFallsOn) {
    // Ten buffers at once: the change at 30 ms is due at 1440 + 720 = 2160, but eleven buffers are
    // placed before it is seen, so it lands at 2640. After a silence: callback 182 comes at 1001
    // ms with 43680 samples placed, and 1002 ms is 48 samples on, which with the latency gives
    // 44448; counted from the first callback it would be 48816.
    const Case cases[] = {
        {"callbacks on the clock: the first falls a latency after the first callback",
         tuneOpening,
         callbacks(0, 5 * ms, 0, 420),
         {{768, 300}, {30768, 500}, {60768, 700}, {90768, 0}}},
        {"callbacks woken up to 4 ms late: the same samples",
         tuneOpening,
         callbacks(0, 5 * ms, 4 * ms, 420),
         {{768, 300}, {30768, 500}, {60768, 700}, {90768, 0}}},
        {"a device slower than the clock (SDL's disk driver under load): the same samples",
         tuneOpening,
         callbacks(0, 5'500'000, 2 * ms, 420),
         {{768, 300}, {30768, 500}, {60768, 700}, {90768, 0}}},
        {"a device that opens 80 ms after the tone: the tune late, but every tone whole",
         tuneOpening,
         callbacks(81 * ms, 5 * ms, 0, 420),
         {{0, 300}, {30000, 500}, {60000, 700}, {90000, 0}}},
        {"an odd length: rounded to the nearest sample, 10.01 ms = 480.48",
         {{1 * ms, 830, true}, {11'010'000, 0, false}},
         callbacks(0, 5 * ms, 0, 10),
         {{768, 830}, {1248, 0}}},
        {"a device that runs ahead, ten buffers at once: a change past due plays at the next buffer's start",
         {{1 * ms, 300, true}, {30 * ms, 0, false}},
         {0, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 2 * ms, 31 * ms},
         {{768, 300}, {2640, 0}}},
        {"after a silence the stream's time is taken again from the callback: a slow device's lag is gone",
         {{1 * ms, 300, true}, {101 * ms, 0, false}, {1002 * ms, 500, true}, {1102 * ms, 0, false}},
         callbacks(0, 5'500'000, 0, 220),
         {{768, 300}, {5568, 0}, {44448, 500}, {49248, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<Edge> edges = play(c.changes, c.callbackNs);
        EXPECT_EQ(edges, c.edges) << c.what << ": " << describe(edges);
    }
}

TEST(TonePlacementTest, AToneSwitchedOffFadesOnItsOwnNote) {
    ToneQueue queue;
    TonePlacement placement(rate, latency, fade);
    // Seen from a first callback at 20 ms this change is due at 720 - 960 = -240, before the
    // stream begins. It moves to sample 0, and the switch-off keeps its distance of 1 ms, 48
    // samples.
    ASSERT_TRUE(queue.push({0, 440, true}));
    ASSERT_TRUE(queue.push({1 * ms, 0, false}));
    std::vector<ToneSpan> spans;
    // The device opened 20 ms after the tone: the tone starts the stream.
    placement.place(20 * ms, buffer, queue, [&](const ToneSpan& span) { spans.push_back(span); });
    const std::vector<ToneSpan> expected = {{0, 48, 440, true}, {48, 192, 440, false}};
    EXPECT_EQ(spans, expected);
}

TEST(TonePlacementTest, ARestartDropsTheChangesOfADeviceThatDidNotOpenButKeepsTheirTone) {
    ToneQueue queue;
    TonePlacement placement(rate, latency, fade);
    ASSERT_TRUE(queue.push({0, 300, true}));
    ASSERT_TRUE(queue.push({100 * ms, 0, false}));
    ASSERT_TRUE(queue.push({200 * ms, 830, true}));
    ASSERT_TRUE(queue.push({5000 * ms, 400, true}));
    // The three changes up to 4000 ms leave the queue and only the last of them counts; the one at
    // 5000 ms stays.
    placement.restart(queue, 4000 * ms);
    EXPECT_TRUE(placement.sounding()) << "the 830 Hz tone was still on";
    std::vector<ToneSpan> spans;
    placement.place(5001 * ms, buffer, queue, [&](const ToneSpan& span) { spans.push_back(span); });
    const std::vector<ToneSpan> expected = {{0, buffer, 830, true}};
    EXPECT_EQ(spans, expected) << "the fresh change waits for its sample, a latency after the stream's start";
    EXPECT_EQ(placement.samplesPlaced(), buffer);
}

TEST(ToneQueueTest, ChangesComeOutInOrderAndAFullQueueRefusesOneMore) {
    ToneQueue queue;
    ToneChange change;
    EXPECT_FALSE(queue.peek(change));
    for (std::size_t i = 0; i < ToneQueue::capacity; ++i) {
        ASSERT_TRUE(queue.push({static_cast<int64_t>(i), 100, true})) << i;
    }
    // The refused change must leave no trace: its time of -1 may not turn up when the queue is
    // emptied below.
    EXPECT_FALSE(queue.push({-1, 200, true}));
    for (std::size_t i = 0; i < ToneQueue::capacity; ++i) {
        ASSERT_TRUE(queue.peek(change));
        ASSERT_EQ(change.atNs, static_cast<int64_t>(i));
        queue.pop();
        // One pop makes room for one change, which has to come out after all the older ones.
        if (i == 0) {
            EXPECT_TRUE(queue.push({static_cast<int64_t>(ToneQueue::capacity), 300, true})) << "room again";
        }
    }
    ASSERT_TRUE(queue.peek(change));
    EXPECT_EQ(change, (ToneChange{static_cast<int64_t>(ToneQueue::capacity), 300, true}));
    queue.pop();
    EXPECT_FALSE(queue.peek(change));
}

} // namespace
