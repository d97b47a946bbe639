// The back end for players: start-up, the screen's opening and closing; SDL events into the key queue,
// and the key tests, key reads and pauses that keep the window shown while they wait (see
// frame_pacing.h); speaker, clock, console and the program's end.
#include "backends/sdl/sdl_backend.h"

#include <unistd.h>

#include <cstdio>

#include "backends/sdl/key_codes.h"
#include "backends/sdl/quiet_errors.h"
#include "backends/sdl/x11_errors.h"
#include "host/posix/system_clock.h"
#include "host/posix/write_signals.h"
#include "machine/backend/program_end.h"
#include "machine/screen/framebuffer.h"

SdlBackend::SdlBackend() {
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
    }
    return result;
}

void SdlBackend::windowGone() {
    keys_.clear();
    if (!displayLost_) {
        stopWatchingWindow();
        window_.close();
    }
    graphicsLost();
}

void SdlBackend::displayGone() {
    running->displayLost_ = true;
    running->windowGone();
}

void SdlBackend::closeScreen() {
    if (!displayLost_) {
        stopWatchingWindow();
        window_.close();
    }
    keys_.clear();
    // What was typed into the terminal while the window had the game's attention is not an answer.
    console_.discardTypedInput();
}

// ---- Keys ----

void SdlBackend::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
    if (window_.isOpen() && windowDestroyedFromOutside()) {
        windowGone();
    }
}

bool SdlBackend::waitForEvents(int timeoutMs) {
    SDL_Event event;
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
        windowGone();
        break;
    case SDL_SYSWMEVENT:
        if (isDestructionOfWatchedWindow(event)) {
            windowGone();
        }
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
            keys_.push({&byte, 1});
        }
        break;
    case SDL_WINDOWEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_.handleWindowEvent(event);
        break;
    default:
        break;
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
        keys_.push({translation.codes.data(), translation.count});
        break;
    case KeyAction::toggleFullscreen:
        fullscreenKey_ = key.keysym.scancode;
        window_.toggleFullscreen();
        break;
    case KeyAction::quit:
        endProgram(interruptedExitCode);
        break;
    case KeyAction::screenshot:
        screenshotKeyPressed();
        break;
    case KeyAction::none:
        break;
    }
}

bool SdlBackend::keyWaiting() {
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
    return !keys_.empty();
}

uint8_t SdlBackend::readKey() {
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
    if (!byte) {
        // End of input: no key will ever come, and waiting for one would hang the game.
        endProgram(interruptedExitCode);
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
    pacing_.pauseStarts(monotonicNs(), static_cast<int64_t>(ms) * FramePacing::nsPerMs);
    for (;;) {
        const PacingStep step = pacing_.duringPause(window_.timing(), window_.isOpen(), monotonicNs());
        if (step.action == PacingAction::carryOn) {
            break;
        }
        take(step);
    }
    pacing_.pauseEnds();
}

// ---- Speaker, clock, console ----

void SdlBackend::toneOn(uint16_t hz) { speaker_.toneOn(hz); }

void SdlBackend::toneOff() { speaker_.toneOff(); }

CalendarDate SdlBackend::dateNow() { return localDate(); }

TimeOfDay SdlBackend::timeNow() { return localTimeOfDay(); }

bool SdlBackend::consoleWrite(std::string_view text) { return console_.write(text); }

bool SdlBackend::consoleClear() { return console_.clear(); }

std::optional<std::string> SdlBackend::consoleReadLine() { return console_.readLine(); }

void SdlBackend::endProgram(int code) {
    std::fflush(stdout);
    speaker_.close();
    if (!displayLost_) {
        closeScreen();
        SDL_Quit();
    }
    _exit(code);
}
