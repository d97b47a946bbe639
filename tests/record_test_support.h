// What the record tests share: a fresh working folder per test, record bytes laid out by hand at their
// offsets, the file read and written raw, and the record steps run on the scripted back end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "game/flight/flight_model.h"
#include "game/flow/game_run.h"
#include "game/records/record_file.h"
#include "game/records/record_listing.h"
#include "game/records/record_name.h"
#include "game/records/record_table.h"
#include "game/state.h"
#include "support/game_state.h"
#include "support/temp_folder.h"

// A table in a failure message: one "name/level/speed" per entry.
inline void PrintTo(const RecordEntries& table, std::ostream* out) {
    for (int i = 0; i < 7; ++i) {
        *out << (i == 0 ? "{" : ", ") << '"' << table.names[i] << "\"/";
        const auto level = static_cast<unsigned char>(table.levels[i]);
        if (level >= 32 && level < 127) {
            *out << table.levels[i];
        } else {
            *out << "\\x" << std::hex << int(level) << std::dec;
        }
        *out << "/" << table.speeds[i];
    }
    *out << "}";
}

namespace recordtest {

using Bytes = std::vector<uint8_t>;

// A table as the tests write it down: names, levels and speeds of entries 1 to 7.
struct Table {
    std::array<std::string, 7> names;
    std::string levels; // seven characters
    std::array<int16_t, 7> speeds;
};

inline Table freshTable() {
    return {{"N\\A", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A"}, "0000000", {0, 0, 0, 0, 0, 0, 0}};
}

inline RecordEntries toValues(const Table& table) {
    RecordEntries values;
    for (int i = 0; i < 7; ++i) {
        values.names[i] = table.names[i];
        values.levels[i] = table.levels[i];
        values.speeds[i] = table.speeds[i];
    }
    return values;
}

// The table with a new entry at `place` (1 to 7) and the entries below it moved down one.
inline Table withNewEntry(Table table, int place, const std::string& name, char level, int16_t speed) {
    for (int k = 7; k > place; --k) {
        table.names[k - 1] = table.names[k - 2];
        table.levels[k - 1] = table.levels[k - 2];
        table.speeds[k - 1] = table.speeds[k - 2];
    }
    table.names[place - 1] = name;
    table.levels[place - 1] = level;
    table.speeds[place - 1] = speed;
    return table;
}

// One record laid out by hand: the name slot of entry i at 256 (i - 1), a length byte and then the
// characters, zeros behind them; the level characters from 1792; the speeds, low byte first, from 1799.
inline Bytes handRecord(const Table& table) {
    Bytes bytes(1813, 0);
    for (int i = 1; i <= 7; ++i) {
        const std::string& name = table.names[i - 1];
        bytes[256 * (i - 1)] = static_cast<uint8_t>(name.size());
        for (std::size_t c = 0; c < name.size(); ++c) {
            bytes[256 * (i - 1) + 1 + c] = static_cast<uint8_t>(name[c]);
        }
        bytes[1792 + (i - 1)] = static_cast<uint8_t>(table.levels[i - 1]);
        const uint16_t speed = static_cast<uint16_t>(table.speeds[i - 1]);
        bytes[1799 + 2 * (i - 1)] = static_cast<uint8_t>(speed % 256);
        bytes[1799 + 2 * (i - 1) + 1] = static_cast<uint8_t>(speed / 256);
    }
    return bytes;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Where a byte of the file lies in the record layout, for a readable difference.
inline std::string fieldAt(std::size_t offset) {
    const std::size_t record = offset / 1813 + 1;
    const std::size_t at = offset % 1813;
    std::string field;
    if (at < 1792) {
        field = at % 256 == 0 ? "name length of entry " + std::to_string(at / 256 + 1)
                              : "name character " + std::to_string(at % 256) + " of entry " +
                                    std::to_string(at / 256 + 1);
    } else if (at < 1799) {
        field = "level of entry " + std::to_string(at - 1792 + 1);
    } else {
        field = std::string((at - 1799) % 2 == 0 ? "low" : "high") + " byte of the speed of entry " +
                std::to_string((at - 1799) / 2 + 1);
    }
    return "record " + std::to_string(record) + ", " + field;
}

// The file's bytes against the expected ones: the lengths and the first difference, by field.
inline ::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected) {
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << " (" << fieldAt(i) << "): " << int(actual[i])
                   << " instead of " << int(expected[i]) << "; lengths " << actual.size() << " and "
                   << expected.size();
        }
    }
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << "length " << actual.size() << " instead of " << expected.size() << " (the first " << common
               << " bytes agree)";
    }
    return ::testing::AssertionSuccess();
}

inline bool fileExists() { return std::filesystem::exists("quarvel.dat"); }

inline Bytes readRecordFileBytes() {
    std::ifstream in("quarvel.dat", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeRecordFileBytes(const Bytes& bytes) {
    std::ofstream out("quarvel.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The lines of a transcript as the tests write them: the prompt and the player's echoed answer.
inline std::string namePrompt(const std::string& typed) {
    return "\n Please type in your name: " + typed + "\n";
}

inline const std::string listingHead = "\n"
                                       "       NAME      LEVEL  SPEED\n"
                                       "   ============  =====  =====\n";

// The driver's record steps after a successful mission at `level`, the last flight standing on the
// ground line with just enough fuel to take off; `steps` keeps what they came to.
inline void recordSteps(RecordStepState& steps, char level, int32_t speedSetting) {
    GameSettings.levelDigit = level;
    GameSettings.speedSetting = speedSetting;
    FlightState.craftY = 431;
    FlightState.fuel = 149;
    recordSuccess(steps);
}

inline void recordSteps(char level, int32_t speedSetting) {
    RecordStepState steps;
    recordSteps(steps, level, speedSetting);
}

// Every test gets a fresh, empty working folder and the game's state as a fresh program holds it.
class RecordFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { resetGameState(); }

    WorkingTempFolder folder_{"records"};
};

} // namespace recordtest
