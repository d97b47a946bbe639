// A replay played headless (see headless_replay.h).
#include "replays/headless_replay.h"

#include <utility>

#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/screen/framebuffer.h"
#include "replays/replay_session.h"

HeadlessReplay replayHeadless(const Replay& replay) { return replayHeadless(replay, HeadlessWatch{}); }

HeadlessReplay replayHeadless(const Replay& replay, const HeadlessWatch& watch) {
    ScriptedBackend machine;
    // The screen each of the last two times that time passed with the window open.
    PalettePicture shown;
    PalettePicture shownBefore;
    ReplayVerdict verdict;
    ReplayPlayback playback;
    playback.missionSucceeded = [] { return missionSucceeded; };
    playback.waitStepMs = 65535;
    playback.clockNs = [&machine] { return static_cast<int64_t>(machine.virtualMs()) * 1'000'000; };
    playback.ended = [&](const ReplayVerdict& ended) {
        verdict = ended;
        if (watch.ended) {
            watch.ended(machine.virtualMs());
        }
    };
    playback.timePasses = [&] {
        if (!machine.screenOpen()) {
            return;
        }
        if (watch.shown) {
            watch.shown(machine.virtualMs());
        } else {
            shownBefore = std::exchange(shown, screenPicture());
        }
    };
    ReplayPlayer player(machine, replay, std::move(playback));
    // The headless console is silent: at the end of its input the run ends as a closed terminal ends it.
    machine.closeInputAfterLines();
    const int exitCode = runScripted(machine, [&player, &watch] {
        startReplay(player, watch.flight);
        runProgram();
    });
    stopReplays();
    HeadlessReplay result{exitCode, verdict.asRecorded, verdict.difference,     machine.transcript(),
                          {},       screenPicture(),    std::move(shownBefore), verdict};
    for (const ToneRecord& tone : machine.tones()) {
        result.toneLog += std::to_string(tone.hz) + " " + std::to_string(tone.startMs) + " " +
                          std::to_string(tone.endMs) + "\n";
    }
    return result;
}
