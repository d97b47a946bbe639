// The landing tune as the speaker really played it: reads what SDL's disk audio driver wrote (the
// speaker's own format, unsigned 16-bit mono at 48 kHz), cuts it into tones and compares them with the
// landing tune of a flight at the given speed. Lengths are counted in samples: each tone must be its
// time at 48 kHz to within a sample, however slowly the driver wrote (it renders a buffer and then
// sleeps a buffer's length, so it runs behind the clock, the more so on a busy machine).
//
//   landing_tune_check <capture.raw> <speedSetting>
//   prints the tones; exit 0 when they are the tune's
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/speaker_capture.h"

namespace {

using namespace speaker_capture;

constexpr int tuneHz[] = {300, 500, 700, 300, 250, 200, 300, 500, 700, 400, 300, 250, 200};
constexpr std::size_t tuneLength = std::size(tuneHz);

bool compareWithTune(const std::vector<Tone>& tones, int speedSetting) {
    bool right = tones.size() == tuneLength;
    std::printf("%3s %10s %12s %12s   %s\n", "", "Hz", "samples", "starts at s", "expected");
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Tone& tone = tones[i];
        std::printf("%3zu %10.1f %12.2f %12.3f", i + 1, tone.hz, tone.samples, tone.startSeconds);
        if (i >= tuneLength) {
            std::printf("   no tone expected\n");
            continue;
        }
        // Worked in whole milliseconds, multiplying first, as the game pauses.
        const int expectedMs = i + 1 < tuneLength ? 5 * speedSetting / 4 : 3 * speedSetting;
        const bool good = near(tone.hz, tuneHz[i], frequencyTolerance) && lastsExactly(tone, expectedMs);
        std::printf("   %d Hz, %d ms = %.0f samples%s\n", tuneHz[i], expectedMs,
                    expectedMs * sampleRate / 1000.0, good ? "" : "   <-- WRONG");
        right = right && good;
    }
    if (tones.size() != tuneLength) {
        std::printf("%zu tones heard, the landing tune has %zu\n", tones.size(), tuneLength);
    }
    return right;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: landing_tune_check <capture.raw> <speedSetting>\n");
        return 2;
    }
    const std::vector<uint16_t> samples = readCapture(argv[1]);
    std::printf("capture: %zu samples, %.3f s at 48 kHz\n", samples.size(),
                static_cast<double>(samples.size()) / sampleRate);
    const std::vector<Tone> tones = tonesOf(samples);
    return compareWithTune(tones, std::atoi(argv[2])) ? 0 : 1;
}
