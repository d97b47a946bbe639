// The speaker on an SDL audio device (see sdl_speaker.h).
#include "backends/sdl/sdl_speaker.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <system_error>
#include <thread>

#include "backends/sdl/quiet_errors.h"
#include "backends/sdl/sdl_subsystems.h"
#include "host/posix/system_clock.h"

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<int64_t>::is_always_lock_free);

namespace {

constexpr uint32_t soundingBit = 1u << 16;

// Changes this much older than the device's opening were made while it could not open: their tones are
// over.
constexpr int64_t staleNs = 1'000'000'000;
// The longest a close waits for the device to play out the changes queued before it.
constexpr int64_t playOutLimitNs = 2'000'000'000;

// How often the keeper looks again at a device that is still playing changes the clock has passed.
constexpr int64_t playOutCheckNs = 100'000'000;

constexpr int fadeSamples = (SquareWave::rampMicroseconds * SdlSpeaker::sampleRate + 999'999) / 1'000'000;

} // namespace

SdlSpeaker::SdlSpeaker(int64_t closeAfterNs)
    : closeAfterNs_(closeAfterNs), placement_(sampleRate, latencySamples, fadeSamples), wave_(sampleRate) {}

SdlSpeaker::~SdlSpeaker() { close(); }

void SdlSpeaker::change(const ToneChange& change) {
    note_.store((change.on ? soundingBit : 0) | change.hz);
    noteChangedNs_.store(change.atNs);
    if (!changes_.push(change)) {
        changeLost_.store(true);
    }
}

void SdlSpeaker::toneOn(uint16_t hz, int64_t atNs) {
    change(ToneChange{atNs, hz, true});
    // The keeper, about to close the device, looks at the note once more after it has marked the device
    // closed: either it sees this tone and keeps the device, or this sees the mark and asks for the
    // device again.
    if (deviceOpen_.load()) {
        return;
    }
    const std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) {
        return;
    }
    if (!keeper_.joinable()) {
        try {
            keeper_ = std::thread([this] { keep(); });
        } catch (const std::system_error&) {
            // No thread to be had (the process's limits allow no more, or no memory for its stack): the
            // game plays on without this tone, and the next one tries again.
            return;
        }
    }
    toneWanted_ = true;
    wake_.notify_one();
}

void SdlSpeaker::toneOff(int64_t atNs) {
    // The frequency stays so that the tone fades out on its own note.
    change(ToneChange{atNs, static_cast<uint16_t>(note_.load() & 0xFFFF), false});
}

void SdlSpeaker::close() {
    playOutBeforeClosing();
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        stopped_ = true;
        wake_.notify_one();
    }
    if (keeper_.joinable()) {
        keeper_.join();
    }
}

// The program may end right after the last tone of a tune was switched off, while the device (SDL's
// disk driver on a busy machine, seconds behind the clock) has not yet placed it: closing then would cut
// the tune. So the device plays out what was queued, with its fade, for at most a bound.
void SdlSpeaker::playOutBeforeClosing() {
    const int64_t untilNs = monotonicNs() + playOutLimitNs;
    const auto waitUntil = [&](const auto& done) {
        while (deviceOpen_.load() && !done()) {
            if (monotonicNs() >= untilNs) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return deviceOpen_.load();
    };
    if (!waitUntil([this] { return changes_.empty(); })) {
        return;
    }
    // The buffer that took the last change, and the next, which holds the end of its fade.
    const uint64_t placedIn = callbacks_.load();
    waitUntil([this, placedIn] { return callbacks_.load() >= placedIn + 2; });
}

bool SdlSpeaker::quietLongEnough(int64_t nowNs) const {
    return (note_.load() & soundingBit) == 0 && nowNs - noteChangedNs_.load() >= closeAfterNs_ &&
           playedOut_.load();
}

void SdlSpeaker::keep() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!stopping_) {
        if (!deviceOpen_.load()) {
            if (!toneWanted_) {
                wake_.wait(hold);
                continue;
            }
            toneWanted_ = false;
            hold.unlock();
            // Without sound on this machine the tone is dropped, and the next one tries again.
            openDevice();
            hold.lock();
            continue;
        }
        // The open device plays whatever tone asked for it meanwhile.
        toneWanted_ = false;
        const int64_t now = monotonicNs();
        if (!quietLongEnough(now)) {
            const int64_t quietFor = (note_.load() & soundingBit) != 0 ? 0 : now - noteChangedNs_.load();
            // A device behind the clock may still have the last tones to play: it is looked at again a
            // little later.
            wake_.wait_for(hold,
                           std::chrono::nanoseconds(std::max(closeAfterNs_ - quietFor, playOutCheckNs)));
            continue;
        }
        deviceOpen_.store(false);
        if (!quietLongEnough(monotonicNs())) {
            deviceOpen_.store(true);
            continue;
        }
        hold.unlock();
        closeDevice();
        hold.lock();
    }
    hold.unlock();
    deviceOpen_.store(false);
    closeDevice();
    // SDL keeps its error message for each thread that calls it; this thread is not one of SDL's own,
    // whose messages SDL frees when they end.
    SDL_TLSCleanup();
}

bool SdlSpeaker::openDevice() {
    // No callback runs while the device is closed, so the keeper may take the queue's stale changes.
    placement_.restart(changes_, monotonicNs() - staleNs);
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    const QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_U16SYS;
    wanted.channels = 1;
    wanted.samples = bufferSamples;
    wanted.callback = fillBuffer;
    wanted.userdata = this;
    // No changes allowed: SDL converts for the hardware, and the buffer stays 5 ms long.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opens_.fetch_add(1);
    deviceOpen_.store(true);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::closeDevice() {
    if (device_ == 0) {
        return;
    }
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlSpeaker::fillBuffer(void* speaker, Uint8* stream, int length) {
    auto& self = *static_cast<SdlSpeaker*>(speaker);
    const std::span<uint16_t> samples(reinterpret_cast<uint16_t*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(uint16_t));
    const int64_t now = monotonicNs();
    bool started = false;
    bool sounding = self.placement_.sounding();
    self.placement_.place(now, static_cast<int>(samples.size()), self.changes_, [&](const ToneSpan& span) {
        started = started || (span.on && !sounding);
        sounding = span.on;
        self.wave_.render(
            samples.subspan(static_cast<std::size_t>(span.offset), static_cast<std::size_t>(span.count)),
            span.hz, span.on);
    });
    if (started) {
        self.toneStartNs_.store(now, std::memory_order_relaxed);
    }
    ToneChange next;
    const bool drained = !self.changes_.peek(next);
    if (drained && self.changeLost_.exchange(false)) {
        const uint32_t note = self.note_.load();
        self.placement_.settle(static_cast<uint16_t>(note & 0xFFFF), (note & soundingBit) != 0);
    }
    self.playedOut_.store(drained && !self.placement_.sounding());
    self.callbacks_.fetch_add(1);
}
