// How a run ends (see program_end.h).
#include "machine/backend/program_end.h"

#include <cstdlib>

#include "machine/backend/backend.h"

namespace {
void (*graphicsLostHandler)() = nullptr;
} // namespace

void endProgram(int code) {
    backend().endProgram(code);
    std::abort(); // a back end never returns from endProgram
}

void onGraphicsLost(void (*finishRun)()) { graphicsLostHandler = finishRun; }

void resetProgramEnd() { graphicsLostHandler = nullptr; }

void graphicsLost() {
    // A tune cut off with its window must not sound on through the rest of the run.
    backend().toneOff();
    if (graphicsLostHandler != nullptr) {
        graphicsLostHandler();
    }
    endProgram(0);
}
