// The speaker on a real SDL audio device: SDL's disk driver stands in for the sound card, so the test
// hears exactly the samples a card would get. No sound hardware or display is needed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/square_wave.h"

namespace {

std::vector<uint16_t> readSamples(const std::string& path) {
    std::vector<uint16_t> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return samples;
    }
    uint8_t bytes[2];
    while (std::fread(bytes, 1, 2, file) == 2) {
        samples.push_back(static_cast<uint16_t>(bytes[0] | bytes[1] << 8)); // the machine's order, x86
    }
    std::fclose(file);
    return samples;
}

TEST(SdlSpeakerTest, TheDeviceGetsTheToneAndThenSilence) {
    const std::string path = testing::TempDir() + "speaker_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
    {
        SdlSpeaker speaker;
        speaker.open();
        ASSERT_TRUE(speaker.isOpen()) << SDL_GetError();
        SDL_Delay(100);
        speaker.toneOn(440);
        SDL_Delay(500);
        speaker.toneOff();
        SDL_Delay(200);
        speaker.close();
    }
    const std::vector<uint16_t> samples = readSamples(path);
    std::remove(path.c_str());
    ASSERT_GT(samples.size(), 48000u * 6 / 10) << "about 0.8 s of sound at 48 kHz";

    std::size_t first = samples.size();
    std::size_t last = 0;
    int rising = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int offset = samples[i] - SquareWave::centre;
        ASSERT_LE(std::abs(offset), SquareWave::peak) << "sample " << i;
        if (offset != 0) {
            first = std::min(first, i);
            last = i;
        }
        if (i > 0 && samples[i - 1] < SquareWave::centre && samples[i] >= SquareWave::centre) {
            ++rising;
        }
    }
    ASSERT_LT(first, samples.size()) << "the tone never sounded";
    EXPECT_GT(first, 48000u * 5 / 100) << "silence comes first, until the tone starts";
    const double seconds = static_cast<double>(last - first) / 48000.0;
    EXPECT_NEAR(seconds, 0.5, 0.1) << "the tone lasts as long as it was on";
    EXPECT_NEAR(rising / seconds, 440.0, 10.0) << "the pitch";
    EXPECT_LT(last, samples.size() - 48000u * 5 / 100) << "silence after the tone";
}

} // namespace
