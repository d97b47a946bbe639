// The driver's record steps after a run: a successful mission is ranked, named, appended and listed,
// also when a later flight of the same run crashed, landed short of fuel or was left in mid-air.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "game/flight/flight_model.h"
#include "game/flow/game_run.h"
#include "game/flow/program.h"
#include "game/records/record_file.h"
#include "game/state.h"
#include "support/dialogue_golden.h"
#include "support/golden.h"
#include "support/temp_folder.h"

namespace {

using namespace dialogue;

constexpr std::size_t recordBytes = 1813;

// Each test plays in a fresh working folder of its own, where the record file lives.
class RunRecords : public ::testing::Test {
  protected:
    static std::vector<uint8_t> recordFileBytes() {
        std::ifstream in("quarvel.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    WorkingTempFolder folder_{"run-records"};
};

std::string listing(std::string_view firstRow) {
    std::string text = "\n       NAME      LEVEL  SPEED\n   ============  =====  =====\n";
    text += std::string(firstRow) + "\n";
    for (char row = '2'; row <= '7'; ++row) {
        text += std::string(" ") + row + "          N\\A    0       0\n";
    }
    return text;
}

// Entry 1 of the last record of the file: its name and level.
std::pair<std::string, char> lastFirstEntry(const std::vector<uint8_t>& bytes) {
    const std::size_t last = bytes.size() - recordBytes;
    const std::size_t length = bytes[last];
    return {std::string(bytes.begin() + static_cast<long>(last) + 1,
                        bytes.begin() + static_cast<long>(last + 1 + length)),
            static_cast<char>(bytes[last + 1792])};
}

struct FlightsCase {
    const char* name;
    std::string keys; // the title menu and flight keys of the run, after the dialogue
};

std::ostream& operator<<(std::ostream& out, const FlightsCase& c) { return out << c.name; }

class SuccessfulMission : public RunRecords, public ::testing::WithParamInterface<FlightsCase> {};

// The player writes a fresh record file (level 0), plays at level 1 with speed 0 and lands at once
// with the hidden key A, and with the flights that follow the success is still recorded.
TEST_P(SuccessfulMission, IsRecordedWhateverTheLastFlightDid) {
    ScriptedBackend backend;
    for (const char* line : {"N", "0", "0", "N", "0", "1", "Ann", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys(GetParam().keys);
    ASSERT_EQ(runScripted(backend, runProgram), 0) << backend.transcript();

    const std::string expected = pass("N", "0", "0") + pass("N", "0", "1") + clear() + clear() +
                                 successLine() + playTime('1', "00", "00") +
                                 "\n Please type in your name: Ann\n" +
                                 listing(" 1          Ann    1       0") + closing() + clear() + clear();
    EXPECT_TRUE(golden::sameText(expected, backend.transcript()));
    const std::vector<uint8_t> bytes = recordFileBytes();
    ASSERT_EQ(bytes.size(), 8 * recordBytes);
    EXPECT_EQ(lastFirstEntry(bytes), std::make_pair(std::string("Ann"), '1'));
}

INSTANTIATE_TEST_SUITE_P(Flights, SuccessfulMission,
                         ::testing::Values(FlightsCase{"landedLast", "bA\rq"},
                                           FlightsCase{"crashAfterwards", "bA\rbC\rq"},
                                           FlightsCase{"quitInMidAirAfterwards", "bA\rbq"}),
                         [](const ::testing::TestParamInfo<FlightsCase>& info) {
                             return std::string(info.param.name);
                         });

// Without a successful flight no record step runs: the file stays as it was and no name is asked.
TEST_F(RunRecords, ACrashAloneRecordsNothing) {
    ScriptedBackend backend;
    for (const char* line : {"N", "0", "0", "N", "0", "1", ""}) {
        backend.queueLine(line);
    }
    backend.queueKeys("bC\rq");
    ASSERT_EQ(runScripted(backend, runProgram), 0) << backend.transcript();
    const std::string expected =
        pass("N", "0", "0") + pass("N", "0", "1") + afterMenu('1') + closing() + clear() + clear();
    EXPECT_TRUE(golden::sameText(expected, backend.transcript()));
    EXPECT_EQ(recordFileBytes().size(), 7 * recordBytes);
}

// The last flight's values as the record steps meet them, straight after a success earlier in the run.
struct LastFlight {
    int32_t craftY;
    int32_t fuel;
};

std::ostream& operator<<(std::ostream& out, const LastFlight& c) {
    return out << "last flight at y " << c.craftY << " with fuel " << c.fuel;
}
LastFlight lastFlight{};

void recordAfterLastFlight() {
    GameSettings.levelDigit = '2';
    GameSettings.speedSetting = 40000;
    FlightState.craftY = lastFlight.craftY;
    FlightState.fuel = lastFlight.fuel;
    missionSucceeded = true;
    createRecordFile();
    RecordStepState steps;
    recordSuccess(steps);
    endProgram(0);
}

class LastFlightValues : public RunRecords, public ::testing::WithParamInterface<LastFlight> {};

// A landing short of fuel, a crash or a craft still in the sky: the earlier success is recorded all the
// same, with the speed's low 16 bits.
TEST_P(LastFlightValues, StillRecordTheEarlierSuccess) {
    lastFlight = GetParam();
    ScriptedBackend backend;
    backend.queueLine("Bea");
    ASSERT_EQ(runScripted(backend, recordAfterLastFlight), 0) << backend.transcript();
    EXPECT_TRUE(
        golden::sameText("\n Please type in your name: Bea\n" + listing(" 1          Bea    2    -25536"),
                         backend.transcript()));
    const std::vector<uint8_t> bytes = recordFileBytes();
    ASSERT_EQ(bytes.size(), 8 * recordBytes);
    EXPECT_EQ(lastFirstEntry(bytes), std::make_pair(std::string("Bea"), '2'));
}

INSTANTIATE_TEST_SUITE_P(Flights, LastFlightValues,
                         ::testing::Values(LastFlight{431, 3000}, LastFlight{431, 150}, LastFlight{431, 140},
                                           LastFlight{431, 0}, LastFlight{432, 0}, LastFlight{440, 0},
                                           LastFlight{430, 2000}, LastFlight{2, 3000}));

} // namespace
