// The back end's keyboard: SDL events into the key queue, and the key tests and reads that keep the
// window shown while they wait (see sdl_backend.h).
#include <algorithm>

#include "platform/framebuffer.h"
#include "platform/screenshot_file.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/system_clock.h"
#include "platform/sdl/x11_errors.h"

namespace {

constexpr int64_t nsPerMs = 1'000'000;
// A blocked key read still looks at the window this often.
constexpr int readKeyWakeMs = 250;
// An idle key test rests at most this long: about a display frame.
constexpr int64_t maxRestMs = 17;
// Pictures that have waited this many frames are shown from a key test whatever the loop does.
constexpr int64_t staleFrames = 4;
// Key tests in a row that find nothing newly drawn before a key test may rest.
constexpr int idleKeyTests = 3;

} // namespace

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
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) {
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
        saveScreenshot();
        break;
    case KeyAction::none:
        break;
    }
}

bool SdlBackend::keyTestShowsChanges(int64_t nowNs) const {
    if (!window_.frameDue(nowNs)) {
        return false;
    }
    // A loop that draws, pauses and erases is shown at its pauses, with everything drawn; shown at its
    // key test, right after the erase, it would flicker. Only a loop that has stopped pausing, or one
    // whose pauses are too short to show anything in, is shown from here.
    // A pause that has shown what was drawn before it leaves nothing stale: the erase after it waits for
    // the next pause.
    const bool shownInLastPause = window_.lastShownNs() >= lastPauseStartNs_;
    return nowNs - lastPauseEndNs_ >= window_.frameIntervalNs() ||
           (!shownInLastPause && nowNs - window_.lastShownNs() >= staleFrames * window_.frameIntervalNs());
}

bool SdlBackend::keyWaiting() {
    if (!window_.isOpen()) {
        return !keys_.empty();
    }
    pumpEvents();
    const uint64_t revision = framebuffer().revision;
    unchangedKeyTests_ = revision == revisionAtLastKeyTest_ ? unchangedKeyTests_ + 1 : 0;
    revisionAtLastKeyTest_ = revision;
    if (!keys_.empty()) {
        return true;
    }
    const int64_t now = monotonicNs();
    if (window_.pictureWaiting() && window_.frameDue(now)) {
        window_.show();
        return false;
    }
    if (window_.frameChanged()) {
        // A drawing loop is busy: show its work once a frame, but never hold it up.
        if (keyTestShowsChanges(now)) {
            window_.present();
        }
        return false;
    }
    // A flight at speed 0 tests twice a tick with nothing drawn in between; only a page that has drawn
    // itself over and over without change for several key tests is idle.
    if (unchangedKeyTests_ < idleKeyTests) {
        return false;
    }
    // A page that draws itself over and over without change rests here until the next frame (or, with a
    // picture waiting, until it may be shown).
    int64_t restNs = window_.frameIntervalNs();
    if (window_.pictureWaiting()) {
        restNs = window_.lastShownNs() + window_.frameIntervalNs() - now;
    }
    waitForEvents(static_cast<int>(std::clamp<int64_t>(restNs / nsPerMs, 1, maxRestMs)));
    return !keys_.empty();
}

uint8_t SdlBackend::readKey() {
    if (!window_.isOpen()) {
        return keys_.empty() ? readTerminalKey() : keys_.pop();
    }
    pumpEvents();
    while (keys_.empty()) {
        if (window_.frameChanged()) {
            window_.present();
        } else if (window_.pictureWaiting()) {
            window_.show();
        }
        waitForEvents(readKeyWakeMs);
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
