// The game's replays put together (see replay_session.h).
#include "replays/replay_session.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "game/flow/program.h"
#include "game/flow/speed_answer.h"
#include "game/state.h"
#include "machine/install_backend.h"

namespace {

// The recorder and player are borrowed, not owned, and at most one of them is set, since each
// start function clears the other. Whichever is set must stay alive until stopReplays or the next
// start replaces it.
ReplayRecorder* activeRecorder = nullptr;
ReplayPlayer* activePlayer = nullptr;
std::function<void(const FlightItem&)> showFlight;

void flightEnded(const FlightReport& report) {
    const FlightItem flight = flightItem(report);
    if (activeRecorder != nullptr) {
        activeRecorder->noteFlight(flight);
    }
    if (activePlayer != nullptr) {
        if (showFlight) {
            showFlight(flight);
        }
        activePlayer->flightEnded(flight);
    }
}

} // namespace

FlightItem flightItem(const FlightReport& report) {
    // Any end that is neither landed nor crashed is written as midAir.
    const FlightEnd end = report.end == FlightReport::End::landed    ? FlightEnd::landed
                          : report.end == FlightReport::End::crashed ? FlightEnd::crashed
                                                                     : FlightEnd::midAir;
    return {end, report.fuelLeft, report.takesOff};
}

void startRecording(ReplayRecorder& recorder) {
    installBackend(recorder);
    activeRecorder = &recorder;
    activePlayer = nullptr;
    showFlight = nullptr;
    replayingRun = false;
    onFlightEnded(flightEnded);
}

void startReplay(ReplayPlayer& player, std::function<void(const FlightItem&)> flightShown) {
    installBackend(player);
    replayingRun = true;
    activeRecorder = nullptr;
    activePlayer = &player;
    showFlight = std::move(flightShown);
    onFlightEnded(flightEnded);
}

// Clears the pointers and the report callback but leaves the installed back end in place, so a
// caller can let its recorder or player go without a later flight report reaching it.
void stopReplays() {
    activeRecorder = nullptr;
    activePlayer = nullptr;
    showFlight = nullptr;
    replayingRun = false;
    onFlightEnded(nullptr);
}

std::function<uint64_t()> millisecondsFromNow(std::function<int64_t()> clockNs) {
    // Read once, so later readings count from here; the division drops part milliseconds, and
    // 1,999,999 ns gives 1.
    const int64_t startNs = clockNs();
    return [clockNs = std::move(clockNs), startNs] {
        return static_cast<uint64_t>((clockNs() - startNs) / 1'000'000);
    };
}

int32_t recordedSpeed(const Replay& replay) {
    std::vector<const LineItem*> answers;
    for (const LineItem& line : replay.lines) {
        if (line.setupAnswer) {
            answers.push_back(&line);
        }
    }
    // Counting from the end picks the last pass: marked answers Y, 500, 9, Y, 300, 1 give 300.
    // Fewer than two answers, or one without text, give 0.
    if (answers.size() < 2 || !answers[answers.size() - 2]->text) {
        return 0;
    }
    return parseSpeedAnswer(*answers[answers.size() - 2]->text);
}

ReplayPlayback watchingPlayback(const Replay& replay, std::optional<int32_t> watchSpeed,
                                std::function<int64_t()> clockNs) {
    ReplayPlayback playback;
    if (watchSpeed) {
        const int32_t recorded = recordedSpeed(replay);
        // Watching at 1000 what was recorded at 500 gives pace 2.0. Without a positive recorded
        // speed there is no ratio, so any nonzero watchSpeed falls back to 1.0.
        playback.pace =
            recorded > 0 ? static_cast<double>(*watchSpeed) / recorded : (*watchSpeed == 0 ? 0.0 : 1.0);
    }
    playback.missionSucceeded = [] { return missionSucceeded; };
    // The window is drawn (and a page hands the browser its turn) while the game tests for keys without
    // pausing.
    playback.serviceEveryNs = 16'000'000;
    playback.clockNs = std::move(clockNs);
    return playback;
}

void playReplay(Backend& machine, Replay replay, ReplayPlayback playback,
                const std::function<void()>& afterInstall) {
    // Static because the installed back end refers to this player for the whole run, which never
    // returns to the caller.
    static std::unique_ptr<ReplayPlayer> player;
    player = std::make_unique<ReplayPlayer>(machine, std::move(replay), std::move(playback));
    startReplay(*player);
    if (afterInstall) {
        afterInstall();
    }
    runProgram();
    player->endProgram(0);
}
