// The record table in memory and the rules that make room in it for a new entry.
#include "game/records/record_table.h"

// Seven fresh entries from the program's start: the first records of a freshly created file take their
// lower entries from here, so a fresh file is the same every time.
RecordEntries RecordTable;

namespace {

// Levels are compared as character codes 0 to 255, whatever bytes the file held.
uint8_t levelCode(char level) { return static_cast<uint8_t>(level); }

uint8_t levelAt(int entry) { return levelCode(RecordTable.levels[entry - 1]); }

void copyEntry(int from, int to) {
    RecordTable.names[to - 1] = RecordTable.names[from - 1];
    RecordTable.levels[to - 1] = RecordTable.levels[from - 1];
    RecordTable.speeds[to - 1] = RecordTable.speeds[from - 1];
}

} // namespace

// Deliberate change: when every entry's level is at least the new one there is no place for the new
// entry. Going on with place 0 would copy and write outside the table; instead nothing moves, no name is
// asked, nothing is written, and the listing shows the table unchanged.
bool recordPlaceChosen(const RecordStepState& steps) {
    return steps.recordPlace >= 1 && steps.recordPlace <= 7;
}

void findRecordPlace(RecordStepState& steps, char newLevel) {
    const uint8_t level = levelCode(newLevel);
    steps.recordPlace = 0;
    if (level > levelAt(1)) {
        steps.recordPlace = 1;
    }
    // A later test that holds overrides an earlier one; on a table whose levels never rise only one holds.
    for (int k = 2; k <= 7; ++k) {
        if (levelAt(k - 1) >= level && level > levelAt(k)) {
            steps.recordPlace = static_cast<int16_t>(k);
        }
    }
}

void shiftRecordsDown(const RecordStepState& steps) {
    if (!recordPlaceChosen(steps)) {
        return;
    }
    for (int k = 6; k >= steps.recordPlace; --k) {
        copyEntry(k, k + 1);
    }
}

void setRecordEntry(const RecordStepState& steps, int16_t entrySpeed, char entryLevel) {
    RecordTable.names[steps.recordPlace - 1] = steps.playerName;
    RecordTable.levels[steps.recordPlace - 1] = entryLevel;
    RecordTable.speeds[steps.recordPlace - 1] = entrySpeed;
}
