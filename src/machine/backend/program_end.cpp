// How a run ends (see program_end.h).
#include "machine/backend/program_end.h"

#include <cstdlib>

#include "machine/backend/backend.h"

namespace {
void (*graphicsLostHandler)() = nullptr;
void (*endRequestHandler)(int code) = nullptr;
} // namespace

void endProgram(int code) {
    backend().endProgram(code);
    std::abort(); // a back end never returns from endProgram
}

void onGraphicsLost(void (*finishRun)()) { graphicsLostHandler = finishRun; }

void onEndRequested(void (*finishRun)(int code)) { endRequestHandler = finishRun; }

void resetProgramEnd() {
    graphicsLostHandler = nullptr;
    endRequestHandler = nullptr;
}

void endRequested(int code) {
    backend().runEnds({RunEndCause::endRequested, code});
    backend().toneOff();
    // Once only: whatever the run does on its way out, it is not ended twice.
    void (*const finishRun)(int) = endRequestHandler;
    endRequestHandler = nullptr;
    graphicsLostHandler = nullptr;
    if (finishRun != nullptr) {
        finishRun(code);
    }
    endProgram(code);
}

void graphicsLost() {
    backend().runEnds({RunEndCause::windowLost, 0});
    // A tune cut off with its window must not sound on through the rest of the run.
    backend().toneOff();
    if (graphicsLostHandler != nullptr) {
        graphicsLostHandler();
    }
    endProgram(0);
}

void endAtOnce(int code) {
    backend().runEnds({RunEndCause::interrupted, code});
    endProgram(code);
}
