// The game's replays put together, the same for every program that records or plays one (the desktop, the
// page, a server that checks what it is sent): the flight reports carried to the recorder or the player,
// a replay set up to watch, and the exit codes a replay's run ends with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "backends/replay/replay_format.h"
#include "backends/replay/replay_player.h"
#include "backends/replay/replay_recorder.h"
#include "game/flight/flight_report.h"

// Exit codes of replays (as sysexits.h names them).
inline constexpr int badReplayExitCode = 65;    // a replay file that breaks its format
inline constexpr int noReplayExitCode = 66;     // a replay file that cannot be read
inline constexpr int cannotWriteExitCode = 73;  // a replay or GIF file that cannot be written
inline constexpr int notAsRecordedExitCode = 1; // a replay whose run does not end as it says

// How the game's report of a flight's end reads in a replay.
FlightItem flightItem(const FlightReport& report);

// Makes the recorder the back end in use and tells it how each flight ends.
void startRecording(ReplayRecorder& recorder);
// Makes the player the back end in use and tells it how each flight ends (and flightShown, when given,
// before it).
void startReplay(ReplayPlayer& player, std::function<void(const FlightItem&)> flightShown = {});
// The game back on its own, with no recorder or player told of flights.
void stopReplays();

// A recorder's clock of its keys' times: the milliseconds on clockNs (the machine's own time) since this
// call, when the recording starts.
std::function<uint64_t()> millisecondsFromNow(std::function<int64_t()> clockNs);

// The speed answer the recorded run was played at (its dialogue's last pass), 0 when it gave none.
int32_t recordedSpeed(const Replay& replay);

// A replay to watch on a machine: at its recorded pace, or as at the speed answer watchSpeed (0: at full
// speed), its time going by clockNs (the machine's own clock), the window looked after while nothing
// pauses.
ReplayPlayback watchingPlayback(const Replay& replay, std::optional<int32_t> watchSpeed,
                                std::function<int64_t()> clockNs);

// Plays the replay on the machine with the playback: the player installed, then afterInstall (the
// screenshot key, the icon), then the game. Never returns.
[[noreturn]] void playReplay(Backend& machine, Replay replay, ReplayPlayback playback,
                             const std::function<void()>& afterInstall = {});
