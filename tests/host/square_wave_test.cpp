// The speaker's square wave: its pitch, its volume, its phase across buffers and the fades that keep
// a tone from clicking when it starts and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/audio/square_wave.h"

namespace {

// Renders the square wave into buffers at a fixed rate and measures the samples: level, count of
// rising edges, size of steps. The wave object carries its phase and fade from one render to the
// next, so tests of continuity, fade-out and retuning render twice or more with the same object,
// and the others start from a fresh one. Samples are unsigned around a centre value, so checks
// first turn them into signed offsets.
constexpr int rate = 48000;
// Multiplied before dividing, so the ramp isn't truncated to zero: each 1000 microseconds make 48
// samples.
constexpr int rampSamples = SquareWave::rampMicroseconds * rate / 1'000'000;

// Takes the wave by reference because each call moves it on; the next call continues where this
// one stopped.
std::vector<uint16_t> render(SquareWave& wave, std::size_t count, uint16_t hz, bool on) {
    std::vector<uint16_t> samples(count);
    wave.render(samples, hz, on);
    return samples;
}

int offset(uint16_t sample) { return static_cast<int>(sample) - SquareWave::centre; }

// Counts steps from below the centre to it or above, one for each full cycle.
int risingCrossings(const std::vector<uint16_t>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero belongs to the upper side, so an edge passing through the centre (-5, 0, 5) counts
        // once.
        if (offset(samples[i - 1]) < 0 && offset(samples[i]) >= 0) {
            ++crossings;
        }
    }
    return crossings;
}

TEST(SquareWaveTest, SilentUntilATone) {
    SquareWave wave(rate);
    const auto samples = render(wave, 960, 830, false);
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.end(), [](uint16_t s) { return s == SquareWave::centre; }));
}

TEST(SquareWaveTest, SoundsAtTheAskedPitch) {
    for (const uint16_t hz : {40, 440, 830, 1000, 4000}) {
        SquareWave wave(rate);
        const auto samples = render(wave, rate, hz, true); // one second
        // One second holds as many cycles as the pitch in hertz; the window may cut one at either
        // end, hence the tolerance of 1.
        EXPECT_NEAR(risingCrossings(samples), hz, 1) << hz << " Hz";
    }
}

TEST(SquareWaveTest, PeaksAtAnEighthOfFullScaleAroundTheCentre) {
    SquareWave wave(rate);
    const auto samples = render(wave, 4800, 440, true);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_EQ(offset(*high), SquareWave::peak);
    EXPECT_EQ(offset(*low), -SquareWave::peak);
    long sum = 0;
    // The ramp is left out, as its growing level makes neighbouring half cycles unequal.
    for (std::size_t i = rampSamples; i < samples.size(); ++i) {
        sum += offset(samples[i]);
    }
    EXPECT_LT(std::labs(sum / static_cast<long>(samples.size())), 50) << "the wave must be centred";
}

TEST(SquareWaveTest, PhaseRunsOnAcrossBuffers) {
    SquareWave whole(rate);
    SquareWave pieces(rate);
    const auto expected = render(whole, 2400, 733, true);
    std::vector<uint16_t> joined;
    // The sizes add up to the 2400 samples of the whole; 17 is shorter than half a cycle at 733 Hz
    // (about 33 samples), so buffers also split inside a half.
    for (const std::size_t size : {240u, 240u, 17u, 1903u}) {
        const auto part = render(pieces, size, 733, true);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, expected);
}

TEST(SquareWaveTest, FadesInWithoutAClick) {
    SquareWave wave(rate);
    const auto samples = render(wave, 480, 830, true);
    for (int i = 0; i < rampSamples; ++i) {
        // The bound rises linearly to the peak at the ramp's last sample; the extra 1 allows for
        // rounding.
        const int limit = SquareWave::peak * (i + 1) / rampSamples + 1;
        ASSERT_LE(std::abs(offset(samples[static_cast<std::size_t>(i)])), limit) << "sample " << i;
    }
    EXPECT_EQ(std::abs(offset(samples[rampSamples + 2])), SquareWave::peak);
}

TEST(SquareWaveTest, FadesOutWithinTwoMillisecondsAndStaysSilent) {
    SquareWave wave(rate);
    // A tenth of a second of tone, so that the fade starts from full volume.
    render(wave, 4800, 830, true);
    const auto tail = render(wave, 960, 830, false);
    for (int i = 0; i < rampSamples; ++i) {
        // The bound starts at the peak and falls by one ramp step per sample.
        const int limit = SquareWave::peak * (rampSamples - i) / rampSamples + 1;
        ASSERT_LE(std::abs(offset(tail[static_cast<std::size_t>(i)])), limit)
            << "sample " << i << " of the fade";
    }
    // 48000 * 2 / 1000 gives 96, so samples 96 to 959 must be exactly the centre.
    for (std::size_t i = rate * 2 / 1000; i < tail.size(); ++i) {
        ASSERT_EQ(tail[i], SquareWave::centre) << "sample " << i << " after the tone ended";
    }
}

TEST(SquareWaveTest, EdgesAreSoftenedOverASample) {
    // A plain square wave jumps the whole 2 x peak between two samples; the band-limited one spreads the
    // jump, so no step between neighbours is that large at a pitch that does not divide the rate.
    SquareWave wave(rate);
    const auto samples = render(wave, 9600, 1237, true);
    int largestStep = 0;
    // Starts one past the ramp so that both samples of the first pair lie beyond it.
    for (std::size_t i = rampSamples + 1; i < samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(offset(samples[i]) - offset(samples[i - 1])));
    }
    EXPECT_LT(largestStep, 2 * SquareWave::peak);
    EXPECT_GT(largestStep, SquareWave::peak) << "the edges must still be edges";
}

TEST(SquareWaveTest, PitchChangesKeepTheWaveWhole) {
    // The game retunes a sounding tone (a tune's next note): no fade, no jump back to the phase start.
    SquareWave wave(rate);
    render(wave, 480, 500, true);
    const auto next = render(wave, 480, 700, true);
    // Seven cycles have about 14 edges; more than 400 of the 480 samples at the peak leaves at
    // most 79 for them.
    const int held = static_cast<int>(std::count_if(next.begin(), next.end(), [](uint16_t s) {
        return std::abs(static_cast<int>(s) - SquareWave::centre) == SquareWave::peak;
    }));
    EXPECT_GT(held, 400) << "the new note must sound at full volume at once";
    // 700 Hz over 480 samples, a hundredth of a second, makes 7 cycles.
    EXPECT_NEAR(risingCrossings(next), 7, 1);
}

TEST(SquareWaveTest, NotesAboveHalfTheRateAreSilent) {
    SquareWave wave(rate);
    // Half of 48000 is 24000, so 30000 Hz must stay silent although the tone is on.
    const auto samples = render(wave, 960, 30000, true);
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.end(), [](uint16_t s) { return s == SquareWave::centre; }));
}

} // namespace
