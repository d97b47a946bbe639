// Any bytes of any length as "quarvel.dat": the record steps always list a table, the last whole record
// or a fresh one, never crash, read outside the table or send a control byte to the terminal. A fixed seed
// keeps the generated files the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "machine/console/code_page.h"
#include "record_test_support.h"
#include "support/game_state.h"

namespace recordtest {
namespace {

// The last whole record of the bytes, read by hand from the documented offsets.
Table lastRecordByHand(const Bytes& file) {
    const std::size_t start = file.size() / 1813 * 1813 - 1813;
    Table table;
    table.levels.resize(7);
    for (int i = 1; i <= 7; ++i) {
        const std::size_t slot = start + 256 * (i - 1);
        table.names[i - 1].assign(reinterpret_cast<const char*>(&file[slot + 1]), file[slot]);
        table.levels[i - 1] = static_cast<char>(file[start + 1792 + (i - 1)]);
        const std::size_t speed = start + 1799 + 2 * (i - 1);
        table.speeds[i - 1] =
            static_cast<int16_t>(static_cast<uint16_t>(file[speed] + 256 * file[speed + 1]));
    }
    return table;
}

// The place the new entry takes, by the seven tests in their order; 0 when none holds.
int placeFor(const Table& table, char newLevel) {
    const auto code = [](char c) { return static_cast<unsigned char>(c); };
    int place = code(newLevel) > code(table.levels[0]) ? 1 : 0;
    for (int k = 2; k <= 7; ++k) {
        if (code(table.levels[k - 2]) >= code(newLevel) && code(newLevel) > code(table.levels[k - 1])) {
            place = k;
        }
    }
    return place;
}

// Right-aligned by characters: the PC text has one byte a character, its UTF-8 form may have more.
std::string rightAligned(const std::string& pcText, std::size_t width) {
    const std::string shown = pcTextToUtf8(pcText);
    return pcText.size() >= width ? shown : std::string(width - pcText.size(), ' ') + shown;
}

std::string listingOf(const Table& table) {
    std::string listing = listingHead;
    for (int i = 1; i <= 7; ++i) {
        listing += " " + std::to_string(i) + " " + rightAligned(table.names[i - 1], 12) + "    " +
                   pcTextToUtf8(std::string(1, table.levels[i - 1])) + "    " +
                   rightAligned(std::to_string(table.speeds[i - 1]), 4) + "\n";
    }
    return listing;
}

struct Generated {
    Bytes file;
    char level;
    int32_t speedSetting;
    std::string typedName;
};

// Lengths near whole numbers of records, bytes random; half of the files get levels from '0' to '4'
// that never rise, so that ranking and shifting are exercised as often as odd level bytes.
Generated generate(std::mt19937& random) {
    std::uniform_int_distribution<int> records(0, 5);
    std::uniform_int_distribution<int> choice(0, 3);
    std::uniform_int_distribution<int> nearBy(-3, 3);
    std::uniform_int_distribution<int> anyOffset(-1812, 1812);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> nameLength(0, 20);

    long length = 1813L * records(random);
    const int kind = choice(random);
    length += kind == 0 ? 0 : kind == 1 ? nearBy(random) : kind == 2 ? anyOffset(random) : 0;
    Generated g;
    g.file.resize(static_cast<std::size_t>(std::max(0L, length)));
    for (uint8_t& b : g.file) {
        b = static_cast<uint8_t>(byte(random));
    }
    if (g.file.size() >= 1813 && choice(random) < 2) {
        const std::size_t start = g.file.size() / 1813 * 1813 - 1813;
        int level = 4;
        for (int i = 0; i < 7; ++i) {
            level -= choice(random) == 0 ? 1 : 0;
            g.file[start + 1792 + i] = static_cast<uint8_t>('0' + std::max(level, 0));
        }
    }
    g.level = static_cast<char>('1' + choice(random));
    g.speedSetting = static_cast<int32_t>(random());
    const int typed = nameLength(random);
    for (int c = 0; c < typed; ++c) {
        g.typedName += static_cast<char>(byte(random) % 94 + 33);
    }
    return g;
}

using RecordFuzz = RecordFolderTest;

// Nothing but the line ends below a blank, and no DEL: no byte of a file can steer the terminal.
bool holdsNoControlByte(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\n') || byte == 0x7F;
    });
}

TEST_F(RecordFuzz, AnyFileGivesAListing) {
    std::mt19937 random(20220307);
    int listed = 0;
    int tornTail = 0;
    int noPlace = 0;
    for (int run = 0; run < 3000; ++run) {
        const Generated g = generate(random);
        writeRecordFileBytes(g.file);
        resetGameState();

        ScriptedBackend backend;
        backend.queueLine(g.typedName);
        const int code = runScripted(backend, [&g] { recordSteps(g.level, g.speedSetting); });
        const std::string context = "run " + std::to_string(run) + ", file of " +
                                    std::to_string(g.file.size()) + " bytes, level " + g.level + "\n" +
                                    backend.transcript();

        ASSERT_EQ(code, -1) << context;
        ASSERT_TRUE(holdsNoControlByte(backend.transcript())) << context;
        const std::size_t wholeBytes = g.file.size() / 1813 * 1813;
        const Bytes whole(g.file.begin(), g.file.begin() + static_cast<long>(wholeBytes));
        tornTail += wholeBytes != g.file.size() ? 1 : 0;
        const Table before = wholeBytes == 0 ? freshTable() : lastRecordByHand(g.file);
        const int place = placeFor(before, g.level);
        const std::string kept = g.typedName.substr(0, 12);
        if (place == 0) {
            ++noPlace;
            ASSERT_EQ(backend.transcript(), listingOf(before)) << context;
            ASSERT_TRUE(sameBytes(readRecordFileBytes(), g.file)) << context;
            continue;
        }
        ++listed;
        const Table after = withNewEntry(before, place, kept, g.level, lowWordSigned(g.speedSetting));
        ASSERT_EQ(backend.transcript(), namePrompt(g.typedName) + listingOf(after)) << context;
        ASSERT_TRUE(sameBytes(readRecordFileBytes(), concat({whole, handRecord(after)}))) << context;
    }
    // The generator must reach every outcome often, or the test proves little.
    EXPECT_GT(listed, 300);
    EXPECT_GT(tornTail, 300);
    EXPECT_GT(noPlace, 30);
}

} // namespace
} // namespace recordtest
