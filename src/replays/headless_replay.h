// A replay played headless at full speed on the scripted back end's virtual clock: no window, no sound,
// the same game. The one way to check a replay without a screen (the desktop's --check and --gif, a
// server that checks what it is sent, the tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backends/replay/replay_player.h"
#include "machine/pictures/palette_png.h"

// What the headless run left behind: the exit code, whether it went as recorded (and if not, where it first
// did not), the console transcript, the tones, the final screen.
struct HeadlessReplay {
    int exitCode;
    bool asRecorded;
    std::string difference;
    std::string transcript;
    std::string toneLog;        // one "hz start end" line per tone, in virtual milliseconds
    PalettePicture finalScreen; // the screen as the run left graphics
    // The screen while time last passed before that (the last screen a watcher sees for a while: the
    // title menu waiting for its q, where finalScreen has the menu erased).
    PalettePicture lastShownScreen;
    ReplayVerdict verdict;
};

// What a caller watches of the headless run as it goes; each may be left empty.
struct HeadlessWatch {
    // Time passes with the window open: the framebuffer is shown from atMs (virtual) on. When given, the
    // run keeps no screens of its own for lastShownScreen.
    std::function<void(uint64_t atMs)> shown;
    // The run ends at atMs.
    std::function<void(uint64_t atMs)> ended;
    // A flight ended so.
    std::function<void(const FlightItem&)> flight;
};

HeadlessReplay replayHeadless(const Replay& replay);
HeadlessReplay replayHeadless(const Replay& replay, const HeadlessWatch& watch);
