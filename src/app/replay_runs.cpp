// The desktop program's replays (see replay_runs.h): the files, the window's clock and the check's report
// around the replays put together in replays/.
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
#include "game/flow/program.h"
#include "game/state.h"
#include "replays/program_name.h"

namespace {

// Each entry point here turns a replay into a run or a run into a replay, and hands its outcome
// back as an exit code where it can return. Loading is apart from playing: loadReplayFile parses
// the whole file first, and the finished Replay then goes to the window or to the headless run,
// which both begin by comparing versions. The headless path hangs callbacks on the run for the
// report and the GIF, then decides the exit code from what the run gave back.
void writeError(const std::string& text) { writeErrorLine(programLine(text)); }

// Number is counted from 1 by the caller. Flight 2, landed with 120 litres and tookOff set, reads
// "flight 2: landed, 120 litres of fuel left, took off again".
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

// A different version is only noted, and the replay still plays. The version text comes from the
// file, so it is cut to 40 bytes; a character split by the cut is shown as \xHH by writeErrorLine.
void noteOtherVersion(const Replay& replay) {
    if (replay.version != GQ_VERSION) {
        writeError("the replay was recorded by version " + replay.version.substr(0, 40) +
                   "; this is version " GQ_VERSION);
    }
}

} // namespace

std::variant<Replay, int> loadReplayFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        writeError("cannot read the replay '" + path + "': " + std::strerror(errno));
        return noReplayExitCode;
    }
    std::variant<Replay, ReplayError> read = readReplay(file);
    // The stream must be asked before fclose. A read that broke off can also look like a bad
    // replay, so this answer is looked at before the parser's.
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

int recordRun(Backend& machine, const std::string& path, const std::function<int64_t()>& clockNs,
              const std::function<void()>& afterInstall) {
    const std::variant<std::FILE*, int> opened = openRecordingFile(path);
    if (const int* exitCode = std::get_if<int>(&opened)) {
        return *exitCode;
    }
    std::FILE* file = std::get<std::FILE*>(opened);
    // Static, so that the recorder handed to startRecording by reference does not hang on this
    // call's stack frame.
    static std::unique_ptr<ReplayRecorder> recorder;
    recorder = std::make_unique<ReplayRecorder>(
        machine, file, GQ_VERSION, [] { return missionSucceeded; }, millisecondsFromNow(clockNs));
    startRecording(*recorder);
    afterInstall();
    runProgram();
    recorder->endProgram(0);
}

void watchReplay(Backend& window, Replay replay, std::optional<int32_t> watchSpeed,
                 std::function<int64_t()> clockNs, std::function<bool()> stopRequested,
                 const std::function<void()>& afterInstall) {
    noteOtherVersion(replay);
    // Built while replay is still whole: it is moved away only in the last call.
    ReplayPlayback playback = watchingPlayback(replay, watchSpeed, std::move(clockNs));
    playback.stopRequested = std::move(stopRequested);
    playback.ended = [](const ReplayVerdict& verdict) {
        if (!verdict.asRecorded) {
            writeError("the replay does not end as it says: " + verdict.difference);
        }
    };
    playReplay(window, std::move(replay), std::move(playback), afterInstall);
}

// The GIF is opened before the run, so a path that cannot be written costs no replaying. A GIF
// that fails to finish decides the exit code before a replay that ends differently does.
int playReplayHeadless(const Replay& replay, bool report, const std::optional<std::string>& gifPath) {
    noteOtherVersion(replay);
    const std::unique_ptr<GifFile> gif = gifPath ? GifFile::open(*gifPath) : nullptr;
    if (gifPath && !gif) {
        return cannotWriteExitCode;
    }
    HeadlessWatch watch;
    // Outlives the callback that holds it by reference, since replayHeadless is called in this
    // same scope.
    std::size_t flightsReported = 0;
    if (report) {
        watch.flight = [&flightsReported](const FlightItem& flight) {
            writeOutput(flightSentence(++flightsReported, flight) + "\n");
        };
    }
    if (gif) {
        ReplayGif& drawing = gif->drawing();
        watch.shown = [&drawing](uint64_t atMs) { drawing.show(atMs); };
        watch.ended = [&drawing](uint64_t atMs) { drawing.close(atMs); };
    }
    const HeadlessReplay run = replayHeadless(replay, watch);
    if (gif && !gif->finish()) {
        return cannotWriteExitCode;
    }
    if (!run.asRecorded) {
        writeError("the replay does not end as it says: " + run.difference);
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
