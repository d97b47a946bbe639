// Installing a back end: every later service call goes to it, and the shared core starts afresh.
#include "platform/backend.h"

#include <csignal>
#include <cstdlib>

#include "platform/core_internal.h"

namespace {
Backend* installed = nullptr;
void (*graphicsLostHandler)() = nullptr;
} // namespace

void installBackend(Backend& chosen) {
    installed = &chosen;
    // A file-size limit must show as a failed write (error 101), not kill the game mid-record;
    // a closed console must show as a failed write too.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    resetScreenState();
    resetRandomState();
    resetConsoleState();
    graphicsLostHandler = nullptr;
}

Backend& backend() {
    if (installed == nullptr) {
        std::abort();
    }
    return *installed;
}

void endProgram(int code) {
    backend().endProgram(code);
    std::abort(); // a back end never returns from endProgram
}

void onGraphicsLost(void (*finishRun)()) { graphicsLostHandler = finishRun; }

void graphicsLost() {
    // A tune cut off with its window must not sound on through the rest of the run.
    backend().toneOff();
    if (graphicsLostHandler != nullptr) {
        graphicsLostHandler();
    }
    endProgram(0);
}
