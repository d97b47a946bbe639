// The seven-place record table in memory, and the rules that make room in it for a new entry: its
// place by level, the entries below moved down, the entry put in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/services.h"

inline constexpr std::string_view freshName = "N\\A"; // the name of an entry nobody has earned yet
inline constexpr char freshLevel = '0';

struct RecordEntries {
    // Entry i of the game's 1-to-7 numbering is element i - 1; entry 1 is the top of the table.
    // A table made without values holds seven fresh entries ("N\A", '0', 0).
    std::array<std::string, 7> names{std::string(freshName), std::string(freshName), std::string(freshName),
                                     std::string(freshName), std::string(freshName), std::string(freshName),
                                     std::string(freshName)}; // up to 255 bytes each
    std::array<char, 7> levels{freshLevel, freshLevel, freshLevel, freshLevel,
                               freshLevel, freshLevel, freshLevel}; // '0' to '4'
    std::array<int16_t, 7> speeds{};

    bool operator==(const RecordEntries&) const = default;
};
// The table lives as long as the program: seven fresh entries until the file or a success says
// otherwise, and the entries a fresh file's first records keep below their fresh ones.
extern RecordEntries RecordTable;

// What one run's record steps hand on from one step to the next, from the file's opening to the
// listing: the caller holds it and gives it to each step in turn, so no step keeps any of it.
struct RecordStepState {
    RecordFile recordFile;     // the record file, open from openRecordFile to the end of enterRecordName
    int16_t recordPlace = 0;   // the new table entry's place, 1 to 7, or 0 when the table has no room
    std::string playerName;    // the new entry's name: at most 12 characters, one code-page-437 byte each
    RecordEntries tableAsRead; // the table as the file held it at the opening, to see another game's change
};

// Ranks the new entry by level among the seven and sets recordPlace (0 when every entry's level is at
// least the new one).
void findRecordPlace(RecordStepState& steps, char newLevel);
// Moves the entries from recordPlace down by one; the seventh drops out. Nothing moves without a place.
void shiftRecordsDown(const RecordStepState& steps);
// Puts playerName and the entry's level and speed at recordPlace (1 to 7).
void setRecordEntry(const RecordStepState& steps, int16_t entrySpeed, char entryLevel);
// Whether findRecordPlace found room for the new entry.
bool recordPlaceChosen(const RecordStepState& steps);
