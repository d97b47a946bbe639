// What SDL's disk audio driver wrote of the speaker (unsigned 16-bit mono at 48 kHz), cut into tones:
// the checks that hold a capture against a tune or a tone log share it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace speaker_capture {

constexpr double sampleRate = 48000.0;
constexpr int centre = 32768;
// A quarter of the wave's peak: the ramps and the rounded edges cross it cleanly.
constexpr int threshold = 1024;
// An edge this far after the last one (longer than a 50 Hz period) follows a silence.
constexpr long silenceSamples = 960;
// Periods within this share of a tone's mean belong to that tone.
constexpr double periodTolerance = 0.04;
// A tone is at least this many periods; shorter runs are the periods that straddle a change of note.
constexpr std::size_t fewestPeriods = 3;
constexpr double frequencyTolerance = 0.02;
constexpr double lengthTolerance = 0.05;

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

// Where the wave rises through the centre, with hysteresis so that silence and ramps make no edges.
inline std::vector<long> risingEdges(const std::vector<uint16_t>& samples) {
    std::vector<long> edges;
    bool known = false;
    bool high = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int value = samples[i] - centre;
        if (value > threshold) {
            if (known && !high) {
                edges.push_back(static_cast<long>(i));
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

inline std::vector<Run> runsOfEqualPeriods(const std::vector<long>& edges) {
    std::vector<Run> runs;
    std::size_t first = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const double period = static_cast<double>(edges[i + 1] - edges[i]);
        const std::size_t periods = i - first;
        const double mean = periods == 0 ? period : static_cast<double>(edges[i] - edges[first]) / periods;
        const bool silenceBefore = edges[i + 1] - edges[i] > silenceSamples;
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

struct Tone {
    double hz;
    double ms;
    double startSeconds;
};

inline std::vector<Tone> tonesOf(const std::vector<long>& edges, double samplesPerSecond) {
    std::vector<Run> runs;
    for (const Run& run : runsOfEqualPeriods(edges)) {
        if (run.periods() >= fewestPeriods) {
            runs.push_back(run);
        }
    }
    std::vector<Tone> tones;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const long start = edges[runs[i].first];
        const long end = edges[runs[i].last];
        const double period = static_cast<double>(end - start) / static_cast<double>(runs[i].periods());
        // A tone that the next one follows at once lasts until the next begins; one before a silence
        // lasts one period past its last rising edge.
        const bool followed = i + 1 < runs.size() && edges[runs[i + 1].first] - end < 3 * period;
        const double samples = followed ? static_cast<double>(edges[runs[i + 1].first] - start)
                                        : static_cast<double>(end - start) + period;
        tones.push_back({sampleRate / period, 1000.0 * samples / samplesPerSecond,
                         static_cast<double>(start) / sampleRate});
    }
    return tones;
}

inline bool near(double measured, double expected, double tolerance) {
    return std::fabs(measured - expected) <= tolerance * expected;
}

// The rate the driver wrote at, as measured; a rate above the sample rate or far below it is no
// measurement of this driver, which never runs ahead of the clock.
inline bool paceOf(int argc, char** argv, int rateArgument, double& samplesPerSecond) {
    samplesPerSecond = argc > rateArgument ? std::atof(argv[rateArgument]) : sampleRate;
    const double pace = samplesPerSecond / sampleRate;
    std::printf("lengths counted at %.0f samples a second (the driver kept %.1f %% of the clock's pace)\n",
                samplesPerSecond, 100.0 * pace);
    if (pace < 0.5 || pace > 1.02) {
        std::printf("that pace is no measurement of the disk driver\n");
        return false;
    }
    return true;
}

} // namespace speaker_capture
