// The seven-place record table in memory: ranking a new entry by level, making room for it and taking
// the player's name for it.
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
extern RecordEntries RecordTable; // seven fresh entries until the file or a success says otherwise
extern int16_t recordPlace;       // 1 to 7, or 0 when no place was found
extern std::string playerName;    // at most 12 characters, one code-page-437 byte each

// How far the record steps of a run have come: the name not asked yet, being typed, or the steps done
// (the table appended, or no place in it).
enum class NameStep : uint8_t { notAsked, typing, done };
extern NameStep nameStep;

// The record steps after a successful mission, between openRecordFile and the file's close (see
// record_file.h): the place by level, room made below it, and the name, after which the table is
// appended to the file, placing the entry anew when another game changed the table meanwhile.
void findRecordPlace(char newLevel);
void shiftRecordsDown();
void enterRecordName(RecordFile& file, int16_t entrySpeed, char entryLevel);
// The same steps' end without asking, for a run that must end now: the name is what the player had typed
// of it so far, blank when it was not asked yet.
void enterRecordNameUnasked(RecordFile& file, int16_t entrySpeed, char entryLevel);
// The record steps of a replay: the name prompt and the name as it was typed, and nothing written.
void enterReplayedName();
// Puts playerName and the entry's level and speed at recordPlace (1 to 7).
void setRecordEntry(int16_t entrySpeed, char entryLevel);
