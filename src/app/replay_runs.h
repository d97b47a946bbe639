// The program's replays: a run played with its inputs written down, a replay watched in the window, and
// a replay checked or drawn into a GIF headless.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "backends/replay/replay_format.h"
#include "machine/backend/backend.h"
#include "machine/pictures/palette_png.h"

// Exit codes of replays (as sysexits.h names them).
inline constexpr int badReplayExitCode = 65;    // a replay file that breaks its format
inline constexpr int noReplayExitCode = 66;     // a replay file that cannot be read
inline constexpr int cannotWriteExitCode = 73;  // a replay or GIF file that cannot be written
inline constexpr int notAsRecordedExitCode = 1; // a replay whose run does not end as it says

// Reads a replay file: the replay, or the exit code after one line on standard error (with the line
// number of the first bad line).
std::variant<Replay, int> loadReplayFile(const std::string& path);

class ReplayRecorder;
// Makes the recorder the back end in use and tells it how each flight ends (recordRun does this; tests
// record on the scripted back end with it).
void startRecording(ReplayRecorder& recorder);

// Plays the run on the back end and writes its replay into path as it goes; afterInstall runs once the
// back end is installed (the screenshot key, the icon). Returns only when the file cannot be made: the
// exit code, after a line on standard error.
int recordRun(Backend& machine, const std::string& path, const std::function<void()>& afterInstall);

// Plays the replay in the window: at its recorded pace, or as at the speed answer watchSpeed. Keys are
// the replay's; stopRequested tells when the viewer pressed q. Never returns.
[[noreturn]] void watchReplay(Backend& window, Replay replay, std::optional<int32_t> watchSpeed,
                              std::function<bool()> stopRequested, const std::function<void()>& afterInstall);

// Plays the replay headless at full speed: with report, prints how each flight ended and whether the
// mission succeeded; with gifPath, draws it into that GIF. The exit code.
int playReplayHeadless(const Replay& replay, bool report, const std::optional<std::string>& gifPath);

// What the headless run left behind, for the tests: the console transcript, the tones, the final screen.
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
};
HeadlessReplay replayHeadless(const Replay& replay);
