// The desktop program's replays: a run played with its inputs written into a file, a replay file read, a
// replay watched in the window, and a replay checked or drawn into a GIF headless.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "backends/replay/replay_format.h"
#include "machine/backend/backend.h"
#include "replays/headless_replay.h"
#include "replays/replay_session.h"

// Reads a replay file: the replay, or the exit code after one line on standard error (with the line
// number of the first bad line).
std::variant<Replay, int> loadReplayFile(const std::string& path);

// Plays the run on the back end and writes its replay into path as it goes, the keys' times by clockNs
// (the machine's own time); afterInstall runs once the back end is installed (the screenshot key, the
// icon). Returns only when the file cannot be made: the exit code, after a line on standard error.
int recordRun(Backend& machine, const std::string& path, const std::function<int64_t()>& clockNs,
              const std::function<void()>& afterInstall);

// Plays the replay in the window: at its recorded pace by clockNs (the window's own time), or as at the
// speed answer watchSpeed. Keys are the replay's; stopRequested tells when the viewer pressed q. Never
// returns.
[[noreturn]] void watchReplay(Backend& window, Replay replay, std::optional<int32_t> watchSpeed,
                              std::function<int64_t()> clockNs, std::function<bool()> stopRequested,
                              const std::function<void()>& afterInstall);

// Plays the replay headless at full speed: with report, prints how each flight ended and whether the
// mission succeeded; with gifPath, draws it into that GIF. The exit code.
int playReplayHeadless(const Replay& replay, bool report, const std::optional<std::string>& gifPath);
