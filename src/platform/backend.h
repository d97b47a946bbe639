// The machine-specific half of the platform: what a back end (the SDL one for players, the scripted one
// for tests) must provide. The shared core (framebuffer, font, drawing, random, console rules, record
// files and the error line) calls into the installed back end and nothing else does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

enum class FileOperation : uint8_t { create, open, lock, length, read, cut, write, close };
inline constexpr std::size_t fileOperationCount = 8;

// What a back end says about one file operation before the core runs it. errorNumber 0 lets the real
// call run; otherwise the operation fails as if the system had reported that errno. shortBytes >= 0 turns a
// write or a read into one that moves only that many bytes (a full disk, a truncated file).
struct FileFault {
    int errorNumber = 0;
    long shortBytes = -1;
};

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
    // consoleReadLine returns one line without its line end, or nothing at the end of input or on an error.
    virtual bool consoleWrite(std::string_view text) = 0;
    virtual bool consoleClear() = 0;
    virtual std::optional<std::string> consoleReadLine() = 0;
    // Whether the terminal's characters are UTF-8 (its locale says so); otherwise only ASCII is safe.
    virtual bool consoleSpeaksUtf8() = 0;

    // Ends the program with the code (the scripted back end hands it to the test instead).
    [[noreturn]] virtual void endProgram(int code) = 0;

    // Fault injection for record files; the SDL back end never interferes.
    virtual FileFault fileFault(FileOperation) { return {}; }
};

// A back end calls this when its window went away (see onGraphicsLost); it never returns.
[[noreturn]] void graphicsLost();

// Installs the back end for everything that follows and resets the shared core: a black framebuffer,
// colour 15 (white) on 0, horizontal size-1 text, random seed 0, no console line started, graphics closed.
void installBackend(Backend& backend);
// The back end in use.
Backend& backend();
