// The program's entry: reads the command line, then puts the game on the real machine (SDL window,
// keyboard and speaker, the terminal, the system clock) and runs it, recording it or playing a replay
// when asked. It reads no configuration file.
#include <cstdio>
#include <string>
#include <variant>

#include "app/command_line.h"
#include "app/craft_picture.h"
#include "app/hall_client.h"
#include "app/output_paths.h"
#include "app/pictures_folder.h"
#include "app/replay_runs.h"
#include "app/screenshot_file.h"
#include "app/standard_error.h"
#include "app/standard_output.h"
#include "backends/sdl/display_check.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/window_icon.h"
#include "game/flow/program.h"
#include "host/posix/standard_streams.h"
#include "host/posix/write_signals.h"
#include "machine/files/record_file_service.h"
#include "machine/install_backend.h"
#include "replays/program_name.h"

namespace {

// Where PrintScreen saves: the working directory, or the player's pictures folder with --user-records.
std::string screenshotFolder;

void saveScreenshotToFolder() { saveScreenshot(screenshotFolder); }

// After the runtime error line, which goes to the console as always.
void hintAtOtherFolders(int code) {
    if (const std::optional<std::string> hint = recordFolderHint(code)) {
        std::fflush(stdout);
        writeErrorLine(*hint);
    }
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardStreams();
    // A closed pipe on standard output is a failed write the program reports, not a silent death.
    ignoreWriteSignals();
    CommandLine line;
    if (const std::optional<int> exitCode = applyCommandLine(argc, argv, line)) {
        return *exitCode;
    }
    if (line.hallUrl) {
        const HallAddress hall = std::get<HallAddress>(parseHallAddress(*line.hallUrl));
        return line.submitFile ? submitToHall(*line.submitFile, hall) : deleteFromHall(*line.deleteId, hall);
    }
    if (const std::optional<int> exitCode = refuseUnsafeOutputs(line)) {
        return *exitCode;
    }
    std::optional<Replay> replay;
    if (line.replayFile) {
        std::variant<Replay, int> loaded = loadReplayFile(*line.replayFile);
        if (const int* exitCode = std::get_if<int>(&loaded)) {
            return *exitCode;
        }
        replay = std::get<Replay>(std::move(loaded));
        // Checked and drawn headless: no window, no sound, the virtual clock.
        if (line.check || line.gifFile) {
            return exitCodeAfterOutput(playReplayHeadless(*replay, line.check, line.gifFile));
        }
    }
    if (line.userRecords) {
        screenshotFolder = playerPicturesFolder().value_or(std::string());
    } else if (!line.directory) {
        onRecordFileError(hintAtOtherFolders);
    }
    static SdlBackend machine;
    // Deliberate change: a game that cannot show its window says so before its first question, not after
    // the player answered them all.
    if (const std::optional<std::string> problem = displayProblem()) {
        writeErrorLine(programLine("cannot open the game window: " + *problem));
        return 1;
    }
    const auto gameClock = [] { return machine.gameClockNs(); };
    const auto prepareWindow = [] {
        onScreenshotKey(saveScreenshotToFolder);
        useWindowIcon(craftPicture(64));
    };
    if (replay) {
        // Only q counts while watching; Alt+Enter and PrintScreen never reach the game anyway.
        const auto stopRequested = [] {
            while (const std::optional<uint8_t> key = machine.takeKeyWithoutWaiting()) {
                if (*key == 'q') {
                    return true;
                }
            }
            return false;
        };
        watchReplay(machine, std::move(*replay), line.watchSpeed, gameClock, stopRequested, prepareWindow);
    }
    if (line.recordFile) {
        return recordRun(machine, *line.recordFile, gameClock, prepareWindow);
    }
    installBackend(machine);
    prepareWindow();
    runProgram();
    // runProgram ends the program itself; this only guards against a return.
    machine.endProgram(0);
}
