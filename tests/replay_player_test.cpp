// The replay's player on its own, around the scripted back end: a recorded pause lasts its length on the
// clock however late its steps come, an end that the machine under the player brings stops watching with
// the code a played run ends with, and the line typed so far at a recorded end is handed to the game.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "backends/replay/replay_player.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "machine/backend/backend.h"
#include "machine/backend/program_end.h"
#include "machine/install_backend.h"
#include "replays/replay_session.h"
#include "support/game_state.h"
#include "support/parsed_replay.h"
#include "support/temp_folder.h"

namespace {

const std::string head = "glimmerquake replay 1\nversion \"1.1\"\n";

// A machine whose every pause ends late by lateMs, as a window's does when its picture takes time to show.
class LateMachine final : public ScriptedBackend {
  public:
    explicit LateMachine(uint64_t lateMs) : lateMs_(lateMs) {}
    void pauseMs(uint16_t ms) override {
        ScriptedBackend::pauseMs(ms);
        lateTotalMs_ += lateMs_;
        ++pauses_;
    }
    int64_t clockNs() const { return static_cast<int64_t>(virtualMs() + lateTotalMs_) * 1'000'000; }
    uint64_t pauses() const { return pauses_; }

  private:
    uint64_t lateMs_;
    uint64_t lateTotalMs_ = 0;
    uint64_t pauses_ = 0;
};

TEST(ReplayPlayerTest, ARecordedPauseOrWaitLastsItsLengthHoweverLateItsStepsAre) {
    struct Case {
        uint64_t lateMs;
        double pace;
        uint16_t pauseMs;
        uint64_t keyAtMs; // after the pause: the recorded player's key
        int64_t pauseLastsMs;
        int64_t waitLastsMs;
    };
    const Case cases[] = {
        {0, 1.0, 500, 2000, 500, 1500}, {3, 1.0, 500, 2000, 500, 1500}, {7, 1.0, 1200, 1200, 1200, 0},
        {3, 2.0, 500, 600, 1000, 200},  {49, 0.5, 300, 1300, 150, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "late " << c.lateMs << " pace " << c.pace << " pause " << c.pauseMs);
        LateMachine machine(c.lateMs);
        ReplayPlayback playback;
        playback.pace = c.pace;
        playback.waitStepMs = 50;
        playback.clockNs = [&machine] { return machine.clockNs(); };
        ReplayPlayer player(machine,
                            parsedReplay(head + "key test 0 code 98 ms " + std::to_string(c.keyAtMs) + "\n"),
                            std::move(playback));
        const int64_t start = machine.clockNs();
        player.pauseMs(c.pauseMs);
        const int64_t paused = machine.clockNs();
        // Within one step's lateness of its deadline: a late step is made up by the steps after it.
        EXPECT_GE(paused - start, c.pauseLastsMs * 1'000'000);
        EXPECT_LE(paused - start, (c.pauseLastsMs + static_cast<int64_t>(c.lateMs)) * 1'000'000);
        EXPECT_GT(machine.pauses(), 1u) << "the pause was not played in steps";
        EXPECT_TRUE(player.keyWaiting());
        const int64_t waited = machine.clockNs() - paused;
        EXPECT_GE(waited, c.waitLastsMs * 1'000'000 - 1'000'000);
        EXPECT_LE(waited, (c.waitLastsMs + static_cast<int64_t>(c.lateMs)) * 1'000'000);
    }
}

// Watching on a machine that ends the run itself: its window closed, Ctrl+C in it, or the program told
// to end.
TEST(ReplayPlayerTest, WatchingStopsWithTheCodeOfAnEndTheMachineBrings) {
    struct Case {
        const char* label;
        void (*end)(ScriptedBackend&);
        int code;
    };
    const Case cases[] = {
        {"SIGTERM", [](ScriptedBackend& m) { m.queueEndRequest(143); }, 143},
        {"SIGHUP", [](ScriptedBackend& m) { m.queueEndRequest(129); }, 129},
        {"the window closed", [](ScriptedBackend& m) { m.queueWindowLoss(); }, 0},
        {"Ctrl+C", [](ScriptedBackend& m) { m.queueInterrupt(); }, 130},
    };
    std::variant<Replay, ReplayError> read = [] {
        std::FILE* file = std::fopen(GQ_TEST_DATA_DIR "/landing-tune.replay", "rb");
        std::variant<Replay, ReplayError> replay = readReplay(file);
        std::fclose(file);
        return replay;
    }();
    ASSERT_EQ(read.index(), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        resetGameState();
        WorkingTempFolder folder("replay-watch");
        ScriptedBackend window;
        c.end(window);
        ReplayVerdict verdict;
        ReplayPlayback playback;
        playback.clockNs = [&window] { return static_cast<int64_t>(window.virtualMs()) * 1'000'000; };
        playback.ended = [&verdict](const ReplayVerdict& ended) { verdict = ended; };
        ReplayPlayer player(window, std::get<Replay>(read), std::move(playback));
        const int code = runScripted(window, [&player] {
            startReplay(player);
            runProgram();
        });
        stopReplays();
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(verdict.stoppedByViewer);
        EXPECT_TRUE(verdict.asRecorded) << verdict.difference;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

std::string typedAtTheEnd;
void keepTypedAndEnd(int code) {
    typedAtTheEnd = backend().consoleTypedSoFar();
    endProgram(code);
}

TEST(ReplayPlayerTest, HandsTheGameTheLineTypedSoFarWhereTheRecordedRunWasEnded) {
    ScriptedBackend machine;
    ReplayPlayback playback;
    playback.clockNs = [] { return int64_t{0}; };
    ReplayPlayer player(
        machine,
        parsedReplay(head + "answer \"Y\"\nending request line 1 code 129 ms 0 typed \"Zo\\xc3\\xab Q\"\n"
                            "end code 129 mission failed tests 0 reads 0\n"),
        std::move(playback));
    typedAtTheEnd.clear();
    const int code = runScripted(machine, [&player] {
        installBackend(player);
        onEndRequested(keepTypedAndEnd);
        EXPECT_EQ(player.consoleReadLine(), std::optional<std::string>("Y"));
        player.consoleReadLine();
        ADD_FAILURE() << "the line was read where the run was ended";
    });
    EXPECT_EQ(code, 129);
    EXPECT_EQ(typedAtTheEnd, "Zo\xc3\xab Q");
}

} // namespace
