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
// Opens the file for the record steps after a successful mission; the caller holds it open for all of
// them and closes it after enterRecordName. A missing file is made, and its current table is read.
void openRecordFile(RecordFile& file, int16_t lastY, int16_t lastFuel);
// Appends RecordTable, with the new entry, to the end of the file under an exclusive lock: a torn tail is
// cut away first, and the entry is placed anew in the table as it now stands when that changed.
void appendRecordTable(RecordFile& file, int16_t entrySpeed, char entryLevel);

// One record of the file, field by field: a name slot of a length byte and 255 bytes per entry (unused
// bytes 0), then the seven level characters, then the seven speeds as little-endian signed 16-bit numbers.
using RecordBytes = std::array<uint8_t, recordSize>;
RecordBytes encodeRecordTable(const RecordEntries& table);
RecordEntries decodeRecordTable(std::span<const uint8_t, recordSize> bytes);
