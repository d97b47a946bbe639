// The machine-specific half of the machine: what a back end (the SDL one for players, the scripted one
// for tests, icons and screenshots) must provide. The machine's shared parts (framebuffer, font,
// drawing, random, console rules, the record-file service and the error line) call into the installed
// back end; the game never does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/backend/devices.h"

class RecordStorage;

// Why a run ends from outside the game: its window went away, the program was told to end (its terminal
// closed, a logout, a kill), or the player interrupted it (Ctrl+C).
enum class RunEndCause : uint8_t { windowLost, endRequested, interrupted };
struct RunEnding {
    RunEndCause cause;
    int code; // the exit code the end brings (0 for a lost window: the run goes on in the terminal)
};

// The most of one console line the game ever reads: an answer of 255 characters, each up to four bytes
// in UTF-8 (a name is 12 characters). A back end may throw the rest of a longer line away as it comes.
inline constexpr std::size_t consoleLineBytesKept = 255 * 4;

class Backend {
  public:
    virtual ~Backend() = default;

    // Opens the window or its stand-in; 0 on success, an error code otherwise. Prints nothing.
    virtual int16_t openScreen() = 0;
    // Closes it; console input typed meanwhile into the terminal is discarded.
    virtual void closeScreen() = 0;

    // The key queue. keyWaiting may rest when the framebuffer has not changed since it was last shown and
    // the caller neither draws nor pauses between its tests: until the next frame, or until an event
    // (a key) when nothing is left to show. readKey waits (without spinning) until a key is queued.
    virtual bool keyWaiting() = 0;
    virtual uint8_t readKey() = 0;

    // Speaker: hz is already above 18.
    virtual void toneOn(uint16_t hz) = 0;
    virtual void toneOff() = 0;

    // Waits ms milliseconds (ms > 0), keeping the window alive and shown.
    virtual void pauseMs(uint16_t ms) = 0;

    // Local date and time of day.
    virtual CalendarDate dateNow() = 0;
    virtual TimeOfDay timeNow() = 0;

    // The text console. consoleWrite and consoleClear return false when the output fails.
    // consoleReadLine returns one line without its line end, or nothing at the end of input or on an error;
    // it may keep only the first consoleLineBytesKept bytes of a longer line.
    virtual bool consoleWrite(std::string_view text) = 0;
    virtual bool consoleClear() = 0;
    virtual std::optional<std::string> consoleReadLine() = 0;
    // The console line the player has typed so far and not finished (nothing when none), for a run that
    // must end while a line is asked; taken once. A console that hands over only whole lines has none.
    virtual std::string consoleTypedSoFar() { return {}; }
    // Whether the terminal's characters are UTF-8 (its locale says so); otherwise only ASCII is safe.
    virtual bool consoleSpeaksUtf8() = 0;

    // Where the record files live.
    virtual RecordStorage& recordStorage() = 0;

    // Told on the game's thread, inside the call of this back end the game was in, that the run ends from
    // outside and why (program_end.h): first of all, before the speaker falls silent and the machine
    // re-enters the game to finish the run or ends the program. A back end that plays needs nothing here; a
    // layer around one writes the end down (the recorder) or answers it (a replay's player).
    virtual void runEnds(const RunEnding& ending) { (void)ending; }

    // Ends the program with the code (the scripted back end hands it to the test instead).
    [[noreturn]] virtual void endProgram(int code) = 0;
};

// Makes the back end the one in use, with no screenshot handler (installBackend does this).
void useBackend(Backend& backend);
// The back end in use.
Backend& backend();

// The PrintScreen key, which a PC never put into the key buffer: the back end reports it and the program
// acts on it (it saves the screen), while the game sees nothing and plays on.
void onScreenshotKey(void (*takeScreenshot)());
void screenshotKeyPressed();
