// The seven-place record table and its file "quarvel.dat".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/services.h"

inline constexpr std::size_t recordSize = 1813; // bytes of one whole table on disk

struct RecordTableValues {
    // Entry i of the game's 1-to-7 numbering is element i - 1; entry 1 is the top of the table.
    std::array<std::string, 7> names; // up to 255 bytes each
    std::array<char, 7> levels;       // '0' to '4'
    std::array<int16_t, 7> speeds;
};
extern RecordTableValues RecordTable;
extern int16_t recordPlace;    // 1 to 7, or 0 when no place was found
extern std::string playerName; // at most 12 characters
extern RecordFile recordFile;

void createRecordFile();
void openRecordFile(int16_t lastY, int16_t lastFuel);
void findRecordPlace(char newLevel);
void shiftRecordsDown();
void enterRecordName(int16_t entrySpeed, char entryLevel);
void listRecordTable();
