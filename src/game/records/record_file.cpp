// The record file "quarvel.dat": 1813-byte records without a header, each a whole copy of the table,
// the last one current. Written and read field by field, little-endian.
#include <algorithm>

#include "game/records/record_file.h"
#include "game/records/record_table.h"

#include "game/flight/flight_model.h"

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

// The seven records of a fresh file: record k holds entries 1 to k fresh, the entries below them what
// the table held before.
void writeFreshRecords(RecordFile& file) {
    const RecordEntries fresh;
    for (int k = 1; k <= 7; ++k) {
        RecordTable.names[k - 1] = fresh.names[k - 1];
        RecordTable.levels[k - 1] = fresh.levels[k - 1];
        RecordTable.speeds[k - 1] = fresh.speeds[k - 1];
        fileAppendRecord(file, encodeRecordTable(RecordTable));
    }
}

// The current table is the last whole record, read by its position however long the history before it;
// a file without one holds a fresh table. A torn record behind it (a write cut off by a crash) is not
// part of the table.
RecordBytes readCurrentRecord(RecordFile& file) {
    const RecordFileLength length = fileLength(file);
    if (length.records == 0) {
        return encodeRecordTable(RecordEntries{});
    }
    RecordBytes bytes{};
    fileReadRecord(file, length.records - 1, bytes);
    return bytes;
}

} // namespace

RecordBytes encodeRecordTable(const RecordEntries& table) {
    RecordBytes bytes{};
    for (int entry = 1; entry <= 7; ++entry) {
        encodeName(table.names[entry - 1], bytes, entry);
        bytes[levelOffset(entry)] = static_cast<uint8_t>(table.levels[entry - 1]);
        encodeSpeed(table.speeds[entry - 1], bytes, entry);
    }
    return bytes;
}

RecordEntries decodeRecordTable(std::span<const uint8_t, recordSize> bytes) {
    RecordEntries table;
    for (int entry = 1; entry <= 7; ++entry) {
        table.names[entry - 1] = decodeName(bytes, entry);
        table.levels[entry - 1] = static_cast<char>(bytes[levelOffset(entry)]);
        table.speeds[entry - 1] = decodeSpeed(bytes, entry);
    }
    return table;
}

void createRecordFile() {
    RecordFile file;
    fileCreate(file, recordFileName, recordSize);
    writeFreshRecords(file);
    fileClose(file);
}

void openRecordFile(RecordStepState& steps, int16_t lastY, int16_t lastFuel) {
    // Only a craft standing on the ground line with fuel enough to take off again earns a place.
    if (!onGround(lastY) || !enoughFuelToTakeOff(lastFuel)) {
        return;
    }
    openRecordFileForSuccess(steps);
}

void openRecordFileForSuccess(RecordStepState& steps) {
    RecordFile& file = steps.recordFile;
    // Deliberate change: a first win in a folder without a record file is not lost. The file is made as
    // the level answer 0 makes it, unless another game made it first.
    if (fileOpen(file, recordFileName, recordSize, true)) {
        fileLock(file, FileLock::exclusive);
        const RecordFileLength length = fileLength(file);
        if (length.records == 0 && length.tailBytes == 0) {
            writeFreshRecords(file);
        }
        fileUnlock(file);
    }
    fileLock(file, FileLock::shared);
    steps.tableAsRead = decodeRecordTable(readCurrentRecord(file));
    fileUnlock(file);
    RecordTable = steps.tableAsRead;
}

namespace {

// Deliberate change: the file may have been deleted or replaced while the player typed, and an entry
// appended to the file still held would be lost with it. Under the lock the path must still name that
// file; otherwise the path is opened again (a missing file made fresh, as for a first win) and locked.
// Answers whether the file was opened again.
bool lockFileAtItsPath(RecordFile& file) {
    bool reopened = false;
    fileLock(file, FileLock::exclusive);
    while (!fileStillAt(file, recordFileName)) {
        fileClose(file);
        fileOpen(file, recordFileName, recordSize, true);
        fileLock(file, FileLock::exclusive);
        reopened = true;
    }
    if (reopened) {
        const RecordFileLength length = fileLength(file);
        if (length.records == 0 && length.tailBytes == 0) {
            // The fresh records a missing file gets, the same bytes as the level answer 0 writes.
            RecordTable = RecordEntries{};
            writeFreshRecords(file);
        }
    }
    return reopened;
}

} // namespace

void appendRecordTable(RecordStepState& steps, int16_t entrySpeed, char entryLevel) {
    RecordFile& file = steps.recordFile;
    bool placeAgain = lockFileAtItsPath(file);
    for (;;) {
        const RecordFileLength length = fileLength(file);
        if (length.tailBytes != 0) {
            fileCutToRecords(file, length.records);
        }
        // Another game in the same folder may have recorded its win, or made a fresh file, while this player
        // typed: the new entry then takes its place in the table as it now stands.
        const RecordEntries current = decodeRecordTable(readCurrentRecord(file));
        if (placeAgain || current != steps.tableAsRead) {
            RecordTable = current;
            findRecordPlace(steps, entryLevel);
            shiftRecordsDown(steps);
        }
        if (!recordPlaceChosen(steps)) {
            break;
        }
        setRecordEntry(steps, entrySpeed, entryLevel);
        // Where no lock keeps other games out while this one reads and places (a browser without locks),
        // one may write in between: the table is then read and the entry placed again.
        if (fileAppendRecordAt(file, length.records, encodeRecordTable(RecordTable))) {
            break;
        }
        placeAgain = true;
    }
    fileUnlock(file);
}
