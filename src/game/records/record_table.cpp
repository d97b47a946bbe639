// The record table in memory: ranking a new entry by level, making room for it and taking the
// player's name for it.
#include "game/records/record_table.h"
#include "game/records/record_file.h"

// Seven fresh entries from the program's start: the first records of a freshly created file take their
// lower entries from here, so a fresh file is the same every time.
RecordEntries RecordTable;
int16_t recordPlace = 0;
std::string playerName;
NameStep nameStep = NameStep::notAsked;

namespace {

constexpr std::size_t nameLengthKept = 12;

// Levels are compared as character codes 0 to 255, whatever bytes the file held.
uint8_t levelCode(char level) { return static_cast<uint8_t>(level); }

uint8_t levelAt(int entry) { return levelCode(RecordTable.levels[entry - 1]); }

void copyEntry(int from, int to) {
    RecordTable.names[to - 1] = RecordTable.names[from - 1];
    RecordTable.levels[to - 1] = RecordTable.levels[from - 1];
    RecordTable.speeds[to - 1] = RecordTable.speeds[from - 1];
}

// Deliberate change: when every entry's level is at least the new one there is no place for the new
// entry. Going on with place 0 would copy and write outside the table; instead nothing moves, no name is
// asked, nothing is written, and the listing shows the table unchanged.
bool recordPlaceChosen() { return recordPlace >= 1 && recordPlace <= 7; }

} // namespace

void findRecordPlace(char newLevel) {
    const uint8_t level = levelCode(newLevel);
    recordPlace = 0;
    if (level > levelAt(1)) {
        recordPlace = 1;
    }
    // A later test that holds overrides an earlier one; on a table whose levels never rise only one holds.
    for (int k = 2; k <= 7; ++k) {
        if (levelAt(k - 1) >= level && level > levelAt(k)) {
            recordPlace = static_cast<int16_t>(k);
        }
    }
}

void shiftRecordsDown() {
    if (!recordPlaceChosen()) {
        return;
    }
    for (int k = 6; k >= recordPlace; --k) {
        copyEntry(k, k + 1);
    }
}

void setRecordEntry(int16_t entrySpeed, char entryLevel) {
    RecordTable.names[recordPlace - 1] = playerName;
    RecordTable.levels[recordPlace - 1] = entryLevel;
    RecordTable.speeds[recordPlace - 1] = entrySpeed;
}

void enterRecordName(RecordFile& file, int16_t entrySpeed, char entryLevel) {
    if (!recordPlaceChosen()) {
        nameStep = NameStep::done;
        return;
    }
    consoleWriteLine();
    consoleWrite(" Please type in your name: ");
    // No lock is held while the player types: other games in the folder can record their wins meanwhile.
    nameStep = NameStep::typing;
    playerName = consoleReadPcText(nameLengthKept);
    consoleSkipLine();
    appendRecordTable(file, entrySpeed, entryLevel);
    nameStep = NameStep::done;
}

void enterRecordNameUnasked(RecordFile& file, int16_t entrySpeed, char entryLevel) {
    if (recordPlaceChosen()) {
        playerName = nameStep == NameStep::typing ? consolePcTextTypedSoFar(nameLengthKept) : std::string();
        appendRecordTable(file, entrySpeed, entryLevel);
    }
    nameStep = NameStep::done;
}

void enterReplayedName() {
    consoleWriteLine();
    consoleWrite(" Please type in your name: ");
    playerName = consoleReadPcText(nameLengthKept);
    consoleSkipLine();
    consoleWriteLine();
    consoleWrite(" The name typed was ");
    consoleWritePcText(playerName);
    consoleWriteLine("; a replay records nothing.");
}
