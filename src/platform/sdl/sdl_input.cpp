// The back end's keyboard: SDL events into the key queue, and the key tests and reads that keep the
// window shown while they wait (see frame_pacing.h).
#include "platform/framebuffer.h"
#include "platform/screenshot_file.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/system_clock.h"
#include "platform/sdl/x11_errors.h"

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
        saveScreenshot();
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

uint8_t SdlBackend::readTerminalKey() {
    // Without a window the only keys are the terminal's, which hands them over a line at a time.
    const std::optional<uint8_t> byte = console_.readByte();
    if (!byte) {
        // End of input: no key will ever come, and waiting for one would hang the game.
        endProgram(interruptedExitCode);
    }
    return *byte == '\n' ? 13 : *byte;
}
