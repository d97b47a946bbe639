// The record table as the player sees it on the text console after a successful mission.
#include "game/records/record_listing.h"
#include "game/records/record_table.h"

namespace {

constexpr int nameColumnWidth = 12;
constexpr int speedColumnWidth = 4;

void listEntry(int entry) {
    const char label[] = {' ', static_cast<char>('0' + entry), ' ', '\0'};
    consoleWrite(label);
    // The file's bytes are the PC's characters: shown as such, no byte of a name reaches the terminal raw.
    consoleWritePcText(RecordTable.names[entry - 1], nameColumnWidth);
    consoleWrite("    ");
    consoleWritePcText(std::string_view(&RecordTable.levels[entry - 1], 1));
    consoleWrite("    ");
    consoleWriteNumber(RecordTable.speeds[entry - 1], speedColumnWidth);
    consoleWriteLine();
}

} // namespace

void listRecordTable() {
    consoleWriteLine();
    consoleWriteLine("       NAME      LEVEL  SPEED");
    consoleWriteLine("   ============  =====  =====");
    for (int entry = 1; entry <= 7; ++entry) {
        listEntry(entry);
    }
}
