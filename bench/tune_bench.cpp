// The outcome tunes on SDL's disk audio driver, timed as the desktop times them (each pause counted on the
// game's own time, slept and then spun to its end), read back from the driver's file: how far each tone
// is from its time at 48 kHz, in samples, and how much of the clock's pace the driver kept meanwhile. The
// driver renders a buffer and then sleeps a buffer's length, so it falls behind the clock, the more so on
// a busy machine; the tones should not. Run it beside a load (`stress-ng --cpu $(nproc)`) to see both.
// Figures only.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "backends/sdl/sdl_speaker.h"
#include "bench_support.h"
#include "host/pacing/game_time.h"
#include "host/posix/system_clock.h"
#include "support/speaker_capture.h"

namespace {

struct Note {
    uint16_t hz;
    int ms;
};

// At speed 500: the crash tune's 400 Hz tones join into one.
const std::vector<Note> crashTune = {{400, 1000}, {400, 1000}, {400, 1000},
                                     {400, 1000}, {400, 1000}, {100, 3000}};
const std::vector<Note> landingTune = {{300, 625}, {500, 625}, {700, 625}, {300, 625}, {250, 625},
                                       {200, 625}, {300, 625}, {500, 625}, {700, 625}, {400, 625},
                                       {300, 625}, {250, 625}, {200, 1500}};

// A pause as the back end makes it: from the game's time, slept to its last tenth of a millisecond and
// spun from there.
void pause(GameTime& time, int ms) {
    const int64_t start = time.at(monotonicNs());
    const int64_t due = start + static_cast<int64_t>(ms) * 1'000'000;
    sleepUntilNs(due - 100'000);
    while (monotonicNs() < due) {
    }
    time.pauseEnded(due, monotonicNs());
}

std::vector<Note> heardAs(const std::vector<Note>& tune) {
    std::vector<Note> joined;
    for (const Note& note : tune) {
        if (!joined.empty() && joined.back().hz == note.hz) {
            joined.back().ms += note.ms;
        } else {
            joined.push_back(note);
        }
    }
    return joined;
}

void play(const char* name, const std::vector<Note>& tune) {
    const std::string path = std::string("tune_bench_") + name + ".raw";
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    int64_t tuneNs = 0;
    int64_t written = 0;
    {
        // Closed 200 ms after the tune, once the driver has written it all.
        SdlSpeaker speaker(200'000'000);
        GameTime time;
        const int64_t start = monotonicNs();
        for (const Note& note : tune) {
            const int64_t now = monotonicNs();
            speaker.toneOn(note.hz, time.at(now));
            time.backEndTook(monotonicNs() - now);
            pause(time, note.ms);
        }
        speaker.toneOff(time.at(monotonicNs()));
        tuneNs = monotonicNs() - start;
        while (speaker.isOpen()) {
            SDL_Delay(10);
        }
        written = monotonicNs() - start;
        speaker.close();
    }
    const std::vector<uint16_t> samples = speaker_capture::readCapture(path.c_str());
    std::remove(path.c_str());
    const std::vector<speaker_capture::Tone> tones = speaker_capture::tonesOf(samples);
    const std::vector<Note> expected = heardAs(tune);
    std::printf("%s tune: %zu tones heard of %zu; the tune took %.1f ms; the driver wrote %zu samples until "
                "the speaker closed, %.1f %% of the clock's pace\n",
                name, tones.size(), expected.size(), static_cast<double>(tuneNs) / 1e6, samples.size(),
                100.0 * static_cast<double>(samples.size()) / 48000.0 / (static_cast<double>(written) / 1e9));
    double worst = 0;
    for (std::size_t i = 0; i < tones.size() && i < expected.size(); ++i) {
        const double off = tones[i].samples - expected[i].ms * 48.0;
        worst = std::max(worst, std::abs(off));
        std::printf("  %5.0f Hz  %9.2f samples for %d ms (%+.2f samples, %+.3f %%)\n", tones[i].hz,
                    tones[i].samples, expected[i].ms, off, 100.0 * off / (expected[i].ms * 48.0));
    }
    std::printf("  worst tone: %.2f samples from its time\n", worst);
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
    sharpenSleeps();
    play("landing", landingTune);
    play("crash", crashTune);
    return 0;
}
