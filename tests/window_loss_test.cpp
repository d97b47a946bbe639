// A window that goes away (closed, destroyed from outside, its display lost) ends the graphics part
// wherever the game was, and the run goes on in the terminal as after q: the play time, the record steps
// after a win, the closing message, exit code 0. The speaker falls silent with the window.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/program.h"
#include "record_test_support.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"

namespace recordtest {
namespace {

// Speed 500, level 1: the flight's ticks end at 15 + 500 k ms; 9 at tick 42 lands the craft at 26010 ms,
// the landing tune plays to 35010 ms, where the landing screen takes the Enter queued for 30010 ms and the
// take-off climbs until 49510 ms.
constexpr uint64_t tickBringing422Ms = 15 + 500 * 42;
constexpr uint64_t landedMs = tickBringing422Ms + 2 * 45 + 9 * (500 + 45);
constexpr uint64_t enterOnLandingScreenMs = landedMs + 4000;

struct LossCase {
    const char* label;
    void (*script)(ScriptedBackend&);
    bool won;
    const char* seconds; // of the play-time line
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.label; }

void landThen(ScriptedBackend& backend) {
    backend.queueKeys("b");
    backend.queueKeyAt(tickBringing422Ms, '9');
}

const LossCase lossCases[] = {
    {"InTheTitleMenu", [](ScriptedBackend& b) { b.queueWindowLoss(); }, false, "00"},
    {"OnTheCreditsPageWaitingForEnter",
     [](ScriptedBackend& b) {
         b.queueKeys("c");
         b.queueWindowLoss();
     },
     false, "00"},
    {"InFlightInTheMiddleOfAPause",
     [](ScriptedBackend& b) {
         b.queueKeys("b");
         b.queueWindowLossAt(5250);
     },
     false, "05"},
    {"DuringTheLandingTune",
     [](ScriptedBackend& b) {
         landThen(b);
         b.queueWindowLossAt(landedMs + 1000);
     },
     true, "27"},
    {"DuringTheTakeOff",
     [](ScriptedBackend& b) {
         landThen(b);
         b.queueKeyAt(enterOnLandingScreenMs, 13);
         b.queueWindowLossAt(38010);
     },
     true, "38"},
    // The Enter is read when the take-off has climbed; the window goes in the pause after it.
    {"RightAfterTheTakeOff",
     [](ScriptedBackend& b) {
         landThen(b);
         b.queueKeyAt(enterOnLandingScreenMs, 13);
         b.queueWindowLoss();
     },
     true, "49"},
};

class WindowLoss : public RecordFolderTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(WindowLoss, EndsTheGraphicsAndTheRunGoesOnInTheTerminal) {
    const LossCase& c = GetParam();
    ScriptedBackend backend;
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    for (const char* line : {"Y", "500", "1"}) {
        backend.queueLine(line);
    }
    c.script(backend);
    if (c.won) {
        backend.queueLine("Ann");
    }
    backend.queueLine("");
    const int code = runScripted(backend, runProgram);
    const uint64_t lostAtMs = backend.virtualMs();

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(backend.screenOpen());
    EXPECT_FALSE(backend.toneSounding());
    for (const ToneRecord& tone : backend.tones()) {
        EXPECT_LE(tone.endMs, lostAtMs);
    }
    using namespace dialogue;
    std::string expected = pass("Y", "500", "1", "07/03/2022", "10:00:00") + clear() + clear();
    if (c.won) {
        expected += " You successfully completed the mission!\n";
    }
    expected +=
        " You have played the game at level 1 for 00 minute(s) " + std::string(c.seconds) + " second(s)\n";
    if (c.won) {
        expected += namePrompt("Ann") + listingHead + " 1          Ann    1     500\n";
        for (char row = '2'; row <= '7'; ++row) {
            expected += std::string(" ") + row + "          N\\A    0       0\n";
        }
    }
    expected += closing() + clear();
    EXPECT_TRUE(golden::sameText(expected, backend.transcript()));
    EXPECT_EQ(fileExists(), c.won);
    if (c.won) {
        EXPECT_EQ(readRecordFileBytes().size(), 8u * 1813u);
    }
}

INSTANTIATE_TEST_SUITE_P(RecordFile, WindowLoss, ::testing::ValuesIn(lossCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace recordtest
