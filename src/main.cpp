// The program's entry: reads the command line, then puts the game on the real machine (SDL window,
// keyboard and speaker, the terminal, the system clock) and runs it. It reads no configuration file.

#include "flight/craft_picture.h"
#include "flow/driver.h"
#include "platform/backend.h"
#include "platform/command_line.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_icon.h"

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = applyCommandLine(argc, argv)) {
        return *exitCode;
    }
    static SdlBackend machine;
    installBackend(machine);
    useWindowIcon(craftPicture(64));
    runProgram();
    // runProgram ends the program itself; this only guards against a return.
    machine.endProgram(0);
}
