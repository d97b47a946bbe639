// Wins recorded on the scripted back end for the hall's tests: a flown landing, never the hidden key.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "replays/replay_session.h"
#include "backends/replay/replay_recorder.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

struct WinScript {
    char level = '1';
    std::string name = "Ann";
    int speed = 500;
    // The tick from which thrust 9 holds; the recording tries later ticks until one lands to take off.
    int firstTick = 42;
    // The key test from which q ends the title menu (0: at once): a run that idles there that long.
    uint64_t quitAtTest = 0;
};

// One run of the script into a replay on the virtual clock, with the game's version: the replay's bytes
// and whether the mission succeeded.
// Without a tick no thrust key is pressed: the craft crashes.
inline std::pair<std::string, bool> recordRun(const WinScript& script, std::optional<int> tick) {
    resetProgramState();
    WorkingTempFolder folder("hall-record");
    ScriptedBackend machine;
    machine.setStartClock({10, 0, 0, 0}, {2026, 12, 21, 1});
    machine.queueLine("N");
    machine.queueLine(std::to_string(script.speed));
    machine.queueLine(std::string(1, script.level));
    machine.queueKeys("b");
    if (tick) {
        machine.queueKeyAt(15 + static_cast<uint64_t>(script.speed) * static_cast<uint64_t>(*tick), '9');
    }
    machine.queueKeyAt(static_cast<uint64_t>(script.speed) * 200, 13);
    if (script.quitAtTest > 0) {
        machine.queueKeyAfterTests(script.quitAtTest, 'q');
    } else {
        machine.queueKeys("q");
    }
    machine.queueLine(script.name);
    machine.queueLine("");
    std::FILE* file = std::tmpfile();
    ReplayRecorder recorder(
        machine, file, GQ_VERSION, [] { return missionSucceeded; }, [&machine] { return machine.virtualMs(); });
    runScripted(machine, [&recorder] {
        startRecording(recorder);
        runProgram();
    });
    const bool succeeded = missionSucceeded;
    std::string bytes = bytesAndClose(file);
    resetProgramState();
    return {bytes, succeeded};
}

// The first tick from script.firstTick on whose thrust lands the craft to take off again: that run's
// replay, or nothing when none of 60 ticks does.
inline std::optional<std::string> recordWin(const WinScript& script) {
    for (int tick = script.firstTick; tick < script.firstTick + 60; ++tick) {
        auto [bytes, succeeded] = recordRun(script, tick);
        if (succeeded) {
            return bytes;
        }
    }
    return std::nullopt;
}
