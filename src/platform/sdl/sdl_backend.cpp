// The back end for players: start-up, the screen's opening and closing, speaker, clock, console and
// the program's end. Keys live in sdl_input.cpp, pauses in sdl_pause.cpp.
#include "platform/sdl/sdl_backend.h"

#include <unistd.h>

#include <cstdio>

#include "platform/sdl/quiet_errors.h"
#include "platform/sdl/system_clock.h"
#include "platform/sdl/x11_errors.h"

SdlBackend::SdlBackend() {
    // Ctrl+C in the terminal keeps its ordinary meaning, and the record file code guards its writes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    silenceSdlLog();
    sharpenSleeps();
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
