// The page's recorded runs (see page_recording.h).
#include "page_recording.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backends/web/web_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/install_backend.h"
#include "replays/replay_session.h"

namespace {

ReplayRecorder* recorder = nullptr;
// The replay's text as it grows: a memory stream that each recorded line is flushed into.
char* recorded = nullptr;
std::size_t recordedSize = 0;

} // namespace

// The run's replay so far, its last line included, for the page to save; null before the run records.
extern "C" const char* gq_recorded_replay() {
    return recorder != nullptr && recorder->writing() ? recorded : nullptr;
}

void runRecorded(Backend& machine) {
    std::FILE* stream = open_memstream(&recorded, &recordedSize);
    if (stream == nullptr) {
        // Unrecorded, then: the run itself matters more than its replay.
        installBackend(machine);
        runProgram();
        machine.endProgram(0);
    }
    static std::unique_ptr<ReplayRecorder> recording;
    // The keys' times on the page's one clock.
    recording = std::make_unique<ReplayRecorder>(
        machine, stream, GQ_VERSION, [] { return missionSucceeded; },
        millisecondsFromNow(WebBackend::clockNs));
    recorder = recording.get();
    startRecording(*recorder);
    runProgram();
    recorder->endProgram(0);
}
