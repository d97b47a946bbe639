// The program's entry: reads the command line, then puts the game on the real machine (SDL window,
// keyboard and speaker, the terminal, the system clock) and runs it. It reads no configuration file.
#include <string>

#include "app/command_line.h"
#include "app/craft_picture.h"
#include "app/screenshot_file.h"
#include "app/standard_error.h"
#include "backends/sdl/display_check.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/window_icon.h"
#include "game/flow/program.h"
#include "host/posix/standard_streams.h"
#include "machine/install_backend.h"

int main(int argc, char** argv) {
    holdClosedStandardStreams();
    if (const std::optional<int> exitCode = applyCommandLine(argc, argv)) {
        return *exitCode;
    }
    static SdlBackend machine;
    // Deliberate change: a game that cannot show its window says so before its first question, not after
    // the player answered them all.
    if (const std::optional<std::string> problem = displayProblem()) {
        writeErrorLine("glimmerquake: cannot open the game window: " + *problem);
        return 1;
    }
    installBackend(machine);
    onScreenshotKey([] { saveScreenshot(); });
    useWindowIcon(craftPicture(64));
    runProgram();
    // runProgram ends the program itself; this only guards against a return.
    machine.endProgram(0);
}
