// The program's replays (see replay_runs.h): the game's flight reports carried to the recorder or the
// player, the replay modes put together on their back ends, and the check's report.
#include "app/replay_runs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "app/gif_file.h"
#include "app/recording_file.h"
#include "app/standard_error.h"
#include "app/standard_output.h"
#include "backends/replay/replay_player.h"
#include "backends/replay/replay_recorder.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flight/flight_report.h"
#include "game/flow/program.h"
#include "game/flow/speed_answer.h"
#include "game/state.h"
#include "machine/install_backend.h"

namespace {

constexpr std::string_view programName = "glimmerquake";

ReplayRecorder* activeRecorder = nullptr;
ReplayPlayer* activePlayer = nullptr;
bool reportFlights = false;
std::size_t flightsReported = 0;

void writeError(const std::string& text) { writeErrorLine(std::string(programName) + ": " + text); }

FlightItem flightItem(const FlightReport& report) {
    const FlightEnd end = report.end == FlightReport::End::landed    ? FlightEnd::landed
                          : report.end == FlightReport::End::crashed ? FlightEnd::crashed
                                                                     : FlightEnd::midAir;
    return {end, report.fuelLeft, report.takesOff};
}

std::string flightSentence(std::size_t number, const FlightItem& flight) {
    std::string sentence = "flight " + std::to_string(number) + ": ";
    switch (flight.end) {
    case FlightEnd::landed:
        sentence += "landed, " + std::to_string(flight.fuelLeft) + " litres of fuel left, " +
                    (flight.tookOff ? "took off again" : "too little fuel to take off");
        break;
    case FlightEnd::crashed:
        sentence += "crashed, " + std::to_string(flight.fuelLeft) + " litres of fuel left";
        break;
    case FlightEnd::midAir:
        sentence += "left in mid-air, " + std::to_string(flight.fuelLeft) + " litres of fuel left";
        break;
    }
    return sentence;
}

void flightEnded(const FlightReport& report) {
    const FlightItem flight = flightItem(report);
    if (activeRecorder != nullptr) {
        activeRecorder->noteFlight(flight);
    }
    if (activePlayer != nullptr) {
        if (reportFlights) {
            writeOutput(flightSentence(++flightsReported, flight) + "\n");
        }
        activePlayer->flightEnded(flight);
    }
}

// The speed answer of the dialogue's last pass: the pace the replay was played at.
int32_t recordedSpeed(const Replay& replay) {
    std::vector<const LineItem*> answers;
    for (const LineItem& line : replay.lines) {
        if (line.setupAnswer) {
            answers.push_back(&line);
        }
    }
    if (answers.size() < 2 || !answers[answers.size() - 2]->text) {
        return 0;
    }
    return parseSpeedAnswer(*answers[answers.size() - 2]->text);
}

void noteOtherVersion(const Replay& replay) {
    if (replay.version != GQ_VERSION) {
        writeError("the replay was recorded by version " + replay.version.substr(0, 40) +
                   "; this is version " GQ_VERSION);
    }
}

void startReplay(ReplayPlayer& player) {
    installBackend(player);
    replayingRun = true;
    activeRecorder = nullptr;
    activePlayer = &player;
    flightsReported = 0;
    onFlightEnded(flightEnded);
}

} // namespace

void startRecording(ReplayRecorder& recorder) {
    installBackend(recorder);
    activeRecorder = &recorder;
    activePlayer = nullptr;
    replayingRun = false;
    onFlightEnded(flightEnded);
}

std::variant<Replay, int> loadReplayFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        writeError("cannot read the replay '" + path + "': " + std::strerror(errno));
        return noReplayExitCode;
    }
    std::variant<Replay, ReplayError> read = readReplay(file);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        writeError("cannot read the replay '" + path + "'");
        return noReplayExitCode;
    }
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        writeError(path + ":" + std::to_string(error->line) + ": " + error->message);
        return badReplayExitCode;
    }
    return std::get<Replay>(std::move(read));
}

int recordRun(Backend& machine, const std::string& path, const std::function<void()>& afterInstall) {
    const std::variant<std::FILE*, int> opened = openRecordingFile(path);
    if (const int* exitCode = std::get_if<int>(&opened)) {
        return *exitCode;
    }
    std::FILE* file = std::get<std::FILE*>(opened);
    static std::unique_ptr<ReplayRecorder> recorder;
    recorder = std::make_unique<ReplayRecorder>(machine, file, GQ_VERSION, [] { return missionSucceeded; });
    startRecording(*recorder);
    afterInstall();
    runProgram();
    recorder->endProgram(0);
}

void watchReplay(Backend& window, Replay replay, std::optional<int32_t> watchSpeed,
                 std::function<bool()> stopRequested, const std::function<void()>& afterInstall) {
    noteOtherVersion(replay);
    ReplayPlayback playback;
    if (watchSpeed) {
        const int32_t recorded = recordedSpeed(replay);
        playback.pace =
            recorded > 0 ? static_cast<double>(*watchSpeed) / recorded : (*watchSpeed == 0 ? 0.0 : 1.0);
    }
    playback.stopRequested = std::move(stopRequested);
    playback.missionSucceeded = [] { return missionSucceeded; };
    playback.serviceEveryNs = 16'000'000;
    playback.ended = [](const ReplayVerdict& verdict) {
        if (!verdict.asRecorded) {
            writeError("the replay does not end as it says: " + verdict.difference);
        }
    };
    static std::unique_ptr<ReplayPlayer> player;
    player = std::make_unique<ReplayPlayer>(window, std::move(replay), std::move(playback));
    startReplay(*player);
    afterInstall();
    runProgram();
    player->endProgram(0);
}

namespace {

struct HeadlessRun {
    ScriptedBackend machine;
    // The screen each of the last two times that time passed with the window open.
    PalettePicture shown;
    PalettePicture shownBefore;
    ReplayVerdict verdict;
    int exitCode = 0;
};

void runHeadless(const Replay& replay, HeadlessRun& run, ReplayGif* gif) {
    ReplayPlayback playback;
    playback.missionSucceeded = [] { return missionSucceeded; };
    playback.waitStepMs = 65535;
    playback.ended = [&run, gif](const ReplayVerdict& verdict) {
        run.verdict = verdict;
        if (gif != nullptr) {
            gif->close(run.machine.virtualMs());
        }
    };
    playback.timePasses = [&run, gif] {
        if (!run.machine.screenOpen()) {
            return;
        }
        if (gif != nullptr) {
            gif->show(run.machine.virtualMs());
        } else {
            run.shownBefore = std::exchange(run.shown, screenPicture());
        }
    };
    ReplayPlayer player(run.machine, replay, std::move(playback));
    // The headless console is silent: at the end of its input the run ends as a closed terminal ends it.
    run.machine.closeInputAfterLines();
    run.exitCode = runScripted(run.machine, [&player] {
        startReplay(player);
        runProgram();
    });
    activePlayer = nullptr;
    replayingRun = false;
    onFlightEnded(nullptr);
}

} // namespace

int playReplayHeadless(const Replay& replay, bool report, const std::optional<std::string>& gifPath) {
    noteOtherVersion(replay);
    reportFlights = report;
    const std::unique_ptr<GifFile> gif = gifPath ? GifFile::open(*gifPath) : nullptr;
    if (gifPath && !gif) {
        return cannotWriteExitCode;
    }
    HeadlessRun run;
    runHeadless(replay, run, gif ? &gif->drawing() : nullptr);
    if (gif && !gif->finish()) {
        return cannotWriteExitCode;
    }
    if (!run.verdict.asRecorded) {
        writeError("the replay does not end as it says: " + run.verdict.difference);
        return notAsRecordedExitCode;
    }
    if (report) {
        const std::string line =
            std::string("mission ") +
            (run.verdict.end && run.verdict.end->missionSucceeded ? "succeeded" : "failed") +
            "; the run ends as the replay says\n";
        writeOutput(line);
    }
    return 0;
}

HeadlessReplay replayHeadless(const Replay& replay) {
    reportFlights = false;
    HeadlessRun run;
    runHeadless(replay, run, nullptr);
    HeadlessReplay result{
        run.exitCode, run.verdict.asRecorded, run.verdict.difference,    run.machine.transcript(),
        {},           screenPicture(),        std::move(run.shownBefore)};
    for (const ToneRecord& tone : run.machine.tones()) {
        result.toneLog += std::to_string(tone.hz) + " " + std::to_string(tone.startMs) + " " +
                          std::to_string(tone.endMs) + "\n";
    }
    return result;
}
