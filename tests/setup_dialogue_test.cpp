// The set-up dialogue as a player meets it on the scripted back end: whole transcripts against golden
// texts, the sound and level answers, restarts, closed input and a graphics start that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"
#include "support/temp_folder.h"

namespace {

using namespace dialogue;

struct Outcome {
    int code;
    std::string transcript;
};

Outcome play(const std::vector<std::string>& lines, std::string_view keys, bool closeInput = false) {
    ScriptedBackend backend;
    for (const std::string& line : lines) {
        backend.queueLine(line);
    }
    backend.queueKeys(keys);
    if (closeInput) {
        backend.closeInputAfterLines();
    }
    const int code = runScripted(backend, runProgram);
    return {code, backend.transcript()};
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

// The whole road of a player who answers Y, 500 and 1 and quits from the first title menu.
TEST(SetupDialogue, QuitFromTheFirstMenuGivesTheGoldenTranscript) {
    const Outcome run = play({"Y", "500", "1", ""}, "q");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(
        golden::sameText(pass("Y", "500", "1") + afterMenu('1') + closing() + clear(), run.transcript));
    EXPECT_TRUE(GameSettings.soundOn);
    EXPECT_EQ(GameSettings.speedSetting, 500);
}

// A restart clears the screen, stamps the date and time again and asks all three questions again;
// after the run each pass clears the screen once more.
TEST(SetupDialogue, AnAnswerThatIsNoLevelRestartsTheDialogue) {
    const Outcome run = play({"Y", "500", "5", "n", "750 ", "1", ""}, "q");
    EXPECT_EQ(run.code, 0);
    const std::string expected =
        pass("Y", "500", "5") + pass("n", "750 ", "1") + afterMenu('1') + closing() + clear() + clear();
    EXPECT_TRUE(golden::sameText(expected, run.transcript));
    EXPECT_FALSE(GameSettings.soundOn);
    EXPECT_EQ(GameSettings.speedSetting, 0) << "the speed is read anew on every pass";
}

// Only the first character of the level line counts, and the rest of the line is thrown away, so the
// closing message still waits for its own Enter.
TEST(SetupDialogue, LevelAnswerWithTextAfterTheDigitChoosesThatLevel) {
    const Outcome run = play({"Y", "500", "3 and text", ""}, "q");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(golden::sameText(pass("Y", "500", "3 and text") + afterMenu('3') + closing() + clear(),
                                 run.transcript));
}

struct LevelCase {
    const char* answer;
    bool restarts;
    char playedLevel;
};

std::ostream& operator<<(std::ostream& out, const LevelCase& c) {
    return out << "level answer [" << c.answer << "]";
}

class LevelAnswer : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelAnswer, ChoosesALevelOrAsksAgain) {
    const LevelCase& c = GetParam();
    std::vector<std::string> lines = {"Y", "500", c.answer};
    if (c.restarts) {
        lines.insert(lines.end(), {"Y", "500", "2"});
    }
    lines.push_back("");
    const Outcome run = play(lines, "q");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(count(run.transcript, " DATE: "), c.restarts ? 2u : 1u);
    EXPECT_EQ(count(run.transcript, " Please type in the required difficulty level: "), c.restarts ? 2u : 1u);
    EXPECT_NE(run.transcript.find(playTime(c.playedLevel, "00", "00")), std::string::npos) << run.transcript;
    EXPECT_EQ(count(run.transcript, " Thankyou for using this product!!\n"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, LevelAnswer,
                         ::testing::Values(LevelCase{"1", false, '1'}, LevelCase{"4", false, '4'},
                                           LevelCase{"3x", false, '3'}, LevelCase{" 3", true, '2'},
                                           LevelCase{"5", true, '2'}, LevelCase{"a", true, '2'},
                                           LevelCase{"", true, '2'}, LevelCase{"/", true, '2'},
                                           LevelCase{":", true, '2'}));

struct SoundCase {
    std::vector<std::string> answers; // one per pass; every pass but the last restarts
    bool soundOn;
};

std::ostream& operator<<(std::ostream& out, const SoundCase& c) {
    out << "sound answers";
    for (const std::string& answer : c.answers) {
        out << " [" << answer << "]";
    }
    return out;
}

class SoundAnswer : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundAnswer, OnlyAnExactLetterChangesTheSound) {
    const SoundCase& c = GetParam();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        lines.insert(lines.end(), {c.answers[i], "500", i + 1 < c.answers.size() ? "9" : "1"});
    }
    lines.push_back("");
    const Outcome run = play(lines, "q");
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(GameSettings.soundOn, c.soundOn);
}

INSTANTIATE_TEST_SUITE_P(Answers, SoundAnswer,
                         ::testing::Values(SoundCase{{"Y"}, 1}, SoundCase{{"y"}, 1}, SoundCase{{"N"}, 0},
                                           SoundCase{{"n"}, 0}, SoundCase{{"yes"}, 0}, SoundCase{{" Y"}, 0},
                                           SoundCase{{"Y "}, 0}, SoundCase{{""}, 0},
                                           SoundCase{{"Y", "yes"}, 1}, SoundCase{{"y", ""}, 1},
                                           SoundCase{{"Y", " N"}, 1}, SoundCase{{"Y", "no"}, 1},
                                           SoundCase{{"Y", "n"}, 0}, SoundCase{{"N", "yes", "y"}, 1},
                                           SoundCase{{"y", "N", ""}, 0}));

// The entry starts every run with the sound off, whatever an earlier run left.
TEST(SetupDialogue, SoundStartsOffInEveryRun) {
    ASSERT_EQ(play({"Y", "500", "1", ""}, "q").code, 0);
    ASSERT_TRUE(GameSettings.soundOn);
    ASSERT_EQ(play({"yes", "500", "1", ""}, "q").code, 0);
    EXPECT_FALSE(GameSettings.soundOn);
}

// However often the player answers wrongly, the run ends once, with one closing message and one clear
// for every pass after it.
TEST(SetupDialogue, ThousandsOfRestartsEndWithOneClosingMessage) {
    constexpr std::size_t badAnswers = 2000;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < badAnswers; ++i) {
        lines.insert(lines.end(), {"n", "500", "x"});
    }
    lines.insert(lines.end(), {"n", "500", "1", ""});
    const Outcome run = play(lines, "q");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(count(run.transcript, " Thankyou for using this product!!\n"), 1u);
    const std::size_t passes = badAnswers + 1;
    EXPECT_EQ(count(run.transcript, " DATE: "), passes);
    EXPECT_EQ(count(run.transcript, clearMarker), 2 * passes + 2) << "one per pass, two around graphics, one "
                                                                     "per pass after the run";
    std::string expectedEnd = closing();
    for (std::size_t i = 0; i < passes; ++i) {
        expectedEnd += clearMarker;
    }
    ASSERT_GE(run.transcript.size(), expectedEnd.size());
    EXPECT_EQ(run.transcript.substr(run.transcript.size() - expectedEnd.size()), expectedEnd);
}

// The level answer 0 writes a fresh record file, shows nothing for it, and asks again.
TEST(SetupDialogue, LevelZeroWritesAFreshRecordFileAndAsksAgain) {
    bool written = false;
    std::uintmax_t size = 0;
    Outcome run{};
    {
        const WorkingTempFolder folder("level-zero");
        run = play({"Y", "500", "0", "Y", "500", "0", "N", "500", "2", ""}, "q");
        written = std::filesystem::exists("quarvel.dat");
        size = written ? std::filesystem::file_size("quarvel.dat") : 0;
    }

    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(size, 7u * 1813u);
    const std::string expected = pass("Y", "500", "0") + pass("Y", "500", "0") + pass("N", "500", "2") +
                                 afterMenu('2') + closing() + clear() + clear() + clear();
    EXPECT_TRUE(golden::sameText(expected, run.transcript));
}

// A player who closes standard input gets the runtime error line and code 100 wherever the game waits
// for a line, and never an endless dialogue.
struct ClosedInputCase {
    std::vector<std::string> lines; // what the player typed before closing the input
    std::string keys;
    std::string shownBeforeError;
};

std::ostream& operator<<(std::ostream& out, const ClosedInputCase& c) {
    return out << "input closed after " << c.lines.size() << " line(s)";
}

class ClosedInput : public ::testing::TestWithParam<ClosedInputCase> {};

TEST_P(ClosedInput, EndsWithRuntimeError100) {
    const ClosedInputCase& c = GetParam();
    const Outcome run = play(c.lines, c.keys, true);
    EXPECT_EQ(run.code, 100);
    ASSERT_GE(run.transcript.size(), c.shownBeforeError.size());
    EXPECT_TRUE(golden::sameText(c.shownBeforeError, run.transcript.substr(0, c.shownBeforeError.size())));
    const std::string rest = run.transcript.substr(c.shownBeforeError.size());
    EXPECT_TRUE(std::regex_match(rest, std::regex("Runtime error 100 at [^\n]+\\.\n"))) << "[" << rest << "]";
}

// A pass of the dialogue as far as the prompt at which the input closes.
std::string upTo(const std::string& whole, std::string_view prompt) {
    return whole.substr(0, whole.find(prompt) + prompt.size());
}

std::string upToSoundPrompt() { return upTo(pass("", "", ""), " Do you require sound? [Y/N]: "); }
std::string upToSpeedPrompt() { return upTo(pass("Y", "", ""), " Please type in the required speed: "); }
std::string upToLevelPrompt() {
    return upTo(pass("Y", "500", ""), " Please type in the required difficulty level: ");
}

INSTANTIATE_TEST_SUITE_P(Prompts, ClosedInput,
                         ::testing::Values(ClosedInputCase{{}, "", upToSoundPrompt()},
                                           ClosedInputCase{{"Y"}, "", upToSpeedPrompt()},
                                           ClosedInputCase{{"Y", "500"}, "", upToLevelPrompt()}));

// Input that ends at the closing message's "Press enter" is no failure: the run is over, the program
// ends as after Enter, also after restarts of the dialogue.
TEST(SetupDialogue, EndOfInputAtTheClosingMessageEndsWithCode0) {
    const Outcome once = play({"Y", "500", "1"}, "q", true);
    EXPECT_EQ(once.code, 0);
    EXPECT_TRUE(
        golden::sameText(pass("Y", "500", "1") + afterMenu('1') + closing("") + clear(), once.transcript));

    const Outcome restarted = play({"Y", "500", "9", "N", "20", "2"}, "q", true);
    EXPECT_EQ(restarted.code, 0);
    EXPECT_TRUE(golden::sameText(pass("Y", "500", "9") + pass("N", "20", "2") + afterMenu('2') + closing("") +
                                     clear() + clear(),
                                 restarted.transcript));
}

// A graphics start that fails ends the program with code 1 and nothing more on the console than the
// clear that comes before it.
TEST(SetupDialogue, GraphicsStartFailureEndsWithCode1AndNoMessage) {
    ScriptedBackend backend;
    for (const char* line : {"Y", "500", "1"}) {
        backend.queueLine(line);
    }
    backend.failGraphicsStart(-2);
    const int code = runScripted(backend, runProgram);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(golden::sameText(pass("Y", "500", "1") + clear(), backend.transcript()));
    EXPECT_FALSE(backend.screenOpen());
}

} // namespace
