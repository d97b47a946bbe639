// The record file "quarvel.dat": 1813-byte records without a header, each a whole copy of the table, the
// last one current.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/records/record_table.h"
#include "machine/services.h"

inline constexpr std::size_t recordSize = 1813; // bytes of one whole table on disk
inline constexpr std::string_view recordFileName = "quarvel.dat";

// Writes a fresh record file: seven records, the last one the fresh table.
void createRecordFile();
// Opens the file into the steps' recordFile and reads its current table into RecordTable, when the
// last flight left the craft on the ground line with fuel enough to take off; otherwise does nothing.
void openRecordFile(RecordStepState& steps, int16_t lastY, int16_t lastFuel);
// The same opening for a success already earned, by whichever flight of the run: no last flight's values
// to check. A missing file is made as the level answer 0 makes it. The file stays open for the steps.
void openRecordFileForSuccess(RecordStepState& steps);
// Appends RecordTable, with the new entry, to the end of the file as one record, under an exclusive
// lock: a torn tail is cut away first, and the entry is placed anew in the table as it now stands when
// another game changed it since the opening.
void appendRecordTable(RecordStepState& steps, int16_t entrySpeed, char entryLevel);

// One record of the file, field by field: a name slot of a length byte and 255 bytes per entry (unused
// bytes 0), then the seven level characters, then the seven speeds as little-endian signed 16-bit numbers.
using RecordBytes = std::array<uint8_t, recordSize>;
RecordBytes encodeRecordTable(const RecordEntries& table);
RecordEntries decodeRecordTable(std::span<const uint8_t, recordSize> bytes);
