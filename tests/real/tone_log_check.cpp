// The speaker as it really played a run, against the tone log the scripted back end kept for the same
// run: reads what SDL's disk audio driver wrote, cuts it into tones and compares their frequencies and
// lengths, one by one, with the log's (one "hz start end" line per tone, in virtual milliseconds). Tones
// of one frequency that follow each other at once sound as one, so the log's are joined the same way.
// Lengths are counted in samples: each tone must be its logged time at 48 kHz to within a sample,
// however slowly the driver wrote, or longer by at most the share of its length given, or shorter by at
// most the milliseconds given.
//
//   tone_log_check <capture.raw> <tones> [longer by at most this share [shorter by at most these ms]]
//   prints the tones; exit 0 when they are the log's
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "support/speaker_capture.h"

namespace {

using namespace speaker_capture;

struct LoggedTone {
    int hz;
    uint64_t startMs;
    uint64_t endMs;
};

std::vector<LoggedTone> readToneLog(const char* path) {
    std::vector<LoggedTone> tones;
    std::ifstream file(path);
    LoggedTone tone{};
    while (file >> tone.hz >> tone.startMs >> tone.endMs) {
        if (!tones.empty() && tones.back().hz == tone.hz && tones.back().endMs == tone.startMs) {
            tones.back().endMs = tone.endMs;
        } else {
            tones.push_back(tone);
        }
    }
    return tones;
}

bool compareWithLog(const std::vector<Tone>& heard, const std::vector<LoggedTone>& logged, double slack,
                    double shortMs) {
    bool right = heard.size() == logged.size();
    std::printf("%3s %10s %12s %12s   %s\n", "", "Hz", "samples", "starts at s", "logged");
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Tone& tone = heard[i];
        std::printf("%3zu %10.1f %12.2f %12.3f", i + 1, tone.hz, tone.samples, tone.startSeconds);
        if (i >= logged.size()) {
            std::printf("   no tone logged\n");
            continue;
        }
        const double loggedMs = static_cast<double>(logged[i].endMs - logged[i].startMs);
        const bool good = near(tone.hz, logged[i].hz, frequencyTolerance) &&
                          lastsExactly(tone, loggedMs, slack * loggedMs * sampleRate / 1000.0,
                                       shortMs * sampleRate / 1000.0);
        std::printf("   %d Hz, %.0f ms = %.0f samples%s\n", logged[i].hz, loggedMs,
                    loggedMs * sampleRate / 1000.0, good ? "" : "   <-- WRONG");
        right = right && good;
    }
    if (heard.size() != logged.size()) {
        std::printf("%zu tones heard, the log has %zu\n", heard.size(), logged.size());
    }
    return right;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::printf("usage: tone_log_check <capture.raw> <tones> [longer by at most this share [shorter by at "
                    "most these ms]]\n");
        return 2;
    }
    const std::vector<LoggedTone> logged = readToneLog(argv[2]);
    if (logged.empty()) {
        std::printf("%s logs no tone\n", argv[2]);
        return 1;
    }
    const std::vector<uint16_t> samples = readCapture(argv[1]);
    std::printf("capture: %zu samples, %.3f s at 48 kHz\n", samples.size(),
                static_cast<double>(samples.size()) / sampleRate);
    const double slack = argc >= 4 ? std::atof(argv[3]) : 0.0;
    const double shortMs = argc == 5 ? std::atof(argv[4]) : 0.0;
    return compareWithLog(tonesOf(samples), logged, slack, shortMs) ? 0 : 1;
}
