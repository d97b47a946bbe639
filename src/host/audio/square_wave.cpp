// The speaker's band-limited square wave (see square_wave.h).
#include "host/audio/square_wave.h"

#include <cmath>

namespace {

// The polynomial band-limited step: rounds off an edge over the sample either side of it, which takes
// the worst of the aliasing out of high notes at almost no cost.
double bandLimitedStep(double phase, double phaseStep) {
    if (phase < phaseStep) {
        const double t = phase / phaseStep;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - phaseStep) {
        const double t = (phase - 1.0) / phaseStep;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

SquareWave::SquareWave(int sampleRate)
    : sampleRate_(sampleRate), rampStep_(1e6 / (rampMicroseconds * static_cast<double>(sampleRate))) {}

double SquareWave::nextValue(double phaseStep) {
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += bandLimitedStep(phase_, phaseStep);
    value -= bandLimitedStep(std::fmod(phase_ + 0.5, 1.0), phaseStep);
    phase_ += phaseStep;
    if (phase_ >= 1.0) {
        phase_ -= 1.0;
    }
    return value;
}

void SquareWave::render(std::span<uint16_t> samples, uint16_t hz, bool on) {
    const double phaseStep = static_cast<double>(hz) / sampleRate_;
    const bool audible = on && hz > 0 && phaseStep < 0.5;
    if (audible) {
        lastPhaseStep_ = phaseStep;
    }
    for (uint16_t& sample : samples) {
        gain_ = audible ? std::fmin(1.0, gain_ + rampStep_) : std::fmax(0.0, gain_ - rampStep_);
        if (gain_ == 0.0) {
            sample = centre;
            continue;
        }
        // A tone fading out keeps the last note it could play, so even a jump out of range fades.
        const double value = nextValue(lastPhaseStep_) * gain_ * peak;
        sample = static_cast<uint16_t>(centre + static_cast<int>(std::lround(value)));
    }
}
