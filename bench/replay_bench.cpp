// What replays cost: a whole mission at speed 500 recorded in the real window (a crash, then a landing
// that takes off; tests/data/mission-500.replay) checked headless, as `--check` plays it; and the committed
// landing drawn into its GIF, as `--gif` does: the GIF's size, frames and render time. Figures only.
#include <gif_lib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <variant>

#include "app/replay_runs.h"

namespace {

// The steady clock never jumps when the system time is set, so a difference of two readings is a
// true duration.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // An argument names the root of the source tree and has to be absolute, because the working
    // directory changes before the replays are loaded from it.
    const std::filesystem::path source =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(GQ_SOURCE_DIR);
    const std::filesystem::path docs = source / "docs";
    // The process id keeps two benches running at once out of each other's folder.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("glimmerquake-replay-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);

    const std::variant<Replay, int> mission =
        loadReplayFile((source / "tests/data/mission-500.replay").string());
    // Index 0 holds the replay; the int alternative means there is nothing to time.
    if (mission.index() != 0) {
        return 1;
    }
    constexpr int rounds = 20;
    auto start = std::chrono::steady_clock::now();
    bool asRecorded = true;
    for (int i = 0; i < rounds; ++i) {
        // The replay stands left of &&, so every round plays in full even after a mismatch; the
        // other way round, later rounds would be skipped and the mean would come out too low.
        asRecorded = replayHeadless(std::get<Replay>(mission)).asRecorded && asRecorded;
    }
    // The mean over the rounds: 0.5 s for all 20 prints as 25.00 ms.
    std::printf("check of a whole mission at speed 500 (%zu keys, %llu key tests): %.2f ms a check%s\n",
                std::get<Replay>(mission).keys.size(),
                static_cast<unsigned long long>(std::get<Replay>(mission).end->keyTests),
                secondsSince(start) * 1000 / rounds, asRecorded ? "" : " (NOT as recorded)");

    std::variant<Replay, int> landing = loadReplayFile((docs / "landing.replay").string());
    if (landing.index() != 0) {
        return 1;
    }
    const std::filesystem::path gif = scratch / "landing.gif";
    // Restarted after loading and read before the GIF is reopened, so neither counts as render
    // time.
    start = std::chrono::steady_clock::now();
    const int code = playReplayHeadless(std::get<Replay>(landing), false, gif.string());
    const double renderSeconds = secondsSince(start);
    int error = 0;
    // Stays -1 when the GIF cannot be opened or decoded.
    int frames = -1;
    int hundredths = 0;
    if (GifFileType* read = DGifOpenFileName(gif.c_str(), &error)) {
        if (DGifSlurp(read) == GIF_OK) {
            frames = read->ImageCount;
            for (int i = 0; i < frames; ++i) {
                // Zeroed, so a frame without a graphics control block adds no delay.
                GraphicsControlBlock control{};
                DGifSavedExtensionToGCB(read, i, &control);
                // GIF delays count hundredths of a second: a sum of 250 prints as 2.50 s.
                hundredths += control.DelayTime;
            }
        }
        DGifCloseFile(read, &error);
    }
    std::printf(
        "GIF of docs/landing.replay: %.1f KB, %d frames lasting %.2f s, rendered in %.0f ms (exit %d)\n",
        static_cast<double>(std::filesystem::file_size(gif)) / 1024, frames, hundredths / 100.0,
        renderSeconds * 1000, code);
    // Leave the scratch folder before deleting it, so the process does not stand in a removed
    // directory.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(scratch);
    return 0;
}
