// One successful mission played through the whole program on the scripted back end, from the set-up
// dialogue to the record table and the closing message, and what the record file holds afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "game/flight/flight_model.h"
#include "game/flow/program.h"
#include "record_test_support.h"
#include "support/golden.h"

namespace recordtest {
namespace {

// At speed 500 the flight's ticks end their pauses at 15 + 500 k ms (the 15 ms pause before the flight,
// no thrust before the key 9). Tick k leaves the craft at y 2 + 10 k, so tick 42 brings it to 422.
constexpr uint64_t tickBringing422Ms = 15 + 500 * 42;
// Tick 42 flashes the flame twice (45 ms each: the key and its re-application), ticks 43 to 51 once
// each after their pause: the craft lands at the end of tick 51, 26010 ms in. The landing tune then
// plays for 12 x 625 + 1500 ms, so the landing screen first tests for a key at 35010 ms.
constexpr uint64_t landedMs = tickBringing422Ms + 2 * 45 + 9 * (500 + 45);
constexpr uint64_t enterOnLandingScreenMs = landedMs + 4000;

// The player's side of the mission: answers Y, 500 and the level, b in the menu, 9 on time, Enter on
// the landing screen (which also ends the line read after the take-off), q back in the menu.
void scriptMission(ScriptedBackend& backend, bool createFileFirst) {
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    if (createFileFirst) {
        backend.queueLine("Y");
        backend.queueLine("500");
        backend.queueLine("0");
    }
    backend.queueLine("Y");
    backend.queueLine("500");
    backend.queueLine("1");
    backend.queueKeys("b");
    backend.queueKeyAt(tickBringing422Ms, '9');
    backend.queueKeyAt(enterOnLandingScreenMs, 13);
    backend.queueKeys("q");
    backend.queueLine("Ann");
    backend.queueLine("");
}

const std::string dialoguePassHead = "<clear>\n"
                                     "\n"
                                     " DATE: 07/03/2022\n"
                                     " TIME: 10:00:00\n"
                                     "\n"
                                     " Glimmerquake (version 1.1)\n"
                                     " ==========================\n"
                                     " Do you require sound? [Y/N]: Y\n"
                                     "\n"
                                     " For slow computers use a low value: \n"
                                     "   e.g: 486 DX100 = 500\n"
                                     " For fast computers use a high value: \n"
                                     "   e.g: P166      = 1500\n"
                                     " Please type in the required speed: 500\n"
                                     "\n"
                                     " 0 = create new record file.\n"
                                     " 1 = easy, 2 = medium, 3 = hard, 4 = very hard\n"
                                     " Please type in the required difficulty level: ";

// After the landing screen: 29 take-off steps of 500 ms and the 5000 ms pause after the line read.
const std::string reportAfterOneMission =
    "<clear>\n"
    "<clear>\n"
    " You successfully completed the mission!\n"
    " You have played the game at level 1 for 00 minute(s) 54 second(s)\n";

const std::string namePromptAndListing = "\n"
                                         " Please type in your name: Ann\n"
                                         "\n"
                                         "       NAME      LEVEL  SPEED\n"
                                         "   ============  =====  =====\n"
                                         " 1          Ann    1     500\n"
                                         " 2          N\\A    0       0\n"
                                         " 3          N\\A    0       0\n"
                                         " 4          N\\A    0       0\n"
                                         " 5          N\\A    0       0\n"
                                         " 6          N\\A    0       0\n"
                                         " 7          N\\A    0       0\n";

const std::string closingMessage = "\n"
                                   " Glimmerquake (Tzk)\n"
                                   " Thankyou for using this product!!\n"
                                   " Press enter to continue....\n"
                                   "\n";

// The fresh table with Ann's level-1 entry at speed 500 on top.
Table annFirst() {
    Table table = freshTable();
    table.names[0] = "Ann";
    table.levels[0] = '1';
    table.speeds[0] = 500;
    return table;
}

using RecordMission = RecordFolderTest;

// The whole road: 0 writes a fresh file and asks again, the mission succeeds at level 1, Ann takes
// place 1, the file grows by one record, and both dialogue passes clear the screen on the way out.
TEST_F(RecordMission, SuccessfulMissionFromAFreshFileGivesTheGoldenTranscriptAndRecord) {
    ScriptedBackend backend;
    scriptMission(backend, true);
    const int code = runScripted(backend, runProgram);

    const std::string golden = dialoguePassHead + "0\n" + dialoguePassHead + "1\n" + reportAfterOneMission +
                               namePromptAndListing + closingMessage + "<clear>\n" + "<clear>\n";
    EXPECT_TRUE(golden::sameText(golden, backend.transcript()));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FlightState.craftY, 431);
    EXPECT_EQ(FlightState.fuel, 2010);

    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh, handRecord(annFirst())})));
}

// The same mission without a record file: the win is not lost. The file is made fresh and the win
// recorded into it, with the same transcript as when the player had answered 0 first.
TEST_F(RecordMission, MissingFileIsMadeAndTheWinRecorded) {
    ScriptedBackend backend;
    scriptMission(backend, false);
    const int code = runScripted(backend, runProgram);

    const std::string golden = dialoguePassHead + "1\n" + reportAfterOneMission + namePromptAndListing +
                               closingMessage + "<clear>\n";
    EXPECT_TRUE(golden::sameText(golden, backend.transcript()));
    EXPECT_EQ(code, 0);
    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh, handRecord(annFirst())})));
}

// A file whose last record is torn: the last whole record is the table, the torn bytes are cut away and
// the win appended, so the file is whole again.
TEST_F(RecordMission, TornLastRecordIsCutAwayAndTheWinRecorded) {
    const Bytes fresh = handRecord(freshTable());
    const Bytes whole = concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh});
    Bytes before = whole;
    before.insert(before.end(), fresh.begin(), fresh.begin() + 100);
    writeRecordFileBytes(before);

    ScriptedBackend backend;
    scriptMission(backend, false);
    EXPECT_EQ(runScripted(backend, runProgram), 0);
    EXPECT_NE(backend.transcript().find(namePromptAndListing), std::string::npos) << backend.transcript();
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({whole, handRecord(annFirst())})));
}

// A success followed by a crash in the next flight still earns the table its new entry: the steps read
// the file and append to it although the last flight ended below the ground line.
TEST_F(RecordMission, SuccessThenACrashStillRecordsTheSuccess) {
    ScriptedBackend backend;
    backend.setStartClock({10, 0, 0, 0}, {2022, 3, 7, 1});
    backend.queueLine("Y");
    backend.queueLine("500");
    backend.queueLine("1");
    backend.queueKeys("b");
    backend.queueKeyAt(tickBringing422Ms, '9');
    backend.queueKeyAt(enterOnLandingScreenMs, 13);
    backend.queueKeys("bC\rq"); // a second flight, C at once: a crash; Enter on the crash screen
    backend.queueLine("Ann");
    backend.queueLine("");
    const Bytes fresh = handRecord(freshTable());
    const Bytes before = concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh});
    writeRecordFileBytes(before);

    const int code = runScripted(backend, runProgram);

    // 54510 ms to the second flight, 15 + 500 for its one tick, 8000 for the crash tune.
    const std::string golden = dialoguePassHead + "1\n" + "<clear>\n<clear>\n" +
                               " You successfully completed the mission!\n"
                               " You have played the game at level 1 for 01 minute(s) 03 second(s)\n" +
                               namePromptAndListing + closingMessage + "<clear>\n";
    EXPECT_TRUE(golden::sameText(golden, backend.transcript()));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FlightState.craftY, 432);
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({before, handRecord(annFirst())})));
}

} // namespace
} // namespace recordtest
