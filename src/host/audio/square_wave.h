// The speaker's voice: a band-limited square wave, unsigned 16-bit samples centred on 32768, that fades
// in and out over a short ramp so a tone starting or stopping never clicks.
#pragma once

#include <cstdint>
#include <span>

class SquareWave {
  public:
    static constexpr uint16_t centre = 32768;
    // An eighth of full scale: loud enough to hear, far from harsh.
    static constexpr int peak = 4096;
    static constexpr int rampMicroseconds = 1500;

    explicit SquareWave(int sampleRate);

    // Fills the samples with the tone at hz while `on`, carrying phase and ramp on from the last call.
    // Tones at or above half the sample rate cannot be rendered and stay silent.
    void render(std::span<uint16_t> samples, uint16_t hz, bool on);

  private:
    double nextValue(double phaseStep);

    int sampleRate_;
    double rampStep_;
    double phase_ = 0.0;
    double gain_ = 0.0;
    double lastPhaseStep_ = 0.0;
};
