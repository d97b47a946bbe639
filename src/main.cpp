// The program's entry: puts the game on the real machine (SDL window, keyboard and speaker, the
// terminal, the system clock) and runs it. It reads no command line, environment or configuration.
#include "flow/driver.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

int main() {
    static SdlBackend machine;
    installBackend(machine);
    runProgram();
    // runProgram ends the program itself; this only guards against a return.
    machine.endProgram(0);
}
