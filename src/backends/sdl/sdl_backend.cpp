// The back end for players: start-up, the screen's opening and closing; SDL events into the key queue,
// and the key tests, key reads and pauses that keep the window shown while they wait (see
// frame_pacing.h); speaker, clock, console and the program's end.
#include "backends/sdl/sdl_backend.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "backends/sdl/key_codes.h"
#include "backends/sdl/quiet_errors.h"
#include "backends/sdl/sdl_subsystems.h"
#include "backends/sdl/x11_errors.h"
#include "host/posix/ending_signals.h"
#include "host/posix/output_at_end.h"
#include "host/posix/system_clock.h"
#include "host/posix/write_signals.h"
#include "machine/backend/program_end.h"
#include "machine/screen/framebuffer.h"

namespace {

// Whether SDL's events are up, so that the signal watcher may wake the game from a wait on them; both
// change under the lock SDL's subsystems start and stop under.
bool eventsLive = false;

// On the signal watcher's thread: an event wakes the game's thread from a wait on the window's events.
void wakeFromEventWait() {
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    if (eventsLive) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }
}

void setEventsLive(bool live) {
    const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
    eventsLive = live;
}

} // namespace

SdlBackend::SdlBackend() {
    // First, before SDL or the speaker starts a thread: SIGHUP and SIGTERM become a request the game's
    // thread acts on (see endIfTold).
    watchEndingSignals(wakeFromEventWait);
    console_.interruptWhenReadable(endingSignalDescriptor());
    // Ctrl+C in the terminal keeps its ordinary meaning, and the record file code guards its writes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    silenceSdlLog();
    sharpenSleeps();
    ignoreWriteSignals();
}

namespace {
SdlBackend* running = nullptr;
} // namespace

int16_t SdlBackend::openScreen() {
    keys_.clear();
    running = this;
    const int16_t result = window_.open();
    if (result == 0) {
        watchForLostWindow(window_.sdlWindow(), displayGone);
        setEventsLive(true);
        gamepads_.start();
    }
    endIfTold();
    return result;
}

void SdlBackend::endIfTold() {
    const int signal = endingSignal();
    if (signal == 0 || endTold_) {
        return;
    }
    endTold_ = true;
    keys_.clear();
    endRequested(128 + signal);
}

void SdlBackend::windowGone(WindowLoss loss) {
    keys_.clear();
    setEventsLive(false);
    if (loss == WindowLoss::displayLost) {
        displayLost_ = true;
    } else {
        if (loss == WindowLoss::destroyedFromOutside) {
            releaseWaitsForDestroyedWindow(window_.sdlWindow());
        }
        stopWatchingWindow();
        window_.close();
    }
    graphicsLost();
}

void SdlBackend::displayGone() { running->windowGone(WindowLoss::displayLost); }

void SdlBackend::closeScreen() {
    setEventsLive(false);
    if (!displayLost_) {
        stopWatchingWindow();
        window_.close();
    }
    keys_.clear();
    // What was typed into the terminal while the window had the game's attention is not an answer.
    console_.discardTypedInput();
}

// ---- Keys ----

bool SdlBackend::pumpEvents() {
    gamepads_.update();
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
        any = true;
    }
    if (window_.isOpen() && windowDestroyedFromOutside()) {
        windowGone(WindowLoss::destroyedFromOutside);
    }
    return any;
}

bool SdlBackend::waitForEvents(int timeoutMs) {
    SDL_Event event;
    if (gamepads_.started()) {
        // SDL's own wait does not wake for a pad: the wait watches the pads' device files, /dev/input and
        // SDL's news of pads with the display (and the ending signals' descriptor, since an event pushed
        // to SDL would not wake it) where it can; elsewhere it wakes at least once a second to notice
        // pads plugged in.
        if (gamepads_.waitForDisplayOrPads(window_.sdlWindow(), timeoutMs, endingSignalDescriptor())) {
            endIfTold();
            return pumpEvents();
        }
        const int limitMs =
            timeoutMs < 0 ? SdlGamepads::hotPlugCheckMs : std::min(timeoutMs, SdlGamepads::hotPlugCheckMs);
        if (SDL_WaitEventTimeout(&event, limitMs) != 0) {
            handleEvent(event);
            pumpEvents();
            return true;
        }
        endIfTold();
        return pumpEvents();
    }
    if ((timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs)) == 0) {
        return false;
    }
    handleEvent(event);
    pumpEvents();
    return true;
}

void SdlBackend::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        windowGone(WindowLoss::closed);
        break;
    case SDL_SYSWMEVENT:
        if (isDestructionOfWatchedWindow(event)) {
            windowGone(WindowLoss::destroyedFromOutside);
        }
        break;
    case SDL_USEREVENT:
        endIfTold();
        break;
    case SDL_KEYDOWN:
        handleKeyPress(event.key);
        break;
    case SDL_KEYUP:
        if (event.key.keysym.scancode == fullscreenKey_) {
            fullscreenKey_ = SDL_SCANCODE_UNKNOWN;
        }
        break;
    case SDL_TEXTINPUT:
        for (const char code : textCodes(event.text.text)) {
            const uint8_t byte = static_cast<uint8_t>(code);
            queueKey(&byte, 1);
        }
        break;
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_.handleWindowEvent(event);
        break;
    default:
        if (PadKeys pad; gamepads_.handleEvent(event, pad)) {
            // Each code a key of its own, as if typed one after the other.
            for (uint8_t i = 0; i < pad.count; ++i) {
                queueKey(&pad.codes[i], 1);
            }
        }
        break;
    }
}

void SdlBackend::queueKey(const uint8_t* codes, std::size_t count) {
    // A key of two codes (0, then a scan code) is neither a digit nor b, whatever its scan code's value.
    if (keys_.push({codes, count}) && count == 1) {
        gamepads_.keyQueued(codes[0]);
    }
}

void SdlBackend::handleKeyPress(const SDL_KeyboardEvent& key) {
    // The Enter of Alt+Enter, still held after Alt is let go, must not start repeating as an Enter.
    if (key.repeat != 0 && key.keysym.scancode == fullscreenKey_) {
        return;
    }
    const KeyTranslation translation =
        translateKeyPress(key.keysym.sym, key.keysym.scancode, key.keysym.mod, key.repeat != 0);
    switch (translation.action) {
    case KeyAction::queue:
        queueKey(translation.codes.data(), translation.count);
        break;
    case KeyAction::toggleFullscreen:
        fullscreenKey_ = key.keysym.scancode;
        window_.toggleFullscreen();
        break;
    case KeyAction::quit:
        endAtOnce(interruptedExitCode);
        break;
    case KeyAction::screenshot:
        screenshotKeyPressed();
        break;
    case KeyAction::none:
        break;
    }
}

bool SdlBackend::keyWaiting() {
    endIfTold();
    if (!window_.isOpen()) {
        return !keys_.empty();
    }
    pumpEvents();
    pacing_.keyTested(framebuffer().revision);
    if (!keys_.empty()) {
        return true;
    }
    const PacingStep step = pacing_.keyTestStep(window_.timing(), monotonicNs());
    take(step);
    if (step.action == PacingAction::waitForEvents) {
        gameTime_.waitedForPlayer();
    }
    return !keys_.empty();
}

uint8_t SdlBackend::readKey() {
    endIfTold();
    gameTime_.waitedForPlayer();
    if (!window_.isOpen()) {
        return keys_.empty() ? readTerminalKey() : keys_.pop();
    }
    pumpEvents();
    while (keys_.empty()) {
        take(FramePacing::keyReadStep(window_.timing()));
    }
    return keys_.pop();
}

std::optional<uint8_t> SdlBackend::takeKeyWithoutWaiting() {
    if (!window_.isOpen()) {
        return std::nullopt;
    }
    pumpEvents();
    if (keys_.empty()) {
        return std::nullopt;
    }
    return keys_.pop();
}

uint8_t SdlBackend::readTerminalKey() {
    // Without a window the only keys are the terminal's, which hands them over a line at a time.
    const std::optional<uint8_t> byte = console_.readByte();
    endIfTold();
    if (!byte) {
        // End of input: no key will ever come, and waiting for one would hang the game.
        endAtOnce(interruptedExitCode);
    }
    return *byte == '\n' ? 13 : *byte;
}

// ---- Pause ----

void SdlBackend::take(const PacingStep& step) {
    switch (step.action) {
    case PacingAction::snapshot:
        window_.snapshot();
        break;
    case PacingAction::show:
        window_.show();
        break;
    case PacingAction::present:
        window_.present();
        break;
    case PacingAction::waitForEvents:
        waitForEvents(step.waitMs);
        break;
    case PacingAction::sleep:
        sleepUntilNs(step.untilNs);
        break;
    case PacingAction::spin:
        while (monotonicNs() < step.untilNs) {
        }
        break;
    case PacingAction::carryOn:
        break;
    }
}

void SdlBackend::pauseMs(uint16_t ms) {
    const int64_t startNs = gameTime_.at(monotonicNs());
    const int64_t lengthNs = static_cast<int64_t>(ms) * FramePacing::nsPerMs;
    pacing_.pauseStarts(startNs, lengthNs);
    for (;;) {
        endIfTold();
        const PacingStep step = pacing_.duringPause(window_.timing(), window_.isOpen(), monotonicNs());
        if (step.action == PacingAction::carryOn) {
            break;
        }
        take(step);
    }
    pacing_.pauseEnds();
    gameTime_.pauseEnded(startNs + lengthNs, monotonicNs());
}

// ---- Speaker, clock, console ----

int64_t SdlBackend::gameClockNs() const { return gameTime_.at(monotonicNs()); }

void SdlBackend::toneOn(uint16_t hz) {
    const int64_t now = monotonicNs();
    speaker_.toneOn(hz, gameTime_.at(now));
    gameTime_.backEndTook(monotonicNs() - now);
}

void SdlBackend::toneOff() {
    const int64_t now = monotonicNs();
    speaker_.toneOff(gameTime_.at(now));
    gameTime_.backEndTook(monotonicNs() - now);
}

CalendarDate SdlBackend::dateNow() { return localDate(); }

TimeOfDay SdlBackend::timeNow() { return localTimeOfDay(); }

// A terminal that has just closed fails a read or a write a moment before the hang-up signal comes (from
// its shell): a terminal's failure waits that moment for it.
constexpr int hangUpWaitMs = 200;

bool SdlBackend::consoleWrite(std::string_view text) {
    endIfTold();
    const bool written = console_.write(text);
    if (!written && console_.writesTerminal() && endingSignalWithin(hangUpWaitMs)) {
        endIfTold();
    }
    return written;
}

bool SdlBackend::consoleClear() {
    endIfTold();
    const bool cleared = console_.clear();
    if (!cleared && console_.writesTerminal() && endingSignalWithin(hangUpWaitMs)) {
        endIfTold();
    }
    return cleared;
}

std::optional<std::string> SdlBackend::consoleReadLine() {
    endIfTold();
    std::optional<std::string> line = console_.readLine();
    gameTime_.waitedForPlayer();
    if (!line && console_.readsTerminal() && endingSignalWithin(hangUpWaitMs)) {
        endIfTold();
    }
    return line;
}

std::string SdlBackend::consoleTypedSoFar() { return console_.typedSoFar(); }

void SdlBackend::endProgram(int code) {
    code = finishOutputAtEnd(code);
    std::fflush(stdout);
    speaker_.close();
    if (!displayLost_) {
        closeScreen();
        const std::lock_guard<std::mutex> subsystems(sdlSubsystemLock());
        SDL_Quit();
    }
    // Told to end by a signal, the program ends of it, as a shell expects.
    if (const int signal = endingSignal(); signal != 0 && code == 128 + signal) {
        dieOfSignal(signal);
    }
    _exit(code);
}
