// The record file "quarvel.dat": 1813-byte records without a header, each a whole copy of the table,
// the last one current. Written and read field by field, little-endian.
#include <algorithm>

#include "records/record_table.h"

RecordFile recordFile;

namespace {

constexpr std::size_t nameSlotSize = 256; // the length byte and 255 characters
constexpr std::size_t longestName = nameSlotSize - 1;
constexpr std::size_t levelsStart = 7 * nameSlotSize; // 1792
constexpr std::size_t speedsStart = levelsStart + 7;  // 1799: every speed begins at an odd offset

constexpr std::size_t nameOffset(int entry) { return nameSlotSize * static_cast<std::size_t>(entry - 1); }
constexpr std::size_t levelOffset(int entry) { return levelsStart + static_cast<std::size_t>(entry - 1); }
constexpr std::size_t speedOffset(int entry) { return speedsStart + 2 * static_cast<std::size_t>(entry - 1); }
static_assert(speedOffset(7) + 2 == recordSize);

// The slot's unused bytes stay 0, so the same table always gives the same bytes.
void encodeName(const std::string& name, std::span<uint8_t, recordSize> bytes, int entry) {
    const std::size_t length = std::min(name.size(), longestName);
    const std::size_t at = nameOffset(entry);
    bytes[at] = static_cast<uint8_t>(length);
    for (std::size_t c = 0; c < length; ++c) {
        bytes[at + 1 + c] = static_cast<uint8_t>(name[c]);
    }
}

std::string decodeName(std::span<const uint8_t, recordSize> bytes, int entry) {
    const std::size_t at = nameOffset(entry);
    const std::size_t length = bytes[at]; // at most 255: always inside the slot
    std::string name(length, '\0');
    for (std::size_t c = 0; c < length; ++c) {
        name[c] = static_cast<char>(bytes[at + 1 + c]);
    }
    return name;
}

void encodeSpeed(int16_t speed, std::span<uint8_t, recordSize> bytes, int entry) {
    const uint16_t pattern = lowWord(speed);
    bytes[speedOffset(entry)] = static_cast<uint8_t>(pattern & 0xFF);
    bytes[speedOffset(entry) + 1] = static_cast<uint8_t>(pattern >> 8);
}

int16_t decodeSpeed(std::span<const uint8_t, recordSize> bytes, int entry) {
    const int32_t low = bytes[speedOffset(entry)];
    const int32_t high = bytes[speedOffset(entry) + 1];
    return lowWordSigned(low | (high << 8));
}

void readRecordTable() {
    RecordBytes bytes{};
    fileReadRecord(recordFile, bytes);
    RecordTable = decodeRecordTable(bytes);
}

} // namespace

RecordBytes encodeRecordTable(const RecordTableValues& table) {
    RecordBytes bytes{};
    for (int entry = 1; entry <= 7; ++entry) {
        encodeName(table.names[entry - 1], bytes, entry);
        bytes[levelOffset(entry)] = static_cast<uint8_t>(table.levels[entry - 1]);
        encodeSpeed(table.speeds[entry - 1], bytes, entry);
    }
    return bytes;
}

RecordTableValues decodeRecordTable(std::span<const uint8_t, recordSize> bytes) {
    RecordTableValues table;
    for (int entry = 1; entry <= 7; ++entry) {
        table.names[entry - 1] = decodeName(bytes, entry);
        table.levels[entry - 1] = static_cast<char>(bytes[levelOffset(entry)]);
        table.speeds[entry - 1] = decodeSpeed(bytes, entry);
    }
    return table;
}

void writeRecordTable() {
    const RecordBytes bytes = encodeRecordTable(RecordTable);
    fileWriteRecord(recordFile, bytes);
}

void createRecordFile() {
    fileCreate(recordFile, recordFileName, recordSize);
    // Record k holds entries 1 to k fresh; the entries below them keep what the table held before.
    const RecordTableValues fresh;
    for (int k = 1; k <= 7; ++k) {
        RecordTable.names[k - 1] = fresh.names[k - 1];
        RecordTable.levels[k - 1] = fresh.levels[k - 1];
        RecordTable.speeds[k - 1] = fresh.speeds[k - 1];
        writeRecordTable();
    }
    fileClose(recordFile);
}

void openRecordFile(int16_t lastY, int16_t lastFuel) {
    // Only a craft standing on the ground line with fuel enough to take off again earns a place.
    if (lastY != 431 || lastFuel < 149) {
        return;
    }
    fileOpen(recordFile, recordFileName, recordSize);
    // The records before the last are earlier states of the table, read only on the way to it.
    while (!fileAtEnd(recordFile)) {
        readRecordTable();
    }
}
