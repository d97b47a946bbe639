// The program's entry: reads the command line, then puts the game on the real machine (SDL window,
// keyboard and speaker, the terminal, the system clock) and runs it. It reads no configuration file.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/craft_picture.h"
#include "app/pictures_folder.h"
#include "app/screenshot_file.h"
#include "app/standard_error.h"
#include "backends/sdl/display_check.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/window_icon.h"
#include "game/flow/program.h"
#include "host/posix/standard_streams.h"
#include "machine/files/record_file_service.h"
#include "machine/install_backend.h"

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
    CommandLine chosen;
    if (const std::optional<int> exitCode = applyCommandLine(argc, argv, &chosen)) {
        return *exitCode;
    }
    if (chosen.userRecords) {
        screenshotFolder = playerPicturesFolder().value_or(std::string());
    } else if (!chosen.directory) {
        onRecordFileError(hintAtOtherFolders);
    }
    static SdlBackend machine;
    // Deliberate change: a game that cannot show its window says so before its first question, not after
    // the player answered them all.
    if (const std::optional<std::string> problem = displayProblem()) {
        writeErrorLine("glimmerquake: cannot open the game window: " + *problem);
        return 1;
    }
    installBackend(machine);
    onScreenshotKey(saveScreenshotToFolder);
    useWindowIcon(craftPicture(64));
    runProgram();
    // runProgram ends the program itself; this only guards against a return.
    machine.endProgram(0);
}
