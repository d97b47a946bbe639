// The date and time lines of the dialogue and the play-time report, on the scripted back end's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "backends/scripted/scripted_backend.h"
#include "game/flow/game_run.h"
#include "game/flow/program.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"

namespace {

using namespace dialogue;

struct StampCase {
    TimeOfDay time;
    CalendarDate date;
    std::string dateText;
    std::string timeText;
};

std::ostream& operator<<(std::ostream& out, const StampCase& c) {
    return out << c.dateText << " " << c.timeText;
}

class ClockStamps : public ::testing::TestWithParam<StampCase> {};

// The dialogue opens with the date (day, month, year) and the time; the input then closes at the first
// prompt, which is all this needs.
TEST_P(ClockStamps, OpenTheDialogue) {
    const StampCase& c = GetParam();
    ScriptedBackend backend;
    backend.setStartClock(c.time, c.date);
    backend.closeInputAfterLines();
    ASSERT_EQ(runScripted(backend, runProgram), 100);
    const std::string whole = pass("", "", "", c.dateText, c.timeText);
    const std::string expected = whole.substr(0, whole.find(" Glimmerquake (version 1.1)"));
    EXPECT_TRUE(golden::sameText(expected, backend.transcript().substr(0, expected.size())));
    EXPECT_EQ(playStartTime.hour, c.time.hour);
    EXPECT_EQ(playStartTime.minute, c.time.minute);
    EXPECT_EQ(playStartTime.second, c.time.second);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ClockStamps,
    ::testing::Values(StampCase{{9, 5, 7, 0}, {1998, 3, 7, 6}, "07/03/1998", "9:05:07"},
                      StampCase{{14, 30, 0, 50}, {2021, 12, 25, 6}, "25/12/2021", "14:30:00"},
                      StampCase{{0, 0, 9, 0}, {2000, 1, 1, 6}, "01/01/2000", "0:00:09"},
                      StampCase{{23, 59, 59, 99}, {2099, 10, 31, 6}, "31/10/2099", "23:59:59"},
                      StampCase{{10, 10, 10, 0}, {12345, 11, 10, 0}, "10/11/12345", "10:10:10"}));

struct PlayTimeCase {
    TimeOfDay start;
    uint64_t playedMs; // virtual time at which the player presses q in the first title menu
    std::string startText;
    std::string minutes;
    std::string seconds;
};

std::ostream& operator<<(std::ostream& out, const PlayTimeCase& c) {
    return out << "from " << c.startText << " for " << c.playedMs << " ms";
}

class PlayTime : public ::testing::TestWithParam<PlayTimeCase> {};

// A player who looks at the title menu for a while: the menu's first key test comes `lingerMs` later on
// the virtual clock. (A key timed with queueKeyAt would get there too, but only after thousands of
// menu redraws.)
class LingeringPlayer : public ScriptedBackend {
  public:
    explicit LingeringPlayer(uint64_t lingerMs) : lingerMs_(lingerMs) {}

    bool keyWaiting() override {
        for (; lingerMs_ > 0; lingerMs_ -= std::min<uint64_t>(lingerMs_, 60000)) {
            ScriptedBackend::pauseMs(static_cast<uint16_t>(std::min<uint64_t>(lingerMs_, 60000)));
        }
        return ScriptedBackend::keyWaiting();
    }

  private:
    uint64_t lingerMs_;
};

TEST_P(PlayTime, IsReportedInMinutesAndSeconds) {
    const PlayTimeCase& c = GetParam();
    LingeringPlayer backend(c.playedMs);
    backend.setStartClock(c.start, {2022, 3, 7, 1});
    for (const char* line : {"Y", "500", "1", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys("q");
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    ASSERT_EQ(backend.virtualMs(), c.playedMs);
    const std::string expected = pass("Y", "500", "1", "07/03/2022", c.startText) +
                                 afterMenu('1', c.minutes, c.seconds) + closing() + clear();
    EXPECT_TRUE(golden::sameText(expected, backend.transcript()));
}

constexpr uint64_t second = 1000;
constexpr uint64_t minute = 60 * second;
constexpr uint64_t hour = 60 * minute;

INSTANTIATE_TEST_SUITE_P(
    Clock, PlayTime,
    ::testing::Values(PlayTimeCase{{10, 50, 30, 0}, 14 * minute + 40 * second, "10:50:30", "14", "40"},
                      PlayTimeCase{{9, 0, 0, 0}, 7 * second, "9:00:00", "00", "07"},
                      PlayTimeCase{{10, 0, 30, 0}, 3 * minute, "10:00:30", "03", "00"},
                      PlayTimeCase{{10, 0, 45, 0}, 90 * second, "10:00:45", "01", "30"},
                      PlayTimeCase{{8, 0, 0, 0}, 2 * hour + 5 * minute + 9 * second, "8:00:00", "125", "09"},
                      // The hundredths take no part: 0.95 s to 1.05 s is one whole second.
                      PlayTimeCase{{9, 0, 0, 95}, 100, "9:00:00", "00", "01"},
                      PlayTimeCase{{9, 0, 0, 0}, 999, "9:00:00", "00", "00"},
                      // Past midnight the day that went by still counts.
                      PlayTimeCase{{23, 59, 50, 0}, 20 * second, "23:59:50", "00", "20"},
                      PlayTimeCase{{23, 50, 0, 0}, 20 * minute + 30 * second, "23:50:00", "20", "30"},
                      PlayTimeCase{{22, 0, 0, 0}, 3 * hour, "22:00:00", "180", "00"}));

// A player who takes ten seconds over every line typed in the dialogue.
class SlowTypist : public ScriptedBackend {
  public:
    std::optional<std::string> consoleReadLine() override {
        ScriptedBackend::pauseMs(10000);
        return ScriptedBackend::consoleReadLine();
    }
};

// After an answer that is no level the dialogue asks again under a new time line, and the play time
// counts from that one: the time spent on the wrong answers is no play.
TEST(PlayStart, IsTheTimeLineOfTheLastPass) {
    SlowTypist backend;
    backend.setStartClock({12, 0, 0, 0}, {2022, 3, 7, 1});
    for (const char* line : {"Y", "500", "9", "Y", "500", "1", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys("q");
    ASSERT_EQ(runScripted(backend, runProgram), 0);
    const std::string& transcript = backend.transcript();
    EXPECT_NE(transcript.find(" TIME: 12:00:00\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(" TIME: 12:00:30\n"), std::string::npos) << transcript;
    EXPECT_EQ(playStartTime.hour, 12);
    EXPECT_EQ(playStartTime.minute, 0);
    EXPECT_EQ(playStartTime.second, 30);
    EXPECT_NE(transcript.find(" for 00 minute(s) 30 second(s)\n"), std::string::npos) << transcript;
}

} // namespace
