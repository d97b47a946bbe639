// Replays played through the whole program on the scripted back end: a recorded mission plays again to
// the same screen, tones and transcript, and a replay that was edited, cut off or made by hand says so
// and never hangs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>

#include "app/replay_runs.h"
#include "backends/replay/replay_recorder.h"
#include "backends/scripted/scripted_backend.h"
#include "game/flow/program.h"
#include "machine/screen/framebuffer.h"
#include "support/file_bytes.h"
#include "support/game_state.h"
#include "support/golden.h"
#include "support/parsed_replay.h"
#include "support/temp_folder.h"

namespace {

// At speed 500 the key 9 at 21015 ms lands the craft (see record_mission_test.cpp); Enter on the landing
// screen, q in the menu, Ann at the name prompt and Enter at the closing message.
void scriptMissionUpToTheName(ScriptedBackend& backend) {
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    backend.queueLine("Y");
    backend.queueLine("500");
    backend.queueLine("x"); // no level: the dialogue asks again
    backend.queueLine("n");
    backend.queueLine("500");
    backend.queueLine("1");
    backend.queueKeys("b");
    backend.queueKeyAt(15 + 500 * 42, '9');
    backend.queueKeyAt(40000, 13);
    backend.queueKeys("q");
}

void scriptMission(ScriptedBackend& backend) {
    scriptMissionUpToTheName(backend);
    backend.queueLine("Ann");
    backend.queueLine("");
}

struct Recorded {
    std::string replay;
    std::string transcript;
    std::string toneLog;
    Framebuffer screen;
    int exitCode;
};

std::string toneLogOf(const ScriptedBackend& backend) {
    std::string log;
    for (const ToneRecord& tone : backend.tones()) {
        log += std::to_string(tone.hz) + " " + std::to_string(tone.startMs) + " " +
               std::to_string(tone.endMs) + "\n";
    }
    return log;
}

Recorded record(const std::function<void(ScriptedBackend&)>& script) {
    resetGameState();
    WorkingTempFolder folder("replay");
    ScriptedBackend machine;
    script(machine);
    std::FILE* file = std::tmpfile();
    ReplayRecorder recorder(
        machine, file, "1.1", [] { return missionSucceeded; }, [&machine] { return machine.virtualMs(); });
    const int code = runScripted(machine, [&recorder] {
        startRecording(recorder);
        runProgram();
    });
    return {bytesAndClose(file), machine.transcript(), toneLogOf(machine), framebuffer(), code};
}

HeadlessReplay playAgain(const std::string& bytes) {
    resetGameState();
    WorkingTempFolder folder("replay-play");
    HeadlessReplay played = replayHeadless(parsedReplay(bytes));
    // A replay leaves the folder as it was.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    return played;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(ReplayRunTest, RecordsEveryInputOfAMissionAsText) {
    const Recorded run = record(scriptMission);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string_view> lines = golden::splitLines(run.replay);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "glimmerquake replay 1\n");
    EXPECT_EQ(lines[1], "version \"1.1\"\n");
    const std::string expectedParts[] = {
        "date 2022-03-07 1\ntime 10:00:00.00\nanswer \"Y\"\nanswer \"500\"\nanswer \"x\"\n",
        "answer \"n\"\nanswer \"500\"\nanswer \"1\"\n",
        "key test 0 code 98 ms ",
        "flight landed fuel ",
        " take-off\n",
        "line \"Ann\"\nline \"\"\nend code 0 mission succeeded tests ",
    };
    std::size_t from = 0;
    for (const std::string& part : expectedParts) {
        const std::size_t at = run.replay.find(part, from);
        EXPECT_NE(at, std::string::npos) << "missing, in order: " << part << "\nin:\n" << run.replay;
        from = at == std::string::npos ? from : at;
    }
    EXPECT_EQ(run.replay.back(), '\n');
}

TEST(ReplayRunTest, PlaysAMissionAgainToTheSameScreenTonesAndText) {
    const Recorded run = record(scriptMission);
    const HeadlessReplay played = playAgain(run.replay);
    EXPECT_TRUE(played.asRecorded) << played.difference;
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.toneLog, run.toneLog);
    EXPECT_TRUE(framebuffer().pixels == run.screen.pixels) << "the final screen differs";
    // The same text up to the name; then the replay says it records nothing instead of listing the table.
    const std::string namePrompt = " Please type in your name: Ann\n";
    const std::size_t recordedAt = run.transcript.find(namePrompt);
    ASSERT_NE(recordedAt, std::string::npos);
    EXPECT_TRUE(golden::sameText(run.transcript.substr(0, recordedAt + namePrompt.size()),
                                 played.transcript.substr(0, recordedAt + namePrompt.size())));
    EXPECT_TRUE(golden::sameText("\n The name typed was Ann; a replay records nothing.\n"
                                 "\n Glimmerquake (Tzk)\n Thankyou for using this product!!\n"
                                 " Press enter to continue....\n\n<clear>\n<clear>\n",
                                 played.transcript.substr(recordedAt + namePrompt.size())));
}

TEST(ReplayRunTest, AWindowLostMidFlightPlaysAgainTheSame) {
    const auto script = [](ScriptedBackend& backend) {
        scriptMission(backend);
        backend.queueWindowLossAfterTests(30);
    };
    const Recorded run = record(script);
    ASSERT_NE(run.replay.find("\nlost test 30\n"), std::string::npos) << run.replay;
    const HeadlessReplay played = playAgain(run.replay);
    EXPECT_TRUE(played.asRecorded) << played.difference;
    EXPECT_TRUE(golden::sameText(run.transcript, played.transcript));
    EXPECT_EQ(played.toneLog, run.toneLog);
}

// A run ended from outside: the replay says where and why, and plays again to the same end, transcript
// and tones.
struct OutsideEnd {
    const char* label;
    void (*script)(ScriptedBackend&);
    int code;
    std::string_view line; // the replay's line of the end, or a part of it
};

void PrintTo(const OutsideEnd& c, std::ostream* out) { *out << c.label; }

void answerTheDialogue(ScriptedBackend& backend) {
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    backend.queueLine("Y");
    backend.queueLine("500");
    backend.queueLine("1");
}

const OutsideEnd outsideEnds[] = {
    {"SigtermInTheTitleMenu",
     [](ScriptedBackend& b) {
         answerTheDialogue(b);
         b.queueKeyAfterTests(12, 'i');
         b.queueEndRequest(143);
     },
     143, "\nending request test "},
    {"SighupAtTheNamePromptAfterAWin",
     [](ScriptedBackend& b) {
         scriptMissionUpToTheName(b);
         b.queueEndRequestAtLine(129, "Zo\xc3\xab Q");
     },
     129, "\nending request line 6 code 129 ms 59500 typed \"Zo\xc3\xab Q\"\n"},
    {"WindowLostInTheTitleMenu",
     [](ScriptedBackend& b) {
         answerTheDialogue(b);
         b.queueWindowLossAfterTests(40);
         b.queueLine("Ann");
         b.queueLine("");
     },
     0, "\nlost test 40\n"},
    {"CtrlCInTheWindowMidFlight",
     [](ScriptedBackend& b) {
         answerTheDialogue(b);
         b.queueKeys("b");
         b.queueInterrupt();
     },
     130, "\nending interrupt "},
    {"SigtermInTheTerminalAfterTheWindowWasLost",
     [](ScriptedBackend& b) {
         answerTheDialogue(b);
         b.queueWindowLossAfterTests(40);
         b.queueEndRequestAtLine(143, "");
     },
     143, "\nending request line 3 code 143 ms "},
};

class RunEndedFromOutside : public ::testing::TestWithParam<OutsideEnd> {};

TEST_P(RunEndedFromOutside, PlaysAgainToTheSameEnd) {
    const OutsideEnd& c = GetParam();
    const Recorded run = record(c.script);
    EXPECT_EQ(run.exitCode, c.code);
    EXPECT_NE(run.replay.find(c.line), std::string::npos) << run.replay;
    EXPECT_NE(run.replay.find("\nend code " + std::to_string(c.code) + " "), std::string::npos) << run.replay;
    const HeadlessReplay played = playAgain(run.replay);
    EXPECT_TRUE(played.asRecorded) << played.difference;
    EXPECT_EQ(played.exitCode, c.code);
    EXPECT_EQ(played.toneLog, run.toneLog);
    EXPECT_TRUE(framebuffer().pixels == run.screen.pixels) << "the final screen differs";
    // The same run, but that a replay records nothing where the recorded run kept its win.
    const std::size_t kept = run.transcript.find(" Your name has been");
    EXPECT_TRUE(golden::sameText(run.transcript.substr(0, kept), played.transcript.substr(0, kept)));
}

INSTANTIATE_TEST_SUITE_P(ReplayRunTest, RunEndedFromOutside, ::testing::ValuesIn(outsideEnds),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ReplayRunTest, SaysWhereAnEditedReplayLeavesTheRecordedRun) {
    const Recorded run = record(scriptMission);
    const Replay original = parsedReplay(run.replay);
    ASSERT_GE(original.keys.size(), 2u);
    const FlightItem landing = original.flights.at(0);
    const std::string nineKey = "key test " + std::to_string(original.keys[1].count) + " code 57";
    struct Edit {
        std::string from, to;
        std::string_view difference;
    };
    const Edit edits[] = {
        // The 9 a tick later: the craft goes past the line and crashes.
        {nineKey, "key test " + std::to_string(original.keys[1].count + 2) + " code 57", "crashed"},
        {nineKey, "key test " + std::to_string(original.keys[1].count) + " code 49", "flight 1"},
        {formatReplayItem(landing), formatReplayItem(FlightItem{FlightEnd::crashed, landing.fuelLeft, false}),
         "the replay says crashed"},
        {"mission succeeded", "mission failed", "mission succeeded"},
        {"end code 0", "end code 3", "the replay says code 3"},
        {"line \"Ann\"\nline \"\"\n", "line \"Ann\"\n", "console line"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.to);
        const HeadlessReplay played = playAgain(replaced(run.replay, edit.from, edit.to));
        EXPECT_FALSE(played.asRecorded);
        EXPECT_EQ(played.exitCode, 1);
        EXPECT_NE(played.difference.find(edit.difference), std::string::npos) << played.difference;
    }
}

// A replay is held to all it says: a window's loss, an end, a clock reading or a flight that the run never
// made is a difference, named.
TEST(ReplayRunTest, AClaimTheRunNeverMadeIsADifference) {
    const Recorded run = record(scriptMission);
    const std::size_t endAt = run.replay.find("\nend code");
    ASSERT_NE(endAt, std::string::npos);
    struct Claim {
        std::string_view line;
        std::string_view difference;
    };
    const Claim claims[] = {
        {"lost test 999999", "'lost test 999999'"},
        {"lost pause 255", "'lost pause 255'"},
        {"lost write 999999", "'lost write 999999'"},
        {"ending request test 999999 code 143 ms 0", "'ending request test 999999 code 143 ms 0'"},
        {"ending interrupt pause 255 code 130 ms 0", "'ending interrupt pause 255 code 130 ms 0'"},
        {"date 2022-03-07 1", "2 dates and 3 times, the replay holds 3 and 3"},
        {"time 10:00:00.00", "2 dates and 3 times, the replay holds 2 and 4"},
        {"flight crashed fuel 0", "the run made 1 flights, the replay says 2"},
    };
    for (const Claim& claim : claims) {
        SCOPED_TRACE(claim.line);
        std::string edited = run.replay;
        edited.insert(endAt + 1, std::string(claim.line) + "\n");
        const HeadlessReplay played = playAgain(edited);
        EXPECT_FALSE(played.asRecorded);
        EXPECT_EQ(played.exitCode, 1);
        EXPECT_NE(played.difference.find(claim.difference), std::string::npos) << played.difference;
    }
}

TEST(ReplayRunTest, AReplayCutOffMidwayEndsWhereItWasCut) {
    const Recorded run = record(scriptMission);
    const std::vector<std::string_view> lines = golden::splitLines(run.replay);
    for (const std::size_t kept : {lines.size() - 1, lines.size() / 2, std::size_t{4}}) {
        std::string cut;
        for (std::size_t i = 0; i < kept; ++i) {
            cut += lines[i];
        }
        SCOPED_TRACE(kept);
        const HeadlessReplay played = playAgain(cut);
        EXPECT_FALSE(played.asRecorded);
        EXPECT_NE(played.difference.find("cut off"), std::string::npos) << played.difference;
    }
}

TEST(ReplayRunTest, ShowsTheControlBytesOfAReplaysTextsSafely) {
    const Recorded run = record(scriptMission);
    std::string hostile = replaced(run.replay, "answer \"Y\"", "answer \"\\x1b]0;owned\\x07Y\"");
    hostile = replaced(hostile, "line \"Ann\"", "line \"\\x1b[2J\\xc2\\x9b31mAnn\"");
    const HeadlessReplay played = playAgain(hostile);
    for (std::size_t at = 0; at < played.transcript.size(); ++at) {
        const auto byte = static_cast<uint8_t>(played.transcript[at]);
        ASSERT_TRUE((byte >= 0x20 && byte != 0x7F && byte != 0x9B) || byte == '\n')
            << "byte " << int(byte) << " at " << at << " of:\n"
            << played.transcript;
    }
    EXPECT_NE(played.transcript.find("Do you require sound? [Y/N]: ?]0;owned?Y\n"), std::string::npos);
    EXPECT_NE(played.transcript.find("Please type in your name: ?[2J?31mAnn\n"), std::string::npos);
}

TEST(ReplayRunTest, AHandMadeReplayWithAbsurdNumbersEndsWithoutHanging) {
    const std::string head = "glimmerquake replay 1\nversion \"1.1\"\ndate 2022-03-07 1\ntime 10:00:00.00\n"
                             "answer \"n\"\nanswer \"0\"\nanswer \"1\"\n";
    const std::string cases[] = {
        // The key's test far away: the menu spins until the end's count of tests.
        head + "key test 900000 code 113 ms 0\nend code 0 mission failed tests 100 reads 1\n",
        // A wait of eleven days in the menu on the virtual clock.
        head + "key test 5 code 113 ms 1000000000\nend code 0 mission failed tests 6 reads 1\n",
        // A read before any key is waiting.
        head +
            "key read 0 code 13 ms 0\nkey test 7 code 113 ms 0\nend code 0 mission failed tests 9 reads 2\n",
        // No end and no key: the menu waits for a key that never comes.
        head,
        // No end, and the next key a read the menu never makes: the menu spins on its key tests.
        head + "key read 5 code 98 ms 100\n",
        // No end, and the next input a line the menu never asks for.
        head + "key test 3 code 98 ms 10\nkey test 4 code 13 ms 20\nline \"Ann\"\n",
    };
    for (const std::string& replay : cases) {
        SCOPED_TRACE(replay.substr(head.size()));
        const HeadlessReplay played = playAgain(replay);
        EXPECT_FALSE(played.asRecorded);
        EXPECT_EQ(played.exitCode, 1);
    }
}

} // namespace

namespace {

// A whole mission recorded in the real binary's window under Xvfb (tests/real/replay_window.sh records
// one like it): a crash, then a landing that takes off, at speed 500. On the scripted back end it plays
// to the committed transcript, which the same replay watched in the real window must show too.
TEST(ReplayRunTest, AMissionRecordedInTheWindowPlaysToItsTranscript) {
    std::variant<Replay, int> replay = loadReplayFile(GQ_TEST_DATA_DIR "/mission-500.replay");
    ASSERT_EQ(replay.index(), 0u);
    resetGameState();
    WorkingTempFolder folder("replay-mission");
    const HeadlessReplay played = replayHeadless(std::get<Replay>(replay));
    EXPECT_TRUE(played.asRecorded) << played.difference;
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.toneLog, "") << "sound was off";
    std::FILE* golden = std::fopen(GQ_TEST_DATA_DIR "/mission-500.transcript", "rb");
    ASSERT_NE(golden, nullptr);
    const std::string expected = bytesAndClose(golden);
    EXPECT_TRUE(golden::sameText(expected, played.transcript));
}

} // namespace
