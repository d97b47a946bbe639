// The seven-place record table and its file "quarvel.dat".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/services.h"

inline constexpr std::size_t recordSize = 1813; // bytes of one whole table on disk
inline constexpr std::string_view recordFileName = "quarvel.dat";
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

// Writes a fresh record file: seven records, the last one the fresh table.
void createRecordFile();
// The record steps after a successful mission. The caller holds the open file for all of them and closes
// it after enterRecordName. openRecordFile makes a missing file and reads its current table;
// enterRecordName asks the name and appends the table, placing the entry anew when another game
// changed the table meanwhile.
void openRecordFile(RecordFile& file, int16_t lastY, int16_t lastFuel);
void findRecordPlace(char newLevel);
void shiftRecordsDown();
void enterRecordName(RecordFile& file, int16_t entrySpeed, char entryLevel);
void listRecordTable();

// One record of the file, field by field: a name slot of a length byte and 255 bytes per entry (unused
// bytes 0), then the seven level characters, then the seven speeds as little-endian signed 16-bit numbers.
using RecordBytes = std::array<uint8_t, recordSize>;
RecordBytes encodeRecordTable(const RecordEntries& table);
RecordEntries decodeRecordTable(std::span<const uint8_t, recordSize> bytes);
// Puts playerName and the entry's level and speed at recordPlace (1 to 7).
void setRecordEntry(int16_t entrySpeed, char entryLevel);
// Appends RecordTable, with the new entry, to the end of the file under an exclusive lock: a torn tail is
// cut away first, and the entry is placed anew in the table as it now stands when that changed.
void appendRecordTable(RecordFile& file, int16_t entrySpeed, char entryLevel);
