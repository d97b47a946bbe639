// The page's recorded runs (see page_recording.h).
#include "page_recording.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backends/replay/replay_recorder.h"
#include "game/flight/flight_report.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/install_backend.h"

namespace {

ReplayRecorder* recorder = nullptr;
// The replay's text as it grows: a memory stream that each recorded line is flushed into.
char* recorded = nullptr;
std::size_t recordedSize = 0;

FlightItem flightItem(const FlightReport& report) {
    const FlightEnd end = report.end == FlightReport::End::landed    ? FlightEnd::landed
                          : report.end == FlightReport::End::crashed ? FlightEnd::crashed
                                                                     : FlightEnd::midAir;
    return {end, report.fuelLeft, report.takesOff};
}

void flightEnded(const FlightReport& report) { recorder->noteFlight(flightItem(report)); }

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
    recording = std::make_unique<ReplayRecorder>(machine, stream, GQ_VERSION, [] { return missionSucceeded; });
    recorder = recording.get();
    onFlightEnded(flightEnded);
    installBackend(*recorder);
    runProgram();
    recorder->endProgram(0);
}
