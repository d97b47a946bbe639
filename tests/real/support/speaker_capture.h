// What SDL's disk audio driver wrote of the speaker (unsigned 16-bit mono at 48 kHz), cut into tones and
// each measured in samples: the checks that hold a capture against a tune or a tone log share it. The
// speaker places each change of tone on the sample its time falls on, so a tone's samples are its time
// at 48 kHz however fast the driver wrote them; these read them back to a small fraction of a sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "host/audio/square_wave.h"

namespace speaker_capture {

constexpr double sampleRate = 48000.0;
constexpr int centre = SquareWave::centre;
// A quarter of the wave's peak: the ramps and the rounded edges cross it cleanly.
constexpr int threshold = SquareWave::peak / 4;
// An edge this far after the last one (longer than a 50 Hz period) follows a silence.
constexpr double silenceSamples = 960;
// Periods within this share of a tone's mean belong to that tone.
constexpr double periodTolerance = 0.04;
// A tone is at least this many periods; shorter runs are the periods that straddle a change of note.
constexpr std::size_t fewestPeriods = 3;
constexpr double frequencyTolerance = 0.02;
// The speaker rounds each change to the nearest sample, so a tone is within one sample of its time; the
// reading adds a little to that.
constexpr double lengthToleranceSamples = 1.25;
// The gain's step a sample while a tone fades in or out.
constexpr double fadeStep = 1e6 / (SquareWave::rampMicroseconds * sampleRate);

inline std::vector<uint16_t> readCapture(const char* path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(file ? static_cast<std::size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<uint16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return samples;
}

inline double level(const std::vector<uint16_t>& samples, std::size_t i) {
    return static_cast<double>(samples[i] - centre) / SquareWave::peak;
}

// Where the wave rises through the centre, to a fraction of a sample, with hysteresis so that silence
// and ramps make no edges. The wave's rounded edge puts the first sample after a rise at 2t - t² of the
// peak, t being the part of a sample since the rise, which gives the rise's place.
inline std::vector<double> risingEdges(const std::vector<uint16_t>& samples) {
    std::vector<double> edges;
    bool known = false;
    bool high = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int value = samples[i] - centre;
        if (value > threshold) {
            if (known && !high) {
                std::size_t after = i;
                while (after > 0 && samples[after - 1] >= centre) {
                    --after;
                }
                const double v = std::clamp(level(samples, after), 0.0, 1.0);
                edges.push_back(static_cast<double>(after) - (1.0 - std::sqrt(1.0 - v)));
            }
            known = true;
            high = true;
        } else if (value < -threshold) {
            known = true;
            high = false;
        }
    }
    return edges;
}

// A run of edges whose periods agree: edges[first] to edges[last].
struct Run {
    std::size_t first;
    std::size_t last;
    std::size_t periods() const { return last - first; }
};

inline std::vector<Run> runsOfEqualPeriods(const std::vector<double>& edges) {
    std::vector<Run> runs;
    std::size_t first = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const double period = edges[i + 1] - edges[i];
        const std::size_t periods = i - first;
        const double mean = periods == 0 ? period : (edges[i] - edges[first]) / static_cast<double>(periods);
        const bool silenceBefore = period > silenceSamples;
        if (silenceBefore || std::fabs(period - mean) > periodTolerance * mean) {
            runs.push_back({first, i});
            first = silenceBefore ? i + 1 : i;
        }
    }
    if (!edges.empty()) {
        runs.push_back({first, edges.size() - 1});
    }
    return runs;
}

// A stretch of this many samples at the centre is silence; inside a tone, only a sample on one of the
// wave's edges may be.
constexpr std::size_t silentStretch = 24;

inline bool silentBefore(const std::vector<uint16_t>& samples, std::size_t i) {
    if (i < silentStretch) {
        return true;
    }
    return std::all_of(samples.begin() + static_cast<long>(i - silentStretch),
                       samples.begin() + static_cast<long>(i),
                       [](uint16_t sample) { return sample == centre; });
}

inline bool silentAfter(const std::vector<uint16_t>& samples, std::size_t i) {
    if (i + silentStretch >= samples.size()) {
        return true;
    }
    return std::all_of(samples.begin() + static_cast<long>(i + 1),
                       samples.begin() + static_cast<long>(i + 1 + silentStretch),
                       [](uint16_t sample) { return sample == centre; });
}

// Where a tone that fades in from silence starts, searching back from an edge: while it fades in, a
// sample away from the wave's edges is (samples since the start + 1) steps of gain.
inline double fadeInStart(const std::vector<uint16_t>& samples, double edge) {
    auto first = static_cast<std::size_t>(edge);
    while (!silentBefore(samples, first)) {
        --first;
    }
    std::vector<double> starts;
    for (std::size_t i = first; i < samples.size() && i < first + 40; ++i) {
        const double steps = std::fabs(level(samples, i)) / fadeStep;
        starts.push_back(static_cast<double>(i) + 1.0 - std::round(steps));
    }
    std::nth_element(starts.begin(), starts.begin() + static_cast<long>(starts.size() / 2), starts.end());
    return starts[starts.size() / 2];
}

// Where a tone that fades out into silence was switched off, searching on from an edge: while it fades
// out, a sample away from the wave's edges is 1 less (samples since the switch + 1) steps of gain.
inline double fadeOutStart(const std::vector<uint16_t>& samples, double edge) {
    auto last = static_cast<std::size_t>(edge);
    while (!silentAfter(samples, last)) {
        ++last;
    }
    std::vector<double> starts;
    for (std::size_t i = last >= 40 ? last - 40 : 0; i <= last; ++i) {
        const double steps = (1.0 - std::fabs(level(samples, i))) / fadeStep;
        starts.push_back(static_cast<double>(i) + 1.0 - std::round(steps));
    }
    std::nth_element(starts.begin(), starts.begin() + static_cast<long>(starts.size() / 2), starts.end());
    return starts[starts.size() / 2];
}

struct Tone {
    double hz;
    double samples;
    double startSeconds;
    double ms() const { return 1000.0 * samples / sampleRate; }
};

// The wave's phase runs on across a change of note: from the last rise of one tone to the first of the
// next it goes one whole period, at the one pitch up to the change and at the other after it, which
// places the change.
inline double changeBetween(double lastEdge, double hz, double nextEdge, double nextHz) {
    return lastEdge + (sampleRate - (nextEdge - lastEdge) * nextHz) / (hz - nextHz);
}

inline std::vector<Tone> tonesOf(const std::vector<uint16_t>& samples) {
    const std::vector<double> edges = risingEdges(samples);
    std::vector<Run> runs;
    for (const Run& run : runsOfEqualPeriods(edges)) {
        if (run.periods() >= fewestPeriods) {
            runs.push_back(run);
        }
    }
    std::vector<double> periods;
    for (const Run& run : runs) {
        periods.push_back((edges[run.last] - edges[run.first]) / static_cast<double>(run.periods()));
    }
    std::vector<Tone> tones;
    double start = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const double hz = sampleRate / periods[i];
        const bool fromSilence = i == 0 || edges[runs[i].first] - edges[runs[i - 1].last] >= 3 * periods[i];
        if (fromSilence) {
            start = fadeInStart(samples, edges[runs[i].first]);
        }
        const bool followed =
            i + 1 < runs.size() && edges[runs[i + 1].first] - edges[runs[i].last] < 3 * periods[i];
        double end = 0;
        if (followed) {
            // The run's last rise and the one after it are one period apart in phase; either may lie by
            // the change and be rounded with both pitches, so each is taken from its own tone's line, one
            // period further in.
            const std::size_t last = runs[i].last;
            const double lastRise = edges[last - 1] + periods[i];
            const double nextRise =
                last + 2 < edges.size() ? edges[last + 2] - periods[i + 1] : edges[last + 1];
            end = changeBetween(lastRise, hz, nextRise, sampleRate / periods[i + 1]);
        } else {
            end = fadeOutStart(samples, edges[runs[i].last]);
        }
        tones.push_back({hz, end - start, start / sampleRate});
        start = end;
    }
    return tones;
}

inline bool near(double measured, double expected, double tolerance) {
    return std::fabs(measured - expected) <= tolerance * expected;
}

// A tone of `ms` milliseconds: its samples at 48 kHz, within the speaker's rounding, or longer by at most
// `slack` samples.
inline bool lastsExactly(const Tone& tone, double ms, double slack = 0, double shortSlack = 0) {
    const double over = tone.samples - ms * sampleRate / 1000.0;
    return over >= -lengthToleranceSamples - shortSlack && over <= lengthToleranceSamples + slack;
}

} // namespace speaker_capture
