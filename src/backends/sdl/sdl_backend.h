// The back end for players: the SDL window and keyboard, the SDL speaker, the terminal's console and
// the system clock. main() makes one and installs it; nothing else in the game names it.
#pragma once

#include <SDL.h>

#include "backends/sdl/sdl_gamepads.h"
#include "backends/sdl/sdl_speaker.h"
#include "backends/sdl/sdl_window.h"
#include "host/input/key_queue.h"
#include "host/pacing/frame_pacing.h"
#include "host/pacing/game_time.h"
#include "host/posix/posix_record_storage.h"
#include "host/posix/terminal_console.h"
#include "machine/backend/backend.h"

// The exit code when the player presses Ctrl+C in the window, as a shell reports Ctrl+C.
inline constexpr int interruptedExitCode = 130;

class SdlBackend final : public Backend {
  public:
    SdlBackend();

    int16_t openScreen() override;
    void closeScreen() override;
    bool keyWaiting() override;
    uint8_t readKey() override;
    void toneOn(uint16_t hz) override;
    void toneOff() override;
    void pauseMs(uint16_t ms) override;
    CalendarDate dateNow() override;
    TimeOfDay timeNow() override;
    bool consoleWrite(std::string_view text) override;
    bool consoleClear() override;
    std::optional<std::string> consoleReadLine() override;
    std::string consoleTypedSoFar() override;
    bool consoleSpeaksUtf8() override { return console_.speaksUtf8(); }
    RecordStorage& recordStorage() override { return files_; }
    [[noreturn]] void endProgram(int code) override;

    // The game's own time (the clock less what late wake-ups overslept, which the next pauses make up): the
    // clock a layer that paces itself over this back end's pauses (a replay's player) must go by, or it
    // would make up the same lateness a second time.
    int64_t gameClockNs() const;

    // A key the window has queued, taken without waiting for one (a replay's viewer may only stop it).
    std::optional<uint8_t> takeKeyWithoutWaiting();

    // For the benchmarks: how often the window has been presented.
    uint64_t presentCount() const { return window_.presentCount(); }
    // For the benchmarks and tests: whether the window paints its own surface rather than a renderer's.
    bool paintsSurface() const { return window_.paintsSurface(); }
    // For the benchmarks and tests: the gamepads open now.
    std::size_t gamepadCount() const { return gamepads_.openCount(); }

  private:
    // Handles every event SDL holds, without waiting; false when there was none.
    bool pumpEvents();
    // Waits up to timeoutMs (no limit when negative) for an event and handles it and any that came with
    // it; false when none came.
    bool waitForEvents(int timeoutMs);
    void handleEvent(const SDL_Event& event);
    void handleKeyPress(const SDL_KeyboardEvent& key);
    // One key, of one or two codes, into the queue; the pads hear of it when it went in.
    void queueKey(const uint8_t* codes, std::size_t count);
    // Carries out a step of the frame-pacing policy.
    void take(const PacingStep& step);
    // A key read while no window is open: the next byte the terminal hands over.
    uint8_t readTerminalKey();
    // The window went away (closed, destroyed from outside, or with its whole display): the graphics part
    // of the run ends here and the game finishes it in the terminal. With the display lost, nothing of
    // SDL's video may be touched again, not even to close it.
    enum class WindowLoss : uint8_t { closed, destroyedFromOutside, displayLost };
    [[noreturn]] void windowGone(WindowLoss loss);
    [[noreturn]] static void displayGone();
    bool displayLost_ = false;
    // Told to end from outside (SIGHUP, SIGTERM): the run is ended here, on the game's thread, once.
    void endIfTold();
    bool endTold_ = false;

    SdlWindow window_;
    // The pauses and the speaker's changes count on it.
    GameTime gameTime_;
    SdlSpeaker speaker_;
    SdlGamepads gamepads_;
    TerminalConsole console_;
    PosixRecordStorage files_;
    KeyQueue keys_;
    FramePacing pacing_;
    // The Enter key of an Alt+Enter while it is held down.
    SDL_Scancode fullscreenKey_ = SDL_SCANCODE_UNKNOWN;
};
