// The record table's ranking, shifting, name entry and listing, played through the record steps on a
// record file laid out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "record_test_support.h"

namespace recordtest {
namespace {

struct RankingCase {
    const char* label;
    Table before;
    char newLevel;
    int16_t place; // 0: no place
    Table after;   // the table once the steps are done
};

const Table named4430000{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4430000", {1, 2, 3, 4, 5, 6, 7}};
const Table named4444442{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4444442", {1, 2, 3, 4, 5, 6, 7}};
const Table named3221000{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "3221000", {1, 2, 3, 4, 5, 6, 7}};
const Table named4444444{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4444444", {1, 2, 3, 4, 5, 6, 7}};
const Table named4444443{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4444443", {1, 2, 3, 4, 5, 6, 7}};
const Table namedHigh00000{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"},
                           "\xFF"
                           "000000",
                           {1, 2, 3, 4, 5, 6, 7}};

const RankingCase rankingCases[] = {
    {"FreshTableLevel2TakesPlace1",
     freshTable(),
     '2',
     1,
     {{"Ann", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A"}, "2000000", {500, 0, 0, 0, 0, 0, 0}}},
    {"Level4Below4_4Above3ShiftsTheRestDown",
     named4430000,
     '4',
     3,
     {{"E1", "E2", "Ann", "E3", "E4", "E5", "E6"}, "4443000", {1, 2, 500, 3, 4, 5, 6}}},
    {"Level3BelowSix4sReplacesOnlyTheSeventh",
     named4444442,
     '3',
     7,
     {{"E1", "E2", "E3", "E4", "E5", "E6", "Ann"}, "4444443", {1, 2, 3, 4, 5, 6, 500}}},
    {"EqualLevelsRankTheOlderEntryHigher",
     named3221000,
     '2',
     4,
     {{"E1", "E2", "E3", "Ann", "E4", "E5", "E6"}, "3222100", {1, 2, 3, 500, 4, 5, 6}}},
    {"Level4BelowSix4sAndA3TakesPlace7",
     named4444443,
     '4',
     7,
     {{"E1", "E2", "E3", "E4", "E5", "E6", "Ann"}, "4444444", {1, 2, 3, 4, 5, 6, 500}}},
    // A level byte from the file above '9' still counts as a character code, not as a negative number.
    {"LevelCodesAbove127CompareUnsigned",
     namedHigh00000,
     '4',
     2,
     {{"E1", "Ann", "E2", "E3", "E4", "E5", "E6"},
      "\xFF"
      "400000",
      {1, 500, 2, 3, 4, 5, 6}}},
};

void PrintTo(const RankingCase& c, std::ostream* out) { *out << c.label; }

class Ranking : public RecordFolderTest, public ::testing::WithParamInterface<RankingCase> {};

// Two earlier records in front of the current one, so the steps must read on to the last record.
TEST_P(Ranking, PlacesShiftsAsksAppendsAndLists) {
    const RankingCase& c = GetParam();
    const Bytes before = concat({handRecord(freshTable()), handRecord(named4444444), handRecord(c.before)});
    writeRecordFileBytes(before);

    ScriptedBackend backend;
    backend.queueLine("Ann");
    RecordStepState steps;
    const int code = runScripted(backend, [&] { recordSteps(steps, c.newLevel, 500); });

    EXPECT_EQ(code, -1) << backend.transcript();
    EXPECT_EQ(steps.recordPlace, c.place);
    EXPECT_EQ(RecordTable, toValues(c.after));
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({before, handRecord(c.after)})));
    EXPECT_EQ(backend.transcript().substr(0, namePrompt("Ann").size()), namePrompt("Ann"));
}

INSTANTIATE_TEST_SUITE_P(RecordTable, Ranking, ::testing::ValuesIn(rankingCases),
                         [](const auto& info) { return std::string(info.param.label); });

using RecordSteps = RecordFolderTest;

// Seven 4s and a new 4: the table has no room. Nothing moves, no name is asked (no script line is there
// to be read), the file stays byte for byte as it was, and the table is listed as it stands.
TEST_F(RecordSteps, NoPlaceLeavesTableAndFileAloneAndListsTheTable) {
    const Bytes before = concat({handRecord(freshTable()), handRecord(named4444444)});
    writeRecordFileBytes(before);

    ScriptedBackend backend;
    RecordStepState steps;
    const int code = runScripted(backend, [&steps] { recordSteps(steps, '4', 500); });

    EXPECT_EQ(code, -1) << backend.transcript();
    EXPECT_EQ(steps.recordPlace, 0);
    EXPECT_EQ(RecordTable, toValues(named4444444));
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), before));
    EXPECT_EQ(backend.transcript(), listingHead + " 1           E1    4       1\n"
                                                  " 2           E2    4       2\n"
                                                  " 3           E3    4       3\n"
                                                  " 4           E4    4       4\n"
                                                  " 5           E5    4       5\n"
                                                  " 6           E6    4       6\n"
                                                  " 7           E7    4       7\n");
}

// findRecordPlace forgets an earlier place before it ranks.
TEST_F(RecordSteps, NoPlaceClearsAnEarlierPlace) {
    RecordTable = toValues(named4444444);
    RecordStepState steps;
    steps.recordPlace = 5;
    findRecordPlace(steps, '3');
    EXPECT_EQ(steps.recordPlace, 0);
}

TEST_F(RecordSteps, FreshTableListsToTheCharacter) {
    ScriptedBackend backend;
    const int code = runScripted(backend, [] { listRecordTable(); });
    EXPECT_EQ(code, -1);
    EXPECT_EQ(backend.transcript(), listingHead + " 1          N\\A    0       0\n"
                                                  " 2          N\\A    0       0\n"
                                                  " 3          N\\A    0       0\n"
                                                  " 4          N\\A    0       0\n"
                                                  " 5          N\\A    0       0\n"
                                                  " 6          N\\A    0       0\n"
                                                  " 7          N\\A    0       0\n");
}

// Names of 12, 0 and 20 characters (the last one from the file, written whole), speeds that fill the
// field or overflow it, and a typed name of 20 characters that keeps its first 12.
TEST_F(RecordSteps, ListingAlignsNamesAndSpeedsToTheCharacter) {
    const Table stored{{"Twelve Chars", "", "Cosmonaut Valentina ", "Zoe", "Bo", "Al", "Cy"},
                       "4433210",
                       {1500, 500, 4464, -7, 32767, -32768, 0}};
    writeRecordFileBytes(handRecord(stored));

    ScriptedBackend backend;
    backend.queueLine("Maximilian Fortescue");
    backend.queueLine("next line");
    std::string readAfterwards;
    RecordStepState steps;
    const int code = runScripted(backend, [&readAfterwards, &steps] {
        recordSteps(steps, '2', 40000);
        readAfterwards = consoleReadString(255);
    });

    EXPECT_EQ(code, -1) << backend.transcript();
    EXPECT_EQ(steps.playerName, "Maximilian F");
    EXPECT_EQ(readAfterwards, "next line") << "the rest of the name's line must be discarded";
    EXPECT_EQ(backend.transcript(), namePrompt("Maximilian Fortescue") + listingHead +
                                        " 1 Twelve Chars    4    1500\n"
                                        " 2                 4     500\n"
                                        " 3 Cosmonaut Valentina     3    4464\n"
                                        " 4          Zoe    3      -7\n"
                                        " 5           Bo    2    32767\n"
                                        " 6 Maximilian F    2    -25536\n"
                                        " 7           Al    1    -32768\n" +
                                        "next line\n");
    const Table after{{"Twelve Chars", "", "Cosmonaut Valentina ", "Zoe", "Bo", "Maximilian F", "Al"},
                      "4433221",
                      {1500, 500, 4464, -7, 32767, -25536, -32768}};
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({handRecord(stored), handRecord(after)})));
}

// The speed keeps the low 16 bits of speedSetting as a signed number; an empty name lists as 12 blanks.
TEST_F(RecordSteps, SpeedKeepsItsLow16BitsAndAnEmptyNameIsBlank) {
    writeRecordFileBytes(handRecord(freshTable()));
    ScriptedBackend backend;
    backend.queueLine("");
    const int code = runScripted(backend, [] { recordSteps('3', 70000); });

    EXPECT_EQ(code, -1) << backend.transcript();
    EXPECT_EQ(backend.transcript(), namePrompt("") + listingHead +
                                        " 1                 3    4464\n"
                                        " 2          N\\A    0       0\n"
                                        " 3          N\\A    0       0\n"
                                        " 4          N\\A    0       0\n"
                                        " 5          N\\A    0       0\n"
                                        " 6          N\\A    0       0\n"
                                        " 7          N\\A    0       0\n");
}

} // namespace
} // namespace recordtest
