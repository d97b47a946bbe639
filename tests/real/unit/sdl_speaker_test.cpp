// The speaker on a real SDL audio device: SDL's disk driver stands in for the sound card, so the test
// hears exactly the samples a card would get. No sound hardware or display is needed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_speaker.h"
#include "host/audio/square_wave.h"
#include "host/posix/system_clock.h"
#include "support/speaker_capture.h"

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

std::string capturePath(const char* name) {
    return testing::TempDir() + name + std::to_string(getpid()) + ".raw";
}

void useDiskDriver(const std::string& path) {
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
}

bool waitUntil(const SdlSpeaker& speaker, bool open, int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (speaker.isOpen() == open) {
            return true;
        }
        SDL_Delay(5);
    }
    return speaker.isOpen() == open;
}

// The tone in a capture: its first and last samples off the centre.
struct ToneFound {
    std::size_t first = 0;
    std::size_t last = 0;
    bool found = false;
};

ToneFound findTone(const std::vector<uint16_t>& samples) {
    ToneFound tone;
    tone.first = samples.size();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int offset = samples[i] - SquareWave::centre;
        EXPECT_LE(std::abs(offset), SquareWave::peak) << "sample " << i;
        if (offset != 0) {
            tone.first = std::min(tone.first, i);
            tone.last = i;
            tone.found = true;
        }
    }
    return tone;
}

constexpr std::size_t buffer = SdlSpeaker::bufferSamples;
// A capture's one tone, its length in samples read from its fades: however fast the disk driver wrote,
// this is the tone's time at 48 kHz.
speaker_capture::Tone onlyTone(const std::vector<uint16_t>& samples) {
    const std::vector<speaker_capture::Tone> tones = speaker_capture::tonesOf(samples);
    EXPECT_EQ(tones.size(), 1u);
    return tones.empty() ? speaker_capture::Tone{0.0, 0.0, 0.0} : tones.front();
}

long samplesIn(int64_t ns) { return std::lround(static_cast<double>(ns) * SdlSpeaker::sampleRate / 1e9); }

// Switches the tone off at the time it reads, and says whether the change was in the speaker's queue
// within a millisecond of that time. The device renders a change's sample some 50 ms (its latency)
// after the change's time, so a change that a busy machine holds up longer than that lands late: the
// length tests then play their tone again rather than measure the scheduler.
bool switchedOffPromptly(SdlSpeaker& speaker, int64_t& offNs) {
    offNs = monotonicNs();
    speaker.toneOff(offNs);
    return monotonicNs() - offNs < 1'000'000;
}
constexpr int lengthAttempts = 5;

TEST(SdlSpeakerTest, TheDeviceOpensForTheFirstToneAndGetsItThenSilence) {
    const std::string path = capturePath("speaker_");
    useDiskDriver(path);
    int64_t onNs = 0;
    int64_t offNs = 0;
    bool prompt = false;
    for (int attempt = 0; attempt < lengthAttempts && !prompt; ++attempt) {
        SdlSpeaker speaker;
        SDL_Delay(100);
        EXPECT_FALSE(speaker.isOpen()) << "no device before a tone";
        onNs = monotonicNs();
        speaker.toneOn(440, onNs);
        ASSERT_TRUE(waitUntil(speaker, true, 2000)) << SDL_GetError();
        SDL_Delay(500);
        prompt = switchedOffPromptly(speaker, offNs);
        SDL_Delay(200);
        EXPECT_TRUE(speaker.isOpen()) << "the device stays open through a short silence";
        speaker.close();
        EXPECT_FALSE(speaker.isOpen());
    }
    ASSERT_TRUE(prompt) << "the machine held up every switch-off by a millisecond or more";
    const std::vector<uint16_t> samples = readSamples(path);
    std::remove(path.c_str());
    ASSERT_GT(samples.size(), 48000u * 3 / 10) << "about 0.7 s of sound at 48 kHz";
    const ToneFound tone = findTone(samples);
    ASSERT_TRUE(tone.found) << "the tone never sounded";
    EXPECT_LE(tone.first, SdlSpeaker::latencySamples + buffer)
        << "the device opened for the tone, which starts within the speaker's latency";
    const speaker_capture::Tone heard = onlyTone(samples);
    EXPECT_NEAR(heard.samples, samplesIn(offNs - onNs), speaker_capture::lengthToleranceSamples)
        << "the tone lasts as long as it was on";
    EXPECT_NEAR(heard.hz, 440.0, 440.0 * speaker_capture::frequencyTolerance) << "the pitch";
    EXPECT_LT(tone.last, samples.size() - 48000u * 5 / 100) << "silence after the tone";
}

TEST(SdlSpeakerTest, SilenceClosesTheDeviceAndTheNextToneOpensItAgain) {
    const std::string path = capturePath("speaker_reopen_");
    useDiskDriver(path);
    constexpr int64_t closeAfterMs = 400;
    std::vector<uint16_t> reopened;
    int64_t onNs = 0;
    int64_t offNs = 0;
    bool prompt = false;
    for (int attempt = 0; attempt < lengthAttempts && !prompt; ++attempt) {
        SdlSpeaker speaker(closeAfterMs * 1'000'000);
        speaker.toneOn(300, monotonicNs());
        ASSERT_TRUE(waitUntil(speaker, true, 2000)) << SDL_GetError();
        SDL_Delay(100);
        speaker.toneOff(monotonicNs());
        SDL_Delay(closeAfterMs / 2);
        EXPECT_TRUE(speaker.isOpen()) << "closed before the silence was long enough";
        // A tone within the wait starts the silence anew.
        speaker.toneOn(300, monotonicNs());
        SDL_Delay(50);
        speaker.toneOff(monotonicNs());
        SDL_Delay(closeAfterMs * 3 / 4);
        EXPECT_TRUE(speaker.isOpen()) << "the second tone did not keep the device open";
        ASSERT_TRUE(waitUntil(speaker, false, closeAfterMs)) << "the device stayed open in silence";
        EXPECT_EQ(speaker.opens(), 1);

        // The disk driver starts its file anew when the device opens again.
        onNs = monotonicNs();
        speaker.toneOn(880, onNs);
        ASSERT_TRUE(waitUntil(speaker, true, 2000)) << "the tone did not open the device again";
        SDL_Delay(300);
        prompt = switchedOffPromptly(speaker, offNs);
        SDL_Delay(100);
        EXPECT_EQ(speaker.opens(), 2);
        speaker.close();
    }
    ASSERT_TRUE(prompt) << "the machine held up every switch-off by a millisecond or more";
    reopened = readSamples(path);
    std::remove(path.c_str());
    const ToneFound tone = findTone(reopened);
    ASSERT_TRUE(tone.found) << "the tone after the reopening never sounded";
    EXPECT_LE(tone.first, SdlSpeaker::latencySamples + buffer)
        << "the tone starts within the speaker's latency of the reopened device's start";
    const speaker_capture::Tone heard = onlyTone(reopened);
    EXPECT_NEAR(heard.samples, samplesIn(offNs - onNs), speaker_capture::lengthToleranceSamples)
        << "the whole tone, from its start";
    EXPECT_NEAR(heard.hz, 880.0, 880.0 * speaker_capture::frequencyTolerance) << "the pitch";
    EXPECT_NEAR(heard.startSeconds * speaker_capture::sampleRate, static_cast<double>(tone.first), 48.0)
        << "the capture holds a sound before the tone";
}

// While it stands, the process's address space has no room left for a thread's stack, as under a low
// `ulimit -v`; the limit as it was comes back after. No thread may have ended in this process before:
// the C library keeps the stacks of ended threads for new ones.
class NoRoomForAThread {
  public:
    NoRoomForAThread() {
        getrlimit(RLIMIT_AS, &before_);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit lowered = before_;
        lowered.rlim_cur =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 1024 * 1024;
        set_ = pages > 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~NoRoomForAThread() { setrlimit(RLIMIT_AS, &before_); }
    NoRoomForAThread(const NoRoomForAThread&) = delete;
    NoRoomForAThread& operator=(const NoRoomForAThread&) = delete;
    bool set() const { return set_; }

  private:
    rlimit before_{};
    bool set_ = false;
};

bool aThreadStarts() {
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

TEST(SdlSpeakerTest, AToneWithoutRoomForTheSpeakersThreadIsSilentAndTheNextToneSounds) {
    const std::string path = capturePath("speaker_no_thread_");
    useDiskDriver(path);
    SdlSpeaker speaker;
    {
        const NoRoomForAThread limit;
        ASSERT_TRUE(limit.set());
        ASSERT_FALSE(aThreadStarts()) << "the lowered limit still lets a thread start";
        speaker.toneOn(440, monotonicNs());
        EXPECT_FALSE(speaker.isOpen());
        speaker.toneOff(monotonicNs());
    }
    speaker.toneOn(440, monotonicNs());
    EXPECT_TRUE(waitUntil(speaker, true, 2000)) << "with room again, a tone did not open the device";
    speaker.toneOff(monotonicNs());
    speaker.close();
    EXPECT_EQ(speaker.opens(), 1);
    std::remove(path.c_str());
}

TEST(SdlSpeakerTest, WithoutSoundTheToneIsDroppedQuietly) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    SdlSpeaker speaker;
    speaker.toneOn(440, monotonicNs());
    SDL_Delay(200);
    EXPECT_FALSE(speaker.isOpen());
    EXPECT_EQ(speaker.opens(), 0);
    speaker.toneOff(monotonicNs());
    speaker.close();
}

} // namespace
